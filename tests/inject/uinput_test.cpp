// The uinput pointer: the event stream each call writes (decoded from a pipe), the axis ranges,
// and the errors of device creation that this machine can produce.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/input.h>
#include <signal.h>
#include <unistd.h>

#include <fstream>
#include <stdexcept>
#include <vector>

#include "core/mouse_injector.h"
#include "desktop/mouse_event_flags.h"
#include "platform/inject/uinput_injector.h"
#include "support/process.h"

namespace tiltaim {
namespace {

// Most tests let UinputEventWriter write into a pipe in place of a device, then read the raw
// input_event records back and compare them as Decoded triples. The UinputStream fixture owns both
// pipe ends and the writer, and its drain method empties the pipe, so each check sees only the
// events since the previous one. The remaining tests need no pipe: they cover the axis limits and
// the error texts of creating a device on paths that cannot work.
struct Decoded {
  int type, code, value;
  friend bool operator==(const Decoded&, const Decoded&) = default;
  // Lets GoogleTest print readable triples when two event lists differ.
  friend std::ostream& operator<<(std::ostream& os, const Decoded& d) {
    return os << "{" << d.type << "," << d.code << "," << d.value << "}";
  }
};

// Ends a report: input readers treat the events before it as one simultaneous change.
constexpr Decoded kSyn{EV_SYN, SYN_REPORT, 0};

class UinputStream : public ::testing::Test {
 protected:
  void SetUp() override {
    // Non-blocking mode is what lets drain stop: reading the empty pipe returns an error at once,
    // where a blocking read would hang because the write end is still open.
    ASSERT_EQ(::pipe2(fds_, O_NONBLOCK | O_CLOEXEC), 0);
    writer_ = std::make_unique<UinputEventWriter>(fds_[1], "the test pipe");
  }
  void TearDown() override {
    // The writer goes before the descriptor it writes to is closed.
    writer_.reset();
    ::close(fds_[0]);
    // Still -1 if the pipe could not be created.
    if (fds_[1] >= 0) ::close(fds_[1]);
  }
  // Every whole event written so far; fails on a torn one or on a set timestamp.
  std::vector<Decoded> drain() {
    std::vector<Decoded> out;
    input_event raw[64];
    for (;;) {
      const ssize_t n = ::read(fds_[0], raw, sizeof raw);
      if (n <= 0) break;
      // A remainder would mean that an event was written only in part.
      EXPECT_EQ(n % static_cast<ssize_t>(sizeof(input_event)), 0);
      for (ssize_t i = 0; i < n / static_cast<ssize_t>(sizeof(input_event)); ++i) {
        // Decoded leaves the timestamps out, so they are checked here.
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
  // Negative and very large positions are included because the writer passes them on unchanged; it
  // does not limit them to the axis range.
  const struct {
    int x, y;
  } cases[] = {{0, 0}, {960, 540}, {1919, 1079}, {-96, 1080}, {100000, -7}};
  for (const auto& c : cases) {
    writer_->set_cursor_pos(c.x, c.y);
    EXPECT_EQ(drain(), (std::vector<Decoded>{{EV_ABS, ABS_X, c.x}, {EV_ABS, ABS_Y, c.y}, kSyn}));
  }
}

TEST_F(UinputStream, EachButtonFlagIsOneKeyEventThenSync) {
  const struct {
    MouseEventFlags flag;
    int code, value;
  } cases[] = {
      {MouseEventFlags::LEFTDOWN, BTN_LEFT, 1},     {MouseEventFlags::LEFTUP, BTN_LEFT, 0},
      {MouseEventFlags::RIGHTDOWN, BTN_RIGHT, 1},   {MouseEventFlags::RIGHTUP, BTN_RIGHT, 0},
      {MouseEventFlags::MIDDLEDOWN, BTN_MIDDLE, 1}, {MouseEventFlags::MIDDLEUP, BTN_MIDDLE, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.flag));
    writer_->mouse_event(static_cast<int>(c.flag), 0, 0, 0, 0);
    EXPECT_EQ(drain(), (std::vector<Decoded>{{EV_KEY, c.code, c.value}, kSyn}));
  }
}

TEST_F(UinputStream, TwoPressesGiveTwoPressEvents) {
  writer_->mouse_event(static_cast<int>(MouseEventFlags::LEFTDOWN), 0, 0, 0, 0);
  writer_->mouse_event(static_cast<int>(MouseEventFlags::LEFTDOWN), 0, 0, 0, 0);
  EXPECT_EQ(drain(),
            (std::vector<Decoded>{{EV_KEY, BTN_LEFT, 1}, kSyn, {EV_KEY, BTN_LEFT, 1}, kSyn}));
}

TEST_F(UinputStream, PressAndReleaseInOneCallAreReportedSeparately) {
  writer_->mouse_event(
      static_cast<int>(MouseEventFlags::LEFTDOWN) | static_cast<int>(MouseEventFlags::LEFTUP), 0, 0,
      0, 0);
  // Each transition gets its own sync. Flags 2 and 4 together give press, sync, release, sync;
  // with a single sync at the end, the click would collapse into one report.
  EXPECT_EQ(drain(),
            (std::vector<Decoded>{{EV_KEY, BTN_LEFT, 1}, kSyn, {EV_KEY, BTN_LEFT, 0}, kSyn}));
}

TEST_F(UinputStream, RefusedFlagsWriteNothing) {
  // LEFTDOWN alone would be accepted, but the whole mask is checked before anything is written, so
  // no press slips out ahead of the exception.
  EXPECT_THROW(writer_->mouse_event(static_cast<int>(MouseEventFlags::MOVE) |
                                        static_cast<int>(MouseEventFlags::LEFTDOWN),
                                    5, 5, 0, 0),
               NotSupportedError);
  // No flags means no error and also no lone sync event.
  writer_->mouse_event(0, 0, 0, 0, 0);
  EXPECT_TRUE(drain().empty());
}

TEST_F(UinputStream, FailedWriteThrowsNamingTheDevice) {
  ::signal(SIGPIPE, SIG_IGN);  // a write to a pipe without reader then fails with EPIPE
  ::close(fds_[0]);
  // Puts an open descriptor back in the slot, so that TearDown does not close a number that is no
  // longer ours. It does not read from the pipe, so the write still fails.
  fds_[0] = ::open("/dev/null", O_RDONLY);
  try {
    writer_->set_cursor_pos(1, 2);
    ADD_FAILURE() << "no error";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "writing pointer events to the test pipe failed: Broken pipe");
  }
}

TEST(UinputAxes, RangeIsZeroToOneLessThanTheSize) {
  const struct {
    int size;
    AxisRange range;
  } cases[] = {{1920, {0, 1919}}, {1080, {0, 1079}}, {1, {0, 0}}, {0, {0, 0}}, {-5, {0, 0}}};
  // The maximum is inclusive, so 1920 pixels give 0 to 1919. Sizes of zero or less give 0 to 0,
  // never a negative maximum.
  for (const auto& c : cases) EXPECT_EQ(axis_range_for(c.size), c.range) << c.size;
}

TEST(UinputDevice, CreationErrorsSayWhatToDo) {
  test::TempDir dir;
  const auto plain_file = dir / "not-a-device";
  { std::ofstream(plain_file) << ""; }
  // The last two cases share the plain file but differ in display size. The size error appears in
  // place of the UI_SET_EVBIT one, so the size is checked before the device is set up.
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
    std::string error;
    EXPECT_FALSE(UinputInjector::create(c.path, c.display, error));
    EXPECT_NE(error.find(c.message_part), std::string::npos) << error;
  }
  EXPECT_NE(uinput_access_problem((dir / "uinput").string()).find("modprobe uinput"),
            std::string::npos);
  // The access check alone does not object to a plain file; that it is no uinput device shows only
  // when create tries to configure it.
  EXPECT_EQ(uinput_access_problem(plain_file.string()), "");
}

}  // namespace
}  // namespace tiltaim
