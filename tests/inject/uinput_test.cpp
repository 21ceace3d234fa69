// The uinput pointer: the event stream each call writes (decoded from a pipe), the axis ranges,
// and the errors of device creation that this machine can produce.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/input.h>
#include <signal.h>
#include <unistd.h>

#include <fstream>
#include <vector>

#include "core/mouse_injector.h"
#include "platform/inject/uinput_injector.h"
#include "support/process.h"

namespace tiltaim {
namespace {

// Hands UinputEventWriter the write end of a pipe instead of a device and decodes the input_event
// records that come out. Decoded keeps the type, code and value of a record, so an expected stream
// is a short list compared with ==. The fixture owns the pipe, and drain() empties it after a
// call, so each case sees only its own events. The last two tests need no pipe: they check axis
// ranges and the errors of device creation.
struct Decoded {
  int type, code, value;
  friend bool operator==(const Decoded&, const Decoded&) = default;
  friend std::ostream& operator<<(std::ostream& os, const Decoded& d) {
    return os << "{" << d.type << "," << d.code << "," << d.value << "}";
  }
};

// Ends a group of events; a reader applies what came before it as one change, so x and y of a move
// take effect together.
constexpr Decoded kSyn{EV_SYN, SYN_REPORT, 0};

class UinputStream : public ::testing::Test {
 protected:
  void SetUp() override {
    // Non-blocking, so that the read in drain() fails on an empty pipe instead of waiting forever.
    ASSERT_EQ(::pipe2(fds_, O_NONBLOCK | O_CLOEXEC), 0);
    // The second argument is the name that error messages give the device, as the failed write
    // test shows.
    writer_ = std::make_unique<UinputEventWriter>(fds_[1], "the test pipe");
  }
  void TearDown() override {
    // The writer goes before the descriptors are closed, so it never outlives the one it writes
    // to.
    writer_.reset();
    ::close(fds_[0]);
    if (fds_[1] >= 0) ::close(fds_[1]);
  }
  // Every whole event written so far; fails on a torn one or on a set timestamp.
  std::vector<Decoded> drain() {
    std::vector<Decoded> out;
    // The buffer is a whole number of events, so a full read cannot split one. A move arrives as
    // three events in one read and gives three rounds of the inner loop.
    input_event raw[64];
    for (;;) {
      const ssize_t n = ::read(fds_[0], raw, sizeof raw);
      if (n <= 0) break;
      EXPECT_EQ(n % static_cast<ssize_t>(sizeof(input_event)), 0);
      for (ssize_t i = 0; i < n / static_cast<ssize_t>(sizeof(input_event)); ++i) {
        EXPECT_EQ(raw[i].input_event_sec, 0);
        EXPECT_EQ(raw[i].input_event_usec, 0);
        out.push_back({raw[i].type, raw[i].code, raw[i].value});
      }
    }
    return out;
  }

  int fds_[2] = {-1, -1};
  std::unique_ptr<UinputEventWriter> writer_;
};

TEST_F(UinputStream, MoveIsBothAxesThenSync) {
  // The last two cases lie outside a 1920x1080 screen: the writer passes coordinates on without
  // clamping them.
  const struct {
    int x, y;
  } cases[] = {{0, 0}, {960, 540}, {1919, 1079}, {-96, 1080}, {100000, -7}};
  for (const auto& c : cases) {
    EXPECT_TRUE(writer_->move_to(c.x, c.y));
    EXPECT_EQ(drain(), (std::vector<Decoded>{{EV_ABS, ABS_X, c.x}, {EV_ABS, ABS_Y, c.y}, kSyn}));
  }
}

TEST_F(UinputStream, EachButtonTransitionIsOneKeyEventThenSync) {
  const struct {
    MouseButton button;
    ButtonState state;
    int code, value;
  } cases[] = {
      {MouseButton::Left, ButtonState::Down, BTN_LEFT, 1},
      {MouseButton::Left, ButtonState::Up, BTN_LEFT, 0},
      {MouseButton::Right, ButtonState::Down, BTN_RIGHT, 1},
      {MouseButton::Right, ButtonState::Up, BTN_RIGHT, 0},
      {MouseButton::Middle, ButtonState::Down, BTN_MIDDLE, 1},
      {MouseButton::Middle, ButtonState::Up, BTN_MIDDLE, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    EXPECT_TRUE(writer_->set_button(c.button, c.state));
    EXPECT_EQ(drain(), (std::vector<Decoded>{{EV_KEY, c.code, c.value}, kSyn}));
  }
}

// The writer does not track button state, so a repeated press is written again and not dropped.
TEST_F(UinputStream, TwoPressesGiveTwoPressEvents) {
  EXPECT_TRUE(writer_->set_button(MouseButton::Left, ButtonState::Down));
  EXPECT_TRUE(writer_->set_button(MouseButton::Left, ButtonState::Down));
  EXPECT_EQ(drain(),
            (std::vector<Decoded>{{EV_KEY, BTN_LEFT, 1}, kSyn, {EV_KEY, BTN_LEFT, 1}, kSyn}));
}

TEST_F(UinputStream, FailedWriteIsAnErrorNamingTheDevice) {
  ::signal(SIGPIPE, SIG_IGN);  // a write to a pipe without reader then fails with EPIPE
  ::close(fds_[0]);
  // Gives TearDown an open descriptor to close, while the pipe itself stays without a reader.
  fds_[0] = ::open("/dev/null", O_RDONLY);
  EXPECT_EQ(writer_->move_to(1, 2).message(),
            "writing pointer events to the test pipe failed: Broken pipe");
}

TEST(UinputAxes, RangeIsZeroToOneLessThanTheSize) {
  // Pixels count from 0, so 1920 gives 0 to 1919. Sizes of 0 and below give 0 to 0, never a
  // negative maximum.
  const struct {
    int size;
    AxisRange range;
  } cases[] = {{1920, {0, 1919}}, {1080, {0, 1079}}, {1, {0, 0}}, {0, {0, 0}}, {-5, {0, 0}}};
  for (const auto& c : cases) EXPECT_EQ(axis_range_for(c.size), c.range) << c.size;
}

TEST(UinputDevice, CreationErrorsSayWhatToDo) {
  test::TempDir dir;
  const auto plain_file = dir / "not-a-device";
  { std::ofstream(plain_file) << ""; }
  // A plain file can be opened but refuses the device's control calls. With width 0 the same file
  // reports the size instead, so the size is checked before those calls.
  const struct {
    std::string path;
    Resolution display;
    const char* message_part;
  } cases[] = {
      {(dir / "uinput").string(), {1920, 1080}, "does not exist: load the uinput kernel module"},
      {plain_file.string(), {1920, 1080}, "UI_SET_EVBIT failed"},
      {plain_file.string(), {0, 1080}, "display size 0x1080 is not usable"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    auto created = UinputInjector::create(c.path, c.display);
    ASSERT_FALSE(created);
    EXPECT_NE(created.message().find(c.message_part), std::string::npos) << created.message();
  }
  EXPECT_NE(check_uinput_access((dir / "uinput").string()).message().find("modprobe uinput"),
            std::string::npos);
  // The access check passes for a plain file that create() refuses above, so its success does not
  // promise that a device can be made.
  EXPECT_TRUE(check_uinput_access(plain_file.string()));
}

}  // namespace
}  // namespace tiltaim
