#pragma once
// The carousel's review-request screen: it asks the user to rate the app and opens the app's
// store page. Once the user has been sent there it withdraws itself from the carousel for good
// ("AskComment" stored as 0), also on every later build of the controller screen.

#include <string>

#include "core/component.h"
#include "core/stick_arcade.h"

namespace tiltaim {

class UIAskComment : public Component, public I_StickArcade {
  TILTAIM_COMPONENT(UIAskComment)
 public:
  // Phone preference (integer, default 1): 1 keeps asking, anything else does not.
  static constexpr const char* kAskCommentKey = "AskComment";
  // Phone preference (text): the store page address; the default below when not stored.
  static constexpr const char* kStorePageKey = "StorePage";
  static constexpr const char* kDefaultStorePage = "https://www.tiltaim.example/store";

  bool AskComment() const;
  // Stores 1 or 0; false also withdraws this screen from the carousel (once).
  void AskComment(bool value);
  static std::string StorePage();

  // Opens the store page, then stops asking.
  void ButtonComment();

  void ButtonStickPress() override {}
  void ButtonStickRelease() override {}
  void ButtonAPress() override { ButtonComment(); }
  void ButtonARelease() override {}
  void ButtonBPress() override { ButtonComment(); }
  void ButtonBRelease() override {}

 protected:
  // Stores the value read (a missing key becomes 1) and withdraws the screen when it is 0.
  void on_wake() override;

 private:
  static void store(bool value);
  void withdraw();

  bool withdrawn_ = false;
};

}  // namespace tiltaim
