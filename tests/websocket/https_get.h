#pragma once
// One HTTPS request as a browser makes it, for tests of the web listener: OpenSSL on a plain
// socket, stepped without blocking so that a server in the same thread (`serve`) can answer in
// between. Accepts any certificate (the listener's is its own).

#include <cstdint>
#include <functional>
#include <string>

namespace tiltaim::test {

// The whole answer (status line, headers and body), or empty when no connection was made.
// `headers`: more request header lines, each ending in "\r\n".
std::string https_get(
    std::uint16_t port, const std::string& path, const std::function<void()>& serve = [] {},
    const std::string& headers = {});

}  // namespace tiltaim::test
