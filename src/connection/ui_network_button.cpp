#include "connection/ui_network_button.h"

#include <algorithm>

#include "connection/personal_network_manager.h"
#include "core/game_object.h"
#include "core/ui/image.h"
#include "core/ui/text.h"
#include "core/utf16.h"

namespace tiltaim {
namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";  // U+FFFD in UTF-8

// The length of the UTF-8 sequence that starts with `lead` (1 for anything unexpected, which
// decode_utf16le never produces).
size_t sequence_length(unsigned char lead) {
  if (lead >= 0xF0) return 4;
  if (lead >= 0xE0) return 3;
  if (lead >= 0xC0) return 2;
  return 1;
}

// C0 controls, DEL, C1 controls, and the Unicode line and paragraph separators.
bool is_control(std::string_view sequence) {
  const auto b0 = static_cast<unsigned char>(sequence[0]);
  if (sequence.size() == 1) return b0 < 0x20 || b0 == 0x7F;
  const auto b1 = static_cast<unsigned char>(sequence[1]);
  if (sequence.size() == 2) return b0 == 0xC2 && b1 >= 0x80 && b1 <= 0x9F;
  if (sequence.size() == 3)
    return b0 == 0xE2 && b1 == 0x80 && (static_cast<unsigned char>(sequence[2]) & 0xFE) == 0xA8;
  return false;
}

}  // namespace

void UINetworkButton::on_start() {
  _image = Ref<Image>(game_object().get_component<Image>());
}

void UINetworkButton::ConnectionToken(ConnectionTokenPair token) {
  _connectionToken = std::move(token);
  if (Text* label = _text.get()) label->text = "> " + ShownName(ServerName()) + "\n" + ServerIp();
}

std::string UINetworkButton::ServerName() const {
  return BytesToString(_connectionToken.second.data);
}

std::string UINetworkButton::ServerIp() const {
  return _connectionToken.second.address;
}

void UINetworkButton::ButtonConnect() {
  PersonalNetworkManager::Connect(ServerIp());
  // An entry pressed in the frame it was made has not started yet.
  if (!_image) _image = Ref<Image>(game_object().get_component<Image>());
  if (Image* image = _image.get()) image->colour = _colorConnect;
}

std::string UINetworkButton::BytesToString(std::span<const std::uint8_t> bytes) {
  return decode_utf16le(bytes);
}

std::string UINetworkButton::ShownName(std::string_view name) {
  std::string shown;
  shown.reserve(name.size());
  for (size_t i = 0; i < name.size();) {
    const size_t n =
        std::min(sequence_length(static_cast<unsigned char>(name[i])), name.size() - i);
    const std::string_view sequence = name.substr(i, n);
    if (is_control(sequence))
      shown += kReplacement;
    else
      shown += sequence;
    i += n;
  }
  return shown;
}

}  // namespace tiltaim
