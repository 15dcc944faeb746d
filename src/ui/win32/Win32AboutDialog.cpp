#include "ui/win32/Win32AboutDialog.h"

#include <commctrl.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/win32/WideString.h"
#include "ui/win32/Win32Gui.h"

namespace qv::ui::win32 {

using platform::win32::Widen;

namespace {

constexpr wchar_t DialogClassName[] = L"QuorvelAboutDialog";
constexpr wchar_t ClickTextClassName[] = L"QuorvelClickText";

constexpr UINT IdToggle = 100;
constexpr UINT IdLink = 101;

// Sizes at 96 dpi.
constexpr int Margin = 12;
constexpr int HeaderPadding = 10;
constexpr int IconSize = 32;
constexpr int IconGap = 10;
constexpr int ButtonWidth = 75;
constexpr int ButtonHeight = 23;
constexpr int StripPadding = 10;
constexpr int MinWidth = 360;
constexpr int MaxWidth = 640;

constexpr COLORREF LinkColor = RGB(0, 102, 204);
constexpr COLORREF SeparatorColor = RGB(223, 223, 223);

// A piece of text that acts as a button: the "More information" toggle with
// its arrow, and the underlined link.
struct TClickText {
  bool IsLink = false;
  bool Expanded = false;
  HFONT Font = nullptr;
};

LRESULT CALLBACK ClickTextProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* data = reinterpret_cast<TClickText*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  switch (message) {
    case WM_NCCREATE:
      SetWindowLongPtrW(window, GWLP_USERDATA,
                        reinterpret_cast<LONG_PTR>(reinterpret_cast<const CREATESTRUCTW*>(lParam)->lpCreateParams));
      break;
    case WM_SETCURSOR:
      if (data && data->IsLink) {
        SetCursor(LoadCursorW(nullptr, IDC_HAND));
        return TRUE;
      }
      break;
    case WM_GETDLGCODE: {
      // Enter presses the focused text instead of the dialog's default button.
      const auto* msg = reinterpret_cast<const MSG*>(lParam);
      return msg && msg->message == WM_KEYDOWN && msg->wParam == VK_RETURN ? DLGC_WANTMESSAGE : 0;
    }
    case WM_KEYDOWN:
      if (wParam != VK_SPACE && wParam != VK_RETURN) break;
      [[fallthrough]];
    case WM_LBUTTONUP:
      SendMessageW(GetParent(window), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(window), BN_CLICKED),
                   reinterpret_cast<LPARAM>(window));
      return 0;
    case WM_LBUTTONDOWN:
      SetFocus(window);
      return 0;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
      InvalidateRect(window, nullptr, TRUE);
      return 0;
    case WM_ERASEBKGND:
      return 1;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      const HDC dc = BeginPaint(window, &ps);
      RECT client;
      GetClientRect(window, &client);
      FillSolid(dc, client, GetSysColor(COLOR_BTNFACE));
      if (data) {
        const std::wstring text = WindowText(window);
        TSelect font(dc, data->Font);
        SetBkMode(dc, TRANSPARENT);
        RECT r = client;
        if (!data->IsLink) {
          // A small arrow in a circle: down to show more, up to show less.
          const int size = std::min<int>(client.bottom - client.top, 19 * static_cast<int>(WindowDpi(window)) / 96);
          const int cx = size / 2;
          const int cy = (client.bottom - client.top) / 2;
          HPEN pen = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_BTNSHADOW));
          {
            TSelect selectPen(dc, pen);
            TSelect brush(dc, GetSysColorBrush(COLOR_WINDOW));
            Ellipse(dc, cx - size / 2, cy - size / 2, cx + size / 2, cy + size / 2);
          }
          DeleteObject(pen);
          const int a = std::max(2, size / 5);
          POINT arrow[3];
          if (data->Expanded) {
            arrow[0] = {cx - a, cy + a / 2};
            arrow[1] = {cx + a, cy + a / 2};
            arrow[2] = {cx, cy - a / 2 - 1};
          } else {
            arrow[0] = {cx - a, cy - a / 2};
            arrow[1] = {cx + a, cy - a / 2};
            arrow[2] = {cx, cy + a / 2 + 1};
          }
          HBRUSH fill = CreateSolidBrush(GetSysColor(COLOR_BTNTEXT));
          HPEN edge = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_BTNTEXT));
          {
            TSelect selectBrush(dc, fill);
            TSelect selectPen(dc, edge);
            Polygon(dc, arrow, 3);
          }
          DeleteObject(fill);
          DeleteObject(edge);
          r.left += size + size / 3;
        }
        SetTextColor(dc, data->IsLink ? LinkColor : GetSysColor(COLOR_BTNTEXT));
        RECT measured = r;
        DrawTextW(dc, text.c_str(), -1, &measured, DT_SINGLELINE | DT_NOPREFIX | DT_CALCRECT);
        const int top = (client.bottom - client.top - (measured.bottom - measured.top)) / 2;
        RECT textRect = {r.left, top, measured.right, top + measured.bottom - measured.top};
        DrawTextW(dc, text.c_str(), -1, &textRect, DT_SINGLELINE | DT_NOPREFIX);
        if (GetFocus() == window) {
          InflateRect(&textRect, 1, 0);
          DrawFocusRect(dc, &textRect);
        }
      }
      EndPaint(window, &ps);
      return 0;
    }
    default:
      break;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

class TAboutWindow {
 public:
  TAboutWindow(HWND owner, TMasterDataModule& module) : FOwner(owner), FModule(module), FAbout(module.jsDlgAbout()) {}

  void Run();

 private:
  static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam);
  void CreateFonts();
  void Layout(bool keepCentre);
  void Paint(HDC dc);
  int LineWidth(HDC dc, const std::string& line, HFONT normal, HFONT bold) const;
  void DrawLine(HDC dc, int x, int y, const std::string& line, HFONT normal, HFONT bold) const;
  int LineHeight(HFONT font) const;
  void Toggle();
  int S(int pixels) const { return Scale(pixels, FDpi); }

  HWND FOwner;
  TMasterDataModule& FModule;
  const TAboutDialog& FAbout;
  HWND FWindow = nullptr;
  HWND FToggle = nullptr;
  HWND FLink = nullptr;
  HWND FClose = nullptr;
  bool FDone = false;
  bool FExpanded = false;
  UINT FDpi = 96;
  TClickText FToggleData;
  TClickText FLinkData{true};
  TFont FDialogFont, FDialogBold, FInstructionFont, FHeaderFont, FExpandedFont, FExpandedBold, FLinkFont;
  HICON FIcon = nullptr;
  HICON FSmallIcon = nullptr;
  // Layout, in client pixels.
  int FWidth = 0;
  int FHeaderBottom = 0;
  int FContentBottom = 0;
  int FStripBottom = 0;
  int FExpandedTop = 0;
  int FInstructionTop = 0;
  int FContentTop = 0;
};

void TAboutWindow::CreateFonts() {
  FDialogFont.Reset(CreateUiFontPx(L"Segoe UI", -12, false, FDpi));
  FDialogBold.Reset(CreateUiFontPx(L"Segoe UI", -12, true, FDpi));
  FInstructionFont.Reset(CreateUiFontPx(L"Segoe UI", -16, true, FDpi));
  FHeaderFont.Reset(CreateUiFontPx(L"Verdana", -16, true, FDpi));
  FExpandedFont.Reset(CreateUiFontPx(L"Segoe UI", -12, false, FDpi));
  FExpandedBold.Reset(CreateUiFontPx(L"Segoe UI", -12, true, FDpi));
  FLinkFont.Reset(CreateUiFontPx(L"Segoe UI", -12, false, FDpi, true));
}

int TAboutWindow::LineHeight(HFONT font) const {
  const HDC dc = GetDC(FWindow);
  TEXTMETRICW metrics{};
  {
    TSelect select(dc, font);
    GetTextMetricsW(dc, &metrics);
  }
  ReleaseDC(FWindow, dc);
  return metrics.tmHeight + metrics.tmExternalLeading;
}

int TAboutWindow::LineWidth(HDC dc, const std::string& line, HFONT normal, HFONT bold) const {
  int width = 0;
  for (const TTextSpan& span : BoldSpans(line)) {
    TSelect font(dc, span.Bold ? bold : normal);
    const std::wstring text = Widen(span.Text);
    SIZE extent{};
    GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &extent);
    width += extent.cx;
  }
  return width;
}

void TAboutWindow::DrawLine(HDC dc, int x, int y, const std::string& line, HFONT normal, HFONT bold) const {
  for (const TTextSpan& span : BoldSpans(line)) {
    TSelect font(dc, span.Bold ? bold : normal);
    const std::wstring text = Widen(span.Text);
    TextOutW(dc, x, y, text.c_str(), static_cast<int>(text.size()));
    SIZE extent{};
    GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &extent);
    x += extent.cx;
  }
}

void TAboutWindow::Layout(bool keepCentre) {
  const int contentLine = LineHeight(FDialogFont);
  const int expandedLine = LineHeight(FExpandedFont);
  const int textLeft = S(Margin + IconSize + IconGap);

  // Wide enough for the longest line, within reason.
  const HDC dc = GetDC(FWindow);
  int widest = LineWidth(dc, FAbout.Instruction, FInstructionFont, FInstructionFont);
  for (const std::string& line : FAbout.Content) widest = std::max(widest, LineWidth(dc, line, FDialogFont, FDialogBold));
  int expandedWidest = 0;
  for (const std::string& line : FAbout.ExpandedLines) {
    expandedWidest = std::max(expandedWidest, LineWidth(dc, line, FExpandedFont, FExpandedBold));
  }
  ReleaseDC(FWindow, dc);
  FWidth = std::clamp(std::max(textLeft + widest, S(Margin) + expandedWidest) + S(Margin) * 2, S(MinWidth),
                      S(MaxWidth));

  FHeaderBottom = LineHeight(FHeaderFont) + S(HeaderPadding) * 2;
  FInstructionTop = FHeaderBottom + S(Margin);
  FContentTop = FInstructionTop + LineHeight(FInstructionFont) + S(8);
  const int contentHeight = static_cast<int>(FAbout.Content.size()) * contentLine;
  FContentBottom = std::max(FContentTop + contentHeight, FInstructionTop + S(IconSize)) + S(Margin) + S(4);

  const int buttonHeight = S(ButtonHeight);
  FStripBottom = FContentBottom + buttonHeight + S(StripPadding) * 2;
  const int stripTop = FContentBottom + S(StripPadding);
  MoveWindow(FClose, FWidth - S(Margin) - S(ButtonWidth), stripTop, S(ButtonWidth), buttonHeight, TRUE);
  MoveWindow(FToggle, S(Margin), stripTop, S(150), buttonHeight, TRUE);

  FExpandedTop = FStripBottom + S(8);
  int y = FExpandedTop;
  if (FExpanded) y += static_cast<int>(FAbout.ExpandedLines.size()) * expandedLine + S(6);
  const int linkHeight = LineHeight(FLinkFont) + S(4);
  MoveWindow(FLink, S(Margin), y, S(150), linkHeight, TRUE);
  const int clientHeight = y + linkHeight + S(10);

  RECT frame = {0, 0, FWidth, clientHeight};
  AdjustWindowRectEx(&frame, static_cast<DWORD>(GetWindowLongPtrW(FWindow, GWL_STYLE)), FALSE,
                     static_cast<DWORD>(GetWindowLongPtrW(FWindow, GWL_EXSTYLE)));
  const int width = frame.right - frame.left;
  const int height = frame.bottom - frame.top;
  if (keepCentre) {
    // Centred on the owner, inside the owner's monitor.
    RECT owner;
    GetWindowRect(FOwner, &owner);
    MONITORINFO monitor{};
    monitor.cbSize = sizeof(monitor);
    GetMonitorInfoW(MonitorFromWindow(FOwner, MONITOR_DEFAULTTONEAREST), &monitor);
    const RECT& work = monitor.rcWork;
    int x = owner.left + (owner.right - owner.left - width) / 2;
    int top = owner.top + (owner.bottom - owner.top - height) / 2;
    x = std::clamp<int>(x, work.left, std::max<int>(work.left, work.right - width));
    top = std::clamp<int>(top, work.top, std::max<int>(work.top, work.bottom - height));
    SetWindowPos(FWindow, nullptr, x, top, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
  } else {
    SetWindowPos(FWindow, nullptr, 0, 0, width, height, SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOMOVE);
  }
  InvalidateRect(FWindow, nullptr, TRUE);
}

void TAboutWindow::Paint(HDC dc) {
  RECT client;
  GetClientRect(FWindow, &client);
  SetBkMode(dc, TRANSPARENT);

  // Header band.
  RECT header = {0, 0, client.right, FHeaderBottom};
  FillGradient(dc, header, ToColorRef(FAbout.HeaderStart), ToColorRef(FAbout.HeaderEnd), true);
  {
    TSelect font(dc, FHeaderFont);
    SetTextColor(dc, ToColorRef(FAbout.HeaderTextColor));
    RECT text = header;
    text.left += S(Margin);
    const std::wstring headerText = Widen(FAbout.HeaderText);
    DrawTextW(dc, headerText.c_str(), -1, &text, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
  }

  // Content on the window colour: picture, instruction, lines.
  FillSolid(dc, {0, FHeaderBottom, client.right, FContentBottom}, GetSysColor(COLOR_WINDOW));
  if (FIcon) DrawIconEx(dc, S(Margin), FInstructionTop, FIcon, S(IconSize), S(IconSize), 0, nullptr, DI_NORMAL);
  const int textLeft = S(Margin + IconSize + IconGap);
  {
    TSelect font(dc, FInstructionFont);
    SetTextColor(dc, ToColorRef(FAbout.InstructionColor));
    const std::wstring instruction = Widen(FAbout.Instruction);
    TextOutW(dc, textLeft, FInstructionTop, instruction.c_str(), static_cast<int>(instruction.size()));
  }
  SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
  const int contentLine = LineHeight(FDialogFont);
  int y = FContentTop;
  for (const std::string& line : FAbout.Content) {
    DrawLine(dc, textLeft, y, line, FDialogFont, FDialogBold);
    y += contentLine;
  }

  // The button strip and the footer below it.
  FillSolid(dc, {0, FContentBottom, client.right, client.bottom}, GetSysColor(COLOR_BTNFACE));
  FillSolid(dc, {0, FContentBottom, client.right, FContentBottom + 1}, SeparatorColor);
  FillSolid(dc, {0, FStripBottom, client.right, FStripBottom + 1}, SeparatorColor);
  FillSolid(dc, {0, FStripBottom + 1, client.right, FStripBottom + 2}, GetSysColor(COLOR_WINDOW));
  if (FExpanded) {
    SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
    const int expandedLine = LineHeight(FExpandedFont);
    int line = FExpandedTop;
    for (const std::string& text : FAbout.ExpandedLines) {
      DrawLine(dc, S(Margin), line, text, FExpandedFont, FExpandedBold);
      line += expandedLine;
    }
  }
}

void TAboutWindow::Toggle() {
  FExpanded = !FExpanded;
  FToggleData.Expanded = FExpanded;
  SetWindowTextW(FToggle, Widen(FExpanded ? FAbout.CollapseText : FAbout.ExpandText).c_str());
  InvalidateRect(FToggle, nullptr, TRUE);
  Layout(false);
}

LRESULT CALLBACK TAboutWindow::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    auto* self = static_cast<TAboutWindow*>(reinterpret_cast<const CREATESTRUCTW*>(lParam)->lpCreateParams);
    self->FWindow = window;
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
  }
  auto* self = reinterpret_cast<TAboutWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (!self) return DefWindowProcW(window, message, wParam, lParam);
  try {
    return self->Handle(message, wParam, lParam);
  } catch (...) {
    // The link's failure is silent, and nothing else here can fail.
    return 0;
  }
}

LRESULT TAboutWindow::Handle(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_PAINT: {
      PAINTSTRUCT ps;
      const HDC dc = BeginPaint(FWindow, &ps);
      Paint(dc);
      EndPaint(FWindow, &ps);
      return 0;
    }
    case WM_ERASEBKGND:
      return 1;
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case IDOK:
        case IDCANCEL:
          FDone = true;
          return 0;
        case IdToggle:
          Toggle();
          return 0;
        case IdLink: {
          bool handled = false;
          FModule.jsDlgAboutHelpLinkClick(handled);
          return 0;
        }
        default:
          return 0;
      }
    case WM_CLOSE:
      FDone = true;
      return 0;
    default:
      return DefWindowProcW(FWindow, message, wParam, lParam);
  }
}

void TAboutWindow::Run() {
  const HINSTANCE instance = GetModuleHandleW(nullptr);
  RegisterClassOnce(instance, DialogClassName, WindowProc);
  RegisterClassOnce(instance, ClickTextClassName, ClickTextProc);

  FDpi = WindowDpi(FOwner);
  CreateFonts();
  FToggleData.Font = FDialogFont;
  FLinkData.Font = FLinkFont;
  FIcon = static_cast<HICON>(LoadImageW(instance, MAKEINTRESOURCEW(1), IMAGE_ICON, S(IconSize), S(IconSize), 0));
  FSmallIcon = LoadAppIcon(true, FDpi);

  FWindow = CreateWindowExW(WS_EX_DLGMODALFRAME | WS_EX_CONTROLPARENT, DialogClassName, Widen(FAbout.Title).c_str(),
                            WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN, 0, 0, 0, 0, FOwner, nullptr, instance,
                            this);
  if (!FWindow) return;
  if (FSmallIcon) SendMessageW(FWindow, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(FSmallIcon));
  FToggle = CreateWindowExW(0, ClickTextClassName, Widen(FAbout.ExpandText).c_str(), WS_CHILD | WS_VISIBLE | WS_TABSTOP,
                            0, 0, 0, 0, FWindow, reinterpret_cast<HMENU>(static_cast<UINT_PTR>(IdToggle)), instance,
                            &FToggleData);
  FLink = CreateWindowExW(0, ClickTextClassName, Widen(FAbout.HelpLinkText).c_str(), WS_CHILD | WS_VISIBLE | WS_TABSTOP,
                          0, 0, 0, 0, FWindow, reinterpret_cast<HMENU>(static_cast<UINT_PTR>(IdLink)), instance,
                          &FLinkData);
  FClose = CreateWindowExW(0, WC_BUTTONW, Widen(FAbout.CloseText).c_str(),
                           WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 0, 0, 0, 0, FWindow,
                           reinterpret_cast<HMENU>(static_cast<UINT_PTR>(IDCANCEL)), instance, nullptr);
  SendMessageW(FClose, WM_SETFONT, reinterpret_cast<WPARAM>(FDialogFont.Get()), FALSE);
  Layout(true);

  // Modal: the owner takes no input until the box is closed.
  EnableWindow(FOwner, FALSE);
  ShowWindow(FWindow, SW_SHOW);
  SetFocus(FClose);
  MSG message;
  bool quit = false;
  while (!FDone) {
    const BOOL got = GetMessageW(&message, nullptr, 0, 0);
    if (got <= 0) {
      quit = got == 0;
      break;
    }
    if (!IsDialogMessageW(FWindow, &message)) {
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
  }
  // The owner is enabled before the box goes, so it gets the activation back.
  EnableWindow(FOwner, TRUE);
  DestroyWindow(FWindow);
  if (FIcon) DestroyIcon(FIcon);
  if (FSmallIcon) DestroyIcon(FSmallIcon);
  if (quit) PostQuitMessage(static_cast<int>(message.wParam));
}

}  // namespace

void ShowAboutDialog(HWND owner, TMasterDataModule& module) {
  TAboutWindow window(owner, module);
  window.Run();
}

}  // namespace qv::ui::win32
