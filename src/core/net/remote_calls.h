#pragma once
// The commands and remote calls a networked component type declares, by name. On the wire a
// call travels as remote_call_id(name): a 16-bit hash, so two builds that declare calls in a
// different order still agree, and a call one side does not know is dropped as unknown.
// Arguments are typed: a handler `void (T::*)(float, float)` reads exactly those values, in
// order, and runs only when they decoded and nothing was left over. A handler taking `Reader&`
// reads the arguments itself (then it must check reader.ok() before acting).

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <vector>

#include "core/net/reader.h"
#include "core/net/transport.h"
#include "core/net/writer.h"

namespace tiltaim {

class NetworkBehaviour;

// FNV-1a over the name, folded to 16 bits.
constexpr std::uint16_t remote_call_id(std::string_view name) {
  std::uint32_t h = 2166136261u;
  for (char c : name) {
    h ^= static_cast<std::uint8_t>(c);
    h *= 16777619u;
  }
  return static_cast<std::uint16_t>((h >> 16) ^ (h & 0xFFFFu));
}

enum class RemoteCallKind { Command, Rpc };

// How argument types map to letters of a call's signature, and how they are written and read.
template <class T>
struct ArgCode;  // only the types below can travel; others do not compile
template <>
struct ArgCode<bool> {
  static constexpr char code = 'b';
  static void write(Writer& w, bool v) { w.write_bool(v); }
  static bool read(Reader& r) { return r.read_bool(); }
};
template <>
struct ArgCode<std::uint8_t> {
  static constexpr char code = 'B';
  static void write(Writer& w, std::uint8_t v) { w.write_u8(v); }
  static std::uint8_t read(Reader& r) { return r.read_u8(); }
};
template <>
struct ArgCode<std::int32_t> {
  static constexpr char code = 'i';
  static void write(Writer& w, std::int32_t v) { w.write_i32(v); }
  static std::int32_t read(Reader& r) { return r.read_i32(); }
};
template <>
struct ArgCode<std::uint32_t> {
  static constexpr char code = 'u';
  static void write(Writer& w, std::uint32_t v) { w.write_u32(v); }
  static std::uint32_t read(Reader& r) { return r.read_u32(); }
};
template <>
struct ArgCode<float> {
  static constexpr char code = 'f';
  static void write(Writer& w, float v) { w.write_f32(v); }
  static float read(Reader& r) { return r.read_f32(); }
};
template <>
struct ArgCode<std::string> {
  static constexpr char code = 's';
  static void write(Writer& w, std::string_view v) { w.write_string(v); }
  static std::string read(Reader& r) { return r.read_string(); }
};
template <>
struct ArgCode<std::string_view> : ArgCode<std::string> {};
template <>
struct ArgCode<const char*> : ArgCode<std::string> {};

template <class... A>
struct ArgSignature {
  static constexpr char text[sizeof...(A) + 1] = {ArgCode<std::decay_t<A>>::code..., '\0'};
  static constexpr std::string_view value{text, sizeof...(A)};
};
// The signature of a handler that reads its own arguments.
inline constexpr std::string_view kRawSignature = "*";

struct RemoteCall {
  RemoteCallKind kind = RemoteCallKind::Command;
  std::string name;
  std::uint16_t id = 0;
  Delivery delivery = Delivery::Reliable;
  std::uint8_t channel = 0;
  std::string signature;  // one ArgCode letter per argument, or "*" for a Reader& handler
  // Runs the handler; false when the arguments did not decode (the handler did not run).
  std::function<bool(NetworkBehaviour&, Reader&)> invoke;
};

class RemoteCallTable {
 public:
  // Declares a command (owning client to server). `handler` runs on the server's copy.
  template <class T, class... A>
  void command(std::string_view name, void (T::*handler)(A...),
               Delivery delivery = Delivery::Reliable, std::uint8_t channel = 0) {
    add(RemoteCallKind::Command, name, delivery, channel, signature_for<A...>(),
        make_invoke(handler));
  }
  // Declares a remote call (server to every client holding the object). `handler` runs there.
  template <class T, class... A>
  void rpc(std::string_view name, void (T::*handler)(A...), Delivery delivery = Delivery::Reliable,
           std::uint8_t channel = 0) {
    add(RemoteCallKind::Rpc, name, delivery, channel, signature_for<A...>(), make_invoke(handler));
  }

  const RemoteCall* find(RemoteCallKind kind, std::uint16_t id) const;
  const RemoteCall* find(RemoteCallKind kind, std::string_view name) const;
  const std::vector<RemoteCall>& calls() const { return calls_; }

 private:
  template <class... A>
  static std::string_view signature_for() {
    if constexpr (sizeof...(A) == 1 && (std::is_same_v<A, Reader&> && ...))
      return kRawSignature;
    else
      return ArgSignature<A...>::value;
  }

  template <class T, class... A>
  static std::function<bool(NetworkBehaviour&, Reader&)> make_invoke(void (T::*handler)(A...)) {
    static_assert(std::is_base_of_v<NetworkBehaviour, T>,
                  "declare calls with member functions of the networked component");
    if constexpr (sizeof...(A) == 1 && (std::is_same_v<A, Reader&> && ...)) {
      return [handler](NetworkBehaviour& b, Reader& r) {
        (static_cast<T&>(b).*handler)(r);
        return true;
      };
    } else {
      return [handler](NetworkBehaviour& b, Reader& r) {
        // Braced initialisation reads the arguments left to right.
        std::tuple<std::decay_t<A>...> args{ArgCode<std::decay_t<A>>::read(r)...};
        if (!r.ok() || !r.at_end()) return false;
        std::apply([&](auto&... a) { (static_cast<T&>(b).*handler)(a...); }, args);
        return true;
      };
    }
  }

  void add(RemoteCallKind kind, std::string_view name, Delivery delivery, std::uint8_t channel,
           std::string_view signature, std::function<bool(NetworkBehaviour&, Reader&)> invoke);

  std::vector<RemoteCall> calls_;
};

}  // namespace tiltaim
