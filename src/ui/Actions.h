#pragma once
// The commands of the main window: one table of actions (caption, shortcut,
// check mark, enabled state, picture) and the menus built from them, shared by
// every window toolkit. A menu item shows what its action says, so a caption,
// shortcut or mark lives in one place.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace qv::ui {

enum TActionId : std::uint8_t {
  aTestHotkeys,
  aExit,
  aModKeysSelectAll,
  aModKeysSelectNone,
  aNormalKeysSelectAll,
  aNormalKeysSelectNone,
  aNodKeysSelectChords1,
  aNodKeysSelectChords2,
  aNodKeysSelectChords3,
  aFilter,
  aFilterClear,
  aHotkeyListCopy,
  aHotkeyListSave,
  aHotkeyListSelectAll,
  aShowGridlines,
  aHotkeyListShowAll,
  aHotkeyListShowOnlyActive,
  aHotkeyListShowOnlyInactive,
  aAbout,
  // Added last, so that the ids before them keep their values.
  aHotkeyListWhoHolds,
  aHotkeyListCompare,
  aHotkeyListIdentify,
  aHotkeyListAskServer,
};
inline constexpr int ActionCount = aHotkeyListAskServer + 1;

// A key with modifiers: Windows virtual-key code and the hotkey modifier flags
// (Alt 0x1, Ctrl 0x2, Shift 0x4). KeyCode 0 is no shortcut.
struct TActionShortCut {
  std::uint16_t Modifiers = 0;
  std::uint32_t KeyCode = 0;
  bool IsEmpty() const { return KeyCode == 0; }
  friend bool operator==(const TActionShortCut&, const TActionShortCut&) = default;
};

inline constexpr std::uint32_t VK_F1_CODE = 0x70;
inline constexpr std::uint32_t VK_F5_CODE = 0x74;
inline constexpr std::uint32_t VK_F9_CODE = 0x78;

// "F9", "Ctrl+1", "Ctrl+Shift+S"; empty for no shortcut.
std::string ActionShortCutText(TActionShortCut shortCut);

// Pictures of the small image list, by index.
enum TSmallImage : int { siNone = -1, siCopy = 0, siSave = 1, siTest = 2 };

struct TAction {
  std::string Caption;
  TActionShortCut ShortCut;
  bool Checked = false;
  bool Enabled = true;
  TSmallImage ImageIndex = siNone;
  // Non-zero: marking one action of the group unmarks the others (radio items).
  int GroupIndex = 0;
  // Toggles its own mark when executed.
  bool AutoCheck = false;
  // Reached only through the hidden filter panel: no menu or key shows it.
  bool Hidden = false;
};

// The default actions, before the window adjusts them.
std::array<TAction, ActionCount> DefaultActions();

// The caption with its "&" markers removed ("&&" stays one "&").
std::string StripAccelerator(const std::string& caption);

enum TMenuId : std::uint8_t { MainMenu, mnuModKeys, mnuKeyGroups, mnuHotkeys };

struct TMenuItem {
  enum TKind : std::uint8_t { Action, Separator, SubMenu };
  TKind Kind = Action;
  TActionId ActionId = aTestHotkeys;
  // Sub-menus: their caption and items.
  std::string Caption;
  std::vector<TMenuItem> Items;
  // A picture of the small image list that this item shows instead of its action's.
  TSmallImage ImageOverride = siNone;
};

// The main menu (its items are the sub-menus) or one of the popup menus.
const std::vector<TMenuItem>& MenuItems(TMenuId menu);

}  // namespace qv::ui
