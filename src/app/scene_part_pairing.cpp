// Layout, reference canvas 1920 x 1080: a modal card of 1600 x 820 in the middle of the canvas;
// the heading and the status line (what to do, the time left) at the top, then up to four
// request rows of 112 px, each its own raised panel: the phone's name over its address and key
// on the left half, the code in large digits, then Pair and Refuse; "Stop pairing" at the
// bottom. It is the canvas's last child, so it is drawn over everything else, the press-twice
// banner included. "Pair a phone" sits at the right end of the connection card's heading row.

#include <string>

#include "app/desktop_widgets.h"
#include "app/pairing_dialog_part.h"
#include "core/game_object.h"
#include "core/ui/button.h"
#include "core/ui/rect_transform.h"
#include "core/ui/text.h"
#include "pc_ui/ui_pairing_dialog.h"

namespace tiltaim {
namespace {

using namespace desktop_ui;

constexpr float kCardWidth_px = 1600.0f;
constexpr float kCardHeight_px = 820.0f;
constexpr float kFirstRowTop_px = 200.0f;
constexpr float kRowHeight_px = 112.0f;
constexpr float kRowPitch_px = 128.0f;

// A text between two anchors of `row`, kept `padding_px` from the row's left edge.
Text& add_cell(GameObject& row, const char* name, Vec2 anchor_min, Vec2 anchor_max,
               float font_size_px, Alignment alignment, Colour colour = theme::kText) {
  GameObject& cell = row.create_child(name);
  RectTransform& rect = place(cell, anchor_min, anchor_max, {-kLook.padding_px, 0.0f});
  rect.anchored_position = {0.5f * kLook.padding_px, 0.0f};
  return add_text(cell, "", font_size_px, alignment, colour);
}

void add_request_row(GameObject& card, UIPairingDialog& dialog, int index) {
  GameObject& row =
      add_row(card, "Request" + std::to_string(index + 1),
              kFirstRowTop_px + static_cast<float>(index) * kRowPitch_px, kRowHeight_px);
  add_rounded(row, theme::kPanelRaised);
  UIPairingDialog::Row& fields = dialog._rows[index];
  fields._row = Ref<GameObject>(&row);
  fields._textName = Ref<Text>(
      &add_cell(row, "Name", {0.0f, 0.5f}, {0.5f, 1.0f}, kLook.font_body_px, Alignment::LowerLeft));
  fields._textWhere =
      Ref<Text>(&add_cell(row, "Where", {0.0f, 0.0f}, {0.5f, 0.5f}, kLook.font_small_px,
                          Alignment::UpperLeft, theme::kTextMuted));
  fields._textCode =
      Ref<Text>(&add_cell(row, "Code", {0.5f, 0.0f}, {0.68f, 1.0f}, kLook.font_title_px,
                          Alignment::MiddleCentre, theme::kAccent));
  add_button(row,
             {.name = "Pair",
              .caption = "Pair",
              .anchor = {0.77f, 0.5f},
              .size_px = {200.0f, 80.0f},
              .colour = theme::kAccent},
             dialog, [&dialog, index] { dialog.ButtonAccept(index); });
  add_button(row,
             {.name = "Refuse",
              .caption = "Refuse",
              .anchor = {0.915f, 0.5f},
              .size_px = {190.0f, 80.0f},
              .colour = theme::kDanger},
             dialog, [&dialog, index] { dialog.ButtonRefuse(index); });
  row.set_active(false);
}

}  // namespace

void add_pairing_dialog(GameObject& canvas) {
  auto& dialog = canvas.create_child("PairingWatch").add_component<UIPairingDialog>();
  GameObject& modal = add_modal(canvas, "PairingDialog", {kCardWidth_px, kCardHeight_px});
  GameObject& card = *modal.find_descendant("Card");
  add_text(add_row(card, "Title", 24.0f, 64.0f), UIPairingDialog::kTitle, kLook.font_heading_px,
           Alignment::MiddleCentre);
  Text& status =
      add_text(add_row(card, "Status", 96.0f, 88.0f), "", kLook.font_body_px, Alignment::UpperLeft);
  Text& empty =
      add_text(add_row(card, "Empty", kFirstRowTop_px, kRowHeight_px), UIPairingDialog::kEmptyText,
               kLook.font_body_px, Alignment::MiddleCentre, theme::kTextMuted);
  for (int i = 0; i < UIPairingDialog::kRows; ++i) add_request_row(card, dialog, i);
  add_button(card,
             {.name = "StopPairing",
              .caption = "Stop pairing",
              .anchor = {0.5f, 0.0f},
              .offset_px = {0.0f, 64.0f},
              .size_px = {360.0f, 80.0f}},
             dialog, [&dialog] { dialog.ButtonClose(); })
      .cancels_dialog = true;
  dialog._dialog = Ref<GameObject>(&modal);
  dialog._textStatus = Ref<Text>(&status);
  dialog._textEmpty = Ref<Text>(&empty);
}

void add_pair_a_phone_button(GameObject& heading_row, const Trackable& owner) {
  add_button(heading_row,
             {.name = "PairAPhone",
              .caption = "Pair a phone",
              .anchor = {1.0f, 0.5f},
              .offset_px = {-140.0f, 0.0f},
              .size_px = {280.0f, 64.0f},
              .colour = theme::kAccent},
             owner, [] { UIPairingDialog::ButtonPairAPhone(); });
}

}  // namespace tiltaim
