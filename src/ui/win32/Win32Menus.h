#pragma once
// The main menu and the three popup menus, built from the shared menu layouts.
// Their items are drawn here: picture, caption, shortcut, mark and enabled
// state, all as the item's action says.

#include <windows.h>

#include <array>

#include "ui/Actions.h"
#include "ui/win32/Win32Gui.h"

namespace qv::ui::win32 {

// Menu items, buttons and commands carry this id.
inline constexpr UINT CommandBase = 1000;
inline constexpr UINT CommandId(TActionId id) { return CommandBase + id; }
// The action of a command id, or -1.
int ActionOfCommand(UINT command);

// The small pictures of the menus, by TSmallImage index.
using TMenuPictures = std::array<HBITMAP, 3>;

class TMenus {
 public:
  TMenus() = default;
  ~TMenus();
  TMenus(const TMenus&) = delete;
  TMenus& operator=(const TMenus&) = delete;

  void Build(const std::array<TAction, ActionCount>& actions);
  // The main menu belongs to the window once attached; the popups stay here.
  HMENU Main() const { return FMenus[MainMenu]; }
  void Update(TActionId id, const TAction& action);
  // Pictures and font for the DPI; the bitmaps stay the caller's.
  void SetLook(UINT dpi, const TMenuPictures& pictures);
  // Opens a popup at a screen point; its command arrives as WM_COMMAND.
  void TrackPopup(TMenuId menu, HWND owner, POINT screen) const;
  // Whether a top-level item of the main menu has this accelerator letter.
  bool MainMenuHasMnemonic(wchar_t letter) const;

  // The owner window's WM_MEASUREITEM, WM_DRAWITEM and WM_MENUCHAR for menu items.
  void Measure(MEASUREITEMSTRUCT& item) const;
  void Draw(const DRAWITEMSTRUCT& item) const;
  LRESULT MenuChar(HMENU menu, wchar_t letter) const;

 private:
  TSmallImage ImageOf(ULONG_PTR itemData) const;

  std::array<HMENU, 4> FMenus{};
  std::array<TAction, ActionCount> FActions;
  TMenuPictures FPictures{};
  TFont FFont;
  UINT FDpi = 96;
};

}  // namespace qv::ui::win32
