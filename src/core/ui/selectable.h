#pragma once
// The base of the interactive widgets (Button, Toggle, Slider): whether it responds, and the
// tint of its target graphic for its state (normal, highlighted under a mouse pointer, pressed,
// disabled). The tint goes to the graphic's state_tint, so the scene's colour stays as set.

#include "core/component.h"
#include "core/handle.h"
#include "core/ui/colour_block.h"
#include "core/ui/graphic.h"
#include "core/ui/pointer_handler.h"
#include "core/ui/theme.h"

namespace tiltaim {

class Selectable : public Component, public PointerHandler {
 public:
  // A widget that is not interactable stays visible (tinted as disabled) and ignores pointers;
  // it still takes them, so they do not reach what lies below it.
  bool interactable = true;
  // Tinted by the state; when not set, the first Graphic on this object (looked up at wake).
  Ref<Graphic> target_graphic;
  ColourBlock colours = theme::kWidgetTints;
  // Holds the keyboard's focus (set by KeyboardFocus): the painter rings it.
  bool keyboard_focus = false;

  SelectionState state() const;

  bool takes_press() const override { return true; }
  void on_pointer_enter(const PointerEventData&) override;
  void on_pointer_exit(const PointerEventData&) override;
  void on_pointer_down(const PointerEventData&) override;
  void on_pointer_up(const PointerEventData&) override;

 protected:
  void on_wake() override;
  void on_disable() override;
  // The state can change without a pointer event (interactable set by code), so the tint is
  // refreshed every frame.
  void on_late_update() override { apply_tint(); }
  void apply_tint();

 private:
  int pointers_inside_ = 0;
  int pointers_down_ = 0;
};

}  // namespace tiltaim
