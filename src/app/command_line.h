#pragma once
// The command line of `tiltaim desktop|phone [options]`.

#include <optional>
#include <string>
#include <vector>

#include "core/build_role.h"
#include "core/display.h"
#include "core/result.h"

namespace tiltaim {

struct Options {
  BuildRole role = BuildRole::Desktop;
  bool headless = false;
  std::string prefs_path;  // empty: the role's default file
  int fps = 60;            // frames per second of the loop
  double run_for_s = 0.0;  // quit after this much real time; 0 runs until asked to quit
  std::string log_file;
  bool verbose = false;
  std::string script_path;
  // Networking.
  int port = 7777;                               // game port (UDP, ENet)
  int discovery_port = 47777;                    // LAN discovery port (UDP broadcast)
  std::vector<std::string> broadcast_addresses;  // empty: the limited and directed broadcasts
  double connect_timeout_s = 3.0;  // give up a connection attempt, or a silent peer, after this
  // Desktop: the web page for phones in a browser, HTTPS and WebSockets on this TCP port; 0
  // serves none.
  int web_port = 7778;
  std::string web_root;  // the page's files; empty: found beside the program
  // Pointer road.
  std::string orientation = "auto";  // auto | motion | replay:FILE | emulated | none
  std::string injector = "auto";     // auto | xtest | uinput | user32 | log:FILE | none
  int display_width_px = 1920;       // headless display size
  int display_height_px = 1080;
  // The window's starting size in pixels (headless: the size widgets are laid out for); 0: the
  // role's default.
  int window_width_px = 0;
  int window_height_px = 0;
  // Where the window's top-left corner goes on the screen, in screen pixels; not
  // given: the system centres it.
  std::optional<WindowPosition> window_position;
  // --display was given: the phones aim at a screen of that size, whatever the injector's real
  // screen is (headless runs and tests).
  bool display_override = false;
  int monitor = -1;  // desktop: --monitor N, stored as the "Monitor" preference; -1: not given
  // Pairing. The first three print or change the trusted list (desktop: phones; phone:
  // desktops) and exit.
  bool print_fingerprint = false;  // this device's fingerprint
  bool list_trusted = false;
  std::string forget;                    // a fingerprint, a name, or "all"
  std::vector<std::string> trust;        // fingerprints trusted for this run only
  std::vector<std::string> trust_files;  // files of "FINGERPRINT [NAME]" lines, for this run
  // Desktop: seconds pairing is open from the server's start (0: closed until the user opens
  // it), for runs with nobody at the window.
  double pairing_window_s = 0.0;
};

struct CommandLine {
  bool show_help = false;     // --help: print usage_text() and exit 0; `options` is not set then
  bool show_version = false;  // --version (in place of the role): print the version, exit 0
  Options options;
};

// The error is one line naming the option, for exit code 2.
Result<CommandLine> parse_command_line(const std::vector<std::string>& args);
std::string usage_text();

}  // namespace tiltaim
