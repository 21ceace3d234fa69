#include "phone_ui/carousel_swipe.h"

#include <cmath>

#include "phone_ui/ui_game_client_screen.h"

namespace tiltaim {

void CarouselSwipe::on_end_drag(const PointerEventData& e) {
  UIGameClientScreen* screens = carousel.get();
  if (!screens) return;
  // Canvas pixels, y up; the whole travel from down to up, not the last step.
  const Vec2 travel = e.canvas.to_canvas(e.window_px) - e.canvas.to_canvas(e.press_window_px);
  if (std::fabs(travel.x) < min_travel_px) return;
  if (std::fabs(travel.x) < min_sideways_ratio * std::fabs(travel.y)) return;
  screens->Swipe(travel.x < 0.0f ? 1 : -1);
}

}  // namespace tiltaim
