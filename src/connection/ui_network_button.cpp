/*
 * Turns one heard announcement into a labelled list entry and, when pressed, into a connection
 * attempt. Name, addresses and pairing are read from the one stored pair, so label and press
 * agree. The browser fills in a new copy through ConnectionToken, and after a press the entry goes
 * either back to that browser or straight to the connection manager.
 */
#include "connection/ui_network_button.h"

#include "connection/personal_network_manager.h"
#include "connection/ui_network_scroll_view.h"
#include "core/game_object.h"
#include "core/lookalike_names.h"
#include "core/shown_text.h"
#include "core/ui/image.h"
#include "core/ui/text.h"
#include "core/utf16.h"

namespace tiltaim {
void UINetworkButton::on_start() {
  _image = Ref<Image>(game_object().get_component<Image>());
}

void UINetworkButton::ConnectionToken(ConnectionTokenPair token) {
  _connectionToken = std::move(token);
  if (Text* label = _text.get()) {
    const std::string name = ShownName(ServerName());
    // The script mark is judged on the cleaned name, the one the user sees. A paired desktop with
    // two further addresses reads "NAME [paired]", then "ADDRESS (+2 more)" on the second line.
    std::string text = name + std::string(PairingMark(Pairing())) + std::string(ScriptMark(name)) +
                       "\n" + ServerIp();
    if (const auto more = Heard().other_addresses.size(); more > 0)
      text += " (+" + std::to_string(more) + " more)";
    label->text = std::move(text);
  }
}

std::string UINetworkButton::ServerName() const {
  return BytesToString(_connectionToken.second.data);
}

std::string UINetworkButton::ServerIp() const {
  return _connectionToken.second.address;
}

std::vector<std::string> UINetworkButton::ServerIps() const {
  std::vector<std::string> all = {ServerIp()};
  const auto& others = Heard().other_addresses;
  all.insert(all.end(), others.begin(), others.end());
  return all;
}

void UINetworkButton::ButtonConnect() {
  UINetworkScrollView* browser = _browser.get();
  // NotVerified entries take the plain path like unpaired ones, as there is no paired key to hold
  // the desktop to.
  if (browser && Pairing() == DesktopPairing::Paired)
    browser->ConnectInTurn(Heard());
  else
    PersonalNetworkManager::Connect(ServerIp());
  ShowPressed();
}

void UINetworkButton::ShowPressed() {
  // Set before the image is looked up, so a rebuild can carry the press over even when no
  // background exists.
  pressed_ = true;
  // An entry pressed in the frame it was made has not started yet.
  if (!_image) _image = Ref<Image>(game_object().get_component<Image>());
  if (Image* image = _image.get()) image->colour = _colorConnect;
}

std::string UINetworkButton::BytesToString(std::span<const std::uint8_t> bytes) {
  return decode_utf16le(bytes);
}

std::string UINetworkButton::ShownName(std::string_view name) {
  return shown_text(name);
}

std::string_view UINetworkButton::ScriptMark(std::string_view shown_name) {
  return mixes_scripts(shown_name) ? " [mixed scripts]" : "";
}

std::string_view UINetworkButton::PairingMark(DesktopPairing pairing) {
  switch (pairing) {
    case DesktopPairing::Paired:
      return " [paired]";
    case DesktopPairing::NotVerified:
      return " [not verified]";
    case DesktopPairing::Unpaired:
      break;
  }
  return {};
}

}  // namespace tiltaim
