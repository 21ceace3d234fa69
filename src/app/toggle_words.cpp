#include "app/toggle_words.h"

#include "core/game_object.h"
#include "core/ui/text.h"
#include "core/ui/toggle.h"

namespace tiltaim {

std::string ToggleWords::Words() const {
  if (const Toggle* single = toggle.get()) return prefix + (single->is_on() ? on_words : off_words);
  if (const GameObject* row = choices.get()) {
    for (size_t i = 0; i < row->child_count(); ++i) {
      const GameObject& choice = row->child(i);
      if (choice.destroy_requested()) continue;
      const Toggle* t = choice.get_component_in_children<Toggle>(IncludeInactive::Yes);
      if (!t || !t->is_on()) continue;
      const Text* caption = choice.get_component_in_children<Text>(IncludeInactive::Yes);
      return prefix + (caption ? caption->text : none_words);
    }
  }
  return prefix + none_words;
}

void ToggleWords::on_late_update() {
  Text* label = text.get();
  if (!label) return;
  std::string words = Words();
  if (label->text != words) label->text = std::move(words);
}

}  // namespace tiltaim
