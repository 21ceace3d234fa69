#pragma once
// A phone client written from docs/protocol.md alone, on ENet and libsodium directly and none of
// tiltaim's own networking or cryptography: the ENet settings of section 2, the Noise XX
// handshake, pairing code and sealed messages of section 4, and the commands of section 7. It
// shows that the document is enough to speak to a desktop, and it is the rogue of the tests: it
// sends whatever it is told, whether or not the desktop has accepted it. Once a pairing
// handshake showed it the desktop's key, it can prove its own key in its hello (Noise IK).
//
// Single-threaded; service() drives it. One connection at a time; connect() again after it
// ended starts a new one with the same long-term key.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tiltaim::test {

class DocClient {
 public:
  enum class Stage { Idle, Connecting, Handshake, Pending, Welcomed, Refused, Closed };

  // `source_ip`: the IPv4 address to send from ("127.0.0.7"); `name`: what it calls itself.
  DocClient(std::string source_ip, std::string name);
  ~DocClient();
  DocClient(const DocClient&) = delete;
  DocClient& operator=(const DocClient&) = delete;

  // 64 hexadecimal digits of SHA-256(public key), as --trust takes it.
  const std::string& fingerprint() const { return fingerprint_; }

  // Starts a connection to 127.0.0.1:`port`. With `say_hello` false it connects and then says
  // nothing (a connection that never starts its handshake); with `finish` false it stops after
  // the desktop's handshake reply (one that never ends its handshake). With `prove` it starts
  // the proving handshake to the desktop key it last saw (false when it saw none).
  bool connect(std::uint16_t port, bool say_hello = true, bool finish = true, bool prove = false);
  // Whether a pairing handshake has shown it the desktop's key.
  bool knows_desktop() const { return knows_desktop_; }
  void disconnect();
  // Handles what arrived, waiting up to `timeout_ms`.
  void service(int timeout_ms = 0);

  Stage stage() const { return stage_; }
  // The pairing code, once the desktop revealed its nonce ("" before).
  const std::string& code() const { return code_; }
  // The net id of this client's player object, once its Spawn arrived (0 before).
  std::uint32_t own_object() const { return own_object_; }
  int refusal_reason() const { return refusal_; }
  // Sealed messages from the desktop that did not open.
  int unopened() const { return unopened_; }

  // Commands for `object` (net id; the client guesses 1 before its Spawn), component 1, sealed
  // once the handshake ended. Sent in any stage after the handshake.
  void position(std::uint32_t object, float x, float y);
  void command(std::uint32_t object, std::uint16_t call_id,
               const std::vector<std::uint8_t>& args = {});
  // A position sealed as position() would send it, not sent (its counter is used up).
  std::vector<std::uint8_t> sealed_position(std::uint32_t object, float x, float y);
  // The last sealed message sent, as it went on the wire (for replays and bit flips).
  const std::vector<std::uint8_t>& last_sent() const { return last_sent_; }
  // Sends `bytes` exactly as given, reliable.
  void send_raw(const std::vector<std::uint8_t>& bytes);

 private:
  struct Impl;
  void on_message(const std::uint8_t* data, std::size_t size);
  std::vector<std::uint8_t> seal(const std::vector<std::uint8_t>& plain);
  void send_sealed(const std::vector<std::uint8_t>& plain, bool reliable);
  void send_packet(const std::vector<std::uint8_t>& bytes, bool reliable);

  Impl* impl_;
  std::string source_ip_;
  std::string name_;
  std::string fingerprint_;
  Stage stage_ = Stage::Idle;
  bool say_hello_ = true;
  bool finish_ = true;
  bool prove_ = false;
  bool knows_desktop_ = false;
  std::string code_;
  std::uint32_t own_object_ = 0;
  int refusal_ = 0;
  int unopened_ = 0;
  std::vector<std::uint8_t> last_sent_;
};

// Call ids of docs/protocol.md section 7.
inline constexpr std::uint16_t kCallUpdateMousePosition = 0x15EC;
inline constexpr std::uint16_t kCallLeftClic = 0x6852;
inline constexpr std::uint16_t kCallLeftRelease = 0x064D;
inline constexpr std::uint16_t kCallRightClic = 0xEC4B;
inline constexpr std::uint16_t kCallFire = 0x9271;
inline constexpr std::uint16_t kCallReload = 0x913E;
inline constexpr std::uint16_t kCallChangeReloadOption = 0xDB5A;

}  // namespace tiltaim::test
