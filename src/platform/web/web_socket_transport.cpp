/*
 * Carries one WebSocket connection as a numbered peer and turns what the page queued into
 * transport events. connect() starts an attempt; service() must then be called regularly, because
 * it alone moves the state to Open, delivers messages and ends a late attempt. disconnect() leaves
 * its event for the next service(), while close() ends the connection at once with no event. Each
 * connection takes the next peer number, so a call with an earlier one does nothing.
 */
#include "platform/web/web_socket_transport.h"

#include <cstdlib>
#include <limits>

#include "core/monotonic_clock.h"
#include "platform/web/web_imports.h"

namespace tiltaim {

WebSocketTransport::~WebSocketTransport() {
  if (state_ != State::Closed) tiltaim_ws_close();
}

VoidResult WebSocketTransport::listen(const ListenSettings&) {
  return Error{"a web page cannot listen for connections; run the desktop role natively"};
}

VoidResult WebSocketTransport::connect(const ConnectSettings& settings) {
  // Closing counts as busy too: after disconnect(), a new attempt must wait until service() has
  // reported the end or close() was called.
  if (state_ != State::Closed) return Error{"already connected; disconnect first"};
  if (!tiltaim_ws_open())
    return Error{"the browser refused a WebSocket to the page's desktop; reload the page"};
  char* host = tiltaim_page_host();
  address_ = std::string(host ? host : settings.host) + ":" + std::to_string(settings.port);
  std::free(host);
  state_ = State::Connecting;
  peer_ = next_peer_++;
  report_closed_ = false;
  connect_deadline_s_ = monotonic_now_s() + settings.timeouts.max_ms / 1000.0;
  return {};
}

void WebSocketTransport::close(double) {
  if (state_ != State::Closed) tiltaim_ws_close();
  state_ = State::Closed;
  peer_ = 0;
  report_closed_ = false;
}

bool WebSocketTransport::send(PeerId peer, std::span<const std::uint8_t> bytes, Delivery,
                              std::uint8_t) {
  if (peer == 0 || peer != peer_ || state_ != State::Open) return false;
  return tiltaim_ws_send(bytes.data(), static_cast<int>(bytes.size())) != 0;
}

void WebSocketTransport::disconnect(PeerId peer) {
  if (peer == 0 || peer != peer_ || state_ == State::Closed) return;
  tiltaim_ws_close();
  state_ = State::Closing;
  report_closed_ = true;
}

void WebSocketTransport::reject(PeerId peer) {
  if (peer == 0 || peer != peer_) return;
  close(0);
}

double WebSocketTransport::wake_within_s() const {
  if (state_ == State::Connecting) return std::max(0.0, connect_deadline_s_ - monotonic_now_s());
  if (report_closed_) return 0;
  return std::numeric_limits<double>::infinity();
}

int WebSocketTransport::service(double, TransportEvents& events) {
  int delivered = 0;
  if (report_closed_) {
    // The number is copied and the state cleared before the event goes out, so the handler may
    // call connect() from inside it.
    const PeerId peer = peer_;
    state_ = State::Closed;
    peer_ = 0;
    report_closed_ = false;
    events.on_disconnected(peer, DisconnectCause::Closed);
    return 1;
  }
  // Tested again after each event, since a handler may have called close() or disconnect(), after
  // which queued messages must not be delivered.
  while (state_ == State::Connecting || state_ == State::Open) {
    if (buffer_.size() < 2048) buffer_.resize(2048);
    int length = 0;
    int kind = tiltaim_ws_next(buffer_.data(), static_cast<int>(buffer_.size()), &length);
    if (kind == -1) {
      // A 5000-byte message met by a 2048-byte buffer gives -1 and length 5000; the buffer grows
      // to that, and stays so for later messages.
      buffer_.resize(static_cast<size_t>(length));
      kind = tiltaim_ws_next(buffer_.data(), static_cast<int>(buffer_.size()), &length);
    }
    if (kind <= 0) break;
    const PeerId peer = peer_;
    ++delivered;
    if (kind == 1) {
      state_ = State::Open;
      events.on_connected(peer);
    } else if (kind == 2) {
      // The span points into buffer_, which the next message overwrites, so a handler must copy
      // what it keeps.
      events.on_received(
          peer, std::span<const std::uint8_t>(buffer_.data(), static_cast<size_t>(length)));
    } else {
      // Read before the state changes, as it tells a lost connection from one that never opened.
      const bool opened = state_ == State::Open;
      state_ = State::Closed;
      peer_ = 0;
      events.on_disconnected(peer, opened ? DisconnectCause::Lost : DisconnectCause::ConnectFailed);
    }
  }
  if (state_ == State::Connecting && monotonic_now_s() >= connect_deadline_s_) {
    const PeerId peer = peer_;
    tiltaim_ws_close();
    state_ = State::Closed;
    peer_ = 0;
    events.on_disconnected(peer, DisconnectCause::ConnectFailed);
    ++delivered;
  }
  return delivered;
}

std::string WebSocketTransport::peer_address(PeerId peer) const {
  return peer != 0 && peer == peer_ ? address_ : std::string();
}

}  // namespace tiltaim
