#pragma once
// The runs the pointer-road benchmarks share: the phone's process streaming to a desktop on
// 127.0.0.1, the desktop's cursor objects, and the loopback floor (one datagram to a process
// waiting in poll(), and one injection call there).

#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "aim/gyro_to_mouse_convertor.h"
#include "connection/personal_network_manager.h"
#include "core/frame_loop.h"
#include "core/log.h"
#include "core/result.h"
#include "core/runtime.h"
#include "desktop/server_cursor_command.h"
#include "desktop/server_cursor_select.h"
#include "platform/enet/enet_transport.h"
#include "platform/prefs/memory_preferences.h"
#include "pointer_bench_support.h"

namespace tiltaim::bench {

// Runs after every update of the phone's frame, with its own cursor (null until the desktop has
// sent it). The frame's packet has been flushed just before, by the layer's own post-update step.
using PhoneFrame = std::function<void(Runtime&, ClientCursor*, const TimedTransport&)>;

// A phone in this process, quiet: its real frame loop at `fps` frames per second, the aim
// conversion, the cursor link and ENet, with `tracking` polled before every frame. It joins the
// desktop at 127.0.0.1 once `port` is set (trying with port 0 after 10 s without one), calls
// `after_update` in every frame, and ends when the runtime is asked to quit, after `run_for_s`
// seconds, or in a frame without its player object from the desktop once 10 s have passed since
// it set out to join (the caller then finds nothing streamed, and fails). Returns the loop's
// figures.
inline FrameLoopStats run_bench_phone(const std::atomic<int>& port, ScriptedTracking& tracking,
                                      int fps, double run_for_s, const PhoneFrame& after_update) {
  LogCapture quiet;
  MemoryPreferences prefs;
  auto owned = std::make_unique<TimedTransport>(std::make_unique<EnetTransport>());
  const TimedTransport& transport = *owned;
  NetworkLayer layer(std::move(owned), loopback_config());
  ScopedPlatform scoped(phone_services(prefs, tracking, layer));
  Runtime runtime;
  PersonalNetworkManager::state(runtime).ServerDesign = false;
  layer.attach(runtime);
  runtime.create_object("Aim").add_component<GyroToMouseConvertor>();
  const double give_up_s = now_s() + 10.0;
  while (!port.load() && now_s() < give_up_s)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  layer.set_network_address("127.0.0.1:" + std::to_string(port.load()));
  (void)layer.start_client();
  runtime.add_pre_frame_hook([&] { tracking.poll(); });
  const double connect_by_s = now_s() + 10.0;
  runtime.add_post_update_hook([&] {
    ClientCursor* cursor = ClientCursor::InstanceLocal();
    if (!cursor && now_s() > connect_by_s) runtime.request_quit();
    after_update(runtime, cursor, transport);
  });
  FrameLoopConfig config;
  config.fps = fps;
  config.run_for_s = run_for_s;
  FrameLoop loop(runtime, config, [&](double t) { layer.service(t); });
  loop.run();
  layer.stop_client();
  return loop.stats();
}

// The desktop's cursor objects, as its scene has them: the selector that moves the real cursor
// to the driving phone's position.
inline void add_server_cursor(Runtime& runtime) {
  GameObject& o = runtime.create_object("ServerCursor");
  auto& command = o.add_component<ServerCursorCommand>();
  o.add_component<ServerCursorSelect>()._serverCursorCommand = Ref(&command);
}

// The floor: 1,000 datagrams of a position's size, 2 ms apart (so every one finds the receiver
// asleep, as a frame's does), from this process to a forked one waiting in poll() on loopback,
// each followed there by one injection call. Seconds from each send until its call returned.
// `open_injector` runs in the forked process (a display connection does not survive a fork);
// without one, or when it gives none, the call only notes the time.
inline Result<std::vector<double>> loopback_floor_s(
    const std::function<std::unique_ptr<MouseInjector>()>& open_injector = {}) {
  constexpr int kDatagrams = 1000;
  struct FloorShared {
    std::atomic<int> port{0};
    std::atomic<int> received{0};
    double latency_s[kDatagrams];
  };
  SharedMapping<FloorShared> mapping;
  if (!mapping.get()) return Error{"cannot map shared memory"};
  FloorShared& shared = *mapping.get();
  const pid_t receiver = fork();
  if (receiver < 0) return Error{"cannot fork the floor's receiver"};
  if (receiver == 0) {
    const std::unique_ptr<MouseInjector> inner = open_injector ? open_injector() : nullptr;
    TimedInjector injector(nullptr, inner.get());
    MouseInjector& call = injector;
    const int fd = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    if (fd < 0 || bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
        getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) != 0) {
      shared.port.store(-1);
      _exit(1);
    }
    shared.port.store(ntohs(a.sin_port));
    for (int i = 0; i < kDatagrams; ++i) {
      pollfd p{fd, POLLIN, 0};
      poll(&p, 1, 2000);
      double sent_s = 0;
      char buffer[64];
      if (recv(fd, buffer, sizeof buffer, 0) >= static_cast<ssize_t>(sizeof sent_s))
        std::memcpy(&sent_s, buffer, sizeof sent_s);
      // A pixel apart every time, so that a real cursor really moves.
      (void)call.move_to(960 + i % 2, 540);
      shared.latency_s[i] = injector.moves.back().at_s - sent_s;
      shared.received.store(i + 1);
    }
    _exit(0);
  }
  while (!shared.port.load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  if (shared.port.load() < 0) {
    waitpid(receiver, nullptr, 0);
    return Error{"the floor's receiver cannot bind a UDP socket on 127.0.0.1"};
  }
  const int fd = socket(AF_INET, SOCK_DGRAM, 0);
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  to.sin_port = htons(static_cast<std::uint16_t>(shared.port.load()));
  char datagram[24] = {};  // about an ENet packet carrying one position
  for (int i = 0; i < kDatagrams; ++i) {
    std::this_thread::sleep_for(std::chrono::microseconds(2000));
    const double sent_s = now_s();
    std::memcpy(datagram, &sent_s, sizeof sent_s);
    if (sendto(fd, datagram, sizeof datagram, 0, reinterpret_cast<sockaddr*>(&to), sizeof to) < 0) {
      const std::string why = std::strerror(errno);
      kill(receiver, SIGKILL);  // it would wait for the rest
      waitpid(receiver, nullptr, 0);
      close(fd);
      return Error{"cannot send a datagram on 127.0.0.1: " + why};
    }
  }
  int status = 0;
  waitpid(receiver, &status, 0);
  close(fd);
  return std::vector<double>(shared.latency_s, shared.latency_s + shared.received.load());
}

}  // namespace tiltaim::bench
