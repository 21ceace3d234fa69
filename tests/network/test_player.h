#pragma once
// A networked test component: commands with arguments, a remote call, and two replicated ints
// with their own change bits, written the way the cursor link writes its state.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "core/network_behaviour.h"

namespace tiltaim::test {

class TestPlayer : public NetworkBehaviour {
  TILTAIM_COMPONENT(TestPlayer)

 public:
  static constexpr std::uint32_t kModeBit = 1u;
  static constexpr std::uint32_t kScoreBit = 2u;

  // --- replicated, server to clients ---
  std::int32_t mode = 0;
  std::int32_t score = 0;
  void set_mode(std::int32_t value) {
    if (value == mode) return;
    mode = value;
    set_dirty_bit(kModeBit);
  }
  void set_score(std::int32_t value) {
    if (value == score) return;
    score = value;
    set_dirty_bit(kScoreBit);
  }

  // --- what arrived ---
  std::vector<std::pair<float, float>> moves;  // server
  std::vector<std::string> said;               // server
  int fires = 0;                               // server
  static inline int fires_in_process = 0;      // server, every object, destroyed ones too
  std::vector<std::int32_t> fire_done;         // clients
  static inline std::vector<std::int32_t> fire_done_in_process;  // clients, every object
  int full_states = 0;                                           // clients: full states read
  std::vector<std::uint32_t> update_masks;  // clients: masks of the updates read
  int started_server = 0, started_client = 0, started_local = 0;

  // --- senders ---
  void CmdMove(float x, float y) { send_command("CmdMove", x, y); }
  void CmdSay(const std::string& text) { send_command("CmdSay", text); }
  void CmdFire() { send_command("CmdFire"); }
  void RpcFireDone(std::int32_t shot) { send_rpc("RpcFireDone", shot); }

  bool on_serialize(Writer& w, StatePart part) override {
    if (part == StatePart::Full) {
      w.write_i32(mode);
      w.write_i32(score);
      return true;
    }
    w.write_packed_u32(dirty_mask());
    bool wrote = false;
    if (dirty_mask() & kModeBit) {
      w.write_i32(mode);
      wrote = true;
    }
    if (dirty_mask() & kScoreBit) {
      w.write_i32(score);
      wrote = true;
    }
    return wrote;
  }
  // Values are stored only once they read whole, so a short message changes nothing.
  void on_deserialize(Reader& r, StatePart part) override {
    if (part == StatePart::Full) {
      const std::int32_t m = r.read_i32(), s = r.read_i32();
      if (!r.ok()) return;
      mode = m;
      score = s;
      ++full_states;
      return;
    }
    const std::uint32_t mask = r.read_packed_u32();
    const std::int32_t m = (mask & kModeBit) ? r.read_i32() : mode;
    const std::int32_t s = (mask & kScoreBit) ? r.read_i32() : score;
    if (!r.ok()) return;
    update_masks.push_back(mask);
    mode = m;
    score = s;
  }

 protected:
  void declare_remote_calls(RemoteCallTable& calls) override {
    calls.command("CmdMove", &TestPlayer::on_move, Delivery::UnreliableSequenced);
    calls.command("CmdSay", &TestPlayer::on_say);
    calls.command("CmdFire", &TestPlayer::on_fire);
    calls.rpc("RpcFireDone", &TestPlayer::on_fire_done);
  }
  void on_start_server() override { ++started_server; }
  void on_start_client() override { ++started_client; }
  void on_start_local_player() override { ++started_local; }

 private:
  void on_move(float x, float y) { moves.emplace_back(x, y); }
  void on_say(const std::string& text) { said.push_back(text); }
  void on_fire() {
    ++fires;
    ++fires_in_process;
  }
  void on_fire_done(std::int32_t shot) {
    fire_done.push_back(shot);
    fire_done_in_process.push_back(shot);
  }
};

// The player template of the tests: the test component on the object itself.
inline void build_test_player(GameObject& player) {
  player.add_component<TestPlayer>();
}

}  // namespace tiltaim::test
