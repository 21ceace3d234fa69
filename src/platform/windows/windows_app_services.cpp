#include "platform/windows/windows_app_services.h"

#include <windows.h>
// After windows.h, which they need.
#include <objbase.h>
#include <shellapi.h>

#include "core/log.h"
#include "platform/windows/wide_text.h"

namespace tiltaim {
namespace {

// One argument as CommandLineToArgvW and the C runtime read it back: in quotes, with a quote
// inside escaped and the backslashes before a quote doubled. Nothing in it is run: there is no
// shell between CreateProcessW and the program.
std::wstring quoted_argument(const std::wstring& argument) {
  std::wstring out = L"\"";
  for (std::size_t i = 0;; ++i) {
    std::size_t backslashes = 0;
    while (i < argument.size() && argument[i] == L'\\') {
      ++i;
      ++backslashes;
    }
    if (i == argument.size()) {
      out.append(backslashes * 2, L'\\');  // so the closing quote stays a quote
      break;
    }
    if (argument[i] == L'"') {
      out.append(backslashes * 2 + 1, L'\\');
    } else {
      out.append(backslashes, L'\\');
    }
    out += argument[i];
  }
  out += L'"';
  return out;
}

}  // namespace

void WindowsAppServices::open_url(std::string_view url) {
  // Only web addresses: a file path or a program's name would be run by the shell.
  const std::string u(url);
  if (u.rfind("http://", 0) != 0 && u.rfind("https://", 0) != 0) {
    log_error("cannot open \"" + u + "\": only http and https addresses are opened");
    return;
  }
  if (opener_.empty())
    open_with_default_browser(u);
  else
    open_with_opener(u);
}

void WindowsAppServices::open_with_default_browser(const std::string& url) {
  // The shell may hand the address to a handler that uses COM, which it asks the calling thread
  // to have started.
  const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
  const std::wstring wide = wide_from_utf8(url);
  SHELLEXECUTEINFOW execute{};
  execute.cbSize = sizeof execute;
  // No dialog of the shell's own: a failure is logged like every other.
  execute.fMask = SEE_MASK_FLAG_NO_UI;
  execute.lpVerb = L"open";
  execute.lpFile = wide.c_str();
  execute.nShow = SW_SHOWNORMAL;
  const bool opened = ShellExecuteExW(&execute);
  const DWORD error = opened ? ERROR_SUCCESS : GetLastError();
  if (SUCCEEDED(com)) CoUninitialize();
  if (!opened)
    log_error("cannot open " + url + " (" + windows_error_text(error) +
              "); choose a default web browser in Settings, Apps, Default apps");
}

void WindowsAppServices::open_with_opener(const std::string& url) {
  std::wstring command_line =
      quoted_argument(wide_from_utf8(opener_)) + L" " + quoted_argument(wide_from_utf8(url));
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (!CreateProcessW(nullptr, command_line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                      &startup, &process)) {
    log_error("cannot open " + url + ": " + opener_ + " could not be started (" +
              windows_error_text(GetLastError()) + ")");
    return;
  }
  // Nothing to reap on Windows: the handles closed, the opener runs on and ends by itself.
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
}

std::string WindowsAppServices::device_name() const {
  // The DNS host name keeps the case the user gave the computer; the NetBIOS name is cut to 15
  // capitals.
  wchar_t name[256];
  DWORD length = 256;
  if (!GetComputerNameExW(ComputerNameDnsHostname, name, &length) || length == 0) return "desktop";
  return utf8_from_wide({name, length});
}

}  // namespace tiltaim
