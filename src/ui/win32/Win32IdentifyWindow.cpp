#include "ui/win32/Win32IdentifyWindow.h"

#include <commctrl.h>

#include <algorithm>

#include "platform/Exception.h"
#include "platform/win32/WideString.h"
#include "ui/ViewTexts.h"

namespace qv::ui::win32 {

namespace {

using platform::win32::Widen;

constexpr wchar_t IdentifyClassName[] = L"QuorvelIdentify";
constexpr UINT_PTR TickTimer = 1;
constexpr int KeepId = 101;
constexpr int CloseId = 102;
// Margins, spacing and control heights at 96 dpi.
constexpr int Margin = 8;
constexpr int Spacing = 6;
constexpr int ExplanationHeight = 44;
constexpr int LineHeight = 17;
constexpr int ButtonWidth = 75;
constexpr int ButtonHeight = 23;

}  // namespace

TIdentifyWindow::TIdentifyWindow(HINSTANCE instance, HWND owner, const TIdentifyDialogRequest& request, TEvents events)
    : FEvents(std::move(events)), FOffersKeep(request.OffersKeepFromActing) {
  const UINT ownerDpi = WindowDpi(owner);
  RegisterClassOnce(instance, IdentifyClassName, Proc, reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1),
                    LoadAppIcon(false, ownerDpi), LoadAppIcon(true, ownerDpi));
  // Owned by the main window: above it, and not a child, so that the main
  // window's shortcuts never see the keys pressed here.
  FWindow = CreateWindowExW(WS_EX_DLGMODALFRAME, IdentifyClassName, Widen(request.Title).c_str(),
                            WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_CLIPCHILDREN, CW_USEDEFAULT,
                            CW_USEDEFAULT, 0, 0, owner, nullptr, instance, this);
  if (!FWindow) throw Exception("Cannot create the identification window");
  FDpi = WindowDpi(FWindow);
  FFonts.Create(FDpi);
  CreateControls(request);

  // The client size of the layout, centred on the owner.
  RECT frame{0, 0, Scale(IdentifyClientWidth, FDpi), Scale(IdentifyClientHeight, FDpi)};
  AdjustWindowRectEx(&frame, static_cast<DWORD>(GetWindowLongPtrW(FWindow, GWL_STYLE)), FALSE,
                     static_cast<DWORD>(GetWindowLongPtrW(FWindow, GWL_EXSTYLE)));
  RECT ownerRect{};
  GetWindowRect(owner, &ownerRect);
  const int width = frame.right - frame.left;
  const int height = frame.bottom - frame.top;
  SetWindowPos(FWindow, nullptr, ownerRect.left + (ownerRect.right - ownerRect.left - width) / 2,
               ownerRect.top + (ownerRect.bottom - ownerRect.top - height) / 2, width, height, SWP_NOZORDER);
  Layout();
  ShowWindow(FWindow, SW_SHOW);
  SetFocus(FList);
  SetTimer(FWindow, TickTimer, static_cast<UINT>(IdentifyTickMilliseconds), nullptr);
}

TIdentifyWindow::~TIdentifyWindow() {
  if (FWindow) {
    // Destroyed by its owner: no word to the controller.
    FEvents = {};
    DestroyWindow(FWindow);
  }
}

void TIdentifyWindow::CreateControls(const TIdentifyDialogRequest& request) {
  const HINSTANCE instance = reinterpret_cast<HINSTANCE>(GetWindowLongPtrW(FWindow, GWLP_HINSTANCE));
  auto create = [&](DWORD exStyle, const wchar_t* className, const std::wstring& text, DWORD style, int id) {
    HWND control = CreateWindowExW(exStyle, className, text.c_str(), WS_CHILD | WS_VISIBLE | style, 0, 0, 0, 0, FWindow,
                                   reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), instance, nullptr);
    SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(FFonts.Window.Get()), FALSE);
    return control;
  };
  FExplanation = create(0, WC_STATICW, Widen(request.Explanation), SS_LEFT | SS_NOPREFIX, 0);
  FList = create(WS_EX_CLIENTEDGE, WC_LISTVIEWW, L"",
                 WS_TABSTOP | LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS | LVS_NOSORTHEADER, 0);
  ListView_SetExtendedListViewStyle(FList, LVS_EX_FULLROWSELECT | LVS_EX_DOUBLEBUFFER | LVS_EX_LABELTIP);
  SetListColumns(FList, IdentifyListColumns, FDpi);
  // Neither the box nor the button is a tab stop: the presses are meant for
  // the list, and a space must not tick the box.
  FKeep = create(0, WC_BUTTONW, Widen(KeepFromActingCaption), BS_AUTOCHECKBOX, KeepId);
  SendMessageW(FKeep, BM_SETCHECK, request.KeepFromActing ? BST_CHECKED : BST_UNCHECKED, 0);
  ShowWindow(FKeep, request.OffersKeepFromActing ? SW_SHOW : SW_HIDE);
  FStatus = create(0, WC_STATICW, L"", SS_LEFT | SS_NOPREFIX | SS_ENDELLIPSIS, 0);
  FClose = create(0, WC_BUTTONW, Widen(IdentifyCloseCaption), BS_PUSHBUTTON, CloseId);
}

void TIdentifyWindow::Layout() {
  RECT client{};
  GetClientRect(FWindow, &client);
  const int margin = Scale(Margin, FDpi);
  const int spacing = Scale(Spacing, FDpi);
  const int width = client.right - 2 * margin;
  const int line = Scale(LineHeight, FDpi);
  const int buttonWidth = Scale(ButtonWidth, FDpi);
  const int buttonHeight = Scale(ButtonHeight, FDpi);
  // The explanation is as high as its lines at this width, at least the default.
  int explanationHeight = Scale(ExplanationHeight, FDpi);
  {
    const std::wstring text = WindowText(FExplanation);
    const HDC dc = GetDC(FExplanation);
    RECT needed{0, 0, std::max(1, width), 0};
    {
      TSelect font(dc, FFonts.Window);
      DrawTextW(dc, text.c_str(), -1, &needed, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
    }
    ReleaseDC(FExplanation, dc);
    explanationHeight = std::max(explanationHeight, static_cast<int>(needed.bottom));
  }
  int top = margin;
  MoveWindow(FExplanation, margin, top, width, explanationHeight, TRUE);
  top += explanationHeight + spacing;
  const int bottomRow = client.bottom - margin - buttonHeight;
  const int keepHeight = FOffersKeep ? line + spacing : 0;
  const int listHeight = std::max(line, bottomRow - spacing - keepHeight - top);
  MoveWindow(FList, margin, top, width, listHeight, TRUE);
  top += listHeight + spacing;
  MoveWindow(FKeep, margin, top, width, line, TRUE);
  MoveWindow(FStatus, margin, bottomRow + (buttonHeight - line) / 2, width - buttonWidth - spacing, line, TRUE);
  MoveWindow(FClose, client.right - margin - buttonWidth, bottomRow, buttonWidth, buttonHeight, TRUE);
}

void TIdentifyWindow::BringToFront() {
  if (!FWindow) return;
  ShowWindow(FWindow, SW_SHOWNORMAL);
  SetForegroundWindow(FWindow);
  SetFocus(FList);
}

void TIdentifyWindow::PutRowFirst(const TIdentifyRow& row, int replaces) {
  if (!FWindow) return;
  if (replaces >= 0) ListView_DeleteItem(FList, replaces);
  const int index = 0;
  std::wstring first = Widen(row[0]);
  LVITEMW item{};
  item.mask = LVIF_TEXT;
  item.iItem = index;
  item.pszText = first.data();
  ListView_InsertItem(FList, &item);
  for (int column = 1; column < IdentifyColumnCount; ++column) {
    std::wstring text = Widen(row[static_cast<std::size_t>(column)]);
    ListView_SetItemText(FList, index, column, text.data());
  }
  ListView_SetItemState(FList, -1, 0, LVIS_SELECTED | LVIS_FOCUSED);
  ListView_SetItemState(FList, index, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  ListView_EnsureVisible(FList, index, FALSE);
}

void TIdentifyWindow::SetStatus(const std::string& text) {
  if (FWindow) SetWindowTextW(FStatus, Widen(text).c_str());
}

LRESULT CALLBACK TIdentifyWindow::Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    auto* self = static_cast<TIdentifyWindow*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
    self->FWindow = window;
  }
  auto* self = reinterpret_cast<TIdentifyWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (!self) return DefWindowProcW(window, message, wParam, lParam);
  return self->Handle(message, wParam, lParam);
}

LRESULT TIdentifyWindow::Handle(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_SIZE:
      if (FList) Layout();
      return 0;
    case WM_GETMINMAXINFO: {
      auto* limits = reinterpret_cast<MINMAXINFO*>(lParam);
      limits->ptMinTrackSize = {Scale(IdentifyClientWidth / 2, FDpi), Scale(IdentifyClientHeight / 2, FDpi)};
      return 0;
    }
    case WM_TIMER:
      if (wParam == TickTimer && FEvents.Tick) FEvents.Tick();
      return 0;
    case WM_COMMAND:
      if (LOWORD(wParam) == KeepId && HIWORD(wParam) == BN_CLICKED) {
        if (FEvents.KeepFromActingChanged)
          FEvents.KeepFromActingChanged(SendMessageW(FKeep, BM_GETCHECK, 0, 0) == BST_CHECKED);
        SetFocus(FList);
        return 0;
      }
      if (LOWORD(wParam) == CloseId && HIWORD(wParam) == BN_CLICKED) {
        PostMessageW(FWindow, WM_CLOSE, 0, 0);
        return 0;
      }
      break;
    case WM_CLOSE: {
      KillTimer(FWindow, TickTimer);
      const std::function<void()> closed = std::move(FEvents.Closed);
      FEvents = {};
      DestroyWindow(FWindow);
      if (closed) closed();
      return 0;
    }
    case WM_DESTROY:
      KillTimer(FWindow, TickTimer);
      SetWindowLongPtrW(FWindow, GWLP_USERDATA, 0);
      FWindow = nullptr;
      return 0;
    default: break;
  }
  return DefWindowProcW(FWindow, message, wParam, lParam);
}

}  // namespace qv::ui::win32
