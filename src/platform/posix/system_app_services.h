#pragma once
// Application services of a Linux (POSIX) host. Supports: opening an address with `xdg-open`
// (started without a shell, so the address cannot run commands), the host name as device name,
// and LAN reachability and addresses through functions it is given. Does not: app-store pages.

#include <sys/types.h>

#include <functional>
#include <string>
#include <vector>

#include "core/app_services.h"

namespace tiltaim {

class SystemAppServices : public AppServices {
 public:
  // `reachable` answers local_network_reachable(); without one the answer is false.
  explicit SystemAppServices(std::function<bool()> reachable = {}, std::string opener = "xdg-open")
      : reachable_(std::move(reachable)), opener_(std::move(opener)) {}
  ~SystemAppServices() override;
  SystemAppServices(const SystemAppServices&) = delete;
  SystemAppServices& operator=(const SystemAppServices&) = delete;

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
  void reap_openers();

  std::function<bool()> reachable_;
  std::function<std::vector<std::string>()> addresses_;
  std::function<std::optional<WebPage>()> web_page_;
  std::string opener_;
  std::vector<pid_t> openers_;  // started openers not yet reaped
};

}  // namespace tiltaim
