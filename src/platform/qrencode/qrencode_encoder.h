#pragma once
// QR codes through libqrencode. Supports: byte mode of any text up to the largest version
// (40) at level M. Does not support: Kanji or other modes, structured append, micro QR.

#include "core/qr_code.h"

namespace tiltaim {

class QrencodeEncoder final : public QrEncoder {
 public:
  Result<QrCode> encode(std::string_view text) const override;
};

}  // namespace tiltaim
