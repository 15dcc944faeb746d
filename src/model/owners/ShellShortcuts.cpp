// The shortcuts that Windows documents for itself, held by the shell, so that
// a combination the shell holds says what it does. Two of the user's settings
// change which it takes: Explorer's DisabledHotkeys (a text whose characters
// name the keys whose Win+key shortcuts Explorer leaves alone) and, where
// it is 1, PrintScreenKeyForSnippingEnabled, with which Print Screen opens
// screen snipping.

#include <cctype>
#include <string>

#include "model/owners/OwnerSources.h"
#include "platform/System.h"

namespace qv {

namespace {

struct TShellShortcut {
  TModChord Chord;
  int KeyCode;
  const char* What;
};

// Documented by Microsoft for Windows 10 and 11 ("Keyboard shortcuts in
// Windows"); only combinations of the keys the probe tests. The taskbar's
// digits follow from ShellDigitShortcuts.
constexpr TShellShortcut ShellShortcuts[] = {
    {mcWin, 'A', "Open the action center or quick settings"},
    {mcWin, 'B', "Set focus to the notification area"},
    {mcAltWin, 'B', "Turn HDR on or off"},
    {mcWin, 'C', "Open Copilot"},
    {mcCtrlWin, 'C', "Turn color filters on or off"},
    {mcWin, 'D', "Show and hide the desktop"},
    {mcAltWin, 'D', "Show or hide the date and time on the desktop"},
    {mcWin, 'E', "Open File Explorer"},
    {mcWin, 'F', "Open Feedback Hub"},
    {mcCtrlWin, 'F', "Search for computers on a network"},
    {mcWin, 'G', "Open Game Bar"},
    {mcAltWin, 'G', "Record the last moments of the game"},
    {mcWin, 'H', "Start voice typing"},
    {mcWin, 'I', "Open Settings"},
    {mcWin, 'K', "Open Cast"},
    {mcAltWin, 'K', "Mute or unmute the microphone in a call"},
    {mcWin, 'L', "Lock the computer"},
    {mcWin, 'M', "Minimize all windows"},
    {mcShiftWin, 'M', "Restore minimized windows"},
    {mcWin, 'N', "Open the notification center and calendar"},
    {mcCtrlWin, 'N', "Open Narrator settings"},
    {mcWin, 'O', "Lock the device orientation"},
    {mcCtrlWin, 'O', "Turn on the on-screen keyboard"},
    {mcWin, 'P', "Choose a presentation display mode"},
    {mcWin, 'Q', "Open search"},
    {mcCtrlWin, 'Q', "Open Quick Assist"},
    {mcWin, 'R', "Open the Run dialog box"},
    {mcAltWin, 'R', "Start or stop recording the game"},
    {mcWin, 'S', "Open search"},
    {mcShiftWin, 'S', "Take a screenshot of part of the screen"},
    {mcCtrlWin, 'S', "Turn on speech recognition"},
    {mcWin, 'T', "Cycle through the apps on the taskbar"},
    {mcWin, 'U', "Open the accessibility settings"},
    {mcWin, 'V', "Open the clipboard history"},
    {mcShiftWin, 'V', "Set focus to a notification"},
    {mcWin, 'W', "Open Widgets"},
    {mcWin, 'X', "Open the Quick Link menu"},
    {mcWin, 'Y', "Switch between Windows Mixed Reality and the desktop"},
    {mcWin, 'Z', "Open the snap layouts"},
    {mcCtrlWin, 'D', "Add a virtual desktop"},
    {mcCtrlShiftWin, 'B', "Wake the PC from a blank or black screen"},
    {mcWin, 0x09, "Open Task view"},
    {mcWin, 0x13, "Show the system information"},
    {mcWin, 0x20, "Switch the input language and keyboard layout"},
    {mcCtrlWin, 0x20, "Change to the input selected before"},
    {mcWin, 0x24, "Minimize all but the active window"},
    {mcWin, 0x25, "Snap the window to the left"},
    {mcWin, 0x26, "Maximize the window"},
    {mcWin, 0x27, "Snap the window to the right"},
    {mcWin, 0x28, "Minimize or restore the window"},
    {mcShiftWin, 0x25, "Move the window to the monitor on the left"},
    {mcShiftWin, 0x27, "Move the window to the monitor on the right"},
    {mcShiftWin, 0x26, "Stretch the window to the top and bottom of the screen"},
    {mcShiftWin, 0x28, "Restore or minimize the window vertically"},
    {mcAltWin, 0x26, "Snap the window to the top half of the screen"},
    {mcAltWin, 0x28, "Snap the window to the bottom half of the screen"},
    {mcCtrlWin, 0x25, "Switch to the virtual desktop on the left"},
    {mcCtrlWin, 0x27, "Switch to the virtual desktop on the right"},
    {mcCtrlWin, 0x73, "Close the current virtual desktop"},
    {mcWin, 0x2C, "Take a screenshot and save it to a file"},
    {mcAltWin, 0x2C, "Take a screenshot of the game window"},
    {mcWin, 0xBC, "Peek at the desktop"},
    {mcWin, 0xBE, "Open the emoji panel"},
    {mcWin, 0xBA, "Open the emoji panel"},
    {mcWin, 0xBF, "Start IME reconversion"},
    {mcWin, 0xBB, "Zoom in with Magnifier"},
    {mcWin, 0xBD, "Zoom out with Magnifier"},
    {mcWin, 0x1B, "Exit Magnifier"},
    {mcCtrlWin, 0x0D, "Turn Narrator on or off"},
};

// What Win+digit does with the app pinned at that place on the taskbar, by
// the other modifiers held with it.
struct TShellDigitShortcut {
  TModChord Chord;
  const char* Before;
  const char* After;
};
constexpr TShellDigitShortcut ShellDigitShortcuts[] = {
    {mcWin, "Start the app pinned ", " on the taskbar"},
    {mcShiftWin, "Start a new instance of the app pinned ", " on the taskbar"},
    {mcCtrlWin, "Switch to the last active window of the app pinned ", " on the taskbar"},
    {mcAltWin, "Open the Jump List of the app pinned ", " on the taskbar"},
    {mcCtrlShiftWin, "Start a new instance of the app pinned ", " on the taskbar as an administrator"},
};
constexpr const char* Places[] = {"tenth", "first", "second",  "third",  "fourth",
                                  "fifth", "sixth", "seventh", "eighth", "ninth"};

constexpr const char* ExplorerAdvancedKey = "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Advanced";
constexpr const char* KeyboardKey = "Control Panel\\Keyboard";

// The characters of a text, as code points up to 0xFF (UTF-8 of one or two
// bytes); longer ones name no key and are left out.
std::u32string Latin1Characters(const std::string& text) {
  std::u32string characters;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto lead = static_cast<unsigned char>(text[i]);
    if (lead < 0x80) {
      characters += static_cast<char32_t>(lead);
    } else if ((lead == 0xC2 || lead == 0xC3) && i + 1 < text.size()) {
      characters += static_cast<char32_t>(((lead & 0x1F) << 6) | (static_cast<unsigned char>(text[++i]) & 0x3F));
    }
  }
  return characters;
}

class TShellShortcutSource final : public IOwnerSource {
 public:
  std::string Name() const override { return "Windows shell"; }

  TOwnerReading Read() override {
    TOwnerReading reading;
    reading.Found = true;
    // Each character names a key by its virtual-key code, letters in either case.
    std::u32string disabled = Latin1Characters(
        platform::System().ReadRegistryString(platform::rkCurrentUser, ExplorerAdvancedKey, "DisabledHotkeys"));
    for (char32_t& c : disabled) c = c < 0x80 ? static_cast<char32_t>(std::toupper(static_cast<int>(c))) : c;
    const auto add = [&](TModChord chord, int keyCode, std::string what, std::string place) {
      if (ModChordToModKeys(chord).Contains(mkWin) &&
          disabled.find(static_cast<char32_t>(keyCode)) != std::u32string::npos)
        return;
      TOwnerBinding binding;
      binding.Chord = chord;
      binding.KeyCode = keyCode;
      binding.Source = "Windows shell";
      binding.Program = std::move(what);
      binding.Holder = ShellHolder;
      binding.File = std::move(place);
      reading.Bindings.push_back(std::move(binding));
    };
    for (const TShellShortcut& shortcut : ShellShortcuts) add(shortcut.Chord, shortcut.KeyCode, shortcut.What, {});
    for (const TShellDigitShortcut& shortcut : ShellDigitShortcuts) {
      for (int digit = 1; digit <= 10; ++digit) {
        add(shortcut.Chord, '0' + digit % 10, std::string(shortcut.Before) + Places[digit % 10] + shortcut.After, {});
      }
    }
    if (platform::System().ReadRegistryNumber(platform::rkCurrentUser, KeyboardKey,
                                              "PrintScreenKeyForSnippingEnabled") == 1u) {
      add(mcNone, 0x2C, "Open screen snipping",
          std::string("HKEY_CURRENT_USER\\") + KeyboardKey + " PrintScreenKeyForSnippingEnabled");
    }
    return reading;
  }
};

}  // namespace

std::unique_ptr<IOwnerSource> CreateShellShortcutSource() { return std::make_unique<TShellShortcutSource>(); }

}  // namespace qv
