#pragma once
// Keys from the terminal for a headless instance, so the emulated phone can be steered without a
// window. Supports: the arrow keys (with Shift too), Home, Escape (the phone's back key), Space,
// Return, R and F, read without waiting for Enter; Ctrl-C still interrupts. Does not: key releases
// (a terminal reports none), so an arrow counts as held while its auto-repeat keeps coming and is
// released `release_after_s` after the last repeat, and every other key is a tap (down and up in
// one frame, so two quick presses of Escape are two presses); the mouse.
// On Windows (terminal_keys_windows.cpp) the keys come from the console's key events, whose
// releases end a held arrow at once; standard input that is not a console leaves it inactive.

#include <chrono>
#include <optional>

#include "core/input.h"
#include "core/wait_source.h"

namespace tiltaim {

struct TerminalKeysConfig {
  // A held key auto-repeats every ~30 ms after a first delay of up to ~500 ms; a key is released
  // once no repeat came for this long, seconds (default 0.6).
  double release_after_s = 0.6;
};

class TerminalKeys {
 public:
  // Takes the terminal on standard input out of line mode; nothing happens (active() is false)
  // when standard input is not a terminal.
  explicit TerminalKeys(TerminalKeysConfig config = {});
  // Gives the terminal back its settings.
  ~TerminalKeys();
  TerminalKeys(const TerminalKeys&) = delete;
  TerminalKeys& operator=(const TerminalKeys&) = delete;

  bool active() const { return active_; }
  // The terminal was closed (end of input): nothing more will come.
  bool ended() const { return ended_; }
  // Reads what was typed since the last call and feeds it to `input`; call once per frame before
  // the input begins its frame.
  void poll(Input& input);

  // Feeds the bytes of one read: exposed for tests.
  void feed(const char* bytes, int count, double now_s, Input& input);
  void release_stale(double now_s, Input& input);
#ifdef _WIN32
  // Feeds one key event of the Windows console (its virtual-key code, pressed or released,
  // Shift held): exposed for tests.
  void feed_console_key(int virtual_key, bool down, bool shift, double now_s, Input& input);
#endif

 private:
  void press(Key key, double now_s, Input& input);
  static void tap(Key key, Input& input);

  TerminalKeysConfig config_;
  bool active_ = false;
  bool ended_ = false;
  struct Held {
    bool held = false;
    double last_s = 0.0;
  };
  Held held_[static_cast<int>(Key::Count)];
  unsigned char saved_[64] = {};  // the terminal's settings, restored at the end
};

// The terminal as a source of the frame loop's wait: typing wakes the wait, and what was typed
// goes to `input` at once (it takes effect at the next frame).
class TerminalKeysWait final : public WaitSource {
 public:
  // NOTE: both must outlive this source.
  TerminalKeysWait(TerminalKeys& keys, Input& input) : keys_(keys), input_(input) {}
  int wait_descriptor() const override;
  int dispatch() override {
    keys_.poll(input_);
    return 0;
  }

 private:
  TerminalKeys& keys_;
  Input& input_;
};

}  // namespace tiltaim
