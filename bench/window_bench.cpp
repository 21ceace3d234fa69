// The window's cost: one frame's drawing (recording the draw list, then drawing and presenting
// it) of the busiest phone screen and of the desktop's menu, on the software and the accelerated
// renderer; and the CPU each role's program uses with its window open and nothing changing.
// Windows open on DISPLAY, else on a private Xvfb (where "accelerated" is OpenGL on Mesa's
// software rasteriser).
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "app/operation_registry.h"
#include "connection/personal_network_manager.h"
#include "core/build_role.h"
#include "core/net/network.h"
#include "core/platform.h"
#include "core/runtime.h"
#include "core/ui/button.h"
#include "core/ui/canvas.h"
#include "core/ui/canvas_scaler.h"
#include "core/ui/image.h"
#include "core/ui/layout_group.h"
#include "core/ui/painter.h"
#include "core/ui/pictures.h"
#include "core/ui/rect_transform.h"
#include "core/ui/slider.h"
#include "core/ui/text.h"
#include "core/ui/theme.h"
#include "core/ui/toggle.h"
#include "platform/enet/enet_transport.h"
#include "platform/headless/headless_display.h"
#include "platform/sdl/sdl_window.h"
#include "pointer_bench_support.h"
#include "window_bench_support.h"

namespace tiltaim::bench {
namespace {

constexpr int kFrames = 600;

// --- a phone controller screen as busy as the phone's busiest: the game view with its fire area,
// state image and pointer preview, the three arcade controls, the option menu's carousel with
// page dots, one option page with a slider, toggles and buttons, the reload ring and the
// tutorial's overlay on top ---

RectTransform& place(GameObject& o, Vec2 anchor_min, Vec2 anchor_max, Vec2 size = {},
                     Vec2 at = {}) {
  auto& r = o.add_component<RectTransform>();
  r.anchor_min = anchor_min;
  r.anchor_max = anchor_max;
  r.size_delta = size;
  r.anchored_position = at;
  return r;
}

Image& panel(GameObject& o, Colour colour, const char* picture = pictures::kRounded) {
  auto& image = o.add_component<Image>();
  image.colour = colour;
  image.picture = picture;
  if (std::string(picture) == pictures::kRounded) {
    const float c = pictures::kRoundedCornerPx;
    image.slice_border = {c, c, c, c};
  }
  return image;
}

Text& label(GameObject& parent, const std::string& text, float size,
            Alignment alignment = Alignment::MiddleCentre) {
  GameObject& o = parent.create_child("Label");
  place(o, {0, 0}, {1, 1}, {-32, -16});
  auto& t = o.add_component<Text>();
  t.text = text;
  t.font_size_px = size;
  t.alignment = alignment;
  t.colour = theme::kText;
  return t;
}

GameObject& button(GameObject& parent, const std::string& text, Vec2 anchor, Vec2 size,
                   Colour colour = theme::kAccent) {
  GameObject& o = parent.create_child(text);
  place(o, anchor, anchor, size);
  panel(o, colour);
  o.add_component<Button>();
  label(o, text, theme::kPhone.font_heading_px);
  return o;
}

void build_phone_controller(Runtime& rt) {
  const theme::RoleTheme& t = theme::kPhone;
  GameObject& canvas = rt.create_object("PhoneCanvas");
  canvas.add_component<Canvas>();
  GameObject& game = canvas.create_child("GameView");
  place(game, {0, 0}, {1, 1});
  game.add_component<Image>().colour = theme::kBackground;
  GameObject& fire = game.create_child("FireArea");
  place(fire, {0, 0.3f}, {1, 0.85f}, {-48, 0});
  panel(fire, theme::kPanel);
  GameObject& state = fire.create_child("State");
  place(state, {0.5f, 0.5f}, {0.5f, 0.5f}, {360, 360});
  state.add_component<Image>().picture = pictures::kDisc;
  GameObject& ring = state.create_child("Reload");
  place(ring, {0, 0}, {1, 1}, {40, 40});
  auto& reload = ring.add_component<Image>();
  reload.picture = pictures::kRing;
  reload.fill = ImageFill::Radial;
  reload.set_fill_amount(0.65f);
  reload.colour = theme::kWarning;
  GameObject& preview = fire.create_child("Preview");
  place(preview, {0.05f, 0.7f}, {0.35f, 0.95f});
  panel(preview, theme::kPanelRaised);
  GameObject& marker = preview.create_child("Marker");
  place(marker, {0.4f, 0.6f}, {0.4f, 0.6f}, {32, 32});
  marker.add_component<Image>().picture = pictures::kDisc;
  label(fire, "Tap to fire - hold and drag to aim finely", t.font_body_px, Alignment::LowerCentre);

  GameObject& arcade = game.create_child("Arcade");
  place(arcade, {0, 0}, {1, 0.28f});
  GameObject& stick = arcade.create_child("Stick");
  place(stick, {0.22f, 0.5f}, {0.22f, 0.5f}, {300, 300});
  stick.add_component<Image>().picture = pictures::kRing;
  GameObject& knob = stick.create_child("Knob");
  place(knob, {0.5f, 0.5f}, {0.5f, 0.5f}, {140, 140});
  knob.add_component<Image>().picture = pictures::kDisc;
  button(arcade, "A", {0.62f, 0.62f}, {180, 180}, theme::kPositive);
  button(arcade, "B", {0.85f, 0.38f}, {180, 180}, theme::kDanger);

  GameObject& menu = canvas.create_child("OptionMenu");
  place(menu, {0, 0.86f}, {1, 1});
  panel(menu, theme::kPanel);
  GameObject& toggle = menu.create_child("MenuToggle");
  place(toggle, {0.1f, 0.5f}, {0.1f, 0.5f}, {t.touch_target_px, t.touch_target_px});
  panel(toggle, theme::kPanelRaised);
  GameObject& check = toggle.create_child("On");
  place(check, {0, 0}, {1, 1}, {-40, -40});
  check.add_component<Image>().picture = pictures::kTriangleRight;
  auto& menu_toggle = toggle.add_component<Toggle>();
  menu_toggle.graphic = Ref<Graphic>(check.get_component<Image>());
  label(menu, "Monitor settings", t.font_title_px);
  GameObject& dots = menu.create_child("Pages");
  place(dots, {0.3f, 0.05f}, {0.7f, 0.25f});
  auto& row = dots.add_component<HorizontalLayoutGroup>();
  row.spacing_px = 24;
  row.child_alignment = Alignment::MiddleCentre;
  for (int i = 0; i < 6; ++i) {
    GameObject& dot = dots.create_child("Dot");
    place(dot, {0, 0}, {0, 0}, {28, 28});
    auto& image = dot.add_component<Image>();
    image.picture = pictures::kDisc;
    image.colour = i == 2 ? theme::kText : theme::kOutline;
  }

  GameObject& page = canvas.create_child("Page");
  place(page, {0.04f, 0.32f}, {0.96f, 0.84f});
  panel(page, {theme::kPanel.r, theme::kPanel.g, theme::kPanel.b, 0.96f});
  label(page,
        "Screen size: measure your screen's diagonal and set it here, then set its shape. The "
        "pointer's reach follows both.",
        t.font_body_px, Alignment::UpperLeft);
  GameObject& slider_object = page.create_child("Size");
  place(slider_object, {0.1f, 0.55f}, {0.9f, 0.55f}, {0, 48});
  panel(slider_object, theme::kOutline);
  GameObject& fill_area = slider_object.create_child("FillArea");
  place(fill_area, {0, 0}, {1, 1});
  GameObject& fill = fill_area.create_child("Fill");
  auto& fill_rect = place(fill, {0, 0}, {0.5f, 1});
  panel(fill, theme::kAccent);
  GameObject& handle = fill_area.create_child("Handle");
  auto& handle_rect = place(handle, {0.5f, 0.5f}, {0.5f, 0.5f}, {t.touch_target_px, t.touch_target_px});
  handle.add_component<Image>().picture = pictures::kDisc;
  auto& slider = slider_object.add_component<Slider>();
  slider.fill_rect = Ref<RectTransform>(&fill_rect);
  slider.handle_rect = Ref<RectTransform>(&handle_rect);
  slider.set_range(10, 100);
  slider.set_value(55);
  const char* ratios[] = {"1:1", "4:3", "16:10", "16:9", "21:9"};
  GameObject& ratio_row = page.create_child("Ratios");
  place(ratio_row, {0.05f, 0.3f}, {0.95f, 0.42f});
  auto& ratio_layout = ratio_row.add_component<HorizontalLayoutGroup>();
  ratio_layout.spacing_px = t.spacing_px;
  ratio_layout.child_alignment = Alignment::MiddleCentre;
  for (const char* ratio : ratios) {
    GameObject& r = ratio_row.create_child(ratio);
    place(r, {0, 0}, {0, 0}, {160, t.touch_target_px});
    panel(r, theme::kPanelRaised);
    r.add_component<Toggle>();
    label(r, ratio, t.font_body_px);
  }
  button(page, "Calibrate", {0.3f, 0.12f}, {420, t.touch_target_px});
  button(page, "Done", {0.75f, 0.12f}, {300, t.touch_target_px}, theme::kPositive);

  GameObject& tutorial = canvas.create_child("Tutorial");
  place(tutorial, {0, 0}, {1, 1});
  tutorial.add_component<Image>().colour = theme::kOverlay;
  GameObject& bubble = tutorial.create_child("Bubble");
  place(bubble, {0.08f, 0.6f}, {0.92f, 0.75f});
  panel(bubble, theme::kPanelRaised);
  label(bubble, "Point your phone at the middle of the screen and press Calibrate",
        t.font_heading_px);
  button(tutorial, "Next", {0.5f, 0.55f}, {360, t.touch_target_px});
}

// This thread's CPU time, seconds: unlike the wall clock it leaves out the time other programs
// (the X server among them) take the processor from it on a busy machine.
double thread_cpu_s() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// Frames of `runtime` drawn in `window`, each recorded, drawn and presented; prints and reports
// the figures: wall time of the whole frame's drawing, this thread's CPU time for it, and the
// recording of the list alone.
void time_frames(benchmark::State& state, Runtime& runtime, SdlWindow& window, const char* what) {
  DrawList list;
  std::vector<double> record_s, frame_s, cpu_s;
  for (int i = 0; i < kFrames; ++i) {
    apply_canvas_sizes(runtime, window.size_px(), theme::of(build_role()).canvas);
    runtime.step(1.0f / 60.0f);
    const double c0 = thread_cpu_s();
    const double t0 = now_s();
    paint_scene(runtime, list, window.text_measurer());
    const double t1 = now_s();
    window.redraw(list);
    const double t2 = now_s();
    const double c1 = thread_cpu_s();
    if (i >= 10) {  // the first frames make the textures
      record_s.push_back(t1 - t0);
      frame_s.push_back(t2 - t0);
      cpu_s.push_back(c1 - c0);
    }
  }
  const Percentiles frame = percentiles_us(frame_s);
  const Percentiles cpu = percentiles_us(cpu_s);
  const Percentiles record = percentiles_us(record_s);
  state.counters["frame_p50_us"] = frame.p50;
  state.counters["frame_p99_us"] = frame.p99;
  state.counters["cpu_p50_us"] = cpu.p50;
  state.counters["cpu_p99_us"] = cpu.p99;
  state.counters["record_p50_us"] = record.p50;
  state.counters["record_p99_us"] = record.p99;
  state.counters["commands"] = static_cast<double>(list.commands().size());
  std::printf("  %-24s %-9s %3zu commands: frame p50 %7.1f us p99 %7.1f us | its CPU p50 %7.1f us "
              "p99 %7.1f us | recording p50 %5.1f us p99 %5.1f us\n",
              what, window.renderer_name().c_str(), list.commands().size(), frame.p50, frame.p99,
              cpu.p50, cpu.p99, record.p50, record.p99);
}

std::unique_ptr<SdlWindow> open_window(benchmark::State& state, Resolution size) {
  SdlWindowConfig config;
  config.size = size;
  config.renderer = state.range(0) == 0 ? SdlRenderer::Software : SdlRenderer::Accelerated;
  Result<std::unique_ptr<SdlWindow>> opened = SdlWindow::open(config);
  if (!opened) {
    state.SkipWithError(opened.message().c_str());
    return nullptr;
  }
  return std::move(*opened);
}

void BM_DrawPhoneController(benchmark::State& state) {
  if (const std::string& error = bench_display().error(); !error.empty())
    return state.SkipWithError(error.c_str());
  set_build_role(BuildRole::Phone);
  for (auto _ : state) {
    std::unique_ptr<SdlWindow> window = open_window(state, default_window_size(BuildRole::Phone));
    if (!window) return;
    Platform services;
    services.text_measurer = &window->text_measurer();
    ScopedPlatform scoped(services);
    Runtime runtime;
    build_phone_controller(runtime);
    time_frames(state, runtime, *window, "phone controller 540x960");
  }
}
BENCHMARK(BM_DrawPhoneController)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_DrawDesktopMenu(benchmark::State& state) {
  if (const std::string& error = bench_display().error(); !error.empty())
    return state.SkipWithError(error.c_str());
  set_build_role(BuildRole::Desktop);
  PersonalNetworkManager::ServerDesign = true;
  register_all_operations();
  for (auto _ : state) {
    std::unique_ptr<SdlWindow> window =
        open_window(state, default_window_size(BuildRole::Desktop));
    if (!window) return;
    DesktopMenu menu;
    HeadlessDisplay screen({1920, 1080});
    NetworkLayer network(std::make_unique<EnetTransport>(), loopback_config());
    Platform services;
    menu.add_services(services);
    services.display = &screen;
    services.network = &network;
    services.window = window.get();
    services.text_measurer = &window->text_measurer();
    ScopedPlatform scoped(services);
    Runtime runtime;
    network.attach(runtime);
    (void)network.start_server();
    DesktopMenu::build(runtime);
    time_frames(state, runtime, *window, "desktop menu 1280x720");
    network.stop_server();
  }
}
BENCHMARK(BM_DrawDesktopMenu)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond);

// The real program, windowed, for a few seconds with nothing changing; its CPU time from the
// kernel's account of the child.
double program_cpu_percent(const std::vector<std::string>& args, double seconds) {
  const pid_t child = fork();
  if (child == 0) {
    std::vector<char*> argv;
    std::string program = TILTAIM_BINARY_PATH;
    argv.push_back(program.data());
    std::vector<std::string> copy = args;
    for (std::string& a : copy) argv.push_back(a.data());
    argv.push_back(nullptr);
    freopen("/dev/null", "w", stderr);
    execv(program.c_str(), argv.data());
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  const double start = now_s();
  wait4(child, &status, 0, &usage);
  const double wall = now_s() - start;
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || wall < seconds * 0.9) return -1.0;
  const double cpu = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                     static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
  return cpu / wall * 100.0;
}

void BM_IdleCpu(benchmark::State& state) {
  if (const std::string& error = bench_display().error(); !error.empty())
    return state.SkipWithError(error.c_str());
  const bool phone = state.range(0) == 1;
  const bool windowed = state.range(1) == 1;
  constexpr double kSeconds = 8.0;
  for (auto _ : state) {
    char prefs[] = "/tmp/tiltaim_bench_prefs_XXXXXX";
    const int fd = mkstemp(prefs);
    if (fd >= 0) close(fd);
    // Ports of its own, announcing on loopback only.
    const std::string port = std::to_string(20000 + getpid() % 20000);
    const std::string discovery_port = std::to_string(40000 + getpid() % 20000);
    std::vector<std::string> args = {phone ? "phone" : "desktop",
                                     "--prefs",
                                     prefs,
                                     "--run-for",
                                     std::to_string(kSeconds),
                                     "--port",
                                     port,
                                     "--discovery-port",
                                     discovery_port,
                                     "--broadcast-address",
                                     "127.255.255.255"};
    if (phone) args.insert(args.end(), {"--orientation", "emulated"});
    else args.insert(args.end(), {"--injector", "none"});
    if (!windowed) args.push_back("--headless");
    const double percent = program_cpu_percent(args, kSeconds);
    unlink(prefs);
    if (percent < 0.0) return state.SkipWithError("the program did not run its time");
    state.counters["cpu_percent_of_one_core"] = percent;
    std::printf("  %-8s %-9s idle for %.0f s: %.2f %% of one core\n", phone ? "phone" : "desktop",
                windowed ? "windowed" : "headless", kSeconds, percent);
  }
}
BENCHMARK(BM_IdleCpu)
    ->Args({0, 1})
    ->Args({1, 1})
    ->Args({0, 0})
    ->Args({1, 0})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tiltaim::bench
