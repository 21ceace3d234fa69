#pragma once
// A phone in a forked child: its own runtime and networking layer over ENet, a client started
// towards the server on 127.0.0.1:port, then the test's body. The child's log is captured and
// handed to the body.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "core/log.h"
#include "forked_child.h"
#include "net_side.h"
#include "platform/enet/enet_transport.h"

namespace tiltaim::test {

using PhoneBody = std::function<void(NetSide&, ChildReport&, LogCapture&)>;

// The body does not run when the client cannot start (a failed check in the report).
inline std::unique_ptr<ForkedChild> fork_phone(std::uint16_t port, PhoneBody body,
                                               NetworkConfig config = test_network_config()) {
  return std::make_unique<ForkedChild>([=](ChildReport& report) {
    LogCapture log;
    NetSide side(std::make_unique<EnetTransport>(), config);
    side.layer().set_network_address("127.0.0.1:" + std::to_string(port));
    if (!report.check(side.layer().start_client().ok(), "start_client")) return;
    body(side, report, log);
  });
}

}  // namespace tiltaim::test
