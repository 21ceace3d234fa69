// Runs under Wine (or on Windows): the desktop's application services on Windows. The device
// name is the computer's, only web addresses reach the opener, and the address arrives as one
// argument, never read by a shell. Exit code 0 when every check holds; each failure is printed.
//
// The program is also its own opener: started with TILTAIM_RECORD_OPENED set, it appends its one
// argument to that file and ends.
#include <windows.h>
// After windows.h, which it needs.
#include <shellapi.h>

#include <fstream>
#include <sstream>
#include <string>

#include "check_support.h"
#include "core/log.h"
#include "core/monotonic_clock.h"
#include "platform/windows/wide_text.h"
#include "platform/windows/windows_app_services.h"

using namespace tiltaim;
using checks::check;

namespace {

constexpr const wchar_t* kRecordVariable = L"TILTAIM_RECORD_OPENED";

std::wstring environment(const wchar_t* name) {
  wchar_t value[MAX_PATH * 2];
  const DWORD length = GetEnvironmentVariableW(name, value, MAX_PATH * 2);
  return length > 0 && length < MAX_PATH * 2 ? std::wstring(value, length) : std::wstring();
}

// As an opener: the arguments exactly as Windows splits the command line.
int record_opened(const std::wstring& record) {
  int count = 0;
  wchar_t** arguments = CommandLineToArgvW(GetCommandLineW(), &count);
  std::ofstream out(std::filesystem::path(record), std::ios::app | std::ios::binary);
  out << count - 1;
  for (int i = 1; i < count; ++i) out << " [" << utf8_from_wide(arguments[i]) << "]";
  out << "\n";
  LocalFree(arguments);
  return 0;
}

std::string read_text(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

void the_device_name_is_the_computers() {
  wchar_t name[256];
  DWORD length = 256;
  GetComputerNameExW(ComputerNameDnsHostname, name, &length);
  WindowsAppServices app;
  check(!app.device_name().empty() && app.device_name() == utf8_from_wide({name, length}),
        "the device name is the computer's host name (" + app.device_name() + ")");
  check(!app.local_network_reachable(), "without an answer the network reads as unreachable");
  WindowsAppServices reachable([] { return true; });
  reachable.set_local_addresses([] { return std::vector<std::string>{"192.168.1.20"}; });
  check(reachable.local_network_reachable() && reachable.local_addresses().size() == 1,
        "reachability and addresses come from the functions given");
}

void only_web_addresses_reach_the_opener(const checks::ScratchFolder& folder) {
  wchar_t self[MAX_PATH];
  GetModuleFileNameW(nullptr, self, MAX_PATH);
  const auto record = folder / "opened.txt";
  SetEnvironmentVariableW(kRecordVariable, record.c_str());
  LogCapture log;
  WindowsAppServices app({}, utf8_from_wide(self));
  app.open_url("--help");
  app.open_url("file:///C:/windows/win.ini");
  const std::string tricky = "https://www.tiltaim.example/a b\";calc \\\" &x\\";
  app.open_url(tricky);
  check(log.count_containing(LogLevel::Error, "only http and https addresses are opened") == 2,
        "a file path and an option-looking text are refused, each with a line");
  // A bound for a stuck run, not a timing: the opener writes as soon as it starts.
  const double give_up = monotonic_now_s() + 20.0;
  std::string opened;
  while ((opened = read_text(record)).find('\n') == std::string::npos &&
         monotonic_now_s() < give_up)
    Sleep(10);
  check(opened == "1 [" + tricky + "]\n",
        "the address reaches the opener as one argument, quotes and backslashes kept (" + opened +
            ")");
  SetEnvironmentVariableW(kRecordVariable, nullptr);

  WindowsAppServices missing({}, "C:\\no\\such\\opener-tiltaim.exe");
  missing.open_url("https://www.tiltaim.example/");
  check(log.count_containing(LogLevel::Error, "opener-tiltaim.exe could not be started") == 1,
        "a missing opener is a logged error, not a crash");
}

}  // namespace

int main() {
  if (const std::wstring record = environment(kRecordVariable); !record.empty())
    return record_opened(record);
  checks::ScratchFolder folder("app");
  the_device_name_is_the_computers();
  only_web_addresses_reach_the_opener(folder);
  return checks::result();
}
