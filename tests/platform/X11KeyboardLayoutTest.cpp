// Key names from the keyboard of a private Xvfb, under the layouts it is switched to.

#include <gtest/gtest.h>
#include <xcb/xcb.h>
#include <xkbcommon/xkbcommon.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "common/PrivateXServer.h"
#include "common/Process.h"
#include "model/owners/ConfigKeyNames.h"
#include "platform/x11/VirtualKeyMap.h"
#include "platform/x11/XcbXkb.h"
#include "platform/x11/X11KeyboardLayout.h"

namespace qv {
namespace {

using TNames = std::vector<std::pair<int, std::string>>;

void ExpectNames(platform::IKeyboardLayout& layout, const TNames& names) {
  for (const auto& [code, name] : names) EXPECT_EQ(layout.SystemKeyName(code), name) << "key code " << code;
}

// Names of a US keyboard, the one Xvfb starts with and the one used without a display.
const TNames UsNames = {
    {0xBA, ";"},
    {0xBB, "="},
    {0xBC, ","},
    {0xBD, "-"},
    {0xBE, "."},
    {0xBF, "/"},
    {0xC0, "`"},
    {0xDB, "["},
    {0xDC, "\\"},
    {0xDD, "]"},
    {0xDE, "'"},
    {0x6A, "Num *"},
    {0x6B, "Num +"},
    {0x6D, "Num -"},
    {0x6E, "Num Del"},
    {0x6F, "Num /"},
    {0x60, "Num 0"},
    {0x2C, "Print Screen"},
    {0x91, "Scroll Lock"},
    {0x14, "Caps Lock"},
    {0x90, "Num Lock"},
    {0x13, "Pause"},
    {0x5D, "Application"},
    {0x20, "Space"},
    {0x0D, "Enter"},
    {0x41, "A"},
    {0x35, "5"},
    // Nameless: no mapping, no such key on this keyboard (F23, the keypad separator), out of range.
    {0x07, ""},
    {0x86, ""},
    {0x6C, ""},
    {300, ""},
    {-1, ""},
};

class X11KeyboardLayout : public testing::TPrivateXServerTest {
 protected:
  void SwitchLayout(const std::string& layout) {
    const std::string setxkbmap = testing::FindOnPath("setxkbmap");
    ASSERT_FALSE(setxkbmap.empty()) << "setxkbmap is not installed (package x11-xkb-utils)";
    const testing::TProcessResult r = testing::RunProcess({setxkbmap, "-display", Display(), layout});
    ASSERT_EQ(r.ExitCode, 0) << r.Err;
  }
};

TEST_F(X11KeyboardLayout, NamesUnderXvfbsUsLayout) { ExpectNames(*platform::x11::CreateX11KeyboardLayout(), UsNames); }

// X key codes, as configuration files write them, stand for the virtual key
// of the key that carries them, under the layout that is active.
TEST_F(X11KeyboardLayout, KeyCodesStandForTheirVirtualKeys) {
  const std::pair<std::uint32_t, int> us[] = {{28, 'T'},  {41, 'F'},  {29, 'Y'},   {36, 0x0D}, {9, 0x1B},
                                              {87, 0x61}, {20, 0xBD}, {133, 0x5B}, {0, 0},     {255, 0}};
  const auto layout = platform::x11::CreateX11KeyboardLayout();
  for (const auto& [keyCode, virtualKey] : us) EXPECT_EQ(layout->VirtualKeyOfKeyCode(keyCode), virtualKey) << keyCode;
  // A German keyboard has Z where a US one has Y; punctuation keeps its position.
  SwitchLayout("de");
  const auto german = platform::x11::CreateX11KeyboardLayout();
  EXPECT_EQ(german->VirtualKeyOfKeyCode(29), 'Z');
  EXPECT_EQ(german->VirtualKeyOfKeyCode(52), 'Y');
  EXPECT_EQ(german->VirtualKeyOfKeyCode(20), 0xBD);
}

// With two layouts the one in use names the keys, whichever comes first.
TEST_F(X11KeyboardLayout, TheLayoutInUseOfSeveralNamesTheKeys) {
  SwitchLayout("us,de");
  ExpectNames(*platform::x11::CreateX11KeyboardLayout(), {{0xBA, ";"}, {0xDE, "'"}, {0x6A, "Num *"}});
  // Lock the second layout, as a desktop's layout switcher does.
  xcb_connection_t* connection = testing::ConnectWhenReady();
  ASSERT_EQ(xcb_connection_has_error(connection), 0);
  const xcb_xkb_use_extension_cookie_t use = xcb_xkb_use_extension(connection, 1, 0);
  std::free(xcb_xkb_use_extension_reply(connection, use, nullptr));
  xcb_xkb_latch_lock_state(connection, XCB_XKB_ID_USE_CORE_KBD, 0, 0, /*lockGroup=*/1, /*groupLock=*/1, 0, 0, 0);
  std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
  xcb_disconnect(connection);
  ExpectNames(*platform::x11::CreateX11KeyboardLayout(), {{0xBA, "Ö"}, {0xDE, "Ä"}, {0x6A, "Num *"}, {0xBF, "-"}});
}

// The portable table of keysym names agrees with the keyboard: each name is
// carried by a key that stands for the name's virtual key (on a US keyboard,
// the one the table is written for).
TEST(X11KeysymNames, EveryNameSitsOnTheKeyOfItsVirtualKey) {
  const testing::TScopedEnv noDisplay("DISPLAY", std::nullopt);
  const auto layout = platform::x11::CreateX11KeyboardLayout();
  const std::unique_ptr<xkb_context, void (*)(xkb_context*)> context(xkb_context_new(XKB_CONTEXT_NO_ENVIRONMENT_NAMES),
                                                                     xkb_context_unref);
  const xkb_rule_names names{"evdev", "pc105", "us", "", ""};
  const std::unique_ptr<xkb_keymap, void (*)(xkb_keymap*)> keymap(
      xkb_keymap_new_from_names(context.get(), &names, XKB_KEYMAP_COMPILE_NO_FLAGS), xkb_keymap_unref);
  ASSERT_TRUE(keymap);
  for (const TKeyNameEntry& entry : KeysymNameTable()) {
    const xkb_keysym_t keysym = xkb_keysym_from_name(entry.Name, XKB_KEYSYM_NO_FLAGS);
    ASSERT_NE(keysym, XKB_KEY_NoSymbol) << entry.Name << " is no keysym name";
    std::vector<int> found;
    for (xkb_keycode_t key = xkb_keymap_min_keycode(keymap.get()); key <= xkb_keymap_max_keycode(keymap.get()); ++key) {
      for (xkb_level_index_t level = 0; level < xkb_keymap_num_levels_for_key(keymap.get(), key, 0); ++level) {
        const xkb_keysym_t* syms = nullptr;
        const int count = xkb_keymap_key_get_syms_by_level(keymap.get(), key, 0, level, &syms);
        for (int i = 0; i < count; ++i) {
          if (syms[i] == keysym) found.push_back(layout->VirtualKeyOfKeyCode(key));
        }
      }
    }
    if (found.empty()) {
      // A key this keyboard lacks (F13, the keypad separator): the probe
      // looks for it by the same keysym.
      const platform::x11::TVirtualKeyMapping* mapping = platform::x11::FindVirtualKey(entry.VirtualKey);
      ASSERT_NE(mapping, nullptr) << entry.Name;
      EXPECT_EQ(mapping->Keysym, keysym) << entry.Name << " is not the keysym of virtual key " << entry.VirtualKey;
      continue;
    }
    EXPECT_NE(std::find(found.begin(), found.end(), entry.VirtualKey), found.end())
        << entry.Name << " is not on the key of virtual key " << entry.VirtualKey;
  }
}

struct TLayoutCase {
  const char* Layout;
  TNames Names;
};

void PrintTo(const TLayoutCase& c, std::ostream* out) { *out << c.Layout; }

class X11KeyboardLayoutSwitch : public X11KeyboardLayout, public ::testing::WithParamInterface<TLayoutCase> {};

// The punctuation codes stand for the keys at the US positions, so they are
// called whatever the active layout puts there.
TEST_P(X11KeyboardLayoutSwitch, PunctuationFollowsTheLayout) {
  const auto before = platform::x11::CreateX11KeyboardLayout();
  SwitchLayout(GetParam().Layout);
  ExpectNames(*platform::x11::CreateX11KeyboardLayout(), GetParam().Names);
  // Names are read once: a layout object keeps those of its creation.
  EXPECT_EQ(before->SystemKeyName(0xBA), ";");
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, X11KeyboardLayoutSwitch,
    ::testing::Values(TLayoutCase{"de",
                                  {{0xBA, "Ö"},
                                   {0xDE, "Ä"},
                                   {0xDB, "Ü"},
                                   {0xBD, "ß"},
                                   {0xBF, "-"},
                                   {0xDD, "+"},
                                   {0xDC, "#"},
                                   {0xE2, "<"},
                                   {0xBC, ","},
                                   {0x6A, "Num *"},
                                   {0x59, "Y"}}},
                      TLayoutCase{"fr", {{0xBA, "M"}, {0xBC, ";"}, {0xBE, ":"}, {0xBF, "!"}, {0xC0, "²"}}},
                      TLayoutCase{"ru", {{0xBA, "Ж"}, {0xDB, "Х"}, {0xBC, "Б"}, {0xDE, "Э"}}}),
    [](const ::testing::TestParamInfo<TLayoutCase>& info) { return std::string(info.param.Layout); });

// A property of the root window that a server reset wipes out, set or read
// through a connection of its own, closed again at once.
constexpr const char* MarkName = "QUORVEL_TEST_MARK";

void LeaveMark() {
  xcb_connection_t* connection = testing::ConnectWhenReady();
  ASSERT_EQ(xcb_connection_has_error(connection), 0);
  const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
  xcb_intern_atom_reply_t* atom = xcb_intern_atom_reply(
      connection, xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(std::strlen(MarkName)), MarkName), nullptr);
  ASSERT_NE(atom, nullptr);
  xcb_change_property(connection, XCB_PROP_MODE_REPLACE, root, atom->atom, XCB_ATOM_STRING, 8, 4, "mark");
  std::free(atom);
  std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
  xcb_disconnect(connection);
}

bool MarkPresent() {
  xcb_connection_t* connection = testing::ConnectWhenReady();
  if (xcb_connection_has_error(connection)) {
    xcb_disconnect(connection);
    return false;
  }
  const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
  xcb_intern_atom_reply_t* atom = xcb_intern_atom_reply(
      connection, xcb_intern_atom(connection, 1, static_cast<std::uint16_t>(std::strlen(MarkName)), MarkName), nullptr);
  bool present = false;
  if (atom && atom->atom != XCB_ATOM_NONE) {
    xcb_get_property_reply_t* property = xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, root, atom->atom, XCB_ATOM_STRING, 0, 16), nullptr);
    present = property && property->type == XCB_ATOM_STRING;
    std::free(property);
  }
  std::free(atom);
  xcb_disconnect(connection);
  return present;
}

// An X server that loses its last client resets itself, and whoever connects
// next waits for that. A layout keeps its connection while it lives, so the
// probe that follows it in a run does not wait for a reset of a bare server.
TEST(X11KeyboardLayoutOnABareServer, NoResetWhileTheLayoutLives) {
  const testing::TPrivateXServer server(/*resetsWhenIdle=*/true);
  ASSERT_TRUE(server.Running()) << server.Failure();
  auto layout = platform::x11::CreateX11KeyboardLayout();
  EXPECT_EQ(layout->SystemKeyName(0xBA), ";");
  ASSERT_NO_FATAL_FAILURE(LeaveMark());
  EXPECT_TRUE(MarkPresent()) << "the server reset after the layout was read";
  // Without the layout the last client's leaving does reset the server.
  layout.reset();
  ASSERT_NO_FATAL_FAILURE(LeaveMark());
  EXPECT_FALSE(MarkPresent()) << "the server kept its state: a reset could not be seen";
}

TEST(X11KeyboardLayoutWithoutDisplay, NamesComeFromTheDefaultKeymap) {
  const std::string unused = testing::UnusedDisplay();
  for (const std::optional<std::string>& display : {std::optional<std::string>(), std::optional<std::string>(unused)}) {
    const testing::TScopedEnv variable("DISPLAY", display);
    SCOPED_TRACE("DISPLAY=" + display.value_or("(unset)"));
    ExpectNames(*platform::x11::CreateX11KeyboardLayout(), UsNames);
  }
}

}  // namespace
}  // namespace qv
