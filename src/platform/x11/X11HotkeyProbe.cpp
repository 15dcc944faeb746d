// The hotkey probe of an X display. A global hotkey on X11 is a passive key
// grab on the root window, and the server refuses a second client's grab of
// the same key and modifiers with BadAccess: so a refused grab means another
// program holds the combination, and a granted one is released at once.

#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>
#include <xkbcommon/xkbcommon-keysyms.h>

#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/SystemProbes.h"
#include "platform/posix/ProcLinks.h"
#include "platform/x11/ServerGrabList.h"
#include "platform/x11/ServerLog.h"
#include "platform/x11/VirtualKeyMap.h"
#include "platform/x11/X11GrabInfoKey.h"
#include "platform/x11/X11Recording.h"
#include "platform/x11/XcbConnection.h"
#include "platform/x11/XInput2Grabs.h"

namespace qv::platform {

namespace x11 {

namespace {

struct TGrab {
  xcb_keycode_t KeyCode = 0;
  std::uint16_t Mask = 0;
};

struct TFreeKeySymbols {
  void operator()(xcb_key_symbols_t* symbols) const { xcb_key_symbols_free(symbols); }
};
using TKeySymbols = std::unique_ptr<xcb_key_symbols_t, TFreeKeySymbols>;

// Where the server put the modifiers whose bit is not fixed by the protocol;
// 0 when no modifier carries them.
struct TModifierMasks {
  std::uint16_t Alt = 0;
  std::uint16_t Win = 0;
  std::uint16_t NumLock = 0;
  std::uint16_t ScrollLock = 0;
};

constexpr int MaxColumns = 8;

TModifierMasks ReadModifierMasks(xcb_connection_t* connection, xcb_key_symbols_t* symbols) {
  const TReply<xcb_get_modifier_mapping_reply_t> reply(
      xcb_get_modifier_mapping_reply(connection, xcb_get_modifier_mapping(connection), nullptr));
  TModifierMasks masks;
  if (!reply) return masks;
  std::uint16_t alt = 0, meta = 0, super = 0, hyper = 0;
  const xcb_keycode_t* keyCodes = xcb_get_modifier_mapping_keycodes(reply.get());
  const int perModifier = reply->keycodes_per_modifier;
  // Only Mod1 to Mod5 can be moved around; the lowest one carrying a keysym wins.
  for (int modifier = 7; modifier >= 3; --modifier) {
    const auto mask = static_cast<std::uint16_t>(1u << modifier);
    for (int i = 0; i < perModifier; ++i) {
      const xcb_keycode_t keyCode = keyCodes[modifier * perModifier + i];
      if (keyCode == 0) continue;
      for (int column = 0; column < MaxColumns; ++column) {
        switch (xcb_key_symbols_get_keysym(symbols, keyCode, column)) {
          case XKB_KEY_Alt_L:
          case XKB_KEY_Alt_R: alt = mask; break;
          case XKB_KEY_Meta_L:
          case XKB_KEY_Meta_R: meta = mask; break;
          case XKB_KEY_Super_L:
          case XKB_KEY_Super_R: super = mask; break;
          case XKB_KEY_Hyper_L:
          case XKB_KEY_Hyper_R: hyper = mask; break;
          case XKB_KEY_Num_Lock: masks.NumLock = mask; break;
          case XKB_KEY_Scroll_Lock: masks.ScrollLock = mask; break;
          default: break;
        }
      }
    }
  }
  masks.Alt = alt ? alt : meta;
  masks.Win = super ? super : hyper;
  return masks;
}

// One connection answers all three questions.
class TX11HotkeyProbe final : public IHotkeyProbe, public IHolderNamer, public IPressWatch {
 public:
  TX11HotkeyProbe(TXcbConnection connection, int screen, std::string displayName)
      : FConnection(std::move(connection)),
        FRoot(RootWindow(FConnection.get(), screen)),
        FDisplayName(std::move(displayName)) {
    // Its answer arrives while the keyboard is read.
    xcb_prefetch_extension_data(FConnection.get(), &xcb_input_id);
    LoadKeyboard();
    FXInput2.emplace(FConnection.get(), FRoot);
  }

  // Every grab of the combination, core and XInput 2, sent at once: none of
  // the batch's shortcuts, whose answers must not differ from these.
  bool IsHeld(const THotkey& hotkey) override {
    RefreshIfRemapped();
    const std::vector<TGrab> grabs = GrabsOf(hotkey);
    const std::vector<xcb_void_cookie_t> core = SendGrabs(grabs);
    const TXInput2Batch batch = SendXInput2(grabs);
    const std::vector<bool> refused = Collect(core);
    const std::vector<bool> refusedXInput2 = Collect(batch, grabs);
    Sync();
    return std::find(refused.begin(), refused.end(), true) != refused.end() ||
           std::find(refusedXInput2.begin(), refusedXInput2.end(), true) != refusedXInput2.end();
  }

  // Core grabs in two passes. The first grabs each key code of the batch
  // once, under AnyModifier: the server refuses that exactly when another
  // client holds the key under some modifiers (or holds every key), so a
  // granted one clears all of the key's combinations at once, and most keys
  // are free. The second tries the combinations on the refused keys grab by
  // grab.
  // XInput 2 grabs narrow down the same way, from one grab of every key under
  // every modifier state, which the server refuses exactly when another
  // client holds an XInput 2 key grab on the root window at all. Only then
  // come a grab of each key under every modifier state and a grab of every
  // key under each modifier set of the batch; and a combination is tried
  // grab by grab (one request per key) only where both its key and its
  // modifier set were refused. Each pass travels with a core pass where one
  // is left, so a display where nobody holds XInput 2 grabs costs one request
  // more and no round trip. Where somebody does, every grab of ours costs the
  // server a walk through all the grabs on the root window, so the fewer the
  // better.
  std::vector<bool> AreHeld(std::span<const THotkey> hotkeys) override {
    RefreshIfRemapped();
    std::vector<TGrab> keys;
    std::array<bool, 256> seen{};
    for (const THotkey& hotkey : hotkeys) {
      for (const std::uint32_t keyCode : KeyCodesOf(hotkey.KeyCode)) {
        if (!std::exchange(seen[keyCode], true)) {
          keys.push_back({static_cast<xcb_keycode_t>(keyCode), XCB_MOD_MASK_ANY});
        }
      }
    }
    const std::vector<xcb_void_cookie_t> keyCookies = SendGrabs(keys);
    const std::uint32_t anyModifier[] = {XInput2AnyModifier};
    std::optional<TXInput2KeyGrabs::TCookie> everything;
    if (FXInput2->Available()) everything = FXInput2->Send(XInput2AnyKey, anyModifier);
    std::array<bool, 256> taken{};
    const std::vector<bool> keysRefused = Collect(keyCookies);
    for (std::size_t k = 0; k < keys.size(); ++k) taken[keys[k].KeyCode] = keysRefused[k];
    const bool anyTakenXInput2 = everything && !FXInput2->Refused(*everything, anyModifier).empty();

    std::vector<std::size_t> owners;
    std::vector<TGrab> grabs;
    for (std::size_t i = 0; i < hotkeys.size(); ++i) {
      if (OnAnyOf(hotkeys[i], taken))
        AddGrabs(
            i, hotkeys[i], [](const TGrab&) { return true; }, owners, grabs);
    }
    const std::vector<xcb_void_cookie_t> cookies = SendGrabs(grabs);
    std::vector<TXInput2KeyGrabs::TCookie> keyCookiesXInput2;
    std::vector<std::uint32_t> masks;
    std::optional<TXInput2KeyGrabs::TCookie> masksCookie;
    if (anyTakenXInput2) {
      for (const TGrab& key : keys) keyCookiesXInput2.push_back(FXInput2->Send(key.KeyCode, anyModifier));
      std::array<bool, 16> chords{};
      for (const THotkey& hotkey : hotkeys) {
        if (std::exchange(chords[hotkey.Modifiers & 15], true)) continue;
        for (const std::uint16_t mask : MasksOf(hotkey.Modifiers)) {
          if (std::find(masks.begin(), masks.end(), mask) == masks.end()) masks.push_back(mask);
        }
      }
      masksCookie = FXInput2->Send(XInput2AnyKey, masks);
    }
    std::vector<bool> held(hotkeys.size(), false);
    const std::vector<bool> refused = Collect(cookies);
    for (std::size_t k = 0; k < grabs.size(); ++k) {
      if (refused[k]) held[owners[k]] = true;
    }
    std::array<bool, 256> keysTakenXInput2{};
    for (std::size_t k = 0; k < keyCookiesXInput2.size(); ++k) {
      keysTakenXInput2[keys[k].KeyCode] = !FXInput2->Refused(keyCookiesXInput2[k], anyModifier).empty();
    }
    std::array<bool, 256> masksTakenXInput2{};
    if (masksCookie) {
      for (const std::uint32_t mask : FXInput2->Refused(*masksCookie, masks)) masksTakenXInput2[mask & 0xFF] = true;
    }

    owners.clear();
    grabs.clear();
    for (std::size_t i = 0; i < hotkeys.size(); ++i) {
      if (held[i] || !OnAnyOf(hotkeys[i], keysTakenXInput2)) continue;
      const auto bothTaken = [&](const TGrab& grab) {
        return keysTakenXInput2[grab.KeyCode] && masksTakenXInput2[grab.Mask];
      };
      AddGrabs(i, hotkeys[i], bothTaken, owners, grabs);
    }
    const std::vector<bool> refusedXInput2 = Collect(SendXInput2(grabs), grabs);
    for (std::size_t k = 0; k < grabs.size(); ++k) {
      if (refusedXInput2[k]) held[owners[k]] = true;
    }
    Sync();
    return held;
  }

  // Without XInput 2 no program can hold a combination that way either.
  std::string Notice() const override {
    if (FXInput2->Available()) return {};
    return "The X server has no XInput 2, so hotkeys were tried with core key grabs only.";
  }

  // The server's own list of passive grabs, asked for through its log.
  TNamedHolders NameHolders(std::span<const THotkey> hotkeys) override {
    TNamedHolders answer;
    answer.Holders.resize(hotkeys.size());
    std::string failure;
    const std::optional<TServerLog> log = FindServerLog(FDisplayName, failure);
    if (!log) {
      answer.Note = failure;
      return answer;
    }
    RefreshIfRemapped();
    TLogGrabInfoKey key(FConnection.get(), FKeysyms.KeyCodesOf(LogGrabInfoKeysym));
    // A window manager that takes all its grabs anew when the keyboard map
    // changes (mutter and muffin do, when the key above is mapped) may be
    // between letting go and grabbing again when the server writes its list.
    // A list in which a held combination has no grab at all is asked for
    // again a moment later, a few times.
    constexpr int Attempts = 5;
    for (int attempt = 1;; ++attempt) {
      TLogTail tail(log->Path);
      if (!tail.IsOpen()) {
        answer.Note = "cannot read the X server's log, " + log->Description;
        return answer;
      }
      failure = key.Press();
      if (!failure.empty()) {
        answer.Note = failure;
        return answer;
      }
      // The server writes the list while it handles the press, before the
      // round trip of the press returns; a log that goes through another
      // process may take a moment longer.
      std::optional<std::vector<TLoggedKeyGrab>> grabs;
      const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
      while (!(grabs = ParseServerGrabList(tail.Read())) && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      }
      if (!grabs) {
        answer.Note = "the X server did not write its list of grabs to " + log->Description;
        return answer;
      }
      RefreshIfRemapped();
      answer.Holders = HoldersInList(hotkeys, *grabs);
      const bool eachNamed = std::none_of(answer.Holders.begin(), answer.Holders.end(),
                                          [](const std::vector<TNamedHolder>& named) { return named.empty(); });
      if (eachNamed || attempt == Attempts) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return answer;
  }

  bool CanNameHolders() const override { return true; }

  // X11 cannot keep the holder from acting: the observer only looks on.
  bool CanKeepHoldersFromActing() const override { return false; }
  std::unique_ptr<IPressObserver> ObservePresses(const TObserveOptions&) override {
    TPressDecoder decoder;
    decoder.Combinations = [this](std::uint8_t keyCode, std::uint16_t state) { return CombinationsOf(keyCode, state); };
    decoder.IsHeld = [this](const THotkey& hotkey) { return IsHeld(hotkey); };
    return CreateX11PressObserver(std::move(decoder));
  }

  std::unique_ptr<IGrabRecorder> RecordGrabs() override {
    auto claims = [this](const THotkey& hotkey) {
      RefreshIfRemapped();
      std::vector<TKeyGrab> grabs;
      for (const TGrab& grab : GrabsOf(hotkey)) grabs.push_back({grab.KeyCode, grab.Mask});
      return grabs;
    };
    return CreateX11GrabRecorder(claims, xcb_get_setup(FConnection.get())->resource_id_base);
  }

 private:
  // For each combination, the clients whose grab in the server's list claims it.
  std::vector<std::vector<TNamedHolder>> HoldersInList(std::span<const THotkey> hotkeys,
                                                       const std::vector<TLoggedKeyGrab>& grabs) {
    std::vector<std::vector<TNamedHolder>> holders(hotkeys.size());
    const long self = static_cast<long>(getpid());
    for (std::size_t i = 0; i < hotkeys.size(); ++i) {
      const std::vector<TGrab> claims = GrabsOf(hotkeys[i]);
      for (const TLoggedKeyGrab& grab : grabs) {
        if (grab.Pid == self) continue;
        const bool matches = std::any_of(claims.begin(), claims.end(), [&grab](const TGrab& claim) {
          return (grab.KeyCode == 0 || grab.KeyCode == claim.KeyCode) &&
                 (grab.AnyModifier || grab.Modifiers == claim.Mask);
        });
        const TNamedHolder holder{grab.Pid, grab.Command, posix::ExecutableOf(grab.Pid), nbServer, {}};
        std::vector<TNamedHolder>& named = holders[i];
        if (matches && std::find(named.begin(), named.end(), holder) == named.end()) named.push_back(holder);
      }
    }
    return holders;
  }

  // The combinations a press of the key under the modifier state stands for;
  // empty for a modifier or lock key and for a key no virtual key names.
  std::vector<THotkey> CombinationsOf(std::uint8_t keyCode, std::uint16_t state) {
    RefreshIfRemapped();
    std::uint16_t modifiers = 0;
    if (state & XCB_MOD_MASK_SHIFT) modifiers |= MOD_SHIFT_FLAG;
    if (state & XCB_MOD_MASK_CONTROL) modifiers |= MOD_CONTROL_FLAG;
    if (FMasks.Alt && (state & FMasks.Alt)) modifiers |= MOD_ALT_FLAG;
    if (FMasks.Win && (state & FMasks.Win)) modifiers |= MOD_WIN_FLAG;
    std::vector<THotkey> combinations;
    for (std::uint32_t virtualKey = 1; virtualKey < 255; ++virtualKey) {
      if (IsModifierVirtualKey(virtualKey)) continue;
      const std::vector<std::uint32_t>& keyCodes = KeyCodesOf(virtualKey);
      if (std::find(keyCodes.begin(), keyCodes.end(), keyCode) != keyCodes.end()) {
        combinations.push_back({modifiers, virtualKey});
      }
    }
    return combinations;
  }

  // Shift, Ctrl, Alt and Win, left, right or either, and the lock keys.
  static bool IsModifierVirtualKey(std::uint32_t virtualKey) {
    switch (virtualKey) {
      case 0x10:
      case 0x11:
      case 0x12:
      case 0x14:
      case 0x5B:
      case 0x5C:
      case 0x90:
      case 0x91:
      case 0xA0:
      case 0xA1:
      case 0xA2:
      case 0xA3:
      case 0xA4:
      case 0xA5: return true;
      default: return false;
    }
  }

  void LoadKeyboard() {
    FKeyCodes.clear();
    FKeySymbols.reset(xcb_key_symbols_alloc(FConnection.get()));
    FMasks = ReadModifierMasks(FConnection.get(), FKeySymbols.get());
    // Every column, so that a keypad digit is found on its NumLock level.
    FKeysyms = TKeysymIndex();
    const xcb_setup_t* setup = xcb_get_setup(FConnection.get());
    for (unsigned keyCode = setup->min_keycode; keyCode <= setup->max_keycode; ++keyCode) {
      for (int column = 0; column < MaxColumns; ++column) {
        FKeysyms.Add(xcb_key_symbols_get_keysym(FKeySymbols.get(), static_cast<xcb_keycode_t>(keyCode), column),
                     keyCode);
      }
    }
  }

  // The server tells every client when the keyboard changes; key codes and
  // modifier bits are read again before the next probe.
  void RefreshIfRemapped() {
    bool remapped = false;
    while (xcb_generic_event_t* event = xcb_poll_for_event(FConnection.get())) {
      if ((event->response_type & 0x7F) == XCB_MAPPING_NOTIFY) remapped = true;
      std::free(event);
    }
    if (remapped) LoadKeyboard();
  }

  TKeyboardQuery Keyboard() const {
    xcb_key_symbols_t* symbols = FKeySymbols.get();
    const xcb_setup_t* setup = xcb_get_setup(FConnection.get());
    TKeyboardQuery query;
    query.KeyCodesOf = [this](std::uint32_t keysym) { return FKeysyms.KeyCodesOf(keysym); };
    query.HasKey = [symbols, setup](std::uint32_t keyCode) {
      if (keyCode < setup->min_keycode || keyCode > setup->max_keycode) return false;
      for (int column = 0; column < MaxColumns; ++column) {
        if (xcb_key_symbols_get_keysym(symbols, static_cast<xcb_keycode_t>(keyCode), column) != 0) return true;
      }
      return false;
    };
    return query;
  }

  // Every grab that claims the combination: each of its key codes, under its
  // modifiers plus every subset of the lock modifiers, because a program that
  // wants its hotkey to work with CapsLock or NumLock on grabs those too.
  // Empty when nobody could hold it (a modifier or the key missing here).
  std::vector<TGrab> GrabsOf(const THotkey& hotkey) const {
    const std::vector<std::uint16_t> masks = MasksOf(hotkey.Modifiers);
    std::vector<TGrab> grabs;
    for (const std::uint32_t keyCode : KeyCodesOf(hotkey.KeyCode)) {
      for (const std::uint16_t mask : masks) grabs.push_back({static_cast<xcb_keycode_t>(keyCode), mask});
    }
    return grabs;
  }

  // The modifier masks of those grabs: empty when a modifier is missing here.
  std::vector<std::uint16_t> MasksOf(std::uint16_t modifiers) const {
    std::uint16_t base = 0;
    if (modifiers & MOD_SHIFT_FLAG) base |= XCB_MOD_MASK_SHIFT;
    if (modifiers & MOD_CONTROL_FLAG) base |= XCB_MOD_MASK_CONTROL;
    if (modifiers & MOD_ALT_FLAG) {
      if (!FMasks.Alt) return {};
      base |= FMasks.Alt;
    }
    if (modifiers & MOD_WIN_FLAG) {
      if (!FMasks.Win) return {};
      base |= FMasks.Win;
    }
    std::vector<std::uint16_t> locks;
    for (const std::uint16_t lock : {std::uint16_t(XCB_MOD_MASK_LOCK), FMasks.NumLock, FMasks.ScrollLock}) {
      if (lock != 0 && (lock & base) == 0 && std::find(locks.begin(), locks.end(), lock) == locks.end()) {
        locks.push_back(lock);
      }
    }
    std::vector<std::uint16_t> masks;
    for (unsigned subset = 0; subset < (1u << locks.size()); ++subset) {
      std::uint16_t mask = base;
      for (std::size_t i = 0; i < locks.size(); ++i) {
        if (subset & (1u << i)) mask |= locks[i];
      }
      masks.push_back(mask);
    }
    return masks;
  }

  // The key codes of a virtual key, looked up once per keyboard mapping: a run
  // asks for each key sixteen times.
  const std::vector<std::uint32_t>& KeyCodesOf(std::uint32_t virtualKey) const {
    auto found = FKeyCodes.find(virtualKey);
    if (found == FKeyCodes.end()) {
      found = FKeyCodes.emplace(virtualKey, X11KeyCodes(static_cast<int>(virtualKey), Keyboard())).first;
    }
    return found->second;
  }

  // Whether one of the combination's key codes is marked.
  bool OnAnyOf(const THotkey& hotkey, const std::array<bool, 256>& marked) const {
    const std::vector<std::uint32_t>& keyCodes = KeyCodesOf(hotkey.KeyCode);
    return std::any_of(keyCodes.begin(), keyCodes.end(), [&marked](std::uint32_t key) { return marked[key]; });
  }

  // Appends those grabs of the batch's combination `index` that are wanted,
  // each with its owner.
  template <typename TWanted>
  void AddGrabs(std::size_t index, const THotkey& hotkey, const TWanted& wanted, std::vector<std::size_t>& owners,
                std::vector<TGrab>& grabs) const {
    for (const TGrab& grab : GrabsOf(hotkey)) {
      if (!wanted(grab)) continue;
      owners.push_back(index);
      grabs.push_back(grab);
    }
  }

  // Core grabs, overlapped: every request is sent before the first answer is
  // read (Collect), so a pass costs about one round trip. Each grab is
  // followed at once by its release -- which only ever releases a grab of
  // this client, so it is harmless after a refusal -- so the server never
  // holds more than one of our grabs at a time. (Holding them all until the
  // end would make the server compare each new grab with thousands of ours,
  // slower than one at a time.)
  std::vector<xcb_void_cookie_t> SendGrabs(const std::vector<TGrab>& grabs) {
    std::vector<xcb_void_cookie_t> cookies;
    cookies.reserve(grabs.size());
    for (const TGrab& grab : grabs) {
      cookies.push_back(SendGrab(grab));
      SendRelease(grab);
    }
    return cookies;
  }

  // Which of the grabs the server refused, in the order sent.
  std::vector<bool> Collect(const std::vector<xcb_void_cookie_t>& cookies) {
    std::vector<bool> refused;
    refused.reserve(cookies.size());
    for (const xcb_void_cookie_t cookie : cookies) refused.push_back(!Granted(cookie));
    return refused;
  }

  // The same grabs as XInput 2 grabs, in flight: one request per key code,
  // carrying the modifier sets of every grab on it. Empty where the server
  // has no XInput 2.
  struct TXInput2Batch {
    std::vector<xcb_keycode_t> Keys;
    std::vector<std::vector<std::uint32_t>> Modifiers;
    std::vector<TXInput2KeyGrabs::TCookie> Cookies;
  };

  TXInput2Batch SendXInput2(const std::vector<TGrab>& grabs) {
    TXInput2Batch batch;
    if (!FXInput2->Available()) return batch;
    std::array<int, 256> slot;
    slot.fill(-1);
    for (const TGrab& grab : grabs) {
      if (slot[grab.KeyCode] < 0) {
        slot[grab.KeyCode] = static_cast<int>(batch.Keys.size());
        batch.Keys.push_back(grab.KeyCode);
        batch.Modifiers.emplace_back();
      }
      std::vector<std::uint32_t>& modifiers = batch.Modifiers[static_cast<std::size_t>(slot[grab.KeyCode])];
      if (std::find(modifiers.begin(), modifiers.end(), grab.Mask) == modifiers.end()) {
        modifiers.push_back(grab.Mask);
      }
    }
    for (std::size_t k = 0; k < batch.Keys.size(); ++k) {
      batch.Cookies.push_back(FXInput2->Send(batch.Keys[k], batch.Modifiers[k]));
    }
    return batch;
  }

  // Which of the grabs the server refused as XInput 2 grabs, in their order.
  std::vector<bool> Collect(const TXInput2Batch& batch, const std::vector<TGrab>& grabs) {
    std::vector<bool> refused(grabs.size(), false);
    for (std::size_t k = 0; k < batch.Keys.size(); ++k) {
      const std::vector<std::uint32_t> failed = FXInput2->Refused(batch.Cookies[k], batch.Modifiers[k]);
      for (std::size_t g = 0; g < grabs.size() && !failed.empty(); ++g) {
        if (grabs[g].KeyCode == batch.Keys[k] &&
            std::find(failed.begin(), failed.end(), grabs[g].Mask) != failed.end()) {
          refused[g] = true;
        }
      }
    }
    return refused;
  }

  xcb_void_cookie_t SendGrab(const TGrab& grab) {
    return xcb_grab_key_checked(FConnection.get(), 1, FRoot, grab.Mask, grab.KeyCode, XCB_GRAB_MODE_ASYNC,
                                XCB_GRAB_MODE_ASYNC);
  }

  // Any refusal counts as held; the server gives BadAccess for another client's grab.
  bool Granted(xcb_void_cookie_t cookie) {
    const TReply<xcb_generic_error_t> error(xcb_request_check(FConnection.get(), cookie));
    return !error;
  }

  void SendRelease(const TGrab& grab) { xcb_ungrab_key(FConnection.get(), grab.KeyCode, FRoot, grab.Mask); }

  // One round trip: the releases sent so far are done when it returns. A lost
  // connection reads as "no error" above, so it is caught here, before any
  // answer is given.
  void Sync() {
    std::free(xcb_get_input_focus_reply(FConnection.get(), xcb_get_input_focus(FConnection.get()), nullptr));
    if (xcb_connection_has_error(FConnection.get())) {
      throw EProbeUnavailable("lost the connection to the X display \"" + FDisplayName + "\"");
    }
  }

  TXcbConnection FConnection;
  mutable std::map<std::uint32_t, std::vector<std::uint32_t>> FKeyCodes;
  TKeysymIndex FKeysyms;
  xcb_window_t FRoot;
  std::string FDisplayName;
  TKeySymbols FKeySymbols;
  TModifierMasks FMasks;
  std::optional<TXInput2KeyGrabs> FXInput2;
};

}  // namespace

}  // namespace x11

TSystemProbes CreateNativeProbes() {
  int screen = 0;
  std::string failure;
  x11::TXcbConnection connection = x11::ConnectToDisplay(screen, failure);
  if (!connection) throw EProbeUnavailable(failure);
  const std::string displayName = std::getenv("DISPLAY");
  const auto probe = std::make_shared<x11::TX11HotkeyProbe>(std::move(connection), screen, displayName);
  return {probe, probe, probe};
}

}  // namespace qv::platform
