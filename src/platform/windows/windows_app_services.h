#pragma once
// Application services of a Windows host, with the constructor and methods of the POSIX
// SystemAppServices. Supports: opening a web address in the user's default browser
// (ShellExecuteW), or with a program given instead, started without a shell with the address
// as its one argument; the computer's DNS host name as device name (GetComputerNameExW, in
// UTF-8); LAN reachability and addresses through functions it is given. Does not: app-store
// pages.

#include <functional>
#include <string>
#include <vector>

#include "core/app_services.h"

namespace tiltaim {

class WindowsAppServices : public AppServices {
 public:
  // `reachable` answers local_network_reachable(); without one the answer is false. An empty
  // `opener` (the default) opens addresses as Windows does for their scheme.
  explicit WindowsAppServices(std::function<bool()> reachable = {}, std::string opener = {})
      : reachable_(std::move(reachable)), opener_(std::move(opener)) {}
  ~WindowsAppServices() override = default;
  WindowsAppServices(const WindowsAppServices&) = delete;
  WindowsAppServices& operator=(const WindowsAppServices&) = delete;

  void open_url(std::string_view url) override;
  std::string device_name() const override;
  bool local_network_reachable() const override { return reachable_ ? reachable_() : false; }
  // `addresses` answers local_addresses(); without one the answer is empty.
  void set_local_addresses(std::function<std::vector<std::string>()> addresses) {
    addresses_ = std::move(addresses);
  }
  std::vector<std::string> local_addresses() const override {
    return addresses_ ? addresses_() : std::vector<std::string>();
  }
  // `page` answers web_page(); without one there is none.
  void set_web_page(std::function<std::optional<WebPage>()> page) { web_page_ = std::move(page); }
  std::optional<WebPage> web_page() const override {
    return web_page_ ? web_page_() : std::nullopt;
  }

 private:
  void open_with_default_browser(const std::string& url);
  void open_with_opener(const std::string& url);

  std::function<bool()> reachable_;
  std::function<std::vector<std::string>()> addresses_;
  std::function<std::optional<WebPage>()> web_page_;
  std::string opener_;
};

}  // namespace tiltaim
