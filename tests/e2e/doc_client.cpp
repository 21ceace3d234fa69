/*
 * Speaks the phone's side of the protocol: connect() opens an ENet host and seeds the handshake
 * hash, and service() then pumps events and moves the stage along. The connect event sends the
 * hello, and received packets go to on_message(), which finishes the handshake and derives two
 * transport keys. Outgoing commands then pass through seal() and send_packet(). The handshake
 * state in Impl is order-dependent: both ends must mix the same bytes and secrets in the same
 * sequence, or the next decryption fails. Nothing arrives unless the caller keeps calling
 * service().
 */
#include "doc_client.h"

#include <arpa/inet.h>
#include <enet/enet.h>
#include <sodium.h>

#include <array>
#include <cstring>

namespace tiltaim::test {
namespace {

using Bytes = std::vector<std::uint8_t>;
using Key = std::array<std::uint8_t, 32>;

// A message's type is its first byte, either of the packet itself or of the plaintext inside a
// kSealed one; kRefuse is accepted in both places.
constexpr std::uint8_t kHello = 1, kWelcome = 2, kRefuse = 3, kSpawn = 4, kCommand = 7, kReply = 9,
                       kFinish = 10, kSealed = 11, kPairingCode = 12;

void append(Bytes& out, const void* data, std::size_t size) {
  const auto* p = static_cast<const std::uint8_t*>(data);
  out.insert(out.end(), p, p + size);
}

// Seven bits per byte, lowest first, with the top bit set while more follow: 300 becomes AC 02,
// and values below 128 take one byte.
void append_packed(Bytes& out, std::uint32_t v) {
  while (v >= 0x80) {
    out.push_back(static_cast<std::uint8_t>(v | 0x80));
    v >>= 7;
  }
  out.push_back(static_cast<std::uint8_t>(v));
}

// A packed u32 at `at`; false when it runs past `size`.
bool read_packed(const std::uint8_t* data, std::size_t size, std::size_t& at, std::uint32_t& v) {
  v = 0;
  // Shifts 0 to 28 allow five bytes, enough for 32 bits; a fifth byte with its top bit still set
  // fails. `at` has moved past the bytes read even on failure.
  for (int shift = 0; shift < 35; shift += 7) {
    if (at >= size) return false;
    const std::uint8_t b = data[at++];
    v |= static_cast<std::uint32_t>(b & 0x7F) << shift;
    if (!(b & 0x80)) return true;
  }
  return false;
}

// The parts are hashed back to back with no lengths or separators between them, so both ends must
// agree on their order and sizes.
Key sha256(std::initializer_list<std::pair<const void*, std::size_t>> parts) {
  crypto_hash_sha256_state st;
  crypto_hash_sha256_init(&st);
  for (const auto& [p, n] : parts)
    crypto_hash_sha256_update(&st, static_cast<const unsigned char*>(p), n);
  Key out;
  crypto_hash_sha256_final(&st, out.data());
  return out;
}

Key hmac(const Key& key, std::initializer_list<std::pair<const void*, std::size_t>> parts) {
  crypto_auth_hmacsha256_state st;
  crypto_auth_hmacsha256_init(&st, key.data(), key.size());
  for (const auto& [p, n] : parts)
    crypto_auth_hmacsha256_update(&st, static_cast<const unsigned char*>(p), n);
  Key out;
  crypto_auth_hmacsha256_final(&st, out.data());
  return out;
}

// ChaCha20-Poly1305 IETF, nonce: 4 zero bytes then the counter little-endian.
std::array<std::uint8_t, 12> nonce_of(std::uint64_t n) {
  std::array<std::uint8_t, 12> nonce{};
  for (int i = 0; i < 8; ++i) nonce[4 + i] = static_cast<std::uint8_t>(n >> (8 * i));
  return nonce;
}

std::string hex(const Key& k) {
  static const char* digits = "0123456789abcdef";
  std::string s;
  for (std::uint8_t b : k) {
    s += digits[b >> 4];
    s += digits[b & 15];
  }
  return s;
}

}  // namespace

// The Noise handshake's state, as the Noise framework names it: Noise_XX_25519_ChaChaPoly_SHA256
// to pair, Noise_IK_25519_ChaChaPoly_SHA256 to prove a key the desktop trusts.
struct DocClient::Impl {
  ENetHost* host = nullptr;
  ENetPeer* peer = nullptr;
  // The long-term pair: made once in the constructor and kept across connections, so the
  // fingerprint stays the same.
  Key s_pub{}, s_sec{};
  Key e_pub{}, e_sec{};
  // The desktop's ephemeral and long-term public keys. rs outlives a connection, because a later
  // proving handshake starts from it.
  Key re{}, rs{};
  // h is the running hash of the handshake so far, ck the chaining key that takes in each shared
  // secret, and k the current handshake cipher key, with n as its message counter.
  Key h{}, ck{}, k{};
  bool has_k = false;
  std::uint64_t n = 0;
  Key send_key{}, receive_key{};
  std::uint64_t send_counter = 0;
  Key commitment{};
  Key phone_nonce{};

  void mix_hash(const void* data, std::size_t size) { h = sha256({{h.data(), 32}, {data, size}}); }
  // HKDF with two outputs. ck must be replaced before k is computed, since the new ck is an input
  // to k. The counter restarts because the key is new.
  void mix_key(const Key& ikm) {
    const Key temp = hmac(ck, {{ikm.data(), 32}});
    const std::uint8_t one = 1, two = 2;
    ck = hmac(temp, {{&one, 1}});
    k = hmac(temp, {{ck.data(), 32}, {&two, 1}});
    has_k = true;
    n = 0;
  }
  // The hash so far is the associated data, so the result opens only for a peer with the same
  // transcript. The ciphertext is mixed in afterwards, not the plaintext; the output is 16 bytes
  // longer than the input.
  Bytes encrypt_and_hash(const Bytes& plain) {
    Bytes out(plain.size() + crypto_aead_chacha20poly1305_ietf_ABYTES);
    unsigned long long len = 0;
    const auto nonce = nonce_of(n++);
    crypto_aead_chacha20poly1305_ietf_encrypt(out.data(), &len, plain.data(), plain.size(),
                                              h.data(), h.size(), nullptr, nonce.data(), k.data());
    mix_hash(out.data(), out.size());
    return out;
  }
  // The mirror of encrypt_and_hash(): it checks against h before mixing the ciphertext in. On
  // failure h is unchanged, but n has already advanced.
  bool decrypt_and_hash(const std::uint8_t* data, std::size_t size, Bytes& plain) {
    if (size < crypto_aead_chacha20poly1305_ietf_ABYTES) return false;
    plain.resize(size - crypto_aead_chacha20poly1305_ietf_ABYTES);
    unsigned long long len = 0;
    const auto nonce = nonce_of(n++);
    if (crypto_aead_chacha20poly1305_ietf_decrypt(plain.data(), &len, nullptr, data, size, h.data(),
                                                  h.size(), nonce.data(), k.data()) != 0)
      return false;
    mix_hash(data, size);
    return true;
  }
  Key dh(const Key& secret, const Key& pub) {
    Key out;
    if (crypto_scalarmult(out.data(), secret.data(), pub.data()) != 0) out.fill(0);
    return out;
  }
};

DocClient::DocClient(std::string source_ip, std::string name)
    : impl_(new Impl), source_ip_(std::move(source_ip)), name_(std::move(name)) {
  // A function-local static, so both libraries are set up once per process however many clients a
  // test creates.
  static const bool ready = sodium_init() >= 0 && enet_initialize() == 0;
  (void)ready;
  crypto_box_keypair(impl_->s_pub.data(), impl_->s_sec.data());
  fingerprint_ = hex(sha256({{impl_->s_pub.data(), 32}}));
}

DocClient::~DocClient() {
  if (impl_->host) enet_host_destroy(impl_->host);
  delete impl_;
}

bool DocClient::connect(std::uint16_t port, bool say_hello, bool finish, bool prove) {
  Impl& m = *impl_;
  // Proving needs the desktop's key from an earlier pairing handshake, since the hello is already
  // encrypted to it.
  if (prove && !knows_desktop_) return false;
  if (m.host) enet_host_destroy(m.host);
  ENetAddress source{};
  enet_address_set_host_ip(&source, source_ip_.c_str());
  // Port 0 lets the system pick one, so several clients can share a source address.
  source.port = 0;
  // Section 2: one channel, no bandwidth limits; a client host needs one peer.
  m.host = enet_host_create(&source, 1, 1, 0, 0);
  if (!m.host) return false;
  ENetAddress desktop{};
  enet_address_set_host_ip(&desktop, "127.0.0.1");
  desktop.port = port;
  // This only starts the attempt; the connection is made while service() runs.
  m.peer = enet_host_connect(m.host, &desktop, 1, 0);
  if (!m.peer) return false;
  // A long give-up, so that a pending request is held as long as the desktop lets it.
  enet_peer_timeout(m.peer, 0, 5000, 70000);
  stage_ = Stage::Connecting;
  finish_ = finish;
  code_.clear();
  own_object_ = 0;
  refusal_ = 0;
  // Both counters restart, as the new handshake produces new keys. The desktop's key and the
  // unopened count carry over.
  m.send_counter = 0;
  m.has_k = false;
  m.n = 0;
  // Noise: h = the protocol name (exactly 32 bytes), ck = h, then the prologue; IK then mixes
  // in the responder's long-term key it knows beforehand.
  std::memcpy(m.h.data(),
              prove ? "Noise_IK_25519_ChaChaPoly_SHA256" : "Noise_XX_25519_ChaChaPoly_SHA256", 32);
  m.ck = m.h;
  // 18 is the text's length without its terminating zero; an extra byte would change the hash and
  // break the handshake.
  m.mix_hash("tiltaim protocol 3", 18);
  if (prove) m.mix_hash(m.rs.data(), 32);
  // Kept for service(), which needs both when the connect event arrives.
  say_hello_ = say_hello;
  prove_ = prove;
  return true;
}

void DocClient::disconnect() {
  if (impl_->peer && stage_ != Stage::Closed) {
    enet_peer_disconnect(impl_->peer, 0x42594531);
    // Sends the notice now, as the caller may not run service() again. The host itself stays until
    // the next connect() or the destructor.
    enet_host_flush(impl_->host);
  }
  stage_ = Stage::Closed;
}

void DocClient::send_packet(const Bytes& bytes, bool reliable) {
  if (!impl_->peer || stage_ == Stage::Closed) return;
  ENetPacket* packet =
      enet_packet_create(bytes.data(), bytes.size(), reliable ? ENET_PACKET_FLAG_RELIABLE : 0);
  // ENet takes ownership of the packet only when the send succeeds; otherwise it must be freed
  // here.
  if (enet_peer_send(impl_->peer, 0, packet) != 0) enet_packet_destroy(packet);
  enet_host_flush(impl_->host);
}

void DocClient::send_raw(const Bytes& bytes) {
  send_packet(bytes, true);
}

// The type and the counter travel in clear and are authenticated as associated data. With counter
// 300 the header is 0B AC 02, so a 10-byte plaintext gives 3 + 10 + 16 = 29 bytes. The counter
// advances even if the result is not sent, so no nonce repeats under one key.
Bytes DocClient::seal(const Bytes& plain) {
  Impl& m = *impl_;
  Bytes out{kSealed};
  append_packed(out, static_cast<std::uint32_t>(m.send_counter));
  const Bytes header = out;
  Bytes sealed(plain.size() + crypto_aead_chacha20poly1305_ietf_ABYTES);
  unsigned long long len = 0;
  const auto nonce = nonce_of(m.send_counter++);
  crypto_aead_chacha20poly1305_ietf_encrypt(sealed.data(), &len, plain.data(), plain.size(),
                                            header.data(), header.size(), nullptr, nonce.data(),
                                            m.send_key.data());
  out.insert(out.end(), sealed.begin(), sealed.end());
  return out;
}

void DocClient::send_sealed(const Bytes& plain, bool reliable) {
  // Stored before sending, so last_sent() also returns a message that send_packet() dropped for
  // want of an open connection.
  last_sent_ = seal(plain);
  send_packet(last_sent_, reliable);
}

void DocClient::command(std::uint32_t object, std::uint16_t call_id, const Bytes& args) {
  Bytes plain{kCommand};
  append_packed(plain, object);
  plain.push_back(1);  // component 1, the cursor link
  // The call id goes low byte first: 0x6852 is sent as 52 68. The arguments follow as the caller
  // encoded them, with no length.
  plain.push_back(static_cast<std::uint8_t>(call_id));
  plain.push_back(static_cast<std::uint8_t>(call_id >> 8));
  plain.insert(plain.end(), args.begin(), args.end());
  send_sealed(plain, true);
}

namespace {

// For object 1 this is 13 bytes: type, id, component, two bytes of call id and two 4-byte floats.
Bytes position_message(std::uint32_t object, float x, float y) {
  Bytes plain{kCommand};
  append_packed(plain, object);
  plain.push_back(1);
  plain.push_back(static_cast<std::uint8_t>(kCallUpdateMousePosition));
  plain.push_back(static_cast<std::uint8_t>(kCallUpdateMousePosition >> 8));
  append(plain, &x, 4);  // little-endian hosts only, as every test machine is
  append(plain, &y, 4);
  return plain;
}

}  // namespace

void DocClient::position(std::uint32_t object, float x, float y) {
  // Unreliable, unlike command(): a lost position is not sent again.
  send_sealed(position_message(object, x, y), false);
}

Bytes DocClient::sealed_position(std::uint32_t object, float x, float y) {
  return seal(position_message(object, x, y));
}

void DocClient::service(int timeout_ms) {
  Impl& m = *impl_;
  if (!m.host) return;
  ENetEvent event;
  while (enet_host_service(m.host, &event, static_cast<enet_uint32>(timeout_ms)) > 0) {
    // Only the first wait may block; the rest of the loop drains what is already queued.
    timeout_ms = 0;
    if (event.type == ENET_EVENT_TYPE_CONNECT) {
      stage_ = Stage::Handshake;
      if (!say_hello_) continue;
      // Hello: type, magic "TAIM", version 3, the handshake's kind (1 XX, 2 IK), then Noise
      // message 1.
      crypto_box_keypair(m.e_pub.data(), m.e_sec.data());
      Bytes hello{kHello, 0x54, 0x41, 0x49,
                  0x4D,   0x03, 0x00, static_cast<std::uint8_t>(prove_ ? 2 : 1)};
      append(hello, m.e_pub.data(), 32);
      m.mix_hash(m.e_pub.data(), 32);
      if (!prove_) {
        // Hashing an empty payload still changes h, so leaving this out would put the two ends out
        // of step.
        m.mix_hash(nullptr, 0);  // -> e: the empty payload, unencrypted
      } else {
        // -> e, es, s, ss, payload: the phone's name.
        m.mix_key(m.dh(m.e_sec, m.rs));
        const Bytes s_sealed = m.encrypt_and_hash(Bytes(m.s_pub.begin(), m.s_pub.end()));
        hello.insert(hello.end(), s_sealed.begin(), s_sealed.end());
        m.mix_key(m.dh(m.s_sec, m.rs));
        Bytes own;
        append_packed(own, static_cast<std::uint32_t>(name_.size()));
        append(own, name_.data(), name_.size());
        const Bytes p_sealed = m.encrypt_and_hash(own);
        hello.insert(hello.end(), p_sealed.begin(), p_sealed.end());
      }
      send_packet(hello, true);
    } else if (event.type == ENET_EVENT_TYPE_RECEIVE) {
      on_message(event.packet->data, event.packet->dataLength);
      enet_packet_destroy(event.packet);
    } else if (event.type == ENET_EVENT_TYPE_DISCONNECT) {
      // A refusal is usually followed by the connection closing; keeping Refused lets the caller
      // still see why.
      if (stage_ != Stage::Refused) stage_ = Stage::Closed;
      m.peer = nullptr;
    }
  }
}

void DocClient::on_message(const std::uint8_t* data, std::size_t size) {
  Impl& m = *impl_;
  if (size == 0) return;
  if (data[0] == kReply && stage_ == Stage::Handshake && prove_) {
    // <- e, ee, se, payload: the desktop's name.
    if (size < 1 + 32 + 16) return;
    std::memcpy(m.re.data(), data + 1, 32);
    m.mix_hash(m.re.data(), 32);
    m.mix_key(m.dh(m.e_sec, m.re));
    m.mix_key(m.dh(m.s_sec, m.re));
    Bytes payload;
    if (!m.decrypt_and_hash(data + 33, size - 33, payload)) return;
    // The split: an empty input to the same HKDF gives the two transport keys. The first is for
    // sending because this client started the handshake. The desktop's name was authenticated
    // above but is not used.
    const Key temp = hmac(m.ck, {{nullptr, 0}});
    const std::uint8_t one = 1, two = 2;
    m.send_key = hmac(temp, {{&one, 1}});
    m.receive_key = hmac(temp, {{m.send_key.data(), 32}, {&two, 1}});
    stage_ = Stage::Pending;  // until Welcome, or a refusal
    return;
  }
  if (data[0] == kReply && stage_ == Stage::Handshake) {
    // <- e, ee, s, es, payload
    if (size < 1 + 32 + 48 + 16) return;
    std::memcpy(m.re.data(), data + 1, 32);
    m.mix_hash(m.re.data(), 32);
    m.mix_key(m.dh(m.e_sec, m.re));
    Bytes rs;
    if (!m.decrypt_and_hash(data + 33, 48, rs)) return;
    std::memcpy(m.rs.data(), rs.data(), 32);
    // From here on connect() accepts `prove`, also for later connections.
    knows_desktop_ = true;
    m.mix_key(m.dh(m.e_sec, m.rs));
    Bytes payload;
    // The payload starts at 81 = 1 + 32 + 48. Its first 32 bytes commit the desktop to a nonce it
    // reveals later; what follows them is ignored.
    if (!m.decrypt_and_hash(data + 81, size - 81, payload) || payload.size() < 32) return;
    std::memcpy(m.commitment.data(), payload.data(), 32);
    if (!finish_) return;
    // -> s, se, payload: the phone's nonce and its name.
    Bytes finish{kFinish};
    // Still under the key that opened the payload, so this uses counter 1; the mix_key() below
    // starts again at 0 for the nonce and name.
    const Bytes s_sealed = m.encrypt_and_hash(Bytes(m.s_pub.begin(), m.s_pub.end()));
    finish.insert(finish.end(), s_sealed.begin(), s_sealed.end());
    m.mix_key(m.dh(m.s_sec, m.re));
    randombytes_buf(m.phone_nonce.data(), 32);
    Bytes own(m.phone_nonce.begin(), m.phone_nonce.end());
    append_packed(own, static_cast<std::uint32_t>(name_.size()));
    append(own, name_.data(), name_.size());
    const Bytes p_sealed = m.encrypt_and_hash(own);
    finish.insert(finish.end(), p_sealed.begin(), p_sealed.end());
    // Split: the first key seals phone -> desktop.
    const Key temp = hmac(m.ck, {{nullptr, 0}});
    const std::uint8_t one = 1, two = 2;
    m.send_key = hmac(temp, {{&one, 1}});
    m.receive_key = hmac(temp, {{m.send_key.data(), 32}, {&two, 1}});
    send_packet(finish, true);
    stage_ = Stage::Pending;  // until Welcome, or a refusal
    return;
  }
  if (data[0] == kRefuse && size >= 2) {
    refusal_ = data[1];
    stage_ = Stage::Refused;
    return;
  }
  if (data[0] != kSealed) return;
  std::size_t at = 1;
  std::uint32_t counter = 0;
  // Leaves room for the 16-byte tag, so the plaintext size below cannot wrap round.
  if (!read_packed(data, size, at, counter) || size - at < 16) return;
  Bytes plain(size - at - 16);
  unsigned long long len = 0;
  // The counter comes from the message itself, so lost or reordered packets do not stop later ones
  // from opening.
  const auto nonce = nonce_of(counter);
  if (crypto_aead_chacha20poly1305_ietf_decrypt(plain.data(), &len, nullptr, data + at, size - at,
                                                data, at, nonce.data(),
                                                m.receive_key.data()) != 0) {
    ++unopened_;
    return;
  }
  if (plain.empty()) return;
  switch (plain[0]) {
    case kPairingCode: {
      if (plain.size() != 33) return;
      // The revealed nonce must match the commitment, which came before the phone sent its own
      // nonce; the desktop therefore could not pick one to suit the phone's.
      const Key commitment = sha256({{"tiltaim pairing commitment", 26}, {plain.data() + 1, 32}});
      if (commitment != m.commitment) return;
      const Key digest = sha256({{"tiltaim pairing code", 20},
                                 {m.h.data(), 32},
                                 {m.phone_nonce.data(), 32},
                                 {plain.data() + 1, 32}});
      std::uint64_t v = 0;
      // Reads the first eight digest bytes little-endian, whatever the host's byte order. The
      // remainder is padded to six digits: 5000042 gives "000042".
      for (int i = 0; i < 8; ++i) v |= std::uint64_t{digest[static_cast<size_t>(i)]} << (8 * i);
      char text[8];
      std::snprintf(text, sizeof text, "%06u", static_cast<unsigned>(v % 1000000u));
      code_ = text;
      break;
    }
    case kWelcome:
      stage_ = Stage::Welcomed;
      break;
    case kRefuse:
      // A sealed refusal without a reason byte still changes the stage and leaves the reason as it
      // was.
      if (plain.size() >= 2) refusal_ = plain[1];
      stage_ = Stage::Refused;
      break;
    case kSpawn: {
      std::size_t p = 1;
      if (plain.size() < 3) return;
      const bool local = plain[p++] & 1;
      std::uint32_t id = 0;
      // Bit 0 of the flags marks this client's own object; other spawns, and ids cut short, leave
      // own_object_ alone.
      if (read_packed(plain.data(), plain.size(), p, id) && local) own_object_ = id;
      break;
    }
    default:
      break;
  }
}

}  // namespace tiltaim::test
