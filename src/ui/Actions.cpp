#include "ui/Actions.h"

#include "VersionRecord.h"
#include "model/QVdecl.h"
#include "model/gfKeyboard.h"
#include "platform/TargetOS.h"

namespace qv::ui {

std::string ActionShortCutText(TActionShortCut shortCut) {
  if (shortCut.IsEmpty()) return {};
  std::string text;
  if (shortCut.Modifiers & MOD_CONTROL_FLAG) text += "Ctrl+";
  if (shortCut.Modifiers & MOD_SHIFT_FLAG) text += "Shift+";
  if (shortCut.Modifiers & MOD_ALT_FLAG) text += "Alt+";
  return text + ShortCutToText(static_cast<int>(shortCut.KeyCode));
}

std::array<TAction, ActionCount> DefaultActions() {
  const TActionShortCut none;
  auto ctrl = [](char key) { return TActionShortCut{MOD_CONTROL_FLAG, static_cast<std::uint32_t>(key)}; };
  auto plain = [](std::uint32_t code) { return TActionShortCut{0, code}; };

  std::array<TAction, ActionCount> a;
  a[aTestHotkeys] = {"Test Active Hotkeys", plain(VK_F9_CODE)};
  a[aExit] = {"Exit", none};
  a[aModKeysSelectAll] = {"Select &All Modifier Keys", none};
  a[aModKeysSelectNone] = {"&Clear All Selections", none};
  a[aNormalKeysSelectAll] = {"Select &All Key Groups", none};
  a[aNormalKeysSelectNone] = {"&Clear All Selections", none};
  a[aNodKeysSelectChords1] = {"Select Single-key &Modifiers", ctrl('1')};
  a[aNodKeysSelectChords2] = {"Select &2-key Modifier Chords", ctrl('2')};
  a[aNodKeysSelectChords3] = {"Select &3-key Modifier Chords", ctrl('3')};
  a[aFilter] = {"&Filter results", none};
  a[aFilter].Hidden = true;
  a[aFilterClear] = {"&Clear filter", none};
  a[aFilterClear].Hidden = true;
  a[aHotkeyListCopy] = {"&Copy Selected Results", ctrl('C')};
  a[aHotkeyListCopy].ImageIndex = siCopy;
  a[aHotkeyListSave] = {"&Save Results to File...", ctrl('S')};
  a[aHotkeyListSave].ImageIndex = siSave;
  a[aHotkeyListSelectAll] = {"Select &All", ctrl('A')};
  a[aShowGridlines] = {"Show &Gridlines", ctrl('G')};
  a[aShowGridlines].AutoCheck = true;
  a[aHotkeyListShowAll] = {"Show A&ll Hotkeys", none};
  a[aHotkeyListShowOnlyActive] = {"Show &Only Active Hotkeys", plain(VK_F5_CODE)};
  a[aHotkeyListShowOnlyInactive] = {"Show Only &Inactive Hotkeys", none};
  for (TActionId id : {aHotkeyListShowAll, aHotkeyListShowOnlyActive, aHotkeyListShowOnlyInactive}) {
    a[id].GroupIndex = 1;
    a[id].AutoCheck = true;
  }
  a[aHotkeyListShowAll].Checked = true;
  a[aAbout] = {std::string("&About ") + version::ProgramName, plain(VK_F1_CODE)};
  a[aHotkeyListWhoHolds] = {"&Who Holds This Hotkey?", none};
  a[aHotkeyListCompare] = {"Co&mpare with Saved Results...", none};
  a[aHotkeyListIdentify] = {"Identify by &Pressing...", none};
  // Only an X server keeps a list of who holds what.
  a[aHotkeyListAskServer] = {"As&k the X Server Who Holds Them", none};
  a[aHotkeyListAskServer].Hidden = TargetIsWindows;
  return a;
}

std::string StripAccelerator(const std::string& caption) {
  std::string text;
  for (std::size_t i = 0; i < caption.size(); ++i) {
    if (caption[i] != '&') {
      text += caption[i];
    } else if (i + 1 < caption.size() && caption[i + 1] == '&') {
      text += '&';
      ++i;
    }
  }
  return text;
}

namespace {

TMenuItem Item(TActionId id, TSmallImage image = siNone) { return {TMenuItem::Action, id, {}, {}, image}; }
TMenuItem Line() { return {TMenuItem::Separator, aTestHotkeys, {}, {}, siNone}; }
TMenuItem Sub(std::string caption, std::vector<TMenuItem> items) {
  return {TMenuItem::SubMenu, aTestHotkeys, std::move(caption), std::move(items), siNone};
}

std::vector<TMenuItem> ChordCommands() {
  return {Item(aNodKeysSelectChords1), Item(aNodKeysSelectChords2), Item(aNodKeysSelectChords3), Line(),
          Item(aModKeysSelectAll),     Item(aModKeysSelectNone)};
}

std::vector<TMenuItem> GroupCommands() { return {Item(aNormalKeysSelectAll), Item(aNormalKeysSelectNone)}; }

}  // namespace

const std::vector<TMenuItem>& MenuItems(TMenuId menu) {
  static const std::array<std::vector<TMenuItem>, 4> menus = {
      std::vector<TMenuItem>{
          Sub("&File", {Item(aTestHotkeys, siTest), Line(), Item(aExit)}),
          Sub("&Result list", {Item(aHotkeyListShowAll), Item(aHotkeyListShowOnlyActive),
                               Item(aHotkeyListShowOnlyInactive), Line(), Item(aHotkeyListCopy),
                               Item(aHotkeyListSave), Line(), Item(aHotkeyListSelectAll), Line(),
                               Item(aHotkeyListIdentify), Item(aHotkeyListAskServer)}),
          Sub("&Modifier keys", ChordCommands()),
          Sub("&Key groups", GroupCommands()),
          Sub("&View", {Item(aShowGridlines)}),
          Sub("Help", {Item(aAbout)}),
      },
      ChordCommands(),
      GroupCommands(),
      std::vector<TMenuItem>{Item(aHotkeyListWhoHolds), Item(aHotkeyListIdentify), Item(aHotkeyListAskServer), Line(), Item(aHotkeyListCopy), Item(aHotkeyListSave),
                             Item(aHotkeyListCompare), Line(), Item(aHotkeyListSelectAll), Line(),
                             Item(aHotkeyListShowAll), Item(aHotkeyListShowOnlyActive),
                             Item(aHotkeyListShowOnlyInactive), Line(), Item(aShowGridlines)},
  };
  return menus[menu];
}

}  // namespace qv::ui
