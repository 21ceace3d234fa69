/*
 * Turns text into a square grid of dark and light modules through libqrencode, or into an error
 * when the library makes no code.
 */
#include "platform/qrencode/qrencode_encoder.h"

#include <qrencode.h>

#include <memory>
#include <string>

namespace tiltaim {

Result<QrCode> QrencodeEncoder::encode(std::string_view text) const {
  const std::string terminated(text);
  // Version 0 lets libqrencode pick the smallest version that fits; the pointer frees its code on
  // every return.
  std::unique_ptr<QRcode, decltype(&QRcode_free)> made(
      QRcode_encodeData(static_cast<int>(terminated.size()),
                        reinterpret_cast<const unsigned char*>(terminated.data()), 0, QR_ECLEVEL_M),
      &QRcode_free);
  if (!made) return Error{"this address is too long for a QR code; open it by hand"};
  QrCode code;
  code.size = made->width;
  code.dark.resize(static_cast<std::size_t>(code.size) * code.size);
  // libqrencode's lowest bit of each byte is the module's colour.
  for (std::size_t i = 0; i < code.dark.size(); ++i) code.dark[i] = made->data[i] & 1;
  return code;
}

}  // namespace tiltaim
