// What watching the local mouse costs the desktop per frame with the X11 injector, on a private
// Xvfb: the check alone (a phone lying still or held back: one pointer query), the check and a
// repeated move to the same pixel (skipped: the pointer is there), and the check and a move to a
// new pixel (the move and a query of where it landed).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

#include "platform/inject/xtest_injector.h"
#include "support/xvfb_server.h"

namespace tiltaim {
namespace {

XTestInjector& injector() {
  static std::unique_ptr<XvfbServer> server;
  static std::unique_ptr<XTestInjector> opened;
  if (!opened) {
    server = std::make_unique<XvfbServer>(1920, 1080);
    auto made = XTestInjector::open(server->display());
    if (!made) {
      std::fprintf(stderr, "FAIL bench_local_pointer: %s %s\n", server->error().c_str(),
                   made.message().c_str());
      std::exit(1);
    }
    opened = std::move(*made);
  }
  return *opened;
}

void BM_CheckOnly(benchmark::State& state) {
  XTestInjector& x = injector();
  (void)x.move_to(100, 100);
  for (auto _ : state) benchmark::DoNotOptimize(x.take_local_motion());
}
BENCHMARK(BM_CheckOnly);

void BM_CheckAndSameMove(benchmark::State& state) {
  XTestInjector& x = injector();
  (void)x.move_to(200, 200);
  for (auto _ : state) {
    benchmark::DoNotOptimize(x.take_local_motion());
    (void)x.move_to(200, 200);
  }
}
BENCHMARK(BM_CheckAndSameMove);

void BM_CheckAndNewMove(benchmark::State& state) {
  XTestInjector& x = injector();
  int i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(x.take_local_motion());
    (void)x.move_to(300 + (i++ & 255), 300);
  }
}
BENCHMARK(BM_CheckAndNewMove);

// The injector's move as it was before the watch: no check, and every move flushed only.
void BM_NewMoveWithoutCheck(benchmark::State& state) {
  XTestInjector& x = injector();
  int i = 0;
  for (auto _ : state) (void)x.move_to(300 + (i++ & 255), 400);
}
BENCHMARK(BM_NewMoveWithoutCheck);

}  // namespace
}  // namespace tiltaim
