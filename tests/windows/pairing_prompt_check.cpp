// Runs under Wine (or on Windows): the headless desktop's pairing prompt reads standard input
// without blocking when it is a pipe or a file: nothing waiting reads as nothing at once, a
// line comes whole however it was written, a closed pipe ends the input, and "pair" typed
// through a pipe opens pairing. Exit code 0 when every check holds; each failure is printed.
#include <windows.h>
// After windows.h, which they need.
#include <fcntl.h>
#include <io.h>

#include <cstdio>
#include <string>

#include "check_support.h"
#include "core/monotonic_clock.h"
#include "core/net/network.h"
#include "platform/headless/terminal_input.h"
#include "platform/headless/terminal_pairing_prompt.h"
#include "platform/loopback/loopback_transport.h"
#include "platform/sodium/sodium_crypto.h"

using namespace tiltaim;
using checks::check;

namespace {

// An anonymous pipe whose read end is a C runtime descriptor, as a redirected stdin is.
struct Pipe {
  Pipe() {
    CreatePipe(&read_end, &write_end, nullptr, 0);
    fd = _open_osfhandle(reinterpret_cast<intptr_t>(read_end), _O_RDONLY | _O_BINARY);
  }
  ~Pipe() {
    close_writer();
    _close(fd);  // closes read_end too
  }
  void write(const std::string& text) {
    DWORD written = 0;
    WriteFile(write_end, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
  }
  void close_writer() {
    if (write_end) CloseHandle(write_end);
    write_end = nullptr;
  }
  HANDLE read_end = nullptr;
  HANDLE write_end = nullptr;
  int fd = -1;
};

void a_pipe_is_read_without_blocking() {
  Pipe pipe;
  TerminalInput input(pipe.fd);
  std::string got;
  const double before = monotonic_now_s();
  check(input.read_available(got) && got.empty(), "an empty pipe reads as nothing");
  // A read that waited would wait forever: nobody writes.
  check(monotonic_now_s() - before < 5.0, "and returns at once");
  pipe.write("pa");
  check(input.read_available(got) && got == "pa", "what was written is read");
  pipe.write("ir\r\n");
  check(input.read_available(got) && got == "pair\r\n", "the rest of the line follows it");
  pipe.close_writer();
  check(!input.read_available(got) && !input.read_available(got),
        "a pipe whose writer closed ends the input");
}

void a_file_is_read_and_ends(const checks::ScratchFolder& folder) {
  const auto path = folder / "answers.txt";
  std::FILE* file = _wfopen(path.c_str(), L"wb");
  std::fputs("123 456\nn\n", file);
  std::fclose(file);
  const int fd = _wopen(path.c_str(), _O_RDONLY | _O_BINARY);
  TerminalInput input(fd);
  std::string got;
  check(!input.read_available(got) && got == "123 456\nn\n",
        "a file is read whole, and then the input ends");
  _close(fd);
}

void pair_through_a_pipe_opens_pairing() {
  Result<SodiumCrypto> crypto = SodiumCrypto::create();
  if (!crypto) {
    check(false, "libsodium starts");
    return;
  }
  struct AskEveryTime final : PeerTrust {
    TrustVerdict check(std::string_view, std::string_view) const override {
      return TrustVerdict::Unknown;
    }
    void remember(std::string_view, std::string_view) override {}
  } trust;
  NetworkConfig config;
  config.bind_address = "127.0.0.1";
  config.port = 0;
  config.crypto = &*crypto;
  config.identity = crypto->generate_key_pair();
  config.trust = &trust;
  config.device_name = "Study";
  LoopbackNetwork wire;
  NetworkLayer desktop(std::make_unique<LoopbackTransport>(wire), config);
  check(bool(desktop.start_server()), "a desktop serves on the loopback transport");

  Pipe pipe;
  std::FILE* out = std::tmpfile();
  TerminalPairingPrompt prompt(desktop, pipe.fd, out);
  prompt.poll();
  check(!desktop.pairing_open(), "pairing is closed until asked for");
  pipe.write("pair\r\n");
  prompt.poll();
  check(desktop.pairing_open(), "\"pair\" through a pipe, with a Windows line end, opens it");
  std::fflush(out);
  std::rewind(out);
  std::string shown;
  for (int c; (c = std::fgetc(out)) != EOF;) shown += static_cast<char>(c);
  check(shown.find("Pairing is open") != std::string::npos, "and the prompt says so");
  std::fclose(out);
}

}  // namespace

int main() {
  checks::ScratchFolder folder("prompt");
  a_pipe_is_read_without_blocking();
  a_file_is_read_and_ends(folder);
  pair_through_a_pipe_opens_pairing();
  return checks::result();
}
