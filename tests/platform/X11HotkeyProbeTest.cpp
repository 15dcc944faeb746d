// The X11 probe against a real X server (a private Xvfb) and a real second
// program holding hotkeys there.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <ostream>
#include <regex>
#include <thread>
#include <string>
#include <utility>
#include <vector>

#include "common/PrivateXServer.h"
#include "common/Process.h"
#include "common/TempFolder.h"
#include "common/X11HotkeyHolder.h"
#include "model/ProbeSession.h"
#include "platform/SystemProbes.h"

namespace qv {
namespace {

using platform::THotkey;
using testing::FlagAlt;
using testing::FlagCtrl;
using testing::FlagShift;
using testing::FlagWin;

// A few keys of every kind the probe maps.
const std::vector<std::uint32_t> Keys = {
    'A',  'E',  'T',  'U',  'Z',  '0',  '5',   // letters and digits, by keysym
    0x70, 0x74, 0x7B, 0x7C, 0x87,              // F1, F5, F12; F13 and F24 have no key on Xvfb
    0x0D, 0x1B, 0x09, 0x20, 0x21, 0x2E,        // Enter, Esc, Tab, Space, PgUp, Del
    0x2C, 0x13, 0x14, 0x90, 0x91, 0x5D, 0x5B,  // Print Screen, Pause, the locks, Menu, LWin
    0x60, 0x61, 0x65, 0x6A, 0x6C, 0x6E,        // keypad; 0x6C has no key on Xvfb
    0xBA, 0xBF, 0xC0, 0xE2,                    // punctuation, by position
    0xA6, 0xAD, 0xB3, 0xB7,                    // media and browser keys
    0x07,                                      // a code with no key at all
};

std::vector<std::uint16_t> AllChords() {
  std::vector<std::uint16_t> chords;
  for (std::uint16_t flags = 0; flags < 16; ++flags) chords.push_back(flags);
  return chords;
}

struct THeldCase {
  const char* Arg;                    // what the other program grabs
  std::vector<std::uint16_t> Chords;  // the chords that must then read as held
  std::uint32_t Key;
};

const std::vector<THeldCase> HeldCases = {
    {"ctrl+alt:t", {FlagAlt | FlagCtrl}, 'T'},
    {"ctrl+num:F5", {FlagCtrl}, 0x74},       // grabbed only for NumLock on
    {"shift+lock:KP_1", {FlagShift}, 0x61},  // only for CapsLock on; a keypad digit
    {"win+lock+num:e", {FlagWin}, 'E'},
    {"any:F12", AllChords(), 0x7B},  // AnyModifier covers every chord
    {"none:XF86AudioPlay", {0}, 0xB3},
    {"ctrl+shift:semicolon", {FlagCtrl | FlagShift}, 0xBA},
    {"alt:KP_Multiply", {FlagAlt}, 0x6A},
    {"none:Print", {0}, 0x2C},
    {"shift:Super_L", {FlagShift}, 0x5B},
    {"ctrl+mod5:Return", {}, 0x0D},  // Mod5 is no lock modifier: Ctrl+Enter stays free
};

std::vector<std::string> HolderArgs() {
  std::vector<std::string> args;
  for (const THeldCase& held : HeldCases) args.emplace_back(held.Arg);
  return args;
}

bool ExpectedHeld(const THotkey& hotkey) {
  for (const THeldCase& held : HeldCases) {
    if (held.Key != hotkey.KeyCode) continue;
    for (const std::uint16_t chord : held.Chords) {
      if (chord == hotkey.Modifiers) return true;
    }
  }
  return false;
}

std::vector<THotkey> Batch() {
  std::vector<THotkey> batch;
  for (const std::uint16_t chord : AllChords()) {
    for (const std::uint32_t key : Keys) batch.push_back({chord, key});
  }
  return batch;
}

std::string Describe(const THotkey& hotkey) {
  return "modifier flags " + std::to_string(hotkey.Modifiers) + ", key code " + std::to_string(hotkey.KeyCode);
}

class X11HotkeyProbe : public testing::TPrivateXServerTest {
 protected:
  // Replaces the server's keymap with what `edit` makes of its text (xkbcomp
  // reads and writes a whole keymap); an empty text means the edit found
  // nothing to change. Xvfb's own keymap puts Scroll Lock on no modifier and
  // Alt on Mod1, so the probe's other paths need an edited one.
  void EditKeymap(const std::function<std::string(const std::string&)>& edit) {
    const std::string xkbcomp = testing::FindOnPath("xkbcomp");
    ASSERT_FALSE(xkbcomp.empty()) << "xkbcomp is not installed (package x11-xkb-utils)";
    const testing::TTempFolder folder;
    ASSERT_EQ(testing::RunProcess({xkbcomp, "-w", "0", Display(), folder.Text("keymap.xkb")}).ExitCode, 0);
    const std::string edited = edit(testing::ReadBytes(folder / "keymap.xkb"));
    ASSERT_FALSE(edited.empty());
    testing::WriteBytes(folder / "edited.xkb", edited);
    const testing::TProcessResult upload =
        testing::RunProcess({xkbcomp, "-w", "0", folder.Text("edited.xkb"), Display()});
    ASSERT_EQ(upload.ExitCode, 0) << upload.Err;
  }

  // Asks a fresh probe about each combination, as a batch and one at a time.
  static void ExpectAnswers(const std::vector<std::pair<THotkey, bool>>& cases) {
    const auto probe = platform::CreateNativeProbes().Probe;
    std::vector<THotkey> hotkeys;
    std::vector<bool> expected;
    for (const auto& [hotkey, held] : cases) {
      hotkeys.push_back(hotkey);
      expected.push_back(held);
    }
    EXPECT_EQ(probe->AreHeld(hotkeys), expected);
    for (const auto& [hotkey, held] : cases) EXPECT_EQ(probe->IsHeld(hotkey), held) << Describe(hotkey);
  }
};

// A window asks for the presses on a timer, without waiting: what has
// arrived by then must come out at once, in order.
TEST_F(X11HotkeyProbe, AnObserverHandsOverWhatArrivedWithoutWaiting) {
  const std::string xdotool = testing::FindOnPath("xdotool");
  ASSERT_FALSE(xdotool.empty()) << "xdotool is not installed (scripts/deps.sh installs it)";
  const testing::THotkeyHolder holder({"ctrl+alt+locks:t"});
  ASSERT_TRUE(holder.Ready()) << holder.Output();
  const auto watch = platform::CreateNativeProbes().Watch;
  const auto observer = watch->ObservePresses({});
  EXPECT_FALSE(observer->NextPress(std::chrono::milliseconds(0))) << "nothing pressed yet";
  ASSERT_EQ(testing::RunProcess({xdotool, "key", "ctrl+alt+t", "ctrl+alt+t"}).ExitCode, 0);
  // The presses are on their way once xdotool has ended; give the server a moment.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  for (int press = 0; press < 2; ++press) {
    const std::optional<platform::TObservedPress> held = observer->NextPress(std::chrono::milliseconds(0));
    ASSERT_TRUE(held) << "press " << press;
    EXPECT_EQ(held->Hotkey, (THotkey{FlagCtrl | FlagAlt, 'T'}));
    EXPECT_TRUE(held->Held);
    EXPECT_EQ(held->Holder.Pid, holder.Pid());
  }
  EXPECT_FALSE(observer->NextPress(std::chrono::milliseconds(0)));
}

// How the other program grabs: with core grabs, or with XInput 2 grabs for
// some device, as the window managers of GNOME, Cinnamon and Budgie take
// theirs. The server never compares the one kind with the other. Under
// XInput 2 the holder's "any" is XIAnyModifier.
struct TGrabKind {
  const char* Name;
  std::vector<std::string> HolderOptions;
};

void PrintTo(const TGrabKind& kind, std::ostream* out) { *out << kind.Name; }

const TGrabKind GrabKinds[] = {
    {"Core", {}},
    {"XInput2AllMasters", {"--xi2", "masters"}},
    {"XInput2CoreKeyboard", {"--xi2", "keyboard"}},
    {"XInput2SlaveKeyboard", {"--xi2", "slave"}},
    {"XInput2AllDevices", {"--xi2", "all"}},
};

class X11HotkeyProbeAgainst : public X11HotkeyProbe, public ::testing::WithParamInterface<TGrabKind> {
 protected:
  // A holder that grabs the combinations the way of this test's kind.
  static std::vector<std::string> Grabbing(std::vector<std::string> args) {
    args.insert(args.begin(), GetParam().HolderOptions.begin(), GetParam().HolderOptions.end());
    return args;
  }
};

INSTANTIATE_TEST_SUITE_P(GrabKinds, X11HotkeyProbeAgainst, ::testing::ValuesIn(GrabKinds),
                         [](const ::testing::TestParamInfo<TGrabKind>& kind) { return kind.param.Name; });

TEST_P(X11HotkeyProbeAgainst, ReportsExactlyWhatAnotherProgramHolds) {
  const testing::THotkeyHolder holder(Grabbing(HolderArgs()));
  ASSERT_TRUE(holder.Ready()) << holder.Output();
  const auto probe = platform::CreateNativeProbes().Probe;
  const std::vector<THotkey> batch = Batch();

  const std::vector<bool> pipelined = probe->AreHeld(batch);

  ASSERT_EQ(pipelined.size(), batch.size());
  for (std::size_t i = 0; i < batch.size(); ++i) {
    EXPECT_EQ(pipelined[i], ExpectedHeld(batch[i])) << Describe(batch[i]);
    EXPECT_EQ(probe->IsHeld(batch[i]), pipelined[i]) << "one at a time: " << Describe(batch[i]);
  }
}

TEST_P(X11HotkeyProbeAgainst, SameAnswersTwiceAndNothingLeftBehind) {
  const testing::THotkeyHolder holder(Grabbing(HolderArgs()));
  ASSERT_TRUE(holder.Ready()) << holder.Output();
  const auto probe = platform::CreateNativeProbes().Probe;
  const std::vector<THotkey> batch = Batch();

  const std::vector<bool> first = probe->AreHeld(batch);
  for (const THotkey& hotkey : batch) probe->IsHeld(hotkey);
  EXPECT_EQ(probe->AreHeld(batch), first);

  // Every combination reported free, with all its lock variants, is free for
  // the next program that grabs the same way, while the probe is still
  // connected: the probe released everything it was granted.
  std::vector<std::string> freeArgs = Grabbing({"--skip-missing"});
  for (std::size_t i = 0; i < batch.size(); ++i) {
    if (!first[i] && !testing::HolderArgOf(batch[i]).empty()) freeArgs.push_back(testing::HolderArgOf(batch[i]));
  }
  ASSERT_GT(freeArgs.size(), batch.size() / 2);
  const testing::THotkeyHolder second(freeArgs);
  EXPECT_TRUE(second.Ready()) << second.Output();
  // The same kind of request is refused for a combination that is held: the
  // other program still holds what it held.
  const testing::THotkeyHolder refused(Grabbing({testing::HolderArgOf({FlagCtrl, 0x74})}));
  EXPECT_FALSE(refused.Ready()) << refused.Output();
}

// A program may grab every key at once (AnyKey) under some modifiers: then
// each combination of exactly those modifiers is held, whatever the key, and
// the other combinations on the same keys stay free.
TEST_P(X11HotkeyProbeAgainst, AGrabOfEveryKeyHoldsItsChordOnEveryKey) {
  const testing::THotkeyHolder holder(Grabbing({"ctrl+alt:#0"}));
  ASSERT_TRUE(holder.Ready()) << holder.Output();
  ExpectAnswers({{{FlagAlt | FlagCtrl, 'T'}, true},
                 {{FlagAlt | FlagCtrl, 0x7B}, true},
                 {{FlagAlt | FlagCtrl, 0xBA}, true},
                 {{FlagAlt | FlagCtrl, 0x61}, true},
                 {{FlagCtrl, 'T'}, false},
                 {{FlagAlt | FlagCtrl | FlagShift, 'T'}, false},
                 {{0, 0x7B}, false}});
}

// Alt, Win and NumLock are whatever ModN the server's modifier map says.
TEST_F(X11HotkeyProbe, ModifierBitsComeFromTheServersModifierMap) {
  // Alt moves from Mod1 to Mod3; nothing carries Super or Hyper any more.
  ASSERT_NO_FATAL_FAILURE(EditKeymap([](std::string keymap) {
    keymap = std::regex_replace(keymap, std::regex("modifier_map Mod1"), "modifier_map Mod3");
    return std::regex_replace(keymap, std::regex(".*modifier_map Mod4.*\n"), "");
  }));

  const testing::THotkeyHolder holder({"mod3:t", "mod1:u", "mod4:e", "ctrl:e", "ctrl+mod2:F5"});
  ASSERT_TRUE(holder.Ready()) << holder.Output();
  ExpectAnswers({{{FlagAlt, 'T'}, true},
                 {{FlagAlt, 'U'}, false},
                 {{FlagWin, 'E'}, false},
                 {{FlagCtrl, 'E'}, true},
                 {{FlagCtrl, 0x74}, true},
                 {{FlagCtrl, 0x75}, false}});
}

// Where Scroll Lock is a modifier, programs grab its variants too.
TEST_F(X11HotkeyProbe, ScrollLockVariantsWhereScrollLockIsAModifier) {
  ASSERT_NO_FATAL_FAILURE(EditKeymap([](const std::string& keymap) {
    return std::regex_replace(keymap, std::regex("( *)modifier_map "), "$1modifier_map Mod3 { <SCLK> };\n$&",
                              std::regex_constants::format_first_only);
  }));

  // The holder finds the Scroll Lock modifier as the probe does, and fails without one.
  const testing::THotkeyHolder holder({"ctrl+scroll:t", "shift+lock+num+scroll:e"});
  ASSERT_TRUE(holder.Ready()) << holder.Output();
  ExpectAnswers({{{FlagCtrl, 'T'}, true},
                 {{FlagCtrl, 'U'}, false},
                 {{FlagShift, 'E'}, true},
                 {{FlagShift | FlagCtrl, 'T'}, false}});
}

// A keyboard whose Alt keys produce only Meta: Alt is Meta's modifier.
TEST_F(X11HotkeyProbe, AltFallsBackToMetasModifier) {
  ASSERT_NO_FATAL_FAILURE(EditKeymap([](const std::string& keymap) {
    // Only the key symbols change; the compatibility rules keep both names.
    const std::size_t symbols = keymap.find("xkb_symbols");
    if (symbols == std::string::npos) return std::string();
    std::string keys = std::regex_replace(keymap.substr(symbols), std::regex("\\bAlt_([LR])\\b"), "Meta_$1");
    keys = std::regex_replace(keys, std::regex("modifier_map Mod1"), "modifier_map Mod3");
    if (keys.find("Alt_") != std::string::npos || keys.find("Meta_L") == std::string::npos) return std::string();
    return keymap.substr(0, symbols) + keys;
  }));

  // Meta sits on Mod3, so a probe that took Mod1 for Alt would answer the other way round.
  const testing::THotkeyHolder holder({"mod3:t", "mod1:u"});
  ASSERT_TRUE(holder.Ready()) << holder.Output();
  ExpectAnswers({{{FlagAlt, 'T'}, true}, {{FlagAlt, 'U'}, false}, {{FlagAlt | FlagShift, 'T'}, false}});
}

// A probe made before the layout changed finds the letters where they are now.
TEST_F(X11HotkeyProbe, FollowsAChangeOfKeyboardLayout) {
  const auto probe = platform::CreateNativeProbes().Probe;
  const std::string setxkbmap = testing::FindOnPath("setxkbmap");
  ASSERT_FALSE(setxkbmap.empty()) << "setxkbmap is not installed (package x11-xkb-utils)";
  ASSERT_EQ(testing::RunProcess({setxkbmap, "-display", Display(), "de"}).ExitCode, 0);
  // On a German keyboard Z sits where a US keyboard has Y.
  const testing::THotkeyHolder holder({"ctrl:z"});
  ASSERT_TRUE(holder.Ready()) << holder.Output();
  EXPECT_TRUE(probe->IsHeld({FlagCtrl, 'Z'}));
  EXPECT_FALSE(probe->IsHeld({FlagCtrl, 'Y'}));
}

TEST_F(X11HotkeyProbe, NoticeOnlyOnAWaylandSession) {
  // What every front end shows: the probe of its session. No session bus and
  // no settings here, so the desktop's registry is absent.
  const testing::TScopedEnv noBus("DBUS_SESSION_BUS_ADDRESS", std::nullopt);
  const testing::TScopedEnv noRuntime("XDG_RUNTIME_DIR", std::nullopt);
  const testing::TScopedEnv noSettings("GSETTINGS_BACKEND", std::nullopt);
  const testing::TScopedEnv noPretence(NullProbeVariable, std::nullopt);
  {
    const testing::TScopedEnv wayland("WAYLAND_DISPLAY", "wayland-0");
    TProbeSession session;
    const std::string notice = session.Notice();
    EXPECT_TRUE(session.RegistryHolds());
    EXPECT_NE(notice.find("Wayland"), std::string::npos) << notice;
    EXPECT_NE(notice.find("outside X11 cannot be seen"), std::string::npos) << notice;
    EXPECT_EQ(notice.find('\n'), std::string::npos);
  }
  const testing::TScopedEnv noWayland("WAYLAND_DISPLAY", std::nullopt);
  TProbeSession session;
  EXPECT_FALSE(session.RegistryHolds());
  EXPECT_EQ(session.Notice(), "");
}

// A bare X server resets itself when its last client leaves and drops the
// connections that arrive meanwhile: a probe made just then still connects.
TEST(X11HotkeyProbeOnABareServer, ConnectsRightAfterTheLastClientLeft) {
  const testing::TPrivateXServer server(/*resetsWhenIdle=*/true);
  ASSERT_TRUE(server.Running()) << server.Failure();
  for (int round = 0; round < 10; ++round) {
    xcb_connection_t* last = testing::ConnectWhenReady();
    ASSERT_EQ(xcb_connection_has_error(last), 0);
    xcb_disconnect(last);
    EXPECT_NO_THROW(platform::CreateNativeProbes()) << "round " << round;
  }
}

TEST(X11HotkeyProbeUnavailable, NoDisplayIsOneClearLine) {
  struct TCase {
    std::optional<std::string> Display;
    std::string MessagePart;
  };
  const std::string unused = testing::UnusedDisplay();
  for (const TCase& c : {TCase{std::nullopt, "DISPLAY is not set"}, TCase{unused, "\"" + unused + "\""},
                         TCase{"", "DISPLAY is not set"}}) {
    const testing::TScopedEnv display("DISPLAY", c.Display);
    try {
      platform::CreateNativeProbes();
      ADD_FAILURE() << "no exception for DISPLAY=" << c.Display.value_or("(unset)");
    } catch (const platform::EProbeUnavailable& e) {
      const std::string message = e.what();
      EXPECT_NE(message.find(c.MessagePart), std::string::npos) << message;
      EXPECT_EQ(message.find('\n'), std::string::npos) << message;
    }
  }
}

}  // namespace
}  // namespace qv
