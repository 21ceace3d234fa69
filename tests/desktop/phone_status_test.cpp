// What the desktop tells its phones about themselves: whether each one drives the cursor and
// whether the options bar paused it, and the hand-over a phone that does not drive asks for.
#include <gtest/gtest.h>

#include "link/desktop_fixture.h"
#include "pc_ui/ui_short_options_server.h"

namespace tiltaim::test {
namespace {

constexpr int kDrives = ClientCursor::kDrivesFlag;
constexpr int kPaused = ClientCursor::kPausedFlag;

class PhoneStatus : public DesktopFixture {
 protected:
  PhoneStatus() {
    add_selector();
    bar_ = &runtime_.create_object("OptionsBar").add_component<UIShortOptionsServer>();
    frame();
  }
  // The status each phone was last told about its own cursor.
  int told(const FakePhone& phone) const { return phone.status_of(phone.own); }
  std::string last_move() const {
    for (auto it = injected().rbegin(); it != injected().rend(); ++it)
      if (it->rfind("SetCursorPos", 0) == 0) return *it;
    return "(none)";
  }

  UIShortOptionsServer* bar_ = nullptr;
};

TEST_F(PhoneStatus, TheOlderPhoneAsksAndDrivesAndTheNewerOneIsToldItNoLongerDoes) {
  FakePhone& older = connect_phone();
  frame();
  EXPECT_EQ(told(older), kDrives);
  FakePhone& newer = connect_phone();
  frame();
  EXPECT_EQ(told(older), 0) << "the newest connection drives";
  EXPECT_EQ(told(newer), kDrives);
  EXPECT_EQ(newer.status_of(older.own), 0) << "every phone hears of every cursor";

  older.command("CmdRequestDrive");
  frames(2);
  EXPECT_EQ(ServerCursorSelect::state()._currentCursor.get(), cursor_of(older));
  EXPECT_EQ(told(older), kDrives);
  EXPECT_EQ(told(newer), 0);
  newer.position(0.25f, 0.25f);
  frame();
  older.position(0.5f, 0.5f);
  frame();
  EXPECT_EQ(last_move(), "SetCursorPos 960 540");
  forget_injected();
  newer.position(0.25f, 0.25f);
  frame();
  EXPECT_EQ(last_move(), "SetCursorPos 960 540") << "the newer phone's moves change nothing";

  // Asking again while driving changes nothing; the driving phone leaving still hands the
  // cursor to the oldest one left.
  older.command("CmdRequestDrive");
  frame();
  EXPECT_EQ(ServerCursorSelect::state()._currentCursor.get(), cursor_of(older));
  older.leave();
  frames(2);
  EXPECT_EQ(told(newer), kDrives);
}

TEST_F(PhoneStatus, TheOptionsBarsPauseAndPlayReachTheDrivingPhoneOnly) {
  FakePhone& other = connect_phone();
  FakePhone& driving = connect_phone();
  frame();
  bar_->ButtonPause();
  frame();
  EXPECT_EQ(told(driving), kDrives | kPaused);
  EXPECT_EQ(told(other), 0);
  bar_->ButtonPause();
  frame();
  EXPECT_EQ(told(driving), kDrives);

  // A paused phone that hands the pointer over stays paused, and is told so.
  bar_->ButtonPause();
  other.command("CmdRequestDrive");
  frames(2);
  EXPECT_EQ(told(driving), kPaused);
  EXPECT_EQ(told(other), kDrives);
}

}  // namespace
}  // namespace tiltaim::test
