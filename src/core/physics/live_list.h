#pragma once
// The live components of one kind (physics bodies, renderers), in the order they went live, for
// the physics step or the painter to walk; one list per kind and runtime, held by the runtime. A
// component adds itself when it goes live and removes itself when it stops; removal leaves a gap
// that the next compact() closes, so removing during a walk is safe. The component keeps its slot
// in a `live_slot_` member and befriends its list.

#include <algorithm>
#include <cstddef>
#include <vector>

#include "core/runtime.h"

namespace tiltaim {

template <class T>
class LiveList {
 public:
  static LiveList& of(Runtime& runtime) { return runtime.state<LiveList>(); }

  // Returns the slot to give back to remove().
  size_t add(T* item) {
    items_.push_back(item);
    return items_.size() - 1;
  }
  void remove(T* item, size_t slot) {
    if (slot < items_.size() && items_[slot] == item) items_[slot] = nullptr;
  }
  void compact() {
    std::erase(items_, nullptr);
    for (size_t i = 0; i < items_.size(); ++i) items_[i]->live_slot_ = i;
  }
  // Indexes, not iterators: a walk may add items (they are visited too).
  size_t size() const { return items_.size(); }
  T* at(size_t i) const { return items_[i]; }

 private:
  std::vector<T*> items_;
};

}  // namespace tiltaim
