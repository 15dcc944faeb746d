#include "ui/win32/Win32MainWindow.h"

#include <windowsx.h>

#include <algorithm>

#include "VersionRecord.h"
#include "platform/Console.h"
#include "platform/Exception.h"
#include "platform/win32/WideString.h"
#include "ui/ViewTexts.h"
#include "ui/dmMaster.h"
#include "ui/win32/Win32AboutDialog.h"
#include "ui/win32/Win32Placement.h"

namespace qv::ui::win32 {

using platform::win32::Widen;

namespace {

constexpr wchar_t MainClassName[] = L"QuorvelMainWindow";
constexpr wchar_t PanelClassName[] = L"QuorvelPanel";

// Sizes at 96 dpi, besides the shared ones.
constexpr int PagesMarginTop = 5;
constexpr int PagesMarginRight = 5;
constexpr int PagesMarginBottom = 1;
constexpr int TabHeight = 19;
constexpr int TotalsTop = 16;
constexpr int TotalsFieldHeight = 21;
constexpr std::array<int, 3> TotalsLefts = {16, 192, 372};
// Status bar fields by index.
constexpr int StatusProductField = 0;
constexpr int StatusVersionField = 1;
constexpr int StatusChangesField = 2;
constexpr int StatusOwnerField = 3;
constexpr int MenuPicture = 16;
constexpr int MinClientWidth = 640;

constexpr COLORREF PageColor = RGB(247, 246, 245);
constexpr COLORREF HighlightBar = RGB(240, 155, 20);

const std::array<const wchar_t*, 3> PictureNames = {L"COPY", L"SAVE", L"TEST"};


bool IsEditControl(HWND window) {
  wchar_t name[16] = {};
  return window && GetClassNameW(window, name, 16) && lstrcmpiW(name, WC_EDITW) == 0;
}

// Keys that an edit box uses for its own commands, which it keeps while it has the focus.
bool IsEditKey(std::uint16_t modifiers, UINT key) {
  if (modifiers == MOD_CONTROL) return key == 'A' || key == 'C' || key == 'V' || key == 'X' || key == 'Z';
  return false;
}

bool IsModifierKey(UINT key) {
  switch (key) {
    case VK_SHIFT:
    case VK_CONTROL:
    case VK_MENU:
    case VK_LSHIFT:
    case VK_RSHIFT:
    case VK_LCONTROL:
    case VK_RCONTROL:
    case VK_LMENU:
    case VK_RMENU:
    case VK_LWIN:
    case VK_RWIN:
      return true;
    default:
      return false;
  }
}

std::uint16_t PressedModifiers() {
  std::uint16_t modifiers = 0;
  if (GetKeyState(VK_MENU) < 0) modifiers |= MOD_ALT;
  if (GetKeyState(VK_CONTROL) < 0) modifiers |= MOD_CONTROL;
  if (GetKeyState(VK_SHIFT) < 0) modifiers |= MOD_SHIFT;
  return modifiers;
}

}  // namespace

TMainWindow::TMainWindow(HINSTANCE instance) : FInstance(instance) {}

TMainWindow::~TMainWindow() {
  // The controller may be gone already: the window goes without telling it.
  FForm = nullptr;
  if (FWindow && IsWindow(FWindow)) DestroyWindow(FWindow);
}

// ------------------------------------------------------------------ creation

void TMainWindow::Create(TFormMain& form) {
  FForm = &form;
  const UINT systemDpi = WindowDpi(nullptr);
  RegisterClassOnce(FInstance, MainClassName, MainProc, reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1),
                    LoadAppIcon(false, systemDpi), LoadAppIcon(true, systemDpi));
  RegisterClassOnce(FInstance, PanelClassName, PanelProc, nullptr, nullptr, nullptr);
  FWindow =
      CreateWindowExW(0, MainClassName, Widen(version::ProgramName).c_str(), WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN,
                      CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr, FInstance, this);
  if (!FWindow) throw Exception("Cannot create the main window");
  FDpi = WindowDpi(FWindow);
  FFonts.Create(FDpi);
  CreateControls();

  std::array<TAction, ActionCount> actions;
  for (int id = 0; id < ActionCount; ++id) actions[id] = form.Action(TActionId(id));
  FMenus.Build(actions);
  SetMenu(FWindow, FMenus.Main());
  ApplyDpi(FDpi);
}

void TMainWindow::CreateControls() {
  FGroupBar.Create(FWindow, FInstance, CommandId(aTestHotkeys));

  FPages = CreateWindowExW(0, WC_TABCONTROLW, L"",
                           WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | TCS_OWNERDRAWFIXED | TCS_FOCUSNEVER | TCS_HOTTRACK,
                           0, 0, 0, 0, FWindow, nullptr, FInstance, nullptr);
  for (std::size_t i = 0; i < PageCaptions.size(); ++i) {
    TCITEMW item{};
    item.mask = TCIF_TEXT;
    std::wstring caption = Widen(PageCaptions[i]);
    item.pszText = caption.data();
    SendMessageW(FPages, TCM_INSERTITEMW, i, reinterpret_cast<LPARAM>(&item));
  }
  for (HWND& panel : FPagePanels) {
    panel = CreateWindowExW(WS_EX_CONTROLPARENT, PanelClassName, L"", WS_CHILD | WS_CLIPCHILDREN | WS_CLIPSIBLINGS, 0,
                            0, 0, 0, FWindow, nullptr, FInstance, this);
  }

  FTotals = CreateWindowExW(0, PanelClassName, L"", WS_CHILD | WS_VISIBLE, 0, 0, 0, 0, FPagePanels[0], nullptr,
                            FInstance, this);
  FHotkeys = CreateWindowExW(WS_EX_CLIENTEDGE, WC_LISTVIEWW, L"",
                             WS_CHILD | WS_VISIBLE | WS_TABSTOP | LVS_REPORT | LVS_OWNERDATA | LVS_SHOWSELALWAYS, 0, 0,
                             0, 0, FPagePanels[0], nullptr, FInstance, nullptr);
  ListView_SetExtendedListViewStyle(FHotkeys,
                                    LVS_EX_FULLROWSELECT | LVS_EX_DOUBLEBUFFER | LVS_EX_LABELTIP | LVS_EX_INFOTIP);
  SetListColumns(FHotkeys, ResultListColumns, FDpi);
  FRunTiming.CountPaints(FHotkeys);

  FGroups = CreateWindowExW(WS_EX_CLIENTEDGE, WC_LISTVIEWW, L"",
                            WS_CHILD | WS_VISIBLE | WS_TABSTOP | LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS, 0, 0, 0,
                            0, FPagePanels[1], nullptr, FInstance, nullptr);
  ListView_SetExtendedListViewStyle(FGroups, LVS_EX_DOUBLEBUFFER | LVS_EX_LABELTIP);
  SetListColumns(FGroups, GroupListColumns, FDpi);

  FHelp = CreateWindowExW(WS_EX_CLIENTEDGE, WC_EDITW, L"",
                          WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN,
                          0, 0, 0, 0, FPagePanels[2], nullptr, FInstance, nullptr);

  FStatus = CreateWindowExW(0, STATUSCLASSNAMEW, L"", WS_CHILD | WS_VISIBLE | SBARS_SIZEGRIP, 0, 0, 0, 0, FWindow,
                            nullptr, FInstance, nullptr);
  // The page control lies beneath the pages that stand on it.
  SetWindowPos(FPages, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  ShowPage(0);
}

void TMainWindow::ApplyDpi(UINT dpi) {
  const UINT old = FDpi;
  FDpi = dpi;
  FFonts.Create(dpi);
  FGroupBar.ApplyDpi(dpi, FFonts);
  // Tabs are measured in the bold font of the current tab, so every caption fits.
  SendMessageW(FPages, WM_SETFONT, reinterpret_cast<WPARAM>(FFonts.WindowBold.Get()), FALSE);
  SendMessageW(FPages, TCM_SETPADDING, 0, MAKELPARAM(Scale(8, dpi), Scale(3, dpi)));
  SendMessageW(FPages, TCM_SETITEMSIZE, 0, MAKELPARAM(0, Scale(TabHeight, dpi)));
  SetListFonts();
  SendMessageW(FHelp, WM_SETFONT, reinterpret_cast<WPARAM>(FFonts.Large.Get()), FALSE);
  SendMessageW(FStatus, WM_SETFONT, reinterpret_cast<WPARAM>(FFonts.Window.Get()), FALSE);
  if (old != dpi) {
    for (HWND list : {FHotkeys, FGroups}) {
      const HWND header = ListView_GetHeader(list);
      const int count = header ? Header_GetItemCount(header) : 0;
      for (int i = 0; i < count; ++i) {
        ListView_SetColumnWidth(list, i, MulDiv(ListView_GetColumnWidth(list, i), static_cast<int>(dpi),
                                                static_cast<int>(old)));
      }
    }
  }
  TMenuPictures pictures{};
  for (std::size_t i = 0; i < pictures.size(); ++i) {
    if (old != dpi || !FMenuPictures[i].Get()) {
      FMenuPictures[i].Reset(LoadPicture(PictureNames[i], Scale(MenuPicture, dpi)));
    }
    pictures[i] = FMenuPictures[i];
  }
  FMenus.SetLook(dpi, pictures);
  SetStatusFields(FStatusProduct, FStatusVersion);
  Layout();
  InvalidateRect(FWindow, nullptr, TRUE);
}

void TMainWindow::SetListFonts() {
  for (HWND list : {FHotkeys, FGroups}) {
    SendMessageW(list, WM_SETFONT, reinterpret_cast<WPARAM>(FFonts.Large.Get()), TRUE);
  }
}

void TMainWindow::Layout() {
  if (!FStatus) return;
  RECT client;
  GetClientRect(FWindow, &client);
  SendMessageW(FStatus, WM_SIZE, 0, 0);
  RECT status;
  GetWindowRect(FStatus, &status);
  const int bottom = client.bottom - (status.bottom - status.top);
  const int barWidth = Scale(TGroupBar::DefaultWidth, FDpi);
  FGroupBar.Move(0, 0, barWidth, bottom);

  RECT pages = {barWidth, Scale(PagesMarginTop, FDpi), client.right - Scale(PagesMarginRight, FDpi),
                bottom - Scale(PagesMarginBottom, FDpi)};
  pages.right = std::max(pages.right, pages.left);
  pages.bottom = std::max(pages.bottom, pages.top);
  MoveWindow(FPages, pages.left, pages.top, pages.right - pages.left, pages.bottom - pages.top, TRUE);
  RECT display = {0, 0, pages.right - pages.left, pages.bottom - pages.top};
  TabCtrl_AdjustRect(FPages, FALSE, &display);
  OffsetRect(&display, pages.left, pages.top);
  const int width = std::max(0, static_cast<int>(display.right - display.left));
  const int height = std::max(0, static_cast<int>(display.bottom - display.top));
  for (HWND panel : FPagePanels) MoveWindow(panel, display.left, display.top, width, height, TRUE);

  const int totals = Scale(TotalsHeight, FDpi);
  MoveWindow(FTotals, 0, 0, width, totals, TRUE);
  MoveWindow(FHotkeys, 0, totals, width, std::max(0, height - totals), TRUE);
  MoveWindow(FGroups, 0, 0, width, height, TRUE);
  const int margin = Scale(HelpMargin, FDpi);
  MoveWindow(FHelp, margin, margin, std::max(0, width - 2 * margin), std::max(0, height - 2 * margin), TRUE);
}

void TMainWindow::ShowFirst(const std::optional<TWindowPlacement>& placement, int showCommand) {
  if (placement) {
    SetPlacement(*placement);
    ShowWindow(FWindow, FFirstShowMaximized ? SW_SHOWMAXIMIZED : showCommand);
  } else {
    // The default size for the DPI of the monitor the window starts on, kept
    // within its work area and centred there.
    const DWORD style = static_cast<DWORD>(GetWindowLongPtrW(FWindow, GWL_STYLE));
    const DWORD exStyle = static_cast<DWORD>(GetWindowLongPtrW(FWindow, GWL_EXSTYLE));
    RECT frame = {0, 0, Scale(DefaultClientWidth, FDpi), Scale(DefaultClientHeight, FDpi)};
    using TAdjustForDpi = BOOL(WINAPI*)(LPRECT, DWORD, BOOL, DWORD, UINT);
    static const auto adjustForDpi = reinterpret_cast<TAdjustForDpi>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"user32.dll"), "AdjustWindowRectExForDpi")));
    if (adjustForDpi) {
      adjustForDpi(&frame, style, TRUE, exStyle, FDpi);
    } else {
      AdjustWindowRectEx(&frame, style, TRUE, exStyle);
    }
    const RECT work = WorkAreaOf(MonitorFromWindow(FWindow, MONITOR_DEFAULTTOPRIMARY));
    const int width = std::min(frame.right - frame.left, work.right - work.left);
    const int height = std::min(frame.bottom - frame.top, work.bottom - work.top);
    SetWindowPos(FWindow, nullptr, work.left + (work.right - work.left - width) / 2,
                 work.top + (work.bottom - work.top - height) / 2, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
    ShowWindow(FWindow, showCommand);
  }
  UpdateWindow(FWindow);
  HWND first = GetNextDlgTabItem(FWindow, nullptr, FALSE);
  if (first) SetFocus(first);
}

// ------------------------------------------------------------ window procs

LRESULT CALLBACK TMainWindow::MainProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
    auto* self = static_cast<TMainWindow*>(create->lpCreateParams);
    self->FWindow = window;
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
  }
  auto* self = reinterpret_cast<TMainWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (!self || !self->FForm) return DefWindowProcW(window, message, wParam, lParam);
  // No error may cross the system's call back into this program.
  try {
    return self->HandleMain(message, wParam, lParam);
  } catch (const std::exception& e) {
    self->ShowError(e.what());
  } catch (...) {
    self->ShowError("Unexpected error");
  }
  return 0;
}

LRESULT CALLBACK TMainWindow::PanelProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
  }
  auto* self = reinterpret_cast<TMainWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (!self || !self->FForm) return DefWindowProcW(window, message, wParam, lParam);
  try {
    return self->HandlePanel(window, message, wParam, lParam);
  } catch (const std::exception& e) {
    self->ShowError(e.what());
  } catch (...) {
    self->ShowError("Unexpected error");
  }
  return 0;
}

LRESULT TMainWindow::HandleMain(UINT message, WPARAM wParam, LPARAM lParam) {
  LRESULT result = 0;
  if (HandleShared(message, wParam, lParam, result)) return result;
  switch (message) {
    case WM_SIZE:
      Layout();
      return 0;
    case WM_GETMINMAXINFO: {
      auto* info = reinterpret_cast<MINMAXINFO*>(lParam);
      RECT frame = {0, 0, Scale(MinClientWidth, FDpi), Scale(DefaultClientHeight, FDpi)};
      AdjustWindowRectEx(&frame, static_cast<DWORD>(GetWindowLongPtrW(FWindow, GWL_STYLE)), TRUE, 0);
      info->ptMinTrackSize = {frame.right - frame.left, frame.bottom - frame.top};
      return 0;
    }
    case WM_DPICHANGED: {
      ApplyDpi(HIWORD(wParam));
      const auto* suggested = reinterpret_cast<const RECT*>(lParam);
      SetWindowPos(FWindow, nullptr, suggested->left, suggested->top, suggested->right - suggested->left,
                   suggested->bottom - suggested->top, SWP_NOZORDER | SWP_NOACTIVATE);
      return 0;
    }
    case WM_MEASUREITEM: {
      auto* item = reinterpret_cast<MEASUREITEMSTRUCT*>(lParam);
      if (item->CtlType != ODT_MENU) break;
      FMenus.Measure(*item);
      return TRUE;
    }
    case WM_DRAWITEM: {
      const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
      if (item->CtlType == ODT_MENU) {
        FMenus.Draw(*item);
        return TRUE;
      }
      if (item->hwndItem == FPages) {
        DrawTab(*item);
        return TRUE;
      }
      break;
    }
    case WM_MENUCHAR:
      if (HIWORD(wParam) == MF_POPUP) return FMenus.MenuChar(reinterpret_cast<HMENU>(lParam), LOWORD(wParam));
      break;
    case WM_SETCURSOR:
      if (FBusy > 0) {
        SetCursor(LoadCursorW(nullptr, IDC_WAIT));
        return TRUE;
      }
      break;
    case WM_ACTIVATE:
      // Keep the focus on the control that had it when the window comes back.
      if (LOWORD(wParam) == WA_INACTIVE) {
        const HWND focus = GetFocus();
        if (focus && IsChild(FWindow, focus)) FLastFocus = focus;
      } else if (FLastFocus && IsWindow(FLastFocus) && IsWindowVisible(FLastFocus)) {
        SetFocus(FLastFocus);
        return 0;
      }
      break;
    case WM_SYSCOLORCHANGE:
      for (HWND control : {FHotkeys, FGroups, FPages, FStatus}) SendMessageW(control, message, wParam, lParam);
      InvalidateRect(FWindow, nullptr, TRUE);
      break;
    case WM_CLOSE:
      if (FForm->FormCloseQuery()) DestroyWindow(FWindow);
      return 0;
    case WM_QUERYENDSESSION: return TRUE;
    case WM_ENDSESSION:
      // The process may be ended as soon as this returns, with no WM_CLOSE.
      if (wParam) FForm->FormEndSession();
      return 0;
    case WM_DESTROY:
      FForm->FormDestroy();
      PostQuitMessage(0);
      return 0;
    case WM_NCDESTROY:
      FWindow = nullptr;
      break;
    default:
      break;
  }
  return DefWindowProcW(FWindow, message, wParam, lParam);
}

LRESULT TMainWindow::HandlePanel(HWND panel, UINT message, WPARAM wParam, LPARAM lParam) {
  LRESULT result = 0;
  if (HandleShared(message, wParam, lParam, result)) return result;
  switch (message) {
    case WM_ERASEBKGND:
      return 1;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      const HDC dc = BeginPaint(panel, &ps);
      if (panel == FTotals) {
        PaintTotals(dc);
      } else {
        FillSolid(dc, ps.rcPaint, PageColor);
      }
      EndPaint(panel, &ps);
      return 0;
    }
    case WM_PRINTCLIENT: {
      RECT client;
      GetClientRect(panel, &client);
      FillSolid(reinterpret_cast<HDC>(wParam), client, PageColor);
      return 0;
    }
    default:
      return DefWindowProcW(panel, message, wParam, lParam);
  }
}

bool TMainWindow::HandleShared(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
  switch (message) {
    case WM_COMMAND: {
      const int action = ActionOfCommand(LOWORD(wParam));
      const int code = HIWORD(wParam);
      // Menus send code 0, accelerators 1, the test button BN_CLICKED (0 as well).
      if (action >= 0 && (code == 0 || code == 1)) {
        RunCommand(TActionId(action));
      } else if (LOWORD(wParam) == IDOK && lParam == 0) {
        // Enter, as dialog navigation reports it: presses the button that has the focus.
        const HWND focus = GetFocus();
        if (focus == FGroupBar.Button()) SendMessageW(focus, BM_CLICK, 0, 0);
      }
      result = 0;
      return true;
    }
    case WM_NOTIFY:
      result = HandleNotify(*reinterpret_cast<const NMHDR*>(lParam));
      return true;
    case WM_CONTEXTMENU:
      ContextMenu(reinterpret_cast<HWND>(wParam), {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
      result = 0;
      return true;
    default:
      return false;
  }
}

LRESULT TMainWindow::HandleNotify(const NMHDR& header) {
  if (header.hwndFrom == FPages) {
    if (header.code == TCN_SELCHANGE) ShowPage(TabCtrl_GetCurSel(FPages));
    return 0;
  }
  if (header.hwndFrom == FHotkeys) {
    switch (header.code) {
      case LVN_GETDISPINFOW:
        GetResultText(*reinterpret_cast<NMLVDISPINFOW*>(const_cast<NMHDR*>(&header)));
        return 0;
      case LVN_ODFINDITEMW:
        return FindResultRow(*reinterpret_cast<const NMLVFINDITEMW*>(&header));
      case LVN_COLUMNCLICK:
        FForm->HeaderClicked(reinterpret_cast<const NMLISTVIEW*>(&header)->iSubItem);
        return 0;
      case LVN_ITEMCHANGED: {
        // The status bar names the likely owner of the focused row.
        const auto& change = *reinterpret_cast<const NMLISTVIEW*>(&header);
        if (change.iItem >= 0 && (change.uNewState & LVIS_FOCUSED) && !(change.uOldState & LVIS_FOCUSED)) {
          ShowOwnerStatus(change.iItem);
        }
        return 0;
      }
      case LVN_GETINFOTIPW: {
        auto& tip = *reinterpret_cast<NMLVGETINFOTIPW*>(const_cast<NMHDR*>(&header));
        if (tip.pszText && tip.cchTextMax > 0) {
          const std::wstring text = Widen(FForm->OwnerText(tip.iItem));
          const std::size_t count = std::min<std::size_t>(text.size(), static_cast<std::size_t>(tip.cchTextMax - 1));
          text.copy(tip.pszText, count);
          tip.pszText[count] = L'\0';
        }
        return 0;
      }
      default:
        return 0;
    }
  }
  return 0;
}

void TMainWindow::OwnersChanged() { ShowOwnerStatus(ListView_GetNextItem(FHotkeys, -1, LVNI_FOCUSED)); }

void TMainWindow::SetCurrentResultRow(int row) {
  if (row < 0 || row >= ListView_GetItemCount(FHotkeys)) return;
  ListView_SetItemState(FHotkeys, -1, 0, LVIS_SELECTED | LVIS_FOCUSED);
  ListView_SetItemState(FHotkeys, row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  ListView_EnsureVisible(FHotkeys, row, FALSE);
}

void TMainWindow::ShowOwnerStatus(int row) {
  FStatusOwner = Widen(FForm ? FForm->OwnerText(row) : std::string());
  SendMessageW(FStatus, SB_SETTEXTW, StatusOwnerField | SBT_NOBORDERS, reinterpret_cast<LPARAM>(FStatusOwner.c_str()));
}

void TMainWindow::GetResultText(NMLVDISPINFOW& info) const {
  if (!(info.item.mask & LVIF_TEXT) || !info.item.pszText || info.item.cchTextMax <= 0) return;
  info.item.pszText[0] = L'\0';
  if (!FRows || info.item.iItem < 0 || static_cast<std::size_t>(info.item.iItem) >= FRows->size()) return;
  if (info.item.iSubItem < 0 || info.item.iSubItem >= ResultColumnCount) return;
  const std::wstring text = Widen((*FRows)[static_cast<std::size_t>(info.item.iItem)]
                                      [static_cast<std::size_t>(info.item.iSubItem)]);
  lstrcpynW(info.item.pszText, text.c_str(), info.item.cchTextMax);
}

int TMainWindow::FindResultRow(const NMLVFINDITEMW& find) const {
  // Typing in the list jumps to the next row whose first cell starts with the typed text.
  if (!FRows || FRows->empty() || !(find.lvfi.flags & (LVFI_STRING | LVFI_PARTIAL)) || !find.lvfi.psz) return -1;
  const std::wstring wanted = find.lvfi.psz;
  const int count = static_cast<int>(FRows->size());
  const int start = find.iStart >= 0 && find.iStart < count ? find.iStart : 0;
  for (int n = 0; n < count; ++n) {
    const int row = (start + n) % count;
    if (!(find.lvfi.flags & LVFI_WRAP) && row < start) break;
    const std::wstring cell = Widen((*FRows)[static_cast<std::size_t>(row)][0]);
    if (cell.size() >= wanted.size() &&
        CompareStringW(LOCALE_USER_DEFAULT, NORM_IGNORECASE, cell.c_str(), static_cast<int>(wanted.size()),
                       wanted.c_str(), static_cast<int>(wanted.size())) == CSTR_EQUAL) {
      return row;
    }
  }
  return -1;
}

void TMainWindow::ContextMenu(HWND source, POINT screen) {
  const bool fromKeyboard = screen.x == -1 && screen.y == -1;
  if (source == FHotkeys) {
    if (fromKeyboard) {
      RECT r{};
      const int focused = ListView_GetNextItem(FHotkeys, -1, LVNI_FOCUSED);
      if (focused < 0 || !ListView_GetItemRect(FHotkeys, focused, &r, LVIR_LABEL)) GetClientRect(FHotkeys, &r);
      screen = {r.left, r.bottom};
      ClientToScreen(FHotkeys, &screen);
    }
    FMenus.TrackPopup(mnuHotkeys, FWindow, screen);
    return;
  }
  if (source == FGroupBar.Handle() || IsChild(FGroupBar.Handle(), source)) {
    int group = -1;
    if (fromKeyboard) {
      group = FGroupBar.GroupOfFocus();
      RECT r{};
      GetWindowRect(GetFocus(), &r);
      screen = {r.left, r.bottom};
    } else {
      group = FGroupBar.GroupAt(screen);
    }
    if (group == TGroupBar::grModKeys) FMenus.TrackPopup(mnuModKeys, FWindow, screen);
    if (group == TGroupBar::grKeyGroups) FMenus.TrackPopup(mnuKeyGroups, FWindow, screen);
  }
}

void TMainWindow::RunCommand(TActionId id) {
  if (id != aTestHotkeys) {
    FForm->Execute(id);
    return;
  }
  FRunTiming.Run(FWindow, [&] {
    FForm->Execute(id);
    return FRows ? FRows->size() : std::size_t{0};
  });
}

bool TMainWindow::PreTranslateMessage(MSG& message) {
  if (!FWindow || (message.hwnd != FWindow && !IsChild(FWindow, message.hwnd))) return false;
  if (message.message == WM_KEYDOWN || message.message == WM_SYSKEYDOWN) {
    const auto key = static_cast<UINT>(message.wParam);
    if (!IsModifierKey(key)) {
      const std::uint16_t modifiers = PressedModifiers();
      // The help text keeps its own edit keys while it has the focus.
      if (!(IsEditControl(GetFocus()) && IsEditKey(modifiers, key))) {
        if (const auto action = FForm->ActionForShortCut({modifiers, key})) {
          RunCommand(*action);
          return true;
        }
      }
      // Ctrl+Tab and Ctrl+Page Down go to the next page, with Shift or Page Up back.
      const bool next = (modifiers == MOD_CONTROL && (key == VK_TAB || key == VK_NEXT));
      const bool previous = (modifiers == (MOD_CONTROL | MOD_SHIFT) && key == VK_TAB) ||
                            (modifiers == MOD_CONTROL && key == VK_PRIOR);
      if (next || previous) {
        const int count = TabCtrl_GetItemCount(FPages);
        const int page = (TabCtrl_GetCurSel(FPages) + (next ? 1 : count - 1)) % count;
        SetActivePage(TPage(page));
        return true;
      }
    }
  }
  // An accelerator letter of the main menu opens that menu, even where a
  // check box carries the same letter.
  if (message.message == WM_SYSCHAR && FMenus.MainMenuHasMnemonic(static_cast<wchar_t>(message.wParam))) return false;
  return IsDialogMessageW(FWindow, &message) != FALSE;
}

// --------------------------------------------------------------- drawing

void TMainWindow::PaintTotals(HDC dc) {
  RECT client;
  GetClientRect(FTotals, &client);
  FillSolid(dc, client, PageColor);
  SetBkMode(dc, TRANSPARENT);
  const int top = Scale(TotalsTop, FDpi);
  const int height = Scale(TotalsFieldHeight, FDpi);
  for (std::size_t i = 0; i < TotalLabels.size(); ++i) {
    const int left = Scale(TotalsLefts[i], FDpi);
    const int right = left + Scale(TotalsFieldWidth, FDpi);
    SIZE label{};
    {
      TSelect font(dc, FFonts.Window);
      const std::wstring caption = Widen(TotalLabels[i]);
      GetTextExtentPoint32W(dc, caption.c_str(), static_cast<int>(caption.size()), &label);
      RECT text = {left, top, right, top + height};
      SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
      DrawTextW(dc, caption.c_str(), -1, &text, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
    }
    RECT field = {left + label.cx + Scale(6, FDpi), top, right, top + height};
    if (field.right - field.left < Scale(24, FDpi)) field.left = field.right - Scale(24, FDpi);
    FillSolid(dc, field, GetSysColor(COLOR_WINDOW));
    FrameSolid(dc, field, GetSysColor(COLOR_BTNSHADOW));
    RECT value = field;
    InflateRect(&value, -Scale(4, FDpi), 0);
    TSelect font(dc, FTotalBold[i] ? FFonts.LargeBold : FFonts.Large);
    const std::wstring text = Widen(FTotalTexts[i]);
    DrawTextW(dc, text.c_str(), -1, &value, DT_SINGLELINE | DT_VCENTER | DT_RIGHT | DT_NOPREFIX);
  }
}

void TMainWindow::DrawTab(const DRAWITEMSTRUCT& item) {
  const HDC dc = item.hDC;
  const bool selected = (item.itemState & ODS_SELECTED) != 0;
  RECT r = item.rcItem;
  FillSolid(dc, r, selected ? PageColor : GetSysColor(COLOR_INACTIVEBORDER));
  if (selected) FillSolid(dc, {r.left, r.top, r.right, r.top + Scale(3, FDpi)}, HighlightBar);
  if (item.itemID < PageCaptions.size()) {
    TSelect font(dc, selected ? FFonts.WindowBold : FFonts.Window);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
    if (selected) r.top += Scale(2, FDpi);
    DrawTextW(dc, Widen(PageCaptions[item.itemID]).c_str(), -1, &r,
              DT_SINGLELINE | DT_VCENTER | DT_CENTER | DT_NOPREFIX);
  }
}

void TMainWindow::ShowPage(int page) {
  for (std::size_t i = 0; i < FPagePanels.size(); ++i) {
    ShowWindow(FPagePanels[i], static_cast<int>(i) == page ? SW_SHOW : SW_HIDE);
  }
}

// ---------------------------------------------------------------- IMainView

void TMainWindow::SetCaption(const std::string& caption) { SetWindowTextW(FWindow, Widen(caption).c_str()); }

void TMainWindow::SetStatusFields(const std::string& product, const std::string& version) {
  FStatusProduct = product;
  FStatusVersion = version;
  FStatusOwner.clear();
  LayoutStatusBar();
}

void TMainWindow::SetChangeStatus(const std::string& text) {
  FStatusChanges = text;
  LayoutStatusBar();
}

int TMainWindow::StatusTextWidth(const std::wstring& text) const {
  int width = Scale(100, FDpi);
  if (const HDC dc = GetDC(FStatus)) {
    TSelect font(dc, FFonts.Window);
    SIZE extent{};
    GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &extent);
    width = extent.cx + Scale(16, FDpi);
    ReleaseDC(FStatus, dc);
  }
  return width;
}

void TMainWindow::LayoutStatusBar() {
  const std::wstring product = Widen(FStatusProduct);
  const std::wstring version = Widen(FStatusVersion);
  const std::wstring changes = Widen(FStatusChanges);
  const int versionEnd = StatusTextWidth(product) + Scale(VersionFieldWidth, FDpi);
  const int changesEnd = versionEnd + (changes.empty() ? 0 : StatusTextWidth(changes));
  int edges[4] = {versionEnd - Scale(VersionFieldWidth, FDpi), versionEnd, changesEnd, -1};
  SendMessageW(FStatus, SB_SETPARTS, 4, reinterpret_cast<LPARAM>(edges));
  // A leading tab centres the text.
  SendMessageW(FStatus, SB_SETTEXTW, StatusProductField, reinterpret_cast<LPARAM>((L"\t" + product).c_str()));
  SendMessageW(FStatus, SB_SETTEXTW, StatusVersionField, reinterpret_cast<LPARAM>((L"\t" + version).c_str()));
  // An empty field is no field: it draws no border either.
  SendMessageW(FStatus, SB_SETTEXTW, StatusChangesField | (changes.empty() ? SBT_NOBORDERS : 0),
               reinterpret_cast<LPARAM>(changes.c_str()));
  SendMessageW(FStatus, SB_SETTEXTW, StatusOwnerField | SBT_NOBORDERS, reinterpret_cast<LPARAM>(FStatusOwner.c_str()));
}

void TMainWindow::SetModChordItems(const std::vector<std::string>& captions) {
  FGroupBar.SetItems(TGroupBar::grModKeys, captions);
}

void TMainWindow::SetKeyGroupItems(const std::vector<std::string>& captions) {
  FGroupBar.SetItems(TGroupBar::grKeyGroups, captions);
}

void TMainWindow::SetGroupRows(const std::vector<TGroupRow>& rows) {
  SendMessageW(FGroups, WM_SETREDRAW, FALSE, 0);
  ListView_DeleteAllItems(FGroups);
  for (std::size_t i = 0; i < rows.size(); ++i) {
    for (std::size_t column = 0; column < rows[i].size(); ++column) {
      std::wstring text = Widen(rows[i][column]);
      LVITEMW item{};
      item.mask = LVIF_TEXT;
      item.iItem = static_cast<int>(i);
      item.iSubItem = static_cast<int>(column);
      item.pszText = text.data();
      SendMessageW(FGroups, column == 0 ? LVM_INSERTITEMW : LVM_SETITEMTEXTW, column == 0 ? 0 : i,
                   reinterpret_cast<LPARAM>(&item));
    }
  }
  SendMessageW(FGroups, WM_SETREDRAW, TRUE, 0);
  InvalidateRect(FGroups, nullptr, TRUE);
}

void TMainWindow::SetHelpText(const std::string& text) { SetWindowTextW(FHelp, Widen(text).c_str()); }

bool TMainWindow::ModChordTicked(TModChord chord) const { return FGroupBar.Ticked(TGroupBar::grModKeys, chord); }

void TMainWindow::SetModChordTicked(TModChord chord, bool ticked) {
  FGroupBar.SetTicked(TGroupBar::grModKeys, chord, ticked);
}

bool TMainWindow::KeyGroupTicked(TKeyGroup group) const { return FGroupBar.Ticked(TGroupBar::grKeyGroups, group); }

void TMainWindow::SetKeyGroupTicked(TKeyGroup group, bool ticked) {
  FGroupBar.SetTicked(TGroupBar::grKeyGroups, group, ticked);
}

void TMainWindow::SetResultRows(const std::vector<TResultRow>& rows) {
  FRows = &rows;
  // An empty list has no selection and no focused row; changing the state of
  // every row one by one would cost a redraw request per row.
  ListView_SetItemCountEx(FHotkeys, 0, LVSICF_NOINVALIDATEALL);
  // The list asks for the cells it shows, so it is drawn once, whatever the number of rows.
  ListView_SetItemCountEx(FHotkeys, static_cast<int>(rows.size()), 0);
  if (!rows.empty()) {
    ListView_SetItemState(FHotkeys, 0, LVIS_FOCUSED, LVIS_FOCUSED);
    ListView_EnsureVisible(FHotkeys, 0, FALSE);
  }
  ShowOwnerStatus(rows.empty() ? -1 : 0);
  InvalidateRect(FHotkeys, nullptr, TRUE);
}

std::vector<int> TMainWindow::SelectedResultRows() const {
  std::vector<int> rows;
  int row = -1;
  while ((row = ListView_GetNextItem(FHotkeys, row, LVNI_SELECTED)) != -1) rows.push_back(row);
  return rows;
}

void TMainWindow::SetSelectedResultRows(const std::vector<int>& rows) {
  const int count = ListView_GetItemCount(FHotkeys);
  if (static_cast<int>(rows.size()) == count && count > 0) {
    ListView_SetItemState(FHotkeys, -1, LVIS_SELECTED, LVIS_SELECTED);
    return;
  }
  if (ListView_GetSelectedCount(FHotkeys) > 0) ListView_SetItemState(FHotkeys, -1, 0, LVIS_SELECTED);
  for (int row : rows) {
    if (row >= 0 && row < count) ListView_SetItemState(FHotkeys, row, LVIS_SELECTED, LVIS_SELECTED);
  }
}

void TMainWindow::SetSortMarker(int column, TSortDirection direction) {
  const HWND header = ListView_GetHeader(FHotkeys);
  const int count = Header_GetItemCount(header);
  for (int i = 0; i < count; ++i) {
    HDITEMW item{};
    item.mask = HDI_FORMAT;
    Header_GetItem(header, i, &item);
    const int old = item.fmt;
    item.fmt &= ~(HDF_SORTUP | HDF_SORTDOWN);
    if (i == column && direction == TSortDirection::Ascending) item.fmt |= HDF_SORTUP;
    if (i == column && direction == TSortDirection::Descending) item.fmt |= HDF_SORTDOWN;
    if (item.fmt != old) Header_SetItem(header, i, &item);
  }
}

void TMainWindow::SetTotal(TTotalField field, const std::string& text) {
  FTotalTexts[static_cast<std::size_t>(field)] = text;
  InvalidateRect(FTotals, nullptr, FALSE);
}

void TMainWindow::SetTotalBold(TTotalField field, bool bold) {
  FTotalBold[static_cast<std::size_t>(field)] = bold;
  InvalidateRect(FTotals, nullptr, FALSE);
}

void TMainWindow::SetGridlines(bool on) {
  for (HWND list : {FHotkeys, FGroups}) {
    ListView_SetExtendedListViewStyleEx(list, LVS_EX_GRIDLINES, on ? LVS_EX_GRIDLINES : 0);
  }
}

void TMainWindow::ActionChanged(TActionId id, const TAction& action) {
  FMenus.Update(id, action);
  if (id == aTestHotkeys) FGroupBar.SetButton(StripAccelerator(action.Caption), action.Enabled);
}

void TMainWindow::SetActivePage(TPage page) {
  TabCtrl_SetCurSel(FPages, static_cast<int>(page));
  ShowPage(static_cast<int>(page));
}

void TMainWindow::FocusResults() {
  if (IsWindowVisible(FWindow)) SetFocus(FHotkeys);
}

void TMainWindow::SetBusy(bool busy) {
  FBusy += busy ? 1 : -1;
  if (FBusy > 0) {
    SetCursor(LoadCursorW(nullptr, IDC_WAIT));
    return;
  }
  FBusy = 0;
  // The window under the mouse chooses its cursor again.
  POINT point;
  GetCursorPos(&point);
  if (const HWND under = WindowFromPoint(point); under && (under == FWindow || IsChild(FWindow, under))) {
    const auto hit = SendMessageW(under, WM_NCHITTEST, 0, MAKELPARAM(point.x, point.y));
    SendMessageW(under, WM_SETCURSOR, reinterpret_cast<WPARAM>(under), MAKELPARAM(hit, WM_MOUSEMOVE));
  } else {
    SetCursor(LoadCursorW(nullptr, IDC_ARROW));
  }
}

void TMainWindow::Close() { PostMessageW(FWindow, WM_CLOSE, 0, 0); }

}  // namespace qv::ui::win32
