// One server-browser entry: its label (decoding, odd lengths, names that try to fake the address
// line), and pressing it.
#include <gtest/gtest.h>

#include "connection/ui_network_button.h"
#include "connection_fixture.h"
#include "core/runtime.h"
#include "core/ui/image.h"
#include "core/ui/text.h"

namespace tiltaim {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Plain pointers into objects that the Runtime owns, valid only while that Runtime and the entry
// live.
struct Entry {
  UINetworkButton* button;
  Text* label;
  Image* image;
};

Entry make_entry(Runtime& rt) {
  // Holds back waking until the function returns, so the button wakes with its label reference and
  // its Image already in place.
  Runtime::BuildBatch batch(rt);
  GameObject& o = rt.create_object("entry");
  Entry e{&o.add_component<UINetworkButton>(), &o.create_child("label").add_component<Text>(),
          &o.add_component<Image>()};
  e.button->_text = Ref<Text>(e.label);
  return e;
}

ConnectionTokenPair token(const std::string& address, Bytes data) {
  ReceivedAnnouncement heard;
  heard.address = address;
  heard.data = std::move(data);
  return {address, heard};
}

struct LabelCase {
  const char* what;
  Bytes data;
  const char* label;
};

void PrintTo(const LabelCase& c, std::ostream* os) {
  *os << c.what;
}

class EntryLabel : public ::testing::TestWithParam<LabelCase> {};

TEST_P(EntryLabel, ShowsTheMarkerTheNameAndTheAddressOnItsOwnLine) {
  Runtime rt;
  Entry e = make_entry(rt);
  e.button->ConnectionToken(token("192.168.1.20", GetParam().data));
  EXPECT_EQ(e.label->text, GetParam().label);
  EXPECT_EQ(e.button->ServerIp(), "192.168.1.20");
}

INSTANTIATE_TEST_SUITE_P(
    Names, EntryLabel,
    ::testing::Values(
        LabelCase{"Empty", {}, "\n192.168.1.20"},
        LabelCase{"Ascii", {'P', 0, 'C', 0}, "PC\n192.168.1.20"},
        LabelCase{"NonAscii",
                  {'B', 0, 0xFC, 0, 'r', 0, 0x3D, 0xD8, 0xBB, 0xDC},  // "Bür" and U+1F4BB
                  "B\xC3\xBCr\xF0\x9F\x92\xBB\n192.168.1.20"},
        LabelCase{"OddLength", {'P', 0, 'C', 0, 'X'}, "PC\xEF\xBF\xBD\n192.168.1.20"},
        // A name that would fake a second address line.
        LabelCase{
            "LineBreak", {'P', 0, 'C', 0, '\n', 0, '1', 0, '.', 0, '2', 0}, "PC1.2\n192.168.1.20"},
        LabelCase{"OtherControls",
                  {'a', 0, 0, 0, 'b', 0, '\t', 0, 'c', 0, 0x7F, 0, 0x85, 0, 0x28, 0x20, 'd', 0},
                  "abcd\n192.168.1.20"},
        // "evil" with a right-to-left override would read "live..." backwards; every embedding,
        // override and isolate control goes (and U+2065, U+206A: the whole range is invisible),
        // U+202F beside them stays.
        LabelCase{"BidiControls",
                  {0x2E, 0x20, 'l',  0,    0x2A, 0x20, 0x2B, 0x20, 0x2C, 0x20,
                   0x2D, 0x20, 0x66, 0x20, 0x67, 0x20, 0x68, 0x20, 0x69, 0x20,
                   'i',  0,    0x29, 0x20, 0x2F, 0x20, 0x65, 0x20, 0x6A, 0x20},
                  "li\xE2\x80\xAF\n192.168.1.20"},
        // The directional marks go too (U+200E, U+200F, U+061C), and the zero width joiner
        // U+200D; U+061B stays.
        LabelCase{"BidiMarks",
                  {'a', 0, 0x0E, 0x20, 0x0F, 0x20, 0x1C, 0x06, 0x0D, 0x20, 0x1B, 0x06, 'b', 0},
                  "a\xD8\x9B"
                  "b\n192.168.1.20"},
        // Invisible code points that would make a name pass for "vm": U+200B, U+FEFF, U+2060.
        LabelCase{
            "ZeroWidth", {'v', 0, 0x0B, 0x20, 0xFF, 0xFE, 0x60, 0x20, 'm', 0}, "vm\n192.168.1.20"},
        // A Cyrillic "м" in a Latin name.
        LabelCase{"MixedScripts", {'v', 0, 0x3C, 0x04}, "v\xD0\xBC [mixed scripts]\n192.168.1.20"}),
    [](const auto& info) { return std::string(info.param.what); });

TEST(UINetworkButton, APairedEntryShowsItsMarksAndHowManyMoreAddressesItLists) {
  Runtime rt;
  Entry e = make_entry(rt);
  ConnectionTokenPair paired = token("192.168.1.20", {'v', 0, 0x3C, 0x04});
  paired.second.pairing = DesktopPairing::Paired;
  paired.second.other_addresses = {"10.0.0.7", "10.0.0.8"};
  e.button->ConnectionToken(paired);
  EXPECT_EQ(e.label->text, "v\xD0\xBC [paired] [mixed scripts]\n192.168.1.20 (+2 more)");
  EXPECT_EQ(e.button->ServerIps(),
            (std::vector<std::string>{"192.168.1.20", "10.0.0.7", "10.0.0.8"}));
}

TEST(UINetworkButton, ServerNameIsTheDecodedDataOnlyTheLabelIsCleaned) {
  Runtime rt;
  Entry e = make_entry(rt);
  e.button->ConnectionToken(token("10.0.0.5", {'P', 0, '\n', 0, 'C', 0}));
  // The name keeps its line break, so code that displays ServerName() directly does not get the
  // label's protection against a faked address line.
  EXPECT_EQ(e.button->ServerName(), "P\nC");
  EXPECT_EQ(UINetworkButton::BytesToString(Bytes{'P', 0, '\n', 0, 'C', 0}), "P\nC");
}

class EntryPress : public test::ConnectionFixture {};

TEST_F(EntryPress, ConnectsToItsAddressAndTakesThePressedColourEvenBeforeItStarted) {
  boot(BuildRole::Phone);
  Entry e = make_entry(rt_);
  e.button->_colorConnect = {1.0f, 0.5f, 0.0f, 1.0f};
  e.button->ConnectionToken(token("10.0.0.5", {}));
  e.button->ButtonConnect();
  EXPECT_EQ(PersonalNetworkManager::state().lastConnectionIp, "10.0.0.5");
  EXPECT_EQ(local_.network_address(), "10.0.0.5");
  EXPECT_EQ(e.image->colour, (Colour{1.0f, 0.5f, 0.0f, 1.0f}));
}

TEST(UINetworkButton, PressedColourIsOpaqueGreenByDefault) {
  Runtime rt;
  EXPECT_EQ(make_entry(rt).button->_colorConnect, (Colour{0.0f, 1.0f, 0.0f, 1.0f}));
}

}  // namespace
}  // namespace tiltaim
