/*
 * Runs one secure WebSocket connection to a server, driven by libwebsockets callbacks. connect
 * builds the event loop and context and starts the attempt; its outcome arrives later through
 * on_callback, which turns library news into entries of queue_ that service hands to the caller.
 * send only queues bytes, and they are written when the library reports the connection writable.
 * Once a connection has failed or ended, close must be called before connect can be used again.
 */
#include "platform/websocket/websocket_client_transport.h"

#include <libwebsockets.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>

#include <algorithm>
#include <cstring>

#include "core/log.h"
#include "core/monotonic_clock.h"
#include "platform/websocket/certificate_digest.h"
#include "platform/websocket/lws_event_loop.h"

namespace tiltaim {

// The context is given pointers to the protocol table and the retry policy in here, so this lives
// on the heap at a fixed address and is released only after the context is destroyed.
struct WebSocketClientTransport::Held {
  LwsEventLoop events;
  lws_protocols protocols[2]{};
  std::string host;
  std::string origin;
  lws_retry_bo_t retry{};
};

namespace {

int callback(lws* wsi, lws_callback_reasons reason, void* user, void* in, size_t len) {
  auto* self = static_cast<WebSocketClientTransport*>(lws_context_user(lws_get_context(wsi)));
  if (!self) return lws_callback_http_dummy(wsi, reason, user, in, len);
  return self->on_callback(wsi, static_cast<int>(reason), in, len);
}

std::string certificate_sha256(lws* wsi) {
  SSL* ssl = lws_get_ssl(wsi);
  // SSL_get1_peer_certificate hands over a reference of its own, which X509_free gives back;
  // X509_free accepts null.
  X509* certificate = ssl ? SSL_get1_peer_certificate(ssl) : nullptr;
  std::string text = certificate_sha256_text(certificate);
  X509_free(certificate);
  return text;
}

}  // namespace

WebSocketClientTransport::WebSocketClientTransport(WebSocketClientConfig config)
    : config_(std::move(config)) {}

WebSocketClientTransport::~WebSocketClientTransport() {
  close(0.0);
}

bool WebSocketClientTransport::is_open() const {
  return held_ && held_->events.context();
}

VoidResult WebSocketClientTransport::listen(const ListenSettings&) {
  return Error{"a WebSocket phone connects to a desktop; it does not listen"};
}

VoidResult WebSocketClientTransport::connect(const ConnectSettings& settings) {
  // held_ outlasts a failed or ended connection, so this also refuses a reconnect until close has
  // reset the state.
  if (held_) return Error{"already connected or connecting; close first"};
  held_ = std::make_unique<Held>();
  if (!held_->events.ok()) {
    held_.reset();
    return Error{"cannot start the WebSocket's event loop"};
  }
  held_->protocols[0] = {config_.subprotocol.c_str(), callback, 0, 4096, 0, nullptr, 0};
  // The entry without a name ends the table for libwebsockets.
  held_->protocols[1] = {nullptr, nullptr, 0, 0, 0, nullptr, 0};
  // Whole seconds, rounded down, with a ping after at least 1 and the hangup at least 1 later. A
  // min_ms of 500 gives 1 rather than 0; min_ms and max_ms both at 5000 give 5 and 6.
  held_->retry.secs_since_valid_ping =
      static_cast<std::uint16_t>(std::max<std::uint32_t>(1, settings.timeouts.min_ms / 1000));
  held_->retry.secs_since_valid_hangup = static_cast<std::uint16_t>(std::max<std::uint32_t>(
      held_->retry.secs_since_valid_ping + 1, settings.timeouts.max_ms / 1000));

  lws_context_creation_info info;
  std::memset(&info, 0, sizeof info);
  info.port = CONTEXT_PORT_NO_LISTEN;
  info.protocols = held_->protocols;
  info.options = LWS_SERVER_OPTION_DO_SSL_GLOBAL_INIT | LWS_SERVER_OPTION_DISABLE_IPV6;
  held_->events.prepare(info);
  info.user = this;
  info.retry_and_idle_policy = &held_->retry;
  info.connect_timeout_secs = std::max<unsigned>(1, settings.timeouts.max_ms / 1000);
  lws_context* context = lws_create_context(&info);
  held_->events.adopt(context);
  if (!context) {
    held_.reset();
    return Error{"cannot start a WebSocket client"};
  }

  held_->host = settings.host;
  held_->origin = "https://" + settings.host + ":" + std::to_string(settings.port);
  lws_client_connect_info connect_info;
  std::memset(&connect_info, 0, sizeof connect_info);
  connect_info.context = context;
  connect_info.address = held_->host.c_str();
  connect_info.port = settings.port;
  connect_info.path = config_.path.c_str();
  connect_info.host = held_->host.c_str();
  connect_info.origin = held_->origin.c_str();
  connect_info.protocol = config_.subprotocol.c_str();
  // The desktop signs its own certificate; what vouches for it is the pin, checked once the
  // TLS handshake is done (and the desktop's identity key in the protocol's handshake).
  connect_info.ssl_connection =
      LCCSCF_USE_SSL | LCCSCF_ALLOW_SELFSIGNED | LCCSCF_SKIP_SERVER_CERT_HOSTNAME_CHECK;
  // Filled in early by libwebsockets, because callbacks can already run inside the connect call
  // below.
  connect_info.pwsi = &wsi_;
  address_ = settings.host + ":" + std::to_string(settings.port);
  // A failure inside the call may already have been reported by the connection error callback; the
  // empty queue shows that it was not, which prevents a second event. Either way connect returns
  // success and the caller learns of the failure from service.
  if (!lws_client_connect_via_info(&connect_info) && queue_.empty())
    queue_.disconnected(kServer, DisconnectCause::ConnectFailed);
  return {};
}

int WebSocketClientTransport::on_callback(lws* wsi, int reason_value, void* in, std::size_t len) {
  switch (static_cast<lws_callback_reasons>(reason_value)) {
    case LWS_CALLBACK_CLIENT_ESTABLISHED: {
      // Checked before connected_ is set, so send still refuses and no message reaches a server
      // with the wrong certificate. Returning -1 ends the connection, and since connected_ is
      // still false the closed callback adds no second report.
      if (!config_.certificate_sha256.empty() &&
          certificate_sha256(wsi) != config_.certificate_sha256) {
        log_warning("the desktop at " + address_ +
                    " showed another TLS certificate than the one expected; not connecting");
        wsi_ = nullptr;
        report_disconnect(DisconnectCause::ConnectFailed);
        return -1;
      }
      connected_ = true;
      queue_.connected(kServer);
      if (!outgoing_.empty()) lws_callback_on_writable(wsi);
      return 0;
    }
    case LWS_CALLBACK_CLIENT_CONNECTION_ERROR:
      wsi_ = nullptr;
      report_disconnect(DisconnectCause::ConnectFailed);
      return 0;
    case LWS_CALLBACK_CLIENT_RECEIVE: {
      // The limit covers the whole message, not one fragment, and is tested before anything is
      // stored: with 65536 allowed and 65000 collected, 536 more bytes fit and 537 end the
      // connection. A text frame ends it too.
      if (!lws_frame_is_binary(wsi) || incoming_.size() + len > config_.max_message_bytes)
        return -1;
      const auto* bytes = static_cast<const std::uint8_t*>(in);
      incoming_.insert(incoming_.end(), bytes, bytes + len);
      // A message is complete only when this is its last frame and none of that frame's payload is
      // still to come. The swap leaves incoming_ empty for the next message.
      if (lws_is_final_fragment(wsi) && lws_remaining_packet_payload(wsi) == 0) {
        std::vector<std::uint8_t> message;
        message.swap(incoming_);
        queue_.received(kServer, std::move(message));
      }
      return 0;
    }
    case LWS_CALLBACK_CLIENT_WRITEABLE: {
      return outgoing_.on_writable(wsi, closing_);
    }
    case LWS_CALLBACK_WS_PEER_INITIATED_CLOSE:
      server_closed_ = true;
      return 0;
    case LWS_CALLBACK_CLIENT_CLOSED:
      wsi_ = nullptr;
      // connected_ is false if the end was already reported or close is tearing things down, so
      // each connection gets at most one report from here. A close begun by either side counts as
      // Closed, anything else as Lost.
      if (connected_)
        report_disconnect(server_closed_ || closing_ ? DisconnectCause::Closed
                                                     : DisconnectCause::Lost);
      return 0;
    default:
      return 0;
  }
}

void WebSocketClientTransport::report_disconnect(DisconnectCause cause) {
  connected_ = false;
  queue_.disconnected(kServer, cause);
}

bool WebSocketClientTransport::send(PeerId peer, std::span<const std::uint8_t> bytes, Delivery,
                                    std::uint8_t) {
  // True means queued, not delivered. Delivery and channel are ignored, since a WebSocket is a
  // single reliable, ordered stream.
  if (peer != kServer || !connected_ || closing_ || !wsi_) return false;
  outgoing_.push(wsi_, bytes);
  return true;
}

void WebSocketClientTransport::disconnect(PeerId peer) {
  if (peer != kServer || !wsi_ || closing_) return;
  // From here on send refuses new messages; the closing itself is left to the writable callback,
  // which passes this flag on.
  closing_ = true;
  lws_callback_on_writable(wsi_);
}

int WebSocketClientTransport::service(double timeout_s, TransportEvents& events) {
  if (!held_) return 0;
  const double deadline = monotonic_now_s() + std::max(0.0, timeout_s);
  // One turn before looking at the queue, so that a timeout of zero still makes progress. The
  // deadline is fixed up front: with 0.5 s, a wake-up after 0.2 s that brings no event leaves 0.3
  // s to wait.
  held_->events.run_once();
  while (queue_.empty()) {
    const double left = deadline - monotonic_now_s();
    if (left <= 0.0) break;
    held_->events.wait_and_run(left);
  }
  return queue_.deliver(events);
}

void WebSocketClientTransport::flush() {
  if (held_) held_->events.run_once();
}

int WebSocketClientTransport::wait_descriptor() const {
  return held_ ? held_->events.descriptor() : -1;
}

double WebSocketClientTransport::wake_within_s() const {
  // Queued events cause no socket activity, so a caller sleeping on the descriptor would miss them
  // unless told to come back at once.
  if (!queue_.empty()) return 0.0;
  return held_ ? held_->events.wake_within_s() : std::numeric_limits<double>::infinity();
}

std::string WebSocketClientTransport::peer_address(PeerId peer) const {
  return peer == kServer && connected_ ? address_ : std::string();
}

void WebSocketClientTransport::close(double flush_timeout_s) {
  if (!held_) return;
  // What is queued goes first, then a close frame, so the desktop sees a close, not a loss.
  const double deadline = monotonic_now_s() + std::max(0.0, flush_timeout_s);
  // Without time to flush, as from the destructor, no close is begun and the connection is dropped
  // with its context.
  if (connected_ && wsi_ && flush_timeout_s > 0.0) {
    closing_ = true;
    lws_callback_on_writable(wsi_);
  }
  while (wsi_ && closing_ && monotonic_now_s() < deadline)
    held_->events.wait_and_run(deadline - monotonic_now_s());
  // Cleared before the context goes, because destroying it can still call on_callback, which would
  // otherwise report a disconnect.
  connected_ = false;
  held_->events.destroy_context();
  held_.reset();
  wsi_ = nullptr;
  closing_ = server_closed_ = false;
  // Undelivered events are dropped as well, so a caller that closes gets no disconnect event for
  // it.
  queue_.clear();
  outgoing_.clear();
  incoming_.clear();
}

}  // namespace tiltaim
