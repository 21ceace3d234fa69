/*
 * Chooses between a plain ENet transport and one joined with a WebSocket server that also serves
 * the page. With the web port on, the page folder is settled first, then the certificate and its
 * fingerprint, and last the listener and the callback that reports the page. Only a given web root
 * without a page ends in an error; a certificate failure is logged and leaves the game port
 * working alone.
 */
#include "desktop_web_page.h"

#ifdef _WIN32
#include "platform/windows/wide_text.h"
#else
#include <unistd.h>
#endif

#include <string>
#include <system_error>

#include "core/log.h"
#include "core/net/fingerprint.h"
#include "core/utf8_path.h"
#include "platform/enet/enet_transport.h"
#include "platform/joined/joined_transport.h"
#include "platform/websocket/web_certificate_store.h"
#include "platform/websocket/websocket_server_transport.h"

namespace tiltaim {
namespace {

// The error_code overload makes a missing or unreadable folder count as holding no page instead of
// throwing.
bool holds_page(const std::filesystem::path& folder) {
  std::error_code error;
  return std::filesystem::is_regular_file(folder / "index.html", error);
}

// The running program's own file; empty when the system does not say.
std::filesystem::path program_file() {
#ifdef _WIN32
  std::wstring name(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = GetModuleFileNameW(nullptr, name.data(), static_cast<DWORD>(name.size()));
    if (length == 0) return {};
    // The returned length leaves out the terminator when the name fits and equals the buffer size
    // when it was cut off, so only a smaller value means a whole path. A 300-character path fails
    // with 260 characters and succeeds with 520.
    if (length < name.size()) {
      name.resize(length);
      return path_from_utf8(utf8_from_wide(name));
    }
    name.resize(name.size() * 2);  // truncated: a long path beyond MAX_PATH
  }
#else
  std::error_code error;
  std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
  return error ? std::filesystem::path() : program;
#endif
}

// Beside the program in a package (web/ next to tiltaim or tiltaim.exe), the web build's output in
// a build tree, or the installed share folder.
std::optional<std::filesystem::path> find_page_folder() {
  const std::filesystem::path program = program_file();
  if (program.empty()) return std::nullopt;
  const std::filesystem::path here = program.parent_path();
  std::error_code error;
  // The first folder with an index.html wins. For a program at /opt/bin/tiltaim the order is
  // /opt/bin/web, /opt/build-web/page, /opt/share/tiltaim/web.
  for (const std::filesystem::path& candidate : {here / "web", here / ".." / "build-web" / "page",
                                                 here / ".." / "share" / "tiltaim" / "web"}) {
    if (holds_page(candidate)) return std::filesystem::weakly_canonical(candidate, error);
  }
  return std::nullopt;
}

// The computer's own name, which the page's certificate names beside the device name.
std::string host_name() {
#ifdef _WIN32
  wchar_t name[256] = {};
  // Counted in characters, not bytes. The call replaces it with the name's length without the
  // terminator, which is what the conversion below needs.
  DWORD length = sizeof name / sizeof name[0];
  if (!GetComputerNameExW(ComputerNameDnsHostname, name, &length)) return {};
  return utf8_from_wide({name, length});
#else
  char name[256] = {};
  // Passing one byte less than the buffer leaves its last zero untouched, so even a name that was
  // cut off ends properly.
  if (gethostname(name, sizeof name - 1) != 0) return {};
  return name;
#endif
}

}  // namespace

Result<DesktopTransport> make_desktop_transport(const Options& options,
                                                const DesktopWebSetup& setup) {
  DesktopTransport made;
  // `page` stays unset on this path, and calling an empty std::function throws, so a caller tests
  // it first.
  if (options.web_port == 0) {
    made.transport = std::make_unique<EnetTransport>();
    return made;
  }
  std::optional<std::filesystem::path> folder;
  if (!options.web_root.empty()) {
    // Checked before any certificate is loaded or created, so a mistyped folder ends the call
    // early.
    if (!holds_page(path_from_utf8(options.web_root)))
      return Error{"--web-root " + options.web_root +
                   ": no index.html in it; give the folder of the built page (build-web/page)"};
    folder = path_from_utf8(options.web_root);
  } else {
    folder = find_page_folder();
  }

  const WebCertificateNames names{setup.device_name, host_name(), setup.local_addresses};
  WebCertificate certificate;
  std::string fingerprint;
  // Without a preferences path the pair is made in memory on each run, so its fingerprint changes
  // from run to run.
  if (setup.preferences_path.empty()) {
    Result<WebCertificate> fresh = make_web_certificate(names);
    // When making the certificate failed, its error is passed on here, so the missing certificate
    // is never read.
    Result<std::string> print = fresh ? web_certificate_fingerprint(fresh->certificate_pem)
                                      : Result<std::string>(fresh.error());
    if (!fresh || !print) {
      log_error("phones in a browser cannot join: " + (fresh ? print.message() : fresh.message()));
      made.transport = std::make_unique<EnetTransport>();
      return made;
    }
    certificate = std::move(*fresh);
    fingerprint = std::move(*print);
  } else {
    Result<LoadedWebCertificate> loaded =
        load_or_create_web_certificate(web_certificate_paths_for(setup.preferences_path), names);
    if (!loaded) {
      log_error("phones in a browser cannot join: " + loaded.message());
      made.transport = std::make_unique<EnetTransport>();
      return made;
    }
    if (!loaded->why_created.empty())
      log_warning("made the web page's TLS certificate anew (" + loaded->why_created +
                  "): phones' browsers warn about it once more");
    certificate = std::move(loaded->pair);
    fingerprint = std::move(loaded->fingerprint);
  }
  // A missing folder does not stop the listener: it starts without a web root, and the page
  // callback reports that no files were found.
  if (!folder)
    log_warning(
        "the page for phones in a browser is not built, so a phone's browser gets no page; "
        "build it with ./run.sh build, or give its folder with --web-root DIR");

  WebSocketServerConfig config;
  config.certificate = std::move(certificate);
  if (folder) config.web_root = utf8_of(*folder);
  config.announcement = setup.announcement;
  SecondListen listen;
  listen.port = static_cast<std::uint16_t>(options.web_port);
  listen.what = "phones in a browser";
  auto joined = std::make_unique<JoinedTransport>(
      std::make_unique<EnetTransport>(),
      std::make_unique<WebSocketServerTransport>(std::move(config)), listen);
  // Taken before the unique_ptr is moved away. Moving it leaves the JoinedTransport at the same
  // address, so the pointer stays valid for as long as the returned transport lives; `page` must
  // not be called after that.
  const JoinedTransport* listener = joined.get();
  const bool files_found = folder.has_value();
  made.page = [listener, fingerprint, files_found]() -> std::optional<WebPage> {
    // Asked at each call rather than captured, since the port is still 0 at this point; until the
    // web listener has one, there is no page to report.
    const std::uint16_t port = listener->second_port();
    if (port == 0) return std::nullopt;
    return WebPage{port, fingerprint, files_found};
  };
  made.transport = std::move(joined);
  return made;
}

}  // namespace tiltaim
