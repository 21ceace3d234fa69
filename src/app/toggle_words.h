#pragma once
// Says in words what a toggle, or a row of exclusive choices, shows by colour: a label reads
// `prefix` and then the caption of the choice that is on ("Reload clicks: Right"), or the words
// for a single toggle's state ("Precise aim: on"). Read every frame, written only when it
// changes.

#include <string>

#include "core/component.h"
#include "core/handle.h"

namespace tiltaim {

class GameObject;
class Text;
class Toggle;

class ToggleWords : public Component {
  TILTAIM_COMPONENT(ToggleWords)
 public:
  Ref<Text> text;      // the label that says it
  std::string prefix;  // written before the state
  // A row of choices: each child carries a toggle and a caption; the caption of the first one
  // that is on is the state, `none_words` when none is.
  Ref<GameObject> choices;
  std::string none_words = "none";
  // Or a single toggle, and the words for each of its states.
  Ref<Toggle> toggle;
  std::string on_words = "on";
  std::string off_words = "off";

  // What the label reads now.
  std::string Words() const;

 protected:
  void on_late_update() override;
};

}  // namespace tiltaim
