/*
 * Turns the text of the injector option into an opened backend plus its name. make_injector()
 * tests the log prefix and none first, then the backends that the platform was compiled with. A
 * backend asked for by name goes through named(), which passes on the reason it failed to open,
 * while auto on Linux goes through choose_auto(), which tries candidates in turn and ends with a
 * NoneInjector, so it always yields a choice.
 */
#include "platform/inject/injector_factory.h"

#include <cstdlib>

#include "core/log.h"
#include "platform/inject/log_injector.h"
#include "platform/inject/none_injector.h"

#ifdef _WIN32
#include "platform/inject/user32_injector.h"
#endif
#ifdef __linux__
#include "platform/inject/uinput_injector.h"
#include "platform/inject/xtest_injector.h"
#endif

namespace tiltaim {
namespace {

constexpr std::string_view kLogPrefix = "log:";

Result<InjectorChoice> chosen(std::unique_ptr<MouseInjector> injector, std::string backend) {
  return InjectorChoice{std::move(injector), std::move(backend)};
}

Error failed(std::string_view option, const Error& why) {
  return why.with_context("--injector " + std::string(option) + ": ");
}

// A backend named outright: the injector it opened, or why it could not.
template <class Backend>
Result<InjectorChoice> named(std::string_view option, Result<std::unique_ptr<Backend>> opened,
                             std::string backend) {
  if (!opened) return failed(option, opened.error());
  return chosen(std::move(*opened), std::move(backend));
}

#ifdef __linux__
// A variable set to an empty string counts as not set.
bool env_set(const char* name) {
  const char* value = std::getenv(name);
  return value && *value;
}

// Tries uinput then XTEST under Wayland, XTEST then uinput otherwise; uinput gets at most one
// attempt in either case. Each failure leaves its reason in x_problem or uinput_problem for the
// warnings.
Result<InjectorChoice> choose_auto(const InjectorConfig& config) {
  std::string x_problem;
  // Checked before anything is tried, so that a warning can give the reason even where
  // try_uinput() stops at this check.
  VoidResult uinput_access = check_uinput_access(config.uinput_path);
  std::string uinput_problem = uinput_access.message();
  const bool wayland = env_set("WAYLAND_DISPLAY");
  const bool x_named = !config.x_display.empty() || env_set("DISPLAY");

  const auto try_uinput = [&]() -> std::unique_ptr<MouseInjector> {
    if (!uinput_access) return nullptr;
    auto injector = UinputInjector::create(config.uinput_path, config.display_px);
    if (!injector) {
      // Access was granted but creation failed, so this reason replaces the text of the check.
      uinput_problem = injector.error().message;
      return nullptr;
    }
    return std::move(*injector);
  };

  if (wayland)
    if (auto injector = try_uinput()) return chosen(std::move(injector), "uinput");
  if (x_named) {
    if (auto injector = XTestInjector::open(config.x_display)) {
      // Reaching XTEST under Wayland means the uinput attempt above has already failed, so
      // uinput_problem holds why.
      if (wayland)
        log_warning(
            "mouse injection through XTEST: under Wayland only X applications follow the phone; "
            "for every application, " +
            uinput_problem);
      return chosen(std::move(*injector), "xtest");
    } else {
      x_problem = injector.error().message;
    }
  } else {
    x_problem = "DISPLAY is not set (no X11 session)";
  }
  if (!wayland)
    if (auto injector = try_uinput()) return chosen(std::move(injector), "uinput");

  log_warning("no mouse injector, the phone will not move the cursor: " + x_problem + "; " +
              uinput_problem + " (install libxtst6 and run under X11, or give write access to " +
              config.uinput_path + ")");
  return chosen(std::make_unique<NoneInjector>(std::string(kNoInjectorReason)), "none");
}
#endif

}  // namespace

Result<InjectorChoice> make_injector(std::string_view option, const InjectorConfig& config) {
  // substr() clamps to the length, so an option shorter than the prefix simply does not match.
  // log:out.txt gives the path out.txt, and log: alone is an error.
  if (option.substr(0, kLogPrefix.size()) == kLogPrefix) {
    const std::string path(option.substr(kLogPrefix.size()));
    if (path.empty()) return failed(option, {"give the file to write after log: (log:FILE)"});
    return named(option, LogInjector::open(path), "log");
  }
  if (option == "none")
    return chosen(std::make_unique<NoneInjector>(
                      "the mouse injector is 'none' (choose another with --injector)"),
                  "none");

#ifdef _WIN32
  if (option == "auto" || option == "user32")
    return chosen(std::make_unique<User32Injector>(), "user32");
  if (option == "xtest" || option == "uinput")
    return failed(option, {"this backend exists only on Linux; use user32 or auto on Windows"});
#else
  if (option == "user32") {
    log_warning(
        "--injector user32: user32.dll exists only on Windows, so the cursor will not move");
    // The backend name stays user32 although the injector behind it fails every call, so the name
    // alone does not tell whether the cursor moves.
    return chosen(std::make_unique<NoneInjector>(
                      "user32.dll exists only on Windows (use --injector auto, xtest or uinput)"),
                  "user32");
  }
#endif

#ifdef __linux__
  if (option == "auto") return choose_auto(config);
  if (option == "xtest") return named(option, XTestInjector::open(config.x_display), "xtest");
  if (option == "uinput")
    return named(option, UinputInjector::create(config.uinput_path, config.display_px), "uinput");
#elif !defined(_WIN32)
  if (option == "auto") {
    log_warning("no mouse injector on this system, the phone will not move the cursor");
    return chosen(std::make_unique<NoneInjector>(std::string(kNoInjectorReason)), "none");
  }
  if (option == "xtest" || option == "uinput")
    return failed(option, {"this backend exists only on Linux"});
#else
  (void)config;
#endif

  return failed(option, {"unknown injector; give auto, xtest, uinput, user32, log:FILE or none"});
}

}  // namespace tiltaim
