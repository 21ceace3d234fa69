#pragma once
// The platform services of this process. `main` (or a test) picks the backends and installs
// them before the first frame; feature code reaches them only through these interfaces. A
// service that is not installed is nullptr, and callers that can live without it check.

namespace tiltaim {

class AppServices;
class Display;
class Input;
class Preferences;
class NetworkLayer;
class Discovery;
class HeadTracking;
class MouseInjector;
class LocalPointerWatch;
class Physics2D;
class TextMeasurer;
class Window;
class ScreenLayout;
class Physics3D;
class QrEncoder;

struct Platform {
  Preferences* prefs = nullptr;
  Input* input = nullptr;
  AppServices* app = nullptr;
  Display* display = nullptr;
  NetworkLayer* network = nullptr;
  Discovery* discovery = nullptr;
  HeadTracking* head_tracking = nullptr;
  MouseInjector* injector = nullptr;
  // Moves of the desktop's pointer the injector did not make; nullptr where none can tell.
  LocalPointerWatch* pointer_watch = nullptr;
  Physics2D* physics = nullptr;
  Window* window = nullptr;  // the application window; nullptr when there is none
  // Measures text for layout; nullptr: a deterministic approximation (headless).
  TextMeasurer* text_measurer = nullptr;
  ScreenLayout* screen_layout = nullptr;
  Physics3D* physics_3d = nullptr;  // the break-up fragments' rigid bodies
  QrEncoder* qr_encoder = nullptr;  // desktop: for its page's address; nullptr: no codes shown
};

// The services of this process; all nullptr until installed.
Platform& platform();

// Installs a set of services for a scope (tests) and restores the previous ones afterwards.
class ScopedPlatform {
 public:
  explicit ScopedPlatform(const Platform& services);
  ~ScopedPlatform();
  ScopedPlatform(const ScopedPlatform&) = delete;
  ScopedPlatform& operator=(const ScopedPlatform&) = delete;

 private:
  Platform previous_;
};

}  // namespace tiltaim
