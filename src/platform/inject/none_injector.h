#pragma once
// The injector of a desktop that cannot inject (`--injector none`, or `auto` finding nothing).
// Supports: nothing. Every call fails with the reason given at construction and injects nothing.

#include <string>
#include <utility>

#include "core/mouse_injector.h"

namespace tiltaim {

class NoneInjector final : public MouseInjector {
 public:
  // `reason` says why nothing is injected and what to do about it.
  explicit NoneInjector(std::string reason) : reason_(std::move(reason)) {}

  VoidResult move_to(int, int) override { return Error{reason_}; }
  VoidResult set_button(MouseButton, ButtonState) override { return Error{reason_}; }

 private:
  std::string reason_;
};

}  // namespace tiltaim
