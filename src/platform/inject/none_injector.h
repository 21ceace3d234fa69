#pragma once
// The injector of a desktop that cannot inject (`--injector none`, or `auto` finding nothing).
// Supports: nothing. Every call throws NotSupportedError naming its function with the reason
// given at construction, and injects nothing.

#include <string>
#include <utility>

#include "core/mouse_injector.h"

namespace tiltaim {

class NoneInjector final : public MouseInjector {
 public:
  // `reason` completes "<function> is not supported here: ...", so it says what to do.
  explicit NoneInjector(std::string reason) : reason_(std::move(reason)) {}

  void set_cursor_pos(int x, int y) override;
  void mouse_event(int flags, int dx, int dy, int data, int extra) override;

 private:
  std::string reason_;
};

}  // namespace tiltaim
