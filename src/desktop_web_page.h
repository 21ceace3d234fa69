#pragma once
// The desktop's transport for its phones: the game port (ENet) and, unless --web-port 0, the
// web listener beside it for phones in a browser, with the page's files and the desktop's own
// TLS certificate (platform/websocket, joined into one peer table by
// platform/joined/joined_transport.h). Part of the program's choice of backends, beside main.

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "core/net/transport.h"
#include "core/web_page.h"

namespace tiltaim {

struct DesktopTransport {
  std::unique_ptr<Transport> transport;
  // The page while it is served (its port is known once the server listens); not set without.
  std::function<std::optional<WebPage>()> page;
};

struct DesktopWebSetup {
  std::filesystem::path preferences_path;  // empty: the certificate lives for this run only
  std::string device_name;
  std::vector<std::string> local_addresses;
  std::function<std::vector<std::uint8_t>()> announcement;  // the LAN announcement's bytes
};

// An error only for what the user asked and cannot be: a --web-root without a page in it.
Result<DesktopTransport> make_desktop_transport(const Options& options,
                                                const DesktopWebSetup& setup);

}  // namespace tiltaim
