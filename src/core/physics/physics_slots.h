#pragma once
// The slot table behind a backend's checked handles (core/physics/physics_id.h): one entry per live
// body or collider, reused after removal with its generation moved on, so a stale handle finds
// nothing. Lookups are O(1).

#include <cstdint>
#include <vector>

#include "core/physics/physics_id.h"

namespace tiltaim {

template <class Tag, class T>
class PhysicsSlots {
 public:
  using Id = PhysicsId<Tag>;

  Id add(T value) {
    std::uint32_t index;
    if (!free_.empty()) {
      index = free_.back();
      free_.pop_back();
    } else {
      slots_.push_back({});
      index = static_cast<std::uint32_t>(slots_.size());  // index 0 is the null handle
    }
    Slot& s = slots_[index - 1];
    s.value = value;
    s.live = true;
    ++live_;
    return {index, s.generation};
  }

  // nullptr for a stale or null handle.
  T* find(Id id) {
    if (id.index == 0 || id.index > slots_.size()) return nullptr;
    Slot& s = slots_[id.index - 1];
    return s.live && s.generation == id.generation ? &s.value : nullptr;
  }
  const T* find(Id id) const { return const_cast<PhysicsSlots*>(this)->find(id); }

  void remove(Id id) {
    if (!find(id)) return;
    Slot& s = slots_[id.index - 1];
    s.live = false;
    s.value = T{};
    ++s.generation;
    --live_;
    free_.push_back(id.index);
  }

  size_t size() const { return live_; }

 private:
  struct Slot {
    T value{};
    std::uint32_t generation = 1;
    bool live = false;
  };
  std::vector<Slot> slots_;
  std::vector<std::uint32_t> free_;
  size_t live_ = 0;
};

}  // namespace tiltaim
