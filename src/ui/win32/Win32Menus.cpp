#include "ui/win32/Win32Menus.h"

#include <algorithm>
#include <cwctype>
#include <string>

#include "platform/win32/WideString.h"

namespace qv::ui::win32 {

using platform::win32::Widen;

namespace {

// Sizes at 96 dpi.
constexpr int Picture = 16;
constexpr int GutterPadding = 4;
constexpr int TextGap = 8;
constexpr int ShortCutGap = 24;
constexpr int RightMargin = 12;
constexpr int ItemPadding = 6;

// Item data of a separator.
constexpr ULONG_PTR SeparatorData = ~ULONG_PTR(0);

UINT ItemState(const TAction& action) {
  return (action.Checked ? MFS_CHECKED : MFS_UNCHECKED) | (action.Enabled ? MFS_ENABLED : MFS_DISABLED);
}

UINT ItemType(const TAction& action) { return MFT_OWNERDRAW | (action.GroupIndex != 0 ? MFT_RADIOCHECK : 0); }

// Item data: the picture the item shows, plus one (0: none).
ULONG_PTR PictureData(const TMenuItem& item, const TAction& action) {
  const TSmallImage image = item.ImageOverride != siNone ? item.ImageOverride : action.ImageIndex;
  return static_cast<ULONG_PTR>(image + 1);
}

void AddItems(HMENU menu, const std::vector<TMenuItem>& items, const std::array<TAction, ActionCount>& actions) {
  UINT position = 0;
  for (const TMenuItem& item : items) {
    MENUITEMINFOW info{};
    info.cbSize = sizeof(info);
    std::wstring text;
    switch (item.Kind) {
      case TMenuItem::Separator:
        // Drawn here too, so the picture column runs through.
        info.fMask = MIIM_FTYPE | MIIM_DATA;
        info.fType = MFT_SEPARATOR | MFT_OWNERDRAW;
        info.dwItemData = SeparatorData;
        break;
      case TMenuItem::SubMenu: {
        const HMENU sub = CreatePopupMenu();
        AddItems(sub, item.Items, actions);
        text = Widen(item.Caption);
        info.fMask = MIIM_SUBMENU | MIIM_STRING;
        info.hSubMenu = sub;
        info.dwTypeData = text.data();
        break;
      }
      case TMenuItem::Action: {
        const TAction& action = actions[item.ActionId];
        if (action.Hidden) continue;
        info.fMask = MIIM_ID | MIIM_FTYPE | MIIM_STATE | MIIM_DATA;
        info.wID = CommandId(item.ActionId);
        info.fType = ItemType(action);
        info.fState = ItemState(action);
        info.dwItemData = PictureData(item, action);
        break;
      }
    }
    InsertMenuItemW(menu, position++, TRUE, &info);
  }
}

void UpdateItem(HMENU menu, TActionId id, const TAction& action) {
  const int count = GetMenuItemCount(menu);
  for (int i = 0; i < count; ++i) {
    if (HMENU sub = GetSubMenu(menu, i)) {
      UpdateItem(sub, id, action);
    } else if (GetMenuItemID(menu, i) == CommandId(id)) {
      MENUITEMINFOW info{};
      info.cbSize = sizeof(info);
      info.fMask = MIIM_FTYPE | MIIM_STATE;
      info.fType = ItemType(action);
      info.fState = ItemState(action);
      SetMenuItemInfoW(menu, static_cast<UINT>(i), TRUE, &info);
    }
  }
}

// A bullet for radio items, a tick for the others, in a square of size pixels.
void DrawMark(HDC dc, int left, int top, int size, bool bullet, COLORREF color) {
  const TBrush brush(CreateSolidBrush(color));
  const TGdiObject<HPEN> pen(CreatePen(PS_SOLID, std::max(1, size / 8), color));
  TSelect selectBrush(dc, brush);
  TSelect selectPen(dc, pen);
  if (bullet) {
    const int d = std::max(4, size * 3 / 8);
    const int x = left + (size - d) / 2;
    const int y = top + (size - d) / 2;
    Ellipse(dc, x, y, x + d, y + d);
    return;
  }
  // The tick, laid out on a 16-pixel square.
  const POINT tick[3] = {{left + size * 4 / 16, top + size * 8 / 16},
                         {left + size * 7 / 16, top + size * 11 / 16},
                         {left + size * 12 / 16, top + size * 5 / 16}};
  Polyline(dc, tick, 3);
}

wchar_t Mnemonic(const std::string& caption) {
  for (std::size_t i = 0; i + 1 < caption.size(); ++i) {
    if (caption[i] != '&') continue;
    if (caption[i + 1] != '&') return static_cast<wchar_t>(std::towlower(static_cast<unsigned char>(caption[i + 1])));
    ++i;
  }
  return 0;
}

}  // namespace

int ActionOfCommand(UINT command) {
  return command >= CommandBase && command < CommandBase + ActionCount ? static_cast<int>(command - CommandBase) : -1;
}

TMenus::~TMenus() {
  // The main menu goes with the window it is attached to; only a menu that
  // still exists on its own is freed here.
  for (HMENU menu : FMenus) {
    if (menu && IsMenu(menu)) DestroyMenu(menu);
  }
}

void TMenus::Build(const std::array<TAction, ActionCount>& actions) {
  FActions = actions;
  FMenus[MainMenu] = CreateMenu();
  for (TMenuId popup : {mnuModKeys, mnuKeyGroups, mnuHotkeys}) FMenus[popup] = CreatePopupMenu();
  for (TMenuId menu : {MainMenu, mnuModKeys, mnuKeyGroups, mnuHotkeys}) AddItems(FMenus[menu], MenuItems(menu), actions);
}

void TMenus::Update(TActionId id, const TAction& action) {
  FActions[id] = action;
  for (HMENU menu : FMenus) {
    if (menu) UpdateItem(menu, id, action);
  }
}

void TMenus::SetLook(UINT dpi, const TMenuPictures& pictures) {
  FDpi = dpi;
  FPictures = pictures;
  FFont.Reset(CreateMenuFont(dpi));
}

TSmallImage TMenus::ImageOf(ULONG_PTR itemData) const {
  const auto image = static_cast<int>(itemData) - 1;
  return image >= 0 && image < static_cast<int>(FPictures.size()) ? TSmallImage(image) : siNone;
}

void TMenus::Measure(MEASUREITEMSTRUCT& item) const {
  if (item.itemData == SeparatorData) {
    item.itemWidth = 0;
    item.itemHeight = static_cast<UINT>(Scale(7, FDpi));
    return;
  }
  const int action = ActionOfCommand(item.itemID);
  if (action < 0) return;
  const std::wstring caption = Widen(StripAccelerator(FActions[action].Caption));
  const std::wstring shortCut = Widen(ActionShortCutText(FActions[action].ShortCut));
  const HDC dc = GetDC(nullptr);
  SIZE text{}, keys{};
  {
    TSelect font(dc, FFont);
    GetTextExtentPoint32W(dc, caption.c_str(), static_cast<int>(caption.size()), &text);
    if (!shortCut.empty()) GetTextExtentPoint32W(dc, shortCut.c_str(), static_cast<int>(shortCut.size()), &keys);
  }
  ReleaseDC(nullptr, dc);
  const int gutter = Scale(Picture + 2 * GutterPadding, FDpi);
  item.itemWidth = static_cast<UINT>(gutter + Scale(TextGap, FDpi) + text.cx +
                                     (shortCut.empty() ? 0 : Scale(ShortCutGap, FDpi) + keys.cx) +
                                     Scale(RightMargin, FDpi));
  item.itemHeight = static_cast<UINT>(std::max<int>(text.cy, Scale(Picture, FDpi)) + Scale(ItemPadding, FDpi));
}

void TMenus::Draw(const DRAWITEMSTRUCT& item) const {
  const HDC dc = item.hDC;
  const RECT r = item.rcItem;
  const int gutterWidth = Scale(Picture + 2 * GutterPadding, FDpi);
  if (item.itemData == SeparatorData) {
    FillSolid(dc, r, GetSysColor(COLOR_MENU));
    FillSolid(dc, {r.left, r.top, r.left + gutterWidth, r.bottom},
              Blend(GetSysColor(COLOR_MENU), GetSysColor(COLOR_BTNSHADOW), 40));
    const int y = (r.top + r.bottom) / 2;
    FillSolid(dc, {r.left + gutterWidth + Scale(TextGap, FDpi), y, r.right, y + 1},
              Blend(GetSysColor(COLOR_MENU), GetSysColor(COLOR_BTNSHADOW), 160));
    return;
  }
  const int action = ActionOfCommand(item.itemID);
  if (action < 0) return;
  const TAction& a = FActions[action];
  const bool selected = (item.itemState & ODS_SELECTED) != 0;
  const bool disabled = (item.itemState & (ODS_GRAYED | ODS_DISABLED)) != 0;
  const bool checked = (item.itemState & ODS_CHECKED) != 0;
  const int gutter = gutterWidth;

  FillSolid(dc, r, GetSysColor(COLOR_MENU));
  FillSolid(dc, {r.left, r.top, r.left + gutter, r.bottom}, Blend(GetSysColor(COLOR_MENU), GetSysColor(COLOR_BTNSHADOW), 40));
  if (selected) {
    // A soft highlight with a frame, so the picture stays visible.
    const COLORREF highlight = GetSysColor(COLOR_HIGHLIGHT);
    RECT box = r;
    InflateRect(&box, -1, 0);
    FillSolid(dc, box, Blend(GetSysColor(COLOR_MENU), highlight, disabled ? 30 : 60));
    FrameSolid(dc, box, Blend(GetSysColor(COLOR_MENU), highlight, 160));
  }

  const int pictureSize = Scale(Picture, FDpi);
  const int pictureTop = r.top + (r.bottom - r.top - pictureSize) / 2;
  const int pictureLeft = r.left + (gutter - pictureSize) / 2;
  const TSmallImage image = ImageOf(item.itemData);
  SetBkMode(dc, TRANSPARENT);
  if (checked) {
    // Radio items carry a bullet, the others a tick, framed like a pressed button.
    RECT mark = {pictureLeft - 2, pictureTop - 2, pictureLeft + pictureSize + 2, pictureTop + pictureSize + 2};
    if (image == siNone) {
      FillSolid(dc, mark, Blend(GetSysColor(COLOR_MENU), GetSysColor(COLOR_HIGHLIGHT), 50));
      FrameSolid(dc, mark, Blend(GetSysColor(COLOR_MENU), GetSysColor(COLOR_HIGHLIGHT), 160));
      DrawMark(dc, pictureLeft, pictureTop, pictureSize, a.GroupIndex != 0,
               GetSysColor(disabled ? COLOR_GRAYTEXT : COLOR_MENUTEXT));
    } else {
      FrameSolid(dc, mark, Blend(GetSysColor(COLOR_MENU), GetSysColor(COLOR_HIGHLIGHT), 160));
    }
  }
  if (image != siNone) DrawPicture(dc, FPictures[static_cast<std::size_t>(image)], pictureLeft, pictureTop, disabled);

  TSelect font(dc, FFont);
  SetTextColor(dc, GetSysColor(disabled ? COLOR_GRAYTEXT : COLOR_MENUTEXT));
  RECT text = {r.left + gutter + Scale(TextGap, FDpi), r.top, r.right - Scale(RightMargin, FDpi), r.bottom};
  const UINT prefix = (item.itemState & ODS_NOACCEL) ? DT_HIDEPREFIX : 0;
  const std::wstring caption = Widen(a.Caption);
  DrawTextW(dc, caption.c_str(), -1, &text, DT_SINGLELINE | DT_VCENTER | DT_LEFT | prefix);
  const std::wstring shortCut = Widen(ActionShortCutText(a.ShortCut));
  if (!shortCut.empty()) DrawTextW(dc, shortCut.c_str(), -1, &text, DT_SINGLELINE | DT_VCENTER | DT_RIGHT | DT_NOPREFIX);
}

LRESULT TMenus::MenuChar(HMENU menu, wchar_t letter) const {
  // Drawn items have no text of their own, so their accelerator letters are found here.
  const wchar_t wanted = static_cast<wchar_t>(std::towlower(letter));
  const int count = GetMenuItemCount(menu);
  for (int i = 0; i < count; ++i) {
    const int action = ActionOfCommand(GetMenuItemID(menu, i));
    if (action >= 0 && Mnemonic(FActions[action].Caption) == wanted) return MAKELRESULT(i, MNC_EXECUTE);
  }
  return MAKELRESULT(0, MNC_IGNORE);
}

void TMenus::TrackPopup(TMenuId menu, HWND owner, POINT screen) const {
  const UINT align = GetSystemMetrics(SM_MENUDROPALIGNMENT) ? TPM_RIGHTALIGN : TPM_LEFTALIGN;
  TrackPopupMenuEx(FMenus[menu], align | TPM_TOPALIGN | TPM_RIGHTBUTTON, screen.x, screen.y, owner, nullptr);
}

bool TMenus::MainMenuHasMnemonic(wchar_t letter) const {
  const wchar_t wanted = static_cast<wchar_t>(std::towlower(letter));
  for (const TMenuItem& item : MenuItems(MainMenu)) {
    if (Mnemonic(item.Caption) == wanted) return true;
  }
  return false;
}

}  // namespace qv::ui::win32
