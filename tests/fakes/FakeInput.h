#pragma once
// Stand-ins for the keyboard layout and the hotkey probe, installed for the
// lifetime of a test object.

#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/SystemProbes.h"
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
  std::vector<platform::TAltGrCharacter> AltGrCharacters(int keyCode, bool shift) override {
    AltGrAsked.push_back({keyCode, shift});
    const auto found = AltGr.find({keyCode, shift});
    return found == AltGr.end() ? std::vector<platform::TAltGrCharacter>() : found->second;
  }

  std::map<int, std::string> Names;
  // What AltGr types, by key and Shift; and every key asked about.
  std::map<std::pair<int, bool>, std::vector<platform::TAltGrCharacter>> AltGr;
  std::vector<std::pair<int, bool>> AltGrAsked;

 private:
  platform::IKeyboardLayout* FPrevious;
};

// The punctuation keys as a US keyboard names them.
inline std::map<int, std::string> UsPunctuationNames() {
  return {{0xBC, ","}, {0xBE, "."},  {0xBF, "/"}, {0xBA, ";"}, {0xDE, "'"}, {0xDB, "["},
          {0xDD, "]"}, {0xDC, "\\"}, {0xC0, "`"}, {0xBD, "-"}, {0xBB, "="}};
}

// A system that holds the given combinations and records every question: its
// probe, its namer and its press watch.
class TFakeProbe : public platform::IHotkeyProbe, public platform::IHolderNamer, public platform::IPressWatch {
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

  // What the system names: the holders NameHolders answers with, by
  // combination, and the note it gives instead where it cannot say.
  bool CanNameHolders() const override { return true; }
  platform::TNamedHolders NameHolders(std::span<const platform::THotkey> hotkeys) override {
    platform::TNamedHolders answer;
    answer.Note = NameNote;
    for (const platform::THotkey& hotkey : hotkeys) {
      std::vector<platform::TNamedHolder> holders;
      for (const auto& [held, holder] : Named) {
        if (NameNote.empty() && held == hotkey) holders.push_back(holder);
      }
      answer.Holders.push_back(holders);
    }
    ++NameRequests;
    return answer;
  }

  // Observations: each takes the presses queued here, in order. Unavailable
  // non-empty: ObservePresses throws with it; FailNextPress: the next
  // NextPress throws with it (the display went away).
  std::unique_ptr<platform::IPressObserver> ObservePresses(const platform::TObserveOptions& options) override {
    if (!Unavailable.empty()) throw platform::EObservationUnavailable(Unavailable);
    ObserveRequests.push_back(options);
    return std::make_unique<TObserver>(*this);
  }
  bool CanKeepHoldersFromActing() const override { return KeepsHoldersFromActing; }
  std::unique_ptr<platform::IGrabRecorder> RecordGrabs() override {
    throw platform::EObservationUnavailable("the fake system records no grabs");
  }

  // The three, borrowed: the fake must outlive whatever holds them.
  platform::TSystemProbes Probes() {
    return {std::shared_ptr<platform::IHotkeyProbe>(std::shared_ptr<void>(), this),
            std::shared_ptr<platform::IHolderNamer>(std::shared_ptr<void>(), this),
            std::shared_ptr<platform::IPressWatch>(std::shared_ptr<void>(), this)};
  }

  std::vector<platform::THotkey> Held;
  std::vector<platform::THotkey> Asked;
  std::vector<std::pair<platform::THotkey, platform::TNamedHolder>> Named;
  std::string NameNote;
  int NameRequests = 0;
  std::deque<platform::TObservedPress> Presses;
  std::string Unavailable;
  std::string FailNextPress;
  std::string ObserverNotice;
  std::string ObserverCannotSee;
  bool KeepsHoldersFromActing = false;
  std::vector<platform::TObserveOptions> ObserveRequests;
  int LiveObservers = 0;

 private:
  class TObserver : public platform::IPressObserver {
   public:
    explicit TObserver(TFakeProbe& probe) : FProbe(probe) { ++FProbe.LiveObservers; }
    ~TObserver() override { --FProbe.LiveObservers; }
    std::optional<platform::TObservedPress> NextPress(std::chrono::milliseconds) override {
      if (!FProbe.FailNextPress.empty()) throw platform::EObservationUnavailable(FProbe.FailNextPress);
      if (FProbe.Presses.empty()) return std::nullopt;
      platform::TObservedPress press = FProbe.Presses.front();
      FProbe.Presses.pop_front();
      return press;
    }
    std::string Notice() const override { return FProbe.ObserverNotice; }
    std::string CannotSee() const override { return FProbe.ObserverCannotSee; }

   private:
    TFakeProbe& FProbe;
  };

  platform::IHotkeyProbe* FPrevious;
};

}  // namespace qv::fakes
