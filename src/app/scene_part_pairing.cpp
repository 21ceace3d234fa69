// Layout, reference canvas 1920 x 1080: a modal card of 1080 x 560 in the middle of the canvas;
// the request's text at the top, the code in large digits below it, Accept and Refuse at the
// bottom. It is the canvas's last child, so it is drawn over everything else, the press-twice
// banner included.

#include "app/desktop_widgets.h"
#include "app/pairing_dialog_part.h"
#include "core/game_object.h"
#include "core/ui/text.h"
#include "pc_ui/ui_pairing_dialog.h"

namespace tiltaim {

using namespace desktop_ui;

void add_pairing_dialog(GameObject& canvas) {
  auto& dialog = canvas.create_child("PairingWatch").add_component<UIPairingDialog>();
  GameObject& modal = add_modal(canvas, "PairingDialog", {1080.0f, 560.0f});
  GameObject& card = *modal.find_descendant("Card");
  Text& title = add_text(add_row(card, "Title", 24.0f, 64.0f), UIPairingDialog::kTitle,
                         kLook.font_heading_px, Alignment::MiddleCentre);
  Text& request = add_text(add_row(card, "Request", 96.0f, 160.0f), "", kLook.font_body_px,
                           Alignment::UpperLeft);
  Text& code = add_text(add_row(card, "Code", 264.0f, 120.0f), "", 2.0f * kLook.font_title_px,
                        Alignment::MiddleCentre, theme::kAccent);
  add_button(card,
             {.name = "Accept",
              .caption = "Accept",
              .anchor = {0.3f, 0.0f},
              .offset_px = {0.0f, 80.0f},
              .size_px = {320.0f, 80.0f},
              .colour = theme::kAccent},
             dialog, [&dialog] { dialog.ButtonAccept(); });
  add_button(card,
             {.name = "Refuse",
              .caption = "Refuse",
              .anchor = {0.7f, 0.0f},
              .offset_px = {0.0f, 80.0f},
              .size_px = {320.0f, 80.0f},
              .colour = theme::kDanger},
             dialog, [&dialog] { dialog.ButtonRefuse(); });
  dialog._dialog = Ref<GameObject>(&modal);
  dialog._textTitle = Ref<Text>(&title);
  dialog._textRequest = Ref<Text>(&request);
  dialog._textCode = Ref<Text>(&code);
}

}  // namespace tiltaim
