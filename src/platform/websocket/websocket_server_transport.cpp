#include "platform/websocket/websocket_server_transport.h"

#ifdef _WIN32
// Winsock first: windows.h (which libwebsockets includes) alone brings in the old Winsock.
#include <winsock2.h>
#include <ws2tcpip.h>
#else
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

#include <libwebsockets.h>

#include <algorithm>
#include <cstring>
#include <string_view>

#include "core/log.h"
#include "core/monotonic_clock.h"
#include "platform/websocket/lws_event_loop.h"
#include "platform/websocket/precompressed_files.h"

namespace tiltaim {

// The event loop, and what libwebsockets reads from the creation info for as long as the
// context lives (it keeps pointers to them).
struct WebSocketServerTransport::Loop {
  LwsEventLoop events;
  std::string subprotocol;
  std::string web_root;
  lws_protocols protocols[3]{};
  lws_protocol_vhost_options wasm_type{};
  lws_protocol_vhost_options font_type{};
  lws_protocol_vhost_options script_type{};
  lws_http_mount mount{};
  lws_http_mount announcement_mount{};
  lws_retry_bo_t retry{};
  PrecompressedFiles files;
};

namespace {

// What libwebsockets keeps per connection: the transport's id for it.
struct Session {
  PeerId peer;
};

int callback(lws* wsi, lws_callback_reasons reason, void* user, void* in, size_t len) {
  auto* self = static_cast<WebSocketServerTransport*>(lws_context_user(lws_get_context(wsi)));
  // Page requests (the mount serves the files) and everything before the context is ours.
  if (!self) return lws_callback_http_dummy(wsi, reason, user, in, len);
  return self->on_callback(wsi, static_cast<int>(reason), user, in, len);
}

// The first protocol's: libwebsockets' news of its sockets come here too.
int http_callback(lws* wsi, lws_callback_reasons reason, void* user, void* in, size_t len) {
  auto* self = static_cast<WebSocketServerTransport*>(lws_context_user(lws_get_context(wsi)));
  if (!self) return lws_callback_http_dummy(wsi, reason, user, in, len);
  if (self->on_socket_change(static_cast<int>(reason), in)) return 0;
  return self->on_http(wsi, static_cast<int>(reason), user, in, len);
}

bool port_is_free(const std::string& bind_address, std::uint16_t port) {
  if (port == 0) return true;
#ifdef _WIN32
  // libwebsockets listens exclusively there (SO_EXCLUSIVEADDRUSE), which a plain bind matches.
  const SOCKET fd = socket(AF_INET, SOCK_STREAM, 0);
  if (fd == INVALID_SOCKET) return true;  // nothing to learn here; libwebsockets will say
#else
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return true;  // nothing to learn here; libwebsockets will say
  const int one = 1;
  setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);  // as libwebsockets binds
#endif
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  if (inet_pton(AF_INET, bind_address.c_str(), &address.sin_addr) != 1)
    address.sin_addr.s_addr = htonl(INADDR_ANY);
  const bool free = bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
#ifdef _WIN32
  closesocket(fd);
#else
  ::close(fd);
#endif
  return free;
}

// The phone's IPv4 address and port, from the TCP connection under the WebSocket: a browser
// that speaks HTTP/2 to the page (Chromium does) carries its WebSocket as one stream of that
// connection, and a stream has no socket of its own.
std::string address_of(lws* wsi) {
  sockaddr_in address{};
  socklen_t size = sizeof address;
  if (getpeername(lws_get_socket_fd(lws_get_network_wsi(wsi)),
                  reinterpret_cast<sockaddr*>(&address), &size) != 0 ||
      address.sin_family != AF_INET)
    return {};
  char text[INET_ADDRSTRLEN] = {};
  inet_ntop(AF_INET, &address.sin_addr, text, sizeof text);
  return std::string(text) + ":" + std::to_string(ntohs(address.sin_port));
}

}  // namespace

WebSocketServerTransport::WebSocketServerTransport(WebSocketServerConfig config)
    : config_(std::move(config)) {}

WebSocketServerTransport::~WebSocketServerTransport() {
  close(0.0);
}

VoidResult WebSocketServerTransport::connect(const ConnectSettings&) {
  return Error{"the web listener only accepts connections; phones in a browser connect to it"};
}

VoidResult WebSocketServerTransport::listen(const ListenSettings& settings) {
  if (context_) return Error{"the web listener is already open"};
  // A port that is taken is found here, before libwebsockets, which handles a failed listen
  // poorly on a loop it did not make (it leaves handles behind). Another program may still take
  // the port in between; libwebsockets' own failure is then the answer.
  if (!port_is_free(settings.bind_address, settings.port))
    return Error{"cannot listen for browser phones on TCP port " + std::to_string(settings.port) +
                 ": another program uses it; close it or choose another port with --web-port"};
  loop_ = std::make_unique<Loop>();
  if (!loop_->events.ok()) {
    loop_.reset();
    return Error{"cannot start the web listener's event loop"};
  }
  max_peers_ = std::max(1, settings.max_peers);

  Loop& held = *loop_;
  held.subprotocol = config_.subprotocol;
  held.web_root = config_.web_root;
  held.protocols[0] = {"http", http_callback, 0, 0, 0, nullptr, 0};
  held.protocols[1] = {held.subprotocol.c_str(), callback, sizeof(Session), 4096, 0, nullptr, 0};
  held.protocols[2] = {nullptr, nullptr, 0, 0, 0, nullptr, 0};
  held.wasm_type = {nullptr, nullptr, ".wasm", "application/wasm"};
  held.font_type = {&held.wasm_type, nullptr, ".ttf", "font/ttf"};
  held.script_type = {&held.font_type, nullptr, ".js", "text/javascript"};
  held.mount.mountpoint = "/";
  held.mount.mountpoint_len = 1;
  held.mount.origin = held.web_root.c_str();
  held.mount.def = "index.html";
  held.mount.origin_protocol = LWSMPRO_FILE;
  held.mount.extra_mimetypes = &held.script_type;
  // A phone opens the page again each time it aims: its browser keeps the files and asks whether
  // they changed (a 304 without the megabyte), so a desktop updated in between still serves its
  // own page. Private: the page is for this desktop's phones.
  held.mount.cache_max_age = 1;
  held.mount.cache_reusable = 1;
  held.mount.cache_revalidate = 1;
  held.mount.cache_intermediaries = 0;
  // The announcement is worked out per request, by the page protocol's own callback.
  held.announcement_mount.mountpoint = "/announcement";
  held.announcement_mount.mountpoint_len = 13;
  held.announcement_mount.origin = "http";
  held.announcement_mount.origin_protocol = LWSMPRO_CALLBACK;
  if (!config_.web_root.empty()) held.announcement_mount.mount_next = &held.mount;

  // Pings keep a quiet connection known to be alive; one that stops answering them is closed
  // within the layer's peer timeout, as ENet would notice it.
  held.retry.secs_since_valid_ping =
      static_cast<std::uint16_t>(std::max<std::uint32_t>(1, settings.timeouts.min_ms / 1000));
  held.retry.secs_since_valid_hangup = static_cast<std::uint16_t>(std::max<std::uint32_t>(
      held.retry.secs_since_valid_ping + 1, settings.timeouts.max_ms / 1000));

  lws_context_creation_info info;
  std::memset(&info, 0, sizeof info);
  info.port = settings.port;
  info.iface = settings.bind_address == "0.0.0.0" ? nullptr : settings.bind_address.c_str();
  info.protocols = held.protocols;
  info.mounts = &held.announcement_mount;
  info.options = LWS_SERVER_OPTION_DO_SSL_GLOBAL_INIT | LWS_SERVER_OPTION_DISABLE_IPV6 |
                 LWS_SERVER_OPTION_VALIDATE_UTF8;
  loop_->events.prepare(info);
  info.user = this;
  info.retry_and_idle_policy = &held.retry;
  info.server_ssl_cert_mem = config_.certificate.certificate_pem.data();
  info.server_ssl_cert_mem_len = static_cast<unsigned>(config_.certificate.certificate_pem.size());
  info.server_ssl_private_key_mem = config_.certificate.key_pem.data();
  info.server_ssl_private_key_mem_len = static_cast<unsigned>(config_.certificate.key_pem.size());
  // A phone is a browser of today: TLS 1.2 at least.
  info.ssl_options_set = SSL_OP_NO_TLSv1 | SSL_OP_NO_TLSv1_1;
  info.vhost_name = "tiltaim";

  context_ = lws_create_context(&info);
  loop_->events.adopt(context_);
  if (context_) held.files.install(context_);
  if (!context_) {
    loop_.reset();
    return Error{"cannot listen for browser phones on TCP port " + std::to_string(settings.port) +
                 ": another program may use it; close it or choose another port with --web-port"};
  }
  vhost_ = lws_get_vhost_by_name(context_, "tiltaim");
  const int bound = vhost_ ? lws_get_vhost_listen_port(vhost_) : -1;
  if (bound <= 0) {
    loop_->events.taint();
    close(0.0);
    return Error{"cannot listen for browser phones on TCP port " + std::to_string(settings.port) +
                 ": another program may use it; close it or choose another port with --web-port"};
  }
  port_ = static_cast<std::uint16_t>(bound);
  return {};
}

int WebSocketServerTransport::on_callback(lws* wsi, int reason_value, void* user, void* in,
                                          std::size_t len) {
  const auto reason = static_cast<lws_callback_reasons>(reason_value);
  auto* session = static_cast<Session*>(user);
  switch (reason) {
    case LWS_CALLBACK_FILTER_PROTOCOL_CONNECTION:
      // Refused before the upgrade: the page sees a failed WebSocket and retries later.
      if (static_cast<int>(peers_.size()) >= max_peers_) return 1;
      return 0;
    case LWS_CALLBACK_ESTABLISHED: {
      const PeerId id = next_peer_++;
      session->peer = id;
      Peer& peer = peers_[id];
      peer.wsi = wsi;
      peer.address = address_of(wsi);
      queue_.connected(id);
      return 0;
    }
    case LWS_CALLBACK_RECEIVE: {
      auto it = peers_.find(session->peer);
      if (it == peers_.end() || it->second.silent) return 0;
      Peer& peer = it->second;
      if (!lws_frame_is_binary(wsi)) {
        lws_close_reason(wsi, LWS_CLOSE_STATUS_UNACCEPTABLE_OPCODE, nullptr, 0);
        return -1;
      }
      if (peer.incoming.size() + len > config_.max_message_bytes) {
        lws_close_reason(wsi, LWS_CLOSE_STATUS_MESSAGE_TOO_LARGE, nullptr, 0);
        return -1;
      }
      const auto* bytes = static_cast<const std::uint8_t*>(in);
      peer.incoming.insert(peer.incoming.end(), bytes, bytes + len);
      if (lws_is_final_fragment(wsi) && lws_remaining_packet_payload(wsi) == 0) {
        std::vector<std::uint8_t> message;
        message.swap(peer.incoming);
        queue_.received(session->peer, std::move(message));
      }
      return 0;
    }
    case LWS_CALLBACK_SERVER_WRITEABLE: {
      auto it = peers_.find(session->peer);
      if (it == peers_.end()) return -1;
      Peer& peer = it->second;
      return peer.outgoing.on_writable(wsi, peer.closing);
    }
    case LWS_CALLBACK_WS_PEER_INITIATED_CLOSE: {
      if (auto it = peers_.find(session->peer); it != peers_.end()) it->second.peer_closed = true;
      return 0;
    }
    case LWS_CALLBACK_CLOSED: {
      auto it = peers_.find(session->peer);
      if (it == peers_.end()) return 0;
      const bool report = !it->second.silent;
      const DisconnectCause cause = it->second.peer_closed || it->second.closing
                                        ? DisconnectCause::Closed
                                        : DisconnectCause::Lost;
      peers_.erase(it);
      if (report) queue_.disconnected(session->peer, cause);
      return 0;
    }
    default:
      return 0;
  }
}

int WebSocketServerTransport::on_http(lws* wsi, int reason_value, void* user, void* in,
                                      std::size_t len) {
  const auto reason = static_cast<lws_callback_reasons>(reason_value);
  switch (reason) {
    case LWS_CALLBACK_HTTP: {
      // Here come the announcement's requests, and every request when no page is served.
      char uri[64] = {};
      const bool announcement_asked = lws_hdr_copy(wsi, uri, sizeof uri, WSI_TOKEN_GET_URI) > 0 &&
                                      std::string_view(uri) == "/announcement";
      if (!announcement_asked || !config_.announcement) {
        lws_return_http_status(wsi, HTTP_STATUS_NOT_FOUND, nullptr);
        return -1;
      }
      std::vector<std::uint8_t> body = config_.announcement();
      unsigned char headers[LWS_PRE + 512];
      unsigned char* start = headers + LWS_PRE;
      unsigned char* p = start;
      unsigned char* end = headers + sizeof headers - 1;
      if (lws_add_http_common_headers(wsi, HTTP_STATUS_OK, "application/octet-stream", body.size(),
                                      &p, end) ||
          lws_add_http_header_by_token(wsi, WSI_TOKEN_HTTP_CACHE_CONTROL,
                                       reinterpret_cast<const unsigned char*>("no-store"), 8, &p,
                                       end) ||
          lws_finalize_write_http_header(wsi, start, &p, end))
        return 1;
      http_answers_[wsi] = std::move(body);
      lws_callback_on_writable(wsi);
      return 0;
    }
    case LWS_CALLBACK_HTTP_WRITEABLE: {
      auto it = http_answers_.find(wsi);
      if (it == http_answers_.end()) break;
      std::vector<std::uint8_t> buffer(LWS_PRE + it->second.size());
      std::copy(it->second.begin(), it->second.end(), buffer.begin() + LWS_PRE);
      http_answers_.erase(it);
      if (lws_write(wsi, buffer.data() + LWS_PRE, buffer.size() - LWS_PRE, LWS_WRITE_HTTP_FINAL) <
          0)
        return -1;
      return lws_http_transaction_completed(wsi) ? -1 : 0;
    }
    case LWS_CALLBACK_CLOSED_HTTP:
      http_answers_.erase(wsi);
      break;
    default:
      break;
  }
  return lws_callback_http_dummy(wsi, reason, user, in, len);
}

bool WebSocketServerTransport::send(PeerId peer, std::span<const std::uint8_t> bytes, Delivery,
                                    std::uint8_t) {
  auto it = peers_.find(peer);
  if (it == peers_.end() || it->second.closing || it->second.silent) return false;
  it->second.outgoing.push(it->second.wsi, bytes);
  return true;
}

void WebSocketServerTransport::disconnect(PeerId peer) {
  auto it = peers_.find(peer);
  if (it == peers_.end() || it->second.closing) return;
  it->second.closing = true;
  lws_callback_on_writable(it->second.wsi);
}

void WebSocketServerTransport::reject(PeerId peer) {
  auto it = peers_.find(peer);
  if (it == peers_.end()) return;
  // Its place is free now; libwebsockets ends the connection on the loop's next turn (outside
  // its callbacks a connection can only be ended through its timeouts), and what it still
  // says is dropped, since its id is no longer known.
  lws_set_timeout(it->second.wsi, PENDING_TIMEOUT_KILLED_BY_PARENT, LWS_TO_KILL_ASYNC);
  peers_.erase(it);
  queue_.forget(peer);
}

void WebSocketServerTransport::run_once() {
  if (loop_) loop_->events.run_once();
}

bool WebSocketServerTransport::anything_queued() const {
  return std::any_of(peers_.begin(), peers_.end(),
                     [](const auto& entry) { return !entry.second.outgoing.empty(); });
}

int WebSocketServerTransport::service(double timeout_s, TransportEvents& events) {
  if (!context_) return 0;
  const double deadline = monotonic_now_s() + std::max(0.0, timeout_s);
  run_once();
  while (queue_.empty()) {
    const double left = deadline - monotonic_now_s();
    if (left <= 0.0) break;
    loop_->events.wait_and_run(left);
  }
  return queue_.deliver(events);
}

void WebSocketServerTransport::flush() {
  run_once();
}

int WebSocketServerTransport::wait_descriptor() const {
  return loop_ ? loop_->events.descriptor() : -1;
}

void WebSocketServerTransport::wait_sockets(std::vector<WaitSocket>& sockets) const {
  if (loop_) loop_->events.wait_sockets(sockets);
}

bool WebSocketServerTransport::on_socket_change(int reason, const void* in) {
  return loop_ && loop_->events.on_socket_change(reason, in);
}

double WebSocketServerTransport::wake_within_s() const {
  if (!queue_.empty()) return 0.0;
  return loop_ ? loop_->events.wake_within_s() : std::numeric_limits<double>::infinity();
}

std::string WebSocketServerTransport::peer_address(PeerId peer) const {
  auto it = peers_.find(peer);
  return it == peers_.end() ? std::string() : it->second.address;
}

void WebSocketServerTransport::close(double flush_timeout_s) {
  if (!loop_) return;
  if (context_) {
    const double deadline = monotonic_now_s() + std::max(0.0, flush_timeout_s);
    while (anything_queued() && monotonic_now_s() < deadline)
      loop_->events.wait_and_run(deadline - monotonic_now_s());
    for (auto& [id, peer] : peers_) peer.silent = true;
    loop_->events.destroy_context();
    context_ = nullptr;
  }
  peers_.clear();
  http_answers_.clear();
  queue_.clear();
  vhost_ = nullptr;
  port_ = 0;
  loop_.reset();
}

}  // namespace tiltaim
