#pragma once
// Stand-ins for the keyboard layout and the hotkey probe, installed for the
// lifetime of a test object.

#include <map>
#include <string>
#include <vector>

#include "platform/HotkeyProbe.h"
#include "platform/KeyboardLayout.h"

namespace qv::fakes {

// A layout whose key names are given by the test; every other key has none.
class TFakeKeyboardLayout : public platform::IKeyboardLayout {
 public:
  explicit TFakeKeyboardLayout(std::map<int, std::string> names) : Names(std::move(names)) {
    FPrevious = platform::SetKeyboardLayout(this);
  }
  ~TFakeKeyboardLayout() override { platform::SetKeyboardLayout(FPrevious); }

  std::string SystemKeyName(int keyCode) override {
    const auto found = Names.find(keyCode);
    return found == Names.end() ? std::string() : found->second;
  }

  std::map<int, std::string> Names;

 private:
  platform::IKeyboardLayout* FPrevious;
};

// The punctuation keys as a US keyboard names them.
inline std::map<int, std::string> UsPunctuationNames() {
  return {{0xBC, ","}, {0xBE, "."},  {0xBF, "/"}, {0xBA, ";"}, {0xDE, "'"}, {0xDB, "["},
          {0xDD, "]"}, {0xDC, "\\"}, {0xC0, "`"}, {0xBD, "-"}, {0xBB, "="}};
}

// A probe that holds the given combinations and records every question.
class TFakeProbe : public platform::IHotkeyProbe {
 public:
  explicit TFakeProbe(std::vector<platform::THotkey> held = {}) : Held(std::move(held)) {
    FPrevious = platform::SetHotkeyProbe(this);
  }
  ~TFakeProbe() override { platform::SetHotkeyProbe(FPrevious); }

  bool IsHeld(const platform::THotkey& hotkey) override {
    Asked.push_back(hotkey);
    for (const platform::THotkey& h : Held) {
      if (h == hotkey) return true;
    }
    return false;
  }

  std::vector<platform::THotkey> Held;
  std::vector<platform::THotkey> Asked;

 private:
  platform::IHotkeyProbe* FPrevious;
};

}  // namespace qv::fakes
