#include "platform/sdl/x11_screen.h"

#include <string>
#include <vector>

#include "platform/sdl/window_size.h"

// Xlib last: its macros clash with ordinary names.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>

namespace tiltaim {
namespace {

bool has_extension(::Display* x, const char* name) {
  int opcode = 0, event = 0, error = 0;
  return XQueryExtension(x, name, &opcode, &event, &error) == True;
}

// A local connection (":0", "unix:0", a socket path): direct rendering passes file descriptors,
// which a TCP connection (ssh's forwarding, "localhost:10") cannot.
bool local_connection(const char* display_name) {
  if (!display_name) return false;
  const std::string name = display_name;
  const size_t colon = name.rfind(':');
  if (colon == std::string::npos) return false;
  const std::string host = name.substr(0, colon);
  return host.empty() || host == "unix" || host[0] == '/';
}

// 32-bit CARDINAL items of a root window property (Xlib hands them over as longs).
std::optional<std::vector<long>> cardinals(::Display* x, const char* property) {
  const Atom atom = XInternAtom(x, property, True);
  if (atom == None) return std::nullopt;
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(x, DefaultRootWindow(x), atom, 0, 1024, False, AnyPropertyType, &type,
                         &format, &count, &after, &data) != Success ||
      !data)
    return std::nullopt;
  std::optional<std::vector<long>> values;
  if (format == 32) {
    const long* items = reinterpret_cast<const long*>(data);
    values.emplace(items, items + count);
  }
  XFree(data);
  return values;
}

std::optional<ScreenRect> work_area(::Display* x) {
  const std::optional<std::vector<long>> areas = cardinals(x, "_NET_WORKAREA");
  if (!areas || areas->size() < 4) return std::nullopt;
  // x, y, width, height per virtual desktop.
  size_t desktop = 0;
  if (const auto current = cardinals(x, "_NET_CURRENT_DESKTOP"); current && !current->empty())
    desktop = static_cast<size_t>(current->front());
  if (desktop * 4 + 4 > areas->size()) desktop = 0;
  const long* area = areas->data() + desktop * 4;
  if (area[2] <= 0 || area[3] <= 0) return std::nullopt;
  return ScreenRect{static_cast<int>(area[0]), static_cast<int>(area[1]), static_cast<int>(area[2]),
                    static_cast<int>(area[3])};
}

// The primary monitor's pixels per inch from RandR, else the first lit output's that says its
// size; Xvfb's one output says 0 mm.
std::optional<float> randr_monitor_dpi(::Display* x) {
  int event = 0, error = 0;
  if (!XRRQueryExtension(x, &event, &error)) return std::nullopt;
  const Window root = DefaultRootWindow(x);
  XRRScreenResources* resources = XRRGetScreenResourcesCurrent(x, root);
  if (!resources) return std::nullopt;
  // The primary output first, then the others in the server's order.
  std::vector<RROutput> outputs;
  const RROutput primary = XRRGetOutputPrimary(x, root);
  if (primary != None) outputs.push_back(primary);
  for (int i = 0; i < resources->noutput; ++i)
    if (resources->outputs[i] != primary) outputs.push_back(resources->outputs[i]);
  std::optional<float> dpi;
  for (size_t i = 0; i < outputs.size() && !dpi; ++i) {
    XRROutputInfo* info = XRRGetOutputInfo(x, resources, outputs[i]);
    if (!info) continue;
    if (info->connection == RR_Connected && info->crtc != None) {
      if (XRRCrtcInfo* crtc = XRRGetCrtcInfo(x, resources, info->crtc)) {
        dpi = dpi_of({static_cast<int>(crtc->width), static_cast<int>(crtc->height)},
                     static_cast<int>(info->mm_width), static_cast<int>(info->mm_height));
        XRRFreeCrtcInfo(crtc);
      }
    }
    XRRFreeOutputInfo(info);
  }
  XRRFreeScreenResources(resources);
  return dpi;
}

}  // namespace

std::optional<X11Screen> read_x11_screen() {
  ::Display* x = XOpenDisplay(nullptr);
  if (!x) return std::nullopt;
  X11Screen s;
  if (const char* resources = XResourceManagerString(x)) s.resource_dpi = xft_dpi(resources);
  const int screen = DefaultScreen(x);
  s.screen = {DisplayWidth(x, screen), DisplayHeight(x, screen)};
  s.monitor_dpi = randr_monitor_dpi(x);
  if (!s.monitor_dpi)
    s.monitor_dpi = dpi_of(s.screen, DisplayWidthMM(x, screen), DisplayHeightMM(x, screen));
  s.work_area = work_area(x);
  s.window_manager = cardinals(x, "_NET_SUPPORTING_WM_CHECK").has_value();
  s.direct_rendering =
      local_connection(XDisplayString(x)) &&
      (has_extension(x, "DRI3") || has_extension(x, "DRI2") || has_extension(x, "NV-GLX"));
  XCloseDisplay(x);
  return s;
}

}  // namespace tiltaim
