/*
 * Connects a socket to loopback, lays an OpenSSL client session over it and gathers the reply to a
 * single GET. Each turn of the loop calls `serve`, then tries the write until the request is out,
 * and after that reads until the connection ends or ten seconds pass. The TLS handshake has no
 * step of its own: SSL_write carries it out.
 */
#include "https_get.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <openssl/ssl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>

namespace tiltaim::test {

std::string https_get(std::uint16_t port, const std::string& path,
                      const std::function<void()>& serve, const std::string& headers) {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  inet_pton(AF_INET, "127.0.0.1", &address.sin_addr);
  if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    ::close(fd);
    return {};
  }
  SSL_CTX* context = SSL_CTX_new(TLS_client_method());
  SSL* ssl = SSL_new(context);
  SSL_set_fd(ssl, fd);
  SSL_set_connect_state(ssl);
  // Non-blocking steps, so the server in this same thread can answer in between.
  const std::string request =
      "GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n" + headers + "\r\n";
  std::string answer;
  bool sent = false;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  // Set only after the connect, which may block: the kernel completes it for a listening port
  // before the server accepts.
  fcntl(fd, F_SETFL, O_NONBLOCK);
  while (std::chrono::steady_clock::now() < deadline) {
    serve();
    if (!sent) {
      const int n = SSL_write(ssl, request.data(), static_cast<int>(request.size()));
      if (n > 0) sent = true;
      continue;
    }
    char buffer[4096];
    const int n = SSL_read(ssl, buffer, sizeof buffer);
    if (n > 0) {
      answer.append(buffer, static_cast<std::size_t>(n));
    } else {
      const int error = SSL_get_error(ssl, n);
      // Wanting more means that nothing has arrived yet; any other result, the server's close
      // included, ends the answer.
      if (error != SSL_ERROR_WANT_READ && error != SSL_ERROR_WANT_WRITE) break;
    }
  }
  SSL_free(ssl);
  SSL_CTX_free(context);
  ::close(fd);
  return answer;
}

}  // namespace tiltaim::test
