#pragma once
// One entry of the phone's server browser: a desktop's name and address, which connects to it
// when pressed. Entries are copies of the browser's entry template and live until the browser's
// next rebuild. A desktop this phone paired with is marked "[paired]" after its name; one that
// has the name of a paired desktop, or one that reads like it, but announces another key (or
// none) is marked "[not verified]": it may be another device posing as that desktop. A name
// whose letters mix scripts (core/lookalike_names.h) is marked "[mixed scripts]".
// The entry of a paired desktop may list several addresses that announce its key (all but one
// may be forgeries): the label shows the first and how many more, and a press hands them to
// the browser that built the entry, which tries them in turn until one proves the key.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/colour.h"
#include "core/component.h"
#include "core/discovery.h"
#include "core/handle.h"

namespace tiltaim {

class Image;
class Text;
class UINetworkScrollView;

// A received-announcements table entry: the sender's address as key, and a copy of what was
// heard from it (the copy stays valid after the table moves on).
using ConnectionTokenPair = std::pair<std::string, ReceivedAnnouncement>;

class UINetworkButton : public Component {
  TILTAIM_COMPONENT(UINetworkButton)
 public:
  Ref<Text> _text;                               // the entry's label; set where the entry is built
  Ref<Image> _image;                             // the background, found on this object at start
  Colour _colorConnect{0.0f, 1.0f, 0.0f, 1.0f};  // given to the background once pressed
  // The browser that built this entry; set where the entry is built. Absent: a press connects
  // to ServerIp alone.
  Ref<UINetworkScrollView> _browser;

  // Stores the entry this button stands for and relabels it: "NAME\nADDRESS", the name over
  // the address with no marker before it (one read as debug output), with the pairing and
  // script marks after the name and " (+N more)" after the address when the entry lists N
  // other addresses.
  void ConnectionToken(ConnectionTokenPair token);
  // The announcement's data decoded as text.
  std::string ServerName() const;
  // The sender's address, as the discovery facility reported it (of a paired desktop's entry:
  // the address to try first).
  std::string ServerIp() const;
  // Every address of the entry, in the order to try them: ServerIp first.
  std::vector<std::string> ServerIps() const;
  // The announcement this entry stands for, as heard when the list was built.
  const ReceivedAnnouncement& Heard() const { return _connectionToken.second; }
  // How the desktop stands with this phone's pairings, as heard.
  DesktopPairing Pairing() const { return _connectionToken.second.pairing; }

  // Whether the entry was pressed (or stands for a desktop pressed in an earlier copy of the
  // list); it then shows _colorConnect.
  bool Pressed() const { return pressed_; }
  void ShowPressed();

  // Connects (ignored while the networking layer is active) and takes the pressed colour
  // either way: to a paired desktop through the browser, which tries each of its addresses in
  // turn; else to ServerIp.
  void ButtonConnect();

  // UTF-16LE code units, two bytes each, no terminator; an odd last byte shows as U+FFFD.
  static std::string BytesToString(std::span<const std::uint8_t> bytes);

  // `name` as the label may show it (core/shown_text.h): control characters, line breaks among
  // them, which could fake the address line, and bidirectional controls are dropped.
  static std::string ShownName(std::string_view name);
  // The text after the name: " [paired]", " [not verified]" or nothing.
  static std::string_view PairingMark(DesktopPairing pairing);
  // " [mixed scripts]" after a shown name whose letters mix scripts, else nothing.
  static std::string_view ScriptMark(std::string_view shown_name);

 protected:
  void on_start() override;

 private:
  ConnectionTokenPair _connectionToken;
  bool pressed_ = false;
};

}  // namespace tiltaim
