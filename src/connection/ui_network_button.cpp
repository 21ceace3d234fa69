#include "connection/ui_network_button.h"

#include "connection/personal_network_manager.h"
#include "core/game_object.h"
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
    label->text =
        "> " + ShownName(ServerName()) + std::string(PairingMark(Pairing())) + "\n" + ServerIp();
  }
}

std::string UINetworkButton::ServerName() const {
  return BytesToString(_connectionToken.second.data);
}

std::string UINetworkButton::ServerIp() const {
  return _connectionToken.second.address;
}

void UINetworkButton::ButtonConnect() {
  PersonalNetworkManager::Connect(ServerIp());
  ShowPressed();
}

void UINetworkButton::ShowPressed() {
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
