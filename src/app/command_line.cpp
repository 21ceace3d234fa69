/*
 * Turns the argument list into Options, or into a request for help or the version, or into an
 * error worded for the terminal. The first argument must be the role; after it, a loop looks each
 * option up in one of two tables, one of setters that take a value and one of plain switches. Both
 * tables write straight into a local Options, which is handed out only when the whole line has
 * been accepted. The first bad argument ends parsing, so a caller never sees half-filled options.
 */
#include "app/command_line.h"

#include <cmath>
#include <functional>
#include <map>

#include "core/ipv4_text.h"
#include "core/net/fingerprint.h"
#include "core/number_text.h"

namespace tiltaim {
namespace {

// Both bounds are allowed values, and out keeps its default when the text is refused: --fps takes
// 1 and 1000 but not 0.
bool parse_int(const std::string& text, int lo, int hi, int& out) {
  const std::optional<int> v = integer_from_text(text);
  if (!v || *v < lo || *v > hi) return false;
  out = *v;
  return true;
}

// Zero is refused along with negative numbers, so "--run-for 0" is an error and not a way to say
// "no limit".
bool parse_seconds(const std::string& text, double& out) {
  const std::optional<double> v = decimal_from_text(text);
  if (!v || *v <= 0.0) return false;
  out = *v;
  return true;
}

// "X,Y", each may be negative (a screen left of or above the primary one).
bool parse_position(const std::string& text, std::optional<WindowPosition>& out) {
  // Splits at the first comma: "-1920,0" gives x = -1920 and y = 0. The result is built in p and
  // assigned only when both halves are good, so out stays empty otherwise.
  const auto comma = text.find(',');
  if (comma == std::string::npos) return false;
  WindowPosition p;
  if (!parse_int(text.substr(0, comma), -65535, 65535, p.x) ||
      !parse_int(text.substr(comma + 1), -65535, 65535, p.y))
    return false;
  out = p;
  return true;
}

bool parse_display(const std::string& text, int& w, int& h) {
  const auto x = text.find('x');
  if (x == std::string::npos) return false;
  // The width is written before the height is checked, so "800x0" leaves w at 800 and returns
  // false. The callers turn that into an error, which drops the options altogether.
  return parse_int(text.substr(0, x), 1, 65535, w) && parse_int(text.substr(x + 1), 1, 65535, h);
}

// Where the preference file is by default (platform/prefs/default_preferences_path.h).
#ifdef _WIN32
constexpr const char* kDefaultPrefsHelp =
    "  --prefs FILE             preference file (default %APPDATA%\\tiltaim\\<role>.prefs)\n";
#else
constexpr const char* kDefaultPrefsHelp =
    "  --prefs FILE             preference file (default $XDG_CONFIG_HOME/tiltaim/<role>.prefs,\n"
    "                           else ~/.config/tiltaim/<role>.prefs)\n";
#endif

}  // namespace

// Written by hand and not generated from the tables in parse_command_line, so an option added,
// removed or given another range there needs its line changed here too. The text is in two pieces
// because the default preference path between them depends on the platform.
std::string usage_text() {
  return R"(Usage: tiltaim desktop|phone [options]

Roles:
  desktop                  announce this computer on the LAN and let phones drive its mouse
  phone                    use this device's orientation as a pointer for a desktop

Options:
  --headless               no window (runs on the headless backends)
)" + std::string(kDefaultPrefsHelp) +
         R"(  --fps N                  frames per second of the loop (default 60)
  --run-for SECONDS        quit after that much real time
  --log-file FILE          also append the log to FILE
  --verbose                also log info lines (scene loads, network events)
  --script FILE            run timed actions from FILE (see README)
  --port N                 game port, UDP (default 7777)
  --discovery-port N       LAN discovery port, UDP (default 47777)
  --web-port N             desktop: the page for phones in a browser, HTTPS and WebSockets on
                           this TCP port (default 7778; 0 serves no page)
  --web-root DIR           desktop: the page's files (default: found beside the program)
  --broadcast-address A    where the desktop announces itself (repeatable; default the limited
                           broadcast and each interface's directed broadcast)
  --connect-timeout SECONDS
                           give up a connection attempt, or a peer that went silent, after
                           this (default 3)
  --orientation SOURCE     phone: auto | motion | replay:FILE | emulated | none (default auto:
                           motion sensors when the device has them, else emulated)
  --injector NAME          desktop: auto | xtest | uinput | user32 | log:FILE | none (default auto)
  --display WxH            desktop: aim at a screen of this size in pixels instead of the real
                           one the injector moves (default: the real one; 1920x1080 without)
  --monitor N              desktop: the monitor the phones aim at, 0 the primary (default), N the
                           Nth in the system's order; remembered as the "Monitor" preference
  --window WxH             window size in pixels (default phone 540x960, desktop 1280x720;
                           with --headless, the size the screens are laid out for)
  --window-position X,Y    where the window's top-left corner goes on the screen (default:
                           centred)
  --print-fingerprint      print this device's fingerprint (its key file is beside --prefs)
                           and exit
  --list-trusted           print the trusted phones (desktop) or paired desktops (phone), exit
  --forget WHO             remove a trusted device by fingerprint or name ("all": every one)
                           and exit
  --pairing-window SECONDS desktop: open pairing from the start for that long, as "Pair a
                           phone" does (default: closed until someone presses it)
  --trust FINGERPRINT      trust that device for this run (repeatable; never stored)
  --trust-file FILE        trust the devices of FILE for this run: one "FINGERPRINT [NAME]"
                           per line, '#' comments (repeatable)
  --help                   show this text
  --version                print the version and exit
)";
}

// Expects args without the program's own name, since args[0] is read as the role.
Result<CommandLine> parse_command_line(const std::vector<std::string>& args) {
  CommandLine help;
  help.show_help = true;
  Options o;
  size_t i = 0;
  // Checked before the role so that "tiltaim --help" works alone. The size tests let an empty list
  // fall through to the missing-role error.
  if (i < args.size() && (args[i] == "--help" || args[i] == "-h")) return help;
  if (i < args.size() && args[i] == "--version") {
    CommandLine version;
    version.show_version = true;
    return version;
  }
  if (i >= args.size()) return Error{"missing role: give desktop or phone (see tiltaim --help)"};
  if (args[i] == "desktop") {
    o.role = BuildRole::Desktop;
  } else if (args[i] == "phone") {
    o.role = BuildRole::Phone;
  } else {
    return Error{"unknown role '" + args[i] + "': give desktop or phone (see tiltaim --help)"};
  }
  // From here on i stands at the first option after the role.
  ++i;

  // A setter fails with a message that completes "bad value 'V' for option N: ...", or with an
  // empty one when the option's help says enough.
  using Setter = std::function<VoidResult(const std::string&)>;
  // Turns a plain yes or no into a setter's result. The failure carries an empty message, which
  // makes the error text below leave out the explanation.
  const auto valid = [](bool ok) { return ok ? VoidResult() : VoidResult(Error{}); };
  const std::map<std::string, Setter> with_value = {
      {"--prefs",
       [&](const std::string& v) {
         // The setters capture o by reference, so a repeated option overwrites its earlier value
         // and the last one wins. Broadcast addresses, trusted fingerprints and trust files are
         // appended instead.
         o.prefs_path = v;
         return valid(!v.empty());
       }},
      {"--fps", [&](const std::string& v) { return valid(parse_int(v, 1, 1000, o.fps)); }},
      {"--run-for", [&](const std::string& v) { return valid(parse_seconds(v, o.run_for_s)); }},
      {"--pairing-window",
       [&](const std::string& v) { return valid(parse_seconds(v, o.pairing_window_s)); }},
      {"--log-file",
       [&](const std::string& v) {
         o.log_file = v;
         return valid(!v.empty());
       }},
      {"--script",
       [&](const std::string& v) {
         o.script_path = v;
         return valid(!v.empty());
       }},
      {"--port", [&](const std::string& v) { return valid(parse_int(v, 1, 65535, o.port)); }},
      {"--discovery-port",
       [&](const std::string& v) { return valid(parse_int(v, 1, 65535, o.discovery_port)); }},
      {"--web-port",
       [&](const std::string& v) { return valid(parse_int(v, 0, 65535, o.web_port)); }},
      {"--web-root",
       [&](const std::string& v) {
         o.web_root = v;
         return valid(!v.empty());
       }},
      // A broadcast address that can never work is said now, not at every announcement.
      {"--broadcast-address",
       [&](const std::string& v) {
         // Added before it is checked, which does no harm: a refusal ends parsing and o is dropped
         // with the bad entry in it.
         o.broadcast_addresses.push_back(v);
         if (parse_dotted_ipv4(v)) return VoidResult();
         return VoidResult(Error{"not an IPv4 address; give one such as 192.168.1.255"});
       }},
      {"--connect-timeout",
       [&](const std::string& v) { return valid(parse_seconds(v, o.connect_timeout_s)); }},
      {"--orientation",
       [&](const std::string& v) {
         // Only an empty name is refused here; an unknown source passes through as typed. The
         // injector name is treated the same way.
         o.orientation = v;
         return valid(!v.empty());
       }},
      {"--injector",
       [&](const std::string& v) {
         o.injector = v;
         return valid(!v.empty());
       }},
      {"--display",
       [&](const std::string& v) {
         // Set even when the size turns out to be bad, but then parsing fails, so an override
         // without a valid size never reaches the caller.
         o.display_override = true;
         return valid(parse_display(v, o.display_width_px, o.display_height_px));
       }},
      {"--window",
       [&](const std::string& v) {
         return valid(parse_display(v, o.window_width_px, o.window_height_px));
       }},
      {"--window-position",
       [&](const std::string& v) { return valid(parse_position(v, o.window_position)); }},
      {"--monitor", [&](const std::string& v) { return valid(parse_int(v, 0, 64, o.monitor)); }},
      {"--forget",
       [&](const std::string& v) {
         o.forget = v;
         return valid(!v.empty());
       }},
      {"--trust",
       [&](const std::string& v) {
         // Parsed at once, so a mistyped fingerprint stops the start instead of silently matching
         // no device. The parsed form is what gets stored.
         const auto fingerprint = parse_fingerprint(v);
         if (!fingerprint)
           return VoidResult(Error{"not a fingerprint; --print-fingerprint shows a device's"});
         o.trust.push_back(*fingerprint);
         return VoidResult();
       }},
      {"--trust-file",
       [&](const std::string& v) {
         // Only the path is kept; the file is not opened here, so its absence does not show as a
         // parsing error.
         o.trust_files.push_back(v);
         return valid(!v.empty());
       }},
  };
  // Maps each switch to the address of its field in o, so o has to stay in place until the loop is
  // done.
  const std::map<std::string, bool*> flags = {{"--headless", &o.headless},
                                              {"--verbose", &o.verbose},
                                              {"--print-fingerprint", &o.print_fingerprint},
                                              {"--list-trusted", &o.list_trusted}};

  for (; i < args.size(); ++i) {
    std::string name = args[i];
    std::optional<std::string> inline_value;
    // Accepts "--name=value" by splitting at the first equals sign only, so "--prefs=a=b" gives
    // the value "a=b". Arguments that do not begin with two dashes are left whole.
    if (auto eq = name.find('='); name.rfind("--", 0) == 0 && eq != std::string::npos) {
      inline_value = name.substr(eq + 1);
      name = name.substr(0, eq);
    }
    // Help wins over whatever follows it, but not over an earlier mistake: "phone --help --fps 0"
    // shows the help, while "phone --fps 0 --help" reports the bad value.
    if (name == "--help" || name == "-h") return help;
    if (auto flag = flags.find(name); flag != flags.end()) {
      // A switch can only be turned on, so "--verbose=0" is refused instead of being taken as on.
      if (inline_value) return Error{"option " + name + " takes no value"};
      *flag->second = true;
      continue;
    }
    auto it = with_value.find(name);
    if (it == with_value.end()) return Error{"unknown option " + name + " (see tiltaim --help)"};
    std::string value;
    // Tests whether an equals sign was given, not whether text follows it: "--prefs=" passes an
    // empty value to the setter, which refuses it, and does not swallow the next argument.
    if (inline_value) {
      value = *inline_value;
    } else if (i + 1 < args.size()) {
      // Takes the next argument whatever it looks like, which lets "--window-position -1920,0"
      // work but also makes "--script --help" name a script called "--help". Advancing i here
      // keeps the loop from reading the value as an option.
      value = args[++i];
    } else {
      return Error{"option " + name + " needs a value (see tiltaim --help)"};
    }
    if (const VoidResult set = it->second(value); !set) {
      const std::string& why = set.error().message;
      // With a reason this reads "bad value 'V' for option N: reason (see tiltaim --help)";
      // without one the colon goes too, as in "bad value '0' for option --fps (see tiltaim
      // --help)".
      return Error{"bad value '" + value + "' for option " + name + (why.empty() ? "" : ": ") +
                   why + " (see tiltaim --help)"};
    }
  }
  CommandLine parsed;
  // Copied only now, because the setters and switches write to o and not to the result.
  parsed.options = o;
  return parsed;
}

}  // namespace tiltaim
