// The SDL window backend on SDL's offscreen driver (no screen needed) and on a private Xvfb:
// what a draw list draws (read back through a screenshot), frames that change nothing present
// nothing, text rendered once, events into the input model, full screen and back, and the X11
// connection waking the frame loop's wait.
#include "platform/sdl/sdl_window.h"

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include <poll.h>
#include <unistd.h>

#include "core/build_role.h"
#include "core/game_object.h"
#include "core/runtime.h"
#include "core/ui/canvas.h"
#include "core/ui/canvas_scaler.h"
#include "core/ui/image.h"
#include "core/ui/pictures.h"
#include "core/ui/rect_transform.h"
#include "core/ui/theme.h"
#include "core/wait_source.h"
#include "platform/posix/descriptor_wait.h"
#include "support/picture.h"
#include "support/sleeping_thread.h"
#include "support/xvfb_server.h"

// Xlib last: its macros clash with ordinary names.
#include <X11/Xlib.h>

namespace tiltaim {
namespace {

// What a shell command printed, without its last newline.
std::string command_output(const std::string& command) {
  // Stays empty when the shell cannot be started, just as for a command that prints nothing. The
  // command's exit status is dropped, so callers can judge only by the text.
  std::string out;
  if (FILE* p = ::popen(command.c_str(), "r")) {
    // A line longer than 255 characters arrives in several pieces, which the appending joins
    // again.
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, p)) out += buffer;
    ::pclose(p);
  }
  while (!out.empty() && out.back() == '\n') out.pop_back();
  return out;
}

// The process id keeps test programs running at the same time from writing the same file. Each
// test passes its own name and removes the file at its end, so a test stopped by a failed ASSERT
// leaves its picture behind.
std::string temp_png(const char* name) {
  return (std::filesystem::temp_directory_path() /
          (std::string("tiltaim_") + name + "_" + std::to_string(::getpid()) + ".png"))
      .string();
}

// Opens a new 320x240 window for each test on SDL's offscreen driver. The software renderer is
// asked for by name, so the pixels read back do not depend on a GPU.
class OffscreenWindow : public ::testing::Test {
 protected:
  // The driver has to be in the environment before the window opens, because SDL reads it when its
  // video part starts. The variable stays set for later tests in the same process, which is why
  // XvfbWindow clears it.
  void SetUp() override {
    ::setenv("SDL_VIDEODRIVER", "offscreen", 1);
    SdlWindowConfig config;
    config.size = {320, 240};
    config.renderer = SdlRenderer::Software;
    Result<std::unique_ptr<SdlWindow>> opened = SdlWindow::open(config);
    // A skip in SetUp keeps the test's body from running, so the bodies may use `window` without a
    // null check.
    if (!opened)
      GTEST_SKIP() << "SDL's offscreen driver cannot open a window: " << opened.message();
    window = std::move(*opened);
  }

  std::unique_ptr<SdlWindow> window;
};

TEST_F(OffscreenWindow, DrawsRectanglesPicturesTextAndClipsAndTheScreenshotShowsThem) {
  ASSERT_EQ(window->size_px().width_px, 320);
  DrawList list;
  list.add_rect({10, 10, 50, 50}, {1, 0, 0, 1});
  // The disc fills x 100 to 164 and y 10 to 74, so its centre is (132, 42) and its radius 32. The
  // pixel (101, 11) is about 44 px from the centre: inside the rectangle but outside the circle.
  ImageCommand disc;
  disc.rect = {100, 10, 64, 64};
  disc.colour = {0, 1, 0, 1};
  disc.picture = pictures::kDisc;
  list.add_image(disc);
  // The clip spans x 200 to 220 and y 10 to 30, while the blue rectangle reaches (300, 110). So
  // (210, 20) shows blue, and (250, 60), inside the rectangle but outside the clip, must stay
  // background.
  list.push_clip({200, 10, 20, 20});
  list.add_rect({200, 10, 100, 100}, {0, 0, 1, 1});  // only its clipped corner shows
  // The clip must end before the text is added: the text starts at (10, 150), outside it, and
  // would be cut away.
  list.pop_clip();
  list.add_text({{10, 150}, "Hello", 40.0f, {1, 1, 1, 1}});
  ASSERT_TRUE(window->draw(list));
  const std::string path = temp_png("draw");
  ASSERT_TRUE(window->save_screenshot(path).ok());
  Picture shot(path);
  ASSERT_TRUE(shot.ok());
  EXPECT_EQ(shot.width(), 320);
  expect_near(shot.at(35, 35), {1, 0, 0, 1}, "inside the rectangle");
  expect_near(shot.at(5, 5), theme::kBackground, "outside everything");
  expect_near(shot.at(132, 42), {0, 1, 0, 1}, "the disc's centre");
  expect_near(shot.at(101, 11), theme::kBackground, "the disc's square corner");
  expect_near(shot.at(210, 20), {0, 0, 1, 1}, "inside the clip");
  expect_near(shot.at(250, 60), theme::kBackground, "outside the clip");
  // The exact pixels of a glyph depend on the font and its smoothing, so the check only counts:
  // more than 100 of the 120 x 50 = 6000 pixels where the text lies must be bright.
  int bright = 0;
  for (int y = 150; y < 200; ++y)
    for (int x = 10; x < 130; ++x) bright += shot.at(x, y).r > 200 ? 1 : 0;
  EXPECT_GT(bright, 100) << "the text's glyphs";
  std::filesystem::remove(path);
}

// The window's software renderer takes plain triangles as rows written into the window's own
// surface: they land between what was drawn before and after them, whatever the renderer still
// held back.
TEST_F(OffscreenWindow, TrianglesLandInTheirPlaceAmongTheRenderersOwnDrawing) {
  DrawList list;
  list.add_rect({0, 0, 320, 240}, {1, 0, 0, 1});
  const Colour green{0, 1, 0, 1};
  // Two triangles that share the diagonal from (40, 40) to (140, 140) and together cover a square
  // of 100 px.
  const DrawVertex square[6] = {{{40, 40}, green, {}},   {{140, 40}, green, {}},
                                {{140, 140}, green, {}}, {{40, 40}, green, {}},
                                {{140, 140}, green, {}}, {{40, 140}, green, {}}};
  list.add_triangles(square);
  // Overlaps the square from (100, 100) to (140, 140). At (120, 120) green would mean the
  // triangles landed after this later rectangle; at (60, 60) red would mean the background was
  // drawn over them.
  list.add_rect({100, 100, 100, 100}, {0, 0, 1, 1});
  ASSERT_TRUE(window->draw(list));
  const std::string path = temp_png("triangles");
  ASSERT_TRUE(window->save_screenshot(path).ok());
  Picture shot(path);
  ASSERT_TRUE(shot.ok());
  expect_near(shot.at(10, 10), {1, 0, 0, 1}, "the background");
  expect_near(shot.at(60, 60), green, "the square over the background");
  expect_near(shot.at(139, 41), green, "the square along its diagonal");
  expect_near(shot.at(120, 120), {0, 0, 1, 1}, "the rectangle over the square");
  expect_near(shot.at(150, 60), {1, 0, 0, 1}, "beside the square");
  std::filesystem::remove(path);
}

TEST_F(OffscreenWindow, ASlicedPictureAtFractionalPixelsHasNoSeams) {
  DrawList list;
  ImageCommand card;
  // The right and bottom edges are at 211.7 and 112.3, and the borders put the inner cuts at x
  // 35.0 and 187.1 and at y 35.2 and 87.7. Most of these fall inside a pixel, where two
  // neighbouring slices could each cover it only in part and let the background through.
  card.rect = {10.4f, 10.6f, 201.3f, 101.7f};
  card.colour = {1, 1, 1, 1};
  card.picture = pictures::kRounded;
  card.border_window_px = {24.6f, 24.6f, 24.6f, 24.6f};
  card.border_picture_px = {24, 24, 24, 24};
  list.add_image(card);
  ASSERT_TRUE(window->draw(list));
  const std::string path = temp_png("sliced");
  ASSERT_TRUE(window->save_screenshot(path).ok());
  Picture shot(path);
  ASSERT_TRUE(shot.ok());
  // Across the middle band (clear of the rounded corners) every pixel is the picture's white.
  int seams = 0;
  // Each row crosses both upright cuts, at x 35 and 187.1. Row 90 does so within the bottom
  // slices.
  for (int x = 12; x < 210; ++x)
    for (int y : {40, 60, 90}) seams += shot.at(x, y).r < 230 ? 1 : 0;
  // The columns run through the left, middle and right slices, and each crosses the lower cut at y
  // 87.7.
  for (int y = 40; y < 90; ++y)
    for (int x : {20, 110, 200}) seams += shot.at(x, y).r < 230 ? 1 : 0;
  EXPECT_EQ(seams, 0);
  std::filesystem::remove(path);
}

TEST_F(OffscreenWindow, AnUnchangedFramePresentsNothingAndTextRendersOncePerStringAndSize) {
  DrawList list;
  list.add_text({{10, 10}, "Score 10", 30.0f, {1, 1, 1, 1}});
  EXPECT_TRUE(window->draw(list));
  // The same list again: draw() returns false and the count of presents stays at 1.
  EXPECT_FALSE(window->draw(list));
  EXPECT_FALSE(window->draw(list));
  EXPECT_EQ(window->presents(), 1);
  // Only the colour differs from the last frame. That is enough to present again, but the line
  // already rendered must serve for it, so colour may not be part of what tells one rendered line
  // from another.
  DrawList tinted;
  tinted.add_text({{10, 10}, "Score 10", 30.0f, {1, 0, 0, 1}});
  EXPECT_TRUE(window->draw(tinted));
  EXPECT_EQ(window->rendered_text_lines(), 1) << "a colour change renders no new text";
  DrawList changed;
  // A new string at the same size needs a second rendered line and makes the third present.
  changed.add_text({{10, 10}, "Score 20", 30.0f, {1, 0, 0, 1}});
  EXPECT_TRUE(window->draw(changed));
  EXPECT_EQ(window->rendered_text_lines(), 2);
  EXPECT_EQ(window->presents(), 3);
}

// Everything not set here is zero. The button's `state` therefore reads SDL_RELEASED even for a
// press, and only `type` tells a press from a release.
SDL_Event mouse_button(Uint32 type, int x, int y) {
  SDL_Event e{};
  e.type = type;
  e.button.button = SDL_BUTTON_LEFT;
  e.button.x = x;
  e.button.y = y;
  return e;
}

// SDL gives finger positions as fractions of the window, not pixels: in a 320x240 window (0.25,
// 0.5) is the pixel (80, 120).
SDL_Event finger(Uint32 type, SDL_FingerID id, float x, float y) {
  SDL_Event e{};
  e.type = type;
  e.tfinger.fingerId = id;
  e.tfinger.x = x;
  e.tfinger.y = y;
  return e;
}

TEST_F(OffscreenWindow, EventsReachTheInputModelTheLeftButtonAsATouch) {
  SDL_Event motion{};
  motion.type = SDL_MOUSEMOTION;
  motion.motion.x = 5;
  motion.motion.y = 6;
  SDL_Event key{};
  key.type = SDL_KEYDOWN;
  key.key.keysym.sym = SDLK_ESCAPE;
  const SDL_Event events[] = {motion,
                              mouse_button(SDL_MOUSEBUTTONDOWN, 10, 20),
                              mouse_button(SDL_MOUSEBUTTONUP, 10, 20),
                              finger(SDL_FINGERDOWN, 77, 0.5f, 0.5f),
                              finger(SDL_FINGERDOWN, 99, 0.25f, 0.5f),
                              finger(SDL_FINGERUP, 77, 0.5f, 0.5f),
                              key};
  // Iterates over copies because SDL_PushEvent takes a pointer to a non-const event. SDL copies
  // the event into its queue, so the loop variable may go away.
  for (SDL_Event e : events) SDL_PushEvent(&e);
  Input input;
  window->pump_events(input);
  // The events pumped so far become this frame's input here; the queries below come after it.
  input.begin_frame();
  // SDL's finger ids 77 and 99 become 0 and 1, and the release of 77 must still find number 0
  // while finger 1 is down.
  const std::vector<PointerInput> expected = {
      {kMousePointer, PointerAction::Move, {5, 6}},
      {kMousePointer, PointerAction::Down, {10, 20}},
      {kMousePointer, PointerAction::Up, {10, 20}},
      {0, PointerAction::Down, {160, 120}},  // fingers are numbered from 0 as they go down
      {1, PointerAction::Down, {80, 120}},
      {0, PointerAction::Up, {160, 120}},
  };
  EXPECT_EQ(input.pointer_events(), expected);
  // True although the release came in the same frame: a click shorter than a frame is not lost.
  EXPECT_TRUE(input.mouse_button_down(MouseButton::Left));
  EXPECT_TRUE(input.key_down(Key::Escape));
  // Still the place of the last mouse event; the fingers that came after it do not move the mouse.
  EXPECT_EQ(input.mouse_position_px(), (Vec2{10, 20}));
  EXPECT_FALSE(window->close_requested());
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  SDL_PushEvent(&quit);
  window->pump_events(input);
  EXPECT_TRUE(window->close_requested());
}

// A source whose descriptor is readable while a byte waits in its pipe: a position that came
// in during the frame.
class PipeSource final : public WaitSource {
 public:
  // When no pipe can be made both ends are -1, and arrive() then fails the test at its write.
  PipeSource() {
    if (::pipe(fds_) != 0) fds_[0] = fds_[1] = -1;
  }
  ~PipeSource() override {
    ::close(fds_[0]);
    ::close(fds_[1]);
  }
  void arrive() { EXPECT_EQ(::write(fds_[1], "p", 1), 1); }
  // The read blocks on an empty pipe, so each call needs an arrive() before it.
  void take() {
    char c = 0;
    EXPECT_EQ(::read(fds_[0], &c, 1), 1);
  }
  int wait_descriptor() const override { return fds_[0]; }
  // Leaves the byte where it is. The descriptor stays readable from frame to frame until the test
  // calls take().
  int dispatch() override { return 0; }

 private:
  int fds_[2] = {-1, -1};
};

TEST_F(OffscreenWindow, DrawingWaitsWhileAPositionWaitsButAtMostThreeFramesInARow) {
  Runtime runtime;
  GameObject& canvas = runtime.create_object("Canvas");
  canvas.add_component<Canvas>();
  GameObject& panel = canvas.create_child("Panel");
  panel.add_component<RectTransform>().size_delta = {100.0f, 100.0f};
  Image& image = panel.add_component<Image>();
  // Something changes every frame, so every frame has something to present.
  runtime.add_pre_frame_hook([&] {
    // Red grows by 0.01 with each frame, so the list differs from the one before. Without a change
    // draw() would present nothing, and a missing present would not show that the drawing was put
    // off.
    image.colour.r = static_cast<float>(runtime.time().frame_count) / 100.0f;
    apply_canvas_sizes(runtime, window->size_px(), theme::of(BuildRole::Desktop).canvas);
  });
  PipeSource network;
  window->draw_after_each_frame(runtime, &network);

  runtime.step(0.02f);
  EXPECT_EQ(window->presents(), 1) << "nothing waiting: drawn";
  network.arrive();
  // With a limit of three, these three steps leave the count at 1. The fourth step below draws
  // although the byte is still in the pipe, and the count becomes 2.
  for (int i = 0; i < SdlWindow::kMaxDeferredFrames; ++i) runtime.step(0.02f);
  EXPECT_EQ(window->presents(), 1) << "a position waiting: the drawing waits";
  runtime.step(0.02f);
  EXPECT_EQ(window->presents(), 2) << "never more than three frames in a row";
  // With the pipe empty, the very next step draws again.
  network.take();
  runtime.step(0.02f);
  EXPECT_EQ(window->presents(), 3);
}

// Gives each test its own X server and a 640x480 window on it. X answers asynchronously, so the
// tests change something, then pump events until the effect shows or the time runs out.
class XvfbWindow : public ::testing::Test {
 protected:
  // A server that reports itself skipped skips the test; one that fails to start fails it.
  // Clearing WAYLAND_DISPLAY and SDL_VIDEODRIVER matters because either could send SDL to another
  // display, the offscreen driver of the tests above included.
  void SetUp() override {
    if (server.skipped()) GTEST_SKIP() << server.error();
    ASSERT_FALSE(server.display().empty()) << server.error();
    ::setenv("DISPLAY", server.display().c_str(), 1);
    ::unsetenv("WAYLAND_DISPLAY");
    ::unsetenv("SDL_VIDEODRIVER");
    SdlWindowConfig config;
    config.title = kTitle;
    config.size = {640, 480};
    Result<std::unique_ptr<SdlWindow>> opened = SdlWindow::open(config);
    ASSERT_TRUE(opened.ok()) << opened.message();
    window = std::move(*opened);
    // Takes the events that opening the window caused, so that they do not mix with those a test
    // provokes.
    Input input;
    window->pump_events(input);
  }

  // Takes the window's events for up to `seconds` (the X server answers asynchronously).
  template <class Done>
  bool pump_until(Done done, double seconds = 5.0) {
    // This Input is thrown away, so key and pointer events taken here are lost to the test. Use
    // frames_until when they matter.
    Input input;
    // A hundred rounds of 10 ms for each second, so 5.0 gives 500 rounds. `done` is asked once
    // more after the loop, so the last round's events count too.
    for (int i = 0; i < static_cast<int>(seconds * 100) && !done(); ++i) {
      window->pump_events(input);
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return done();
  }

  // Runs xdotool on the test's X server; whether it succeeded.
  bool xdotool(const std::string& args) const {
    // The arguments pass through a shell, so anything with spaces or special characters must be
    // quoted by the caller.
    return std::system(("DISPLAY=" + server.display() + " xdotool " + args).c_str()) == 0;
  }
  static bool have_xdotool() { return std::system("command -v xdotool >/dev/null 2>&1") == 0; }
  // The window's X id, for xdotool.
  std::string x_id() const {
    // The anchors accept only the exact title, and the quotes hold its spaces together. The result
    // is empty when no window matches.
    return command_output("DISPLAY=" + server.display() + " xdotool search --name '^" + kTitle +
                          "$' | head -n 1");
  }
  // Takes the window's events into `input`, one frame at a time, until `done` (up to 5 s).
  template <class Done>
  bool frames_until(Input& input, Done done) {
    // `done` is asked once for every frame, right after begin_frame. Something true for a single
    // frame, such as key_down, is therefore not missed between two checks.
    for (int i = 0; i < 500; ++i) {
      window->pump_events(input);
      input.begin_frame();
      if (done()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
  }

  static constexpr const char* kTitle = "tiltaim window test";
  // Declared before `window`, so it is destroyed after it: the window closes while its X server
  // still runs.
  XvfbServer server{1280, 1024};
  std::unique_ptr<SdlWindow> window;
};

TEST_F(XvfbWindow, KeysComeOnlyWhileItHasFocusAndAKeyHeldWhenFocusGoesIsReleased) {
  if (!have_xdotool()) GTEST_SKIP() << "xdotool is not installed (apt-get install xdotool)";
  const std::string id = x_id();
  ASSERT_FALSE(id.empty());
  Input input;
  ASSERT_TRUE(xdotool("windowfocus --sync " + id));
  // The X server already has the focus set, but the window learns of it only from an event, so
  // events must be pumped first.
  ASSERT_TRUE(frames_until(input, [&] { return window->has_focus(); }));

  ASSERT_TRUE(xdotool("key Escape"));
  EXPECT_TRUE(frames_until(input, [&] { return input.key_down(Key::Escape); }))
      << "the phone's back key";
  ASSERT_TRUE(xdotool("keydown Right"));
  EXPECT_TRUE(frames_until(input, [&] { return input.key_held(Key::Right); }));
  ASSERT_TRUE(xdotool("keyup Right"));
  EXPECT_TRUE(frames_until(input, [&] { return !input.key_held(Key::Right); }));

  // An arrow held while the user turns to another window must not steer on by itself.
  ASSERT_TRUE(xdotool("keydown Left"));
  ASSERT_TRUE(frames_until(input, [&] { return input.key_held(Key::Left); }));
  ::Display* x = XOpenDisplay(server.display().c_str());
  ASSERT_NE(x, nullptr);
  // With the focus at PointerRoot, keys go to whatever window is under the pointer. That takes the
  // focus from the window without needing a second one, and it is why the pointer is moved away
  // before the last key is typed.
  XSetInputFocus(x, PointerRoot, RevertToPointerRoot, CurrentTime);
  // Xlib only buffers the request, and nothing here waits for a reply that would send it.
  XFlush(x);
  EXPECT_TRUE(frames_until(input, [&] { return !window->has_focus(); }));
  // Left is still down on the X server, as its keyup follows below, so this release can come only
  // from the loss of focus.
  EXPECT_TRUE(frames_until(input, [&] { return !input.key_held(Key::Left); }))
      << "released when the focus went";
  ASSERT_TRUE(xdotool("keyup Left"));
  ASSERT_TRUE(xdotool("mousemove 1200 1000 key Down"));  // outside the window, no focus
  // That something does not happen cannot be waited for, so twenty frames, about 200 ms, are
  // watched instead.
  for (int i = 0; i < 20; ++i) {
    window->pump_events(input);
    input.begin_frame();
    EXPECT_FALSE(input.key_down(Key::Down)) << "a key typed elsewhere";
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  XCloseDisplay(x);
}

TEST_F(XvfbWindow, TheMouseHoversAndItsLeftButtonTouchesAtTheWindowsPixels) {
  if (!have_xdotool()) GTEST_SKIP() << "xdotool is not installed (apt-get install xdotool)";
  const std::string id = x_id();
  ASSERT_FALSE(id.empty());
  Input input;
  // Gathers the events of all frames so far. An event that came in an earlier frame than the one
  // being waited for still counts.
  std::vector<PointerInput> seen;
  auto saw = [&](PointerAction action, Vec2 at) {
    for (const PointerInput& e : input.pointer_events()) seen.push_back(e);
    for (const PointerInput& e : seen)
      if (e.action == action && e.position_px == at && e.id == kMousePointer) return true;
    return false;
  };
  // With --window the coordinates start at the window's corner, so they equal the pixels the input
  // model reports wherever the window stands.
  ASSERT_TRUE(xdotool("mousemove --window " + id + " 100 50"));
  EXPECT_TRUE(frames_until(input, [&] {
    return saw(PointerAction::Move, {100, 50});
  })) << "a hover";
  EXPECT_EQ(input.touch_count(), 0) << "hovering is no touch";
  ASSERT_TRUE(xdotool("mousedown 1"));
  EXPECT_TRUE(frames_until(input, [&] { return saw(PointerAction::Down, {100, 50}); }));
  EXPECT_EQ(input.touch_count(), 1);
  // The button is still down from the step above, which makes this move a drag.
  ASSERT_TRUE(xdotool("mousemove --window " + id + " 300 200"));
  EXPECT_TRUE(frames_until(input, [&] {
    return saw(PointerAction::Move, {300, 200});
  })) << "a drag, as a slider's";
  ASSERT_TRUE(xdotool("mouseup 1"));
  EXPECT_TRUE(frames_until(input, [&] { return saw(PointerAction::Up, {300, 200}); }));
  // The touch may still count in the frame that brings its release, so one more frame is run
  // before the count is read.
  window->pump_events(input);
  input.begin_frame();
  EXPECT_EQ(input.touch_count(), 0) << "the frame after the touch ended";
}

TEST_F(XvfbWindow, FullScreenAndBackRestoresTheWindowedSizeAndPlace) {
  const bool can_move = have_xdotool() && xdotool("windowmove --sync " + x_id() + " 100 60");
  if (can_move) {
    // The window's place as SDL knows it, once the move's event has reached SDL.
    SDL_Window* sdl = nullptr;
    // SDL numbers windows upwards from 1 and earlier tests in this process may have used the first
    // numbers, so the window is found by its title.
    for (Uint32 id = 1; id < 64 && !sdl; ++id)
      if (SDL_Window* w = SDL_GetWindowFromID(id);
          w && std::string(SDL_GetWindowTitle(w)) == kTitle)
        sdl = w;
    ASSERT_NE(sdl, nullptr);
    // Full screen must wait until SDL knows the new place, or it could later restore an older one.
    EXPECT_TRUE(pump_until([&] {
      int x = 0, y = 0;
      SDL_GetWindowPosition(sdl, &x, &y);
      return x == 100 && y == 60;
    }));
  }
  EXPECT_FALSE(window->full_screen());
  window->set_full_screen(FullScreen::On);
  EXPECT_TRUE(window->full_screen());
  // full_screen() changes at once, but the size follows with the X server's answer. Full screen
  // means the whole 1280x1024 server.
  EXPECT_TRUE(pump_until([&] { return window->size_px().width_px == 1280; }));
  EXPECT_EQ(window->size_px().height_px, 1024);
  window->set_full_screen(FullScreen::Off);
  EXPECT_FALSE(window->full_screen());
  EXPECT_TRUE(pump_until([&] { return window->size_px().width_px == 640; }));
  EXPECT_EQ(window->size_px().height_px, 480);
  // Comes last so that the size checks have run even where the window could not be moved.
  if (!can_move) GTEST_SKIP() << "xdotool is not installed: the window's place is not checked";
  std::string geometry;
  // Asks the X server itself, not SDL, for the place. The last answer is kept outside the lambda
  // so that a failure can print it.
  EXPECT_TRUE(pump_until([&] {
    geometry =
        command_output("DISPLAY=" + server.display() + " xdotool getwindowgeometry " + x_id());
    return geometry.find("Position: 100,60") != std::string::npos;
  })) << geometry;
}

// The window as the frame loop's wait sees it, counting the times its input was taken.
class CountingWindow final : public WaitSource {
 public:
  explicit CountingWindow(SdlWindow& window) : window_(window) {}
  int wait_descriptor() const override { return window_.wait_descriptor(); }
  double wake_within_s() const override { return window_.wake_within_s(); }
  int dispatch() override {
    ++taken;
    return window_.dispatch();
  }
  // Atomic because the test's second thread reads it while the waiting thread counts.
  std::atomic<int> taken{0};

 private:
  SdlWindow& window_;
};

// A pipe that ends the wait when a byte arrives, as a network message does.
class EndOfWait final : public WaitSource {
 public:
  EndOfWait() {
    if (::pipe(fds_) != 0) ADD_FAILURE() << "pipe failed";
  }
  ~EndOfWait() override {
    ::close(fds_[0]);
    ::close(fds_[1]);
  }
  // Called from the second thread while the first sleeps in the wait. The odd cast only quiets the
  // warning about an unused result.
  void end() const { (void)!::write(fds_[1], "x", 1); }
  int wait_descriptor() const override { return fds_[0]; }
  int dispatch() override {
    // Looks without waiting first: if dispatch is called when no byte has come, the read would
    // block the whole wait.
    pollfd p{fds_[0], POLLIN, 0};
    if (::poll(&p, 1, 0) <= 0) return 0;
    char byte;
    // Taking the byte makes the descriptor quiet again, and the 1 returned is what ends the wait.
    return ::read(fds_[0], &byte, 1) == 1 ? 1 : 0;
  }

 private:
  int fds_[2] = {-1, -1};
};

TEST_F(XvfbWindow, AnXEventWakesTheFrameLoopsWaitWithoutEndingIt) {
  ASSERT_GE(window->wait_descriptor(), 0) << "the X11 connection";
  if (std::system("command -v xdotool >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "xdotool is not installed (apt-get install xdotool)";
  CountingWindow counted(*window);
  EndOfWait end;
  DescriptorWait wait;
  wait.add(counted);
  wait.add(end);
  // Nothing happens during this wait, so it runs its full 0.1 s. Its wakes are the baseline for
  // the count at the end.
  EXPECT_EQ(wait.wait(0.1), 0);
  const long quiet_wakes = wait.wakes();
  // Once the wait sleeps, the pointer moves over the window; once the window has taken what that
  // sent, the wait is ended the way a network message ends it.
  const pid_t waiter = test::this_thread_id();
  std::thread mover([&] {
    // The pointer may move only once the main thread sleeps; otherwise the events could be found
    // before the sleep and would not prove that they wake it.
    EXPECT_TRUE(test::wait_until_in_ppoll(waiter, std::chrono::seconds(30)));
    const int taken_before = counted.taken;
    // Two different places, so at least one move changes the pointer's position wherever it was
    // before.
    const std::string command =
        "DISPLAY=" + server.display() + " xdotool mousemove 700 500 mousemove 710 510";
    EXPECT_EQ(std::system(command.c_str()), 0);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (counted.taken == taken_before && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // An EXPECT, not an ASSERT: an early return would skip end() below and leave the main thread
    // waiting out its 60 s.
    EXPECT_GT(counted.taken, taken_before) << "the X events woke the wait";
    EXPECT_TRUE(test::wait_until_in_ppoll(waiter, std::chrono::seconds(30)))
        << "window input waits for the next frame: the wait goes on";
    end.end();
  });
  EXPECT_EQ(wait.wait(60.0), 1) << "ended by the message, not by the window's input";
  // The thread uses this function's variables by reference, so it must finish before they are read
  // or destroyed.
  mover.join();
  // At least one wake for the pointer's events and one for the byte make two or more.
  EXPECT_GT(wait.wakes() - quiet_wakes, 1) << "woken for the X events, not only at the end";
  EXPECT_EQ(quiet_wakes, 1) << "a quiet wait wakes once, at its end";
}

}  // namespace
}  // namespace tiltaim
