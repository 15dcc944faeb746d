#include "ui/win32/Win32GroupBar.h"

#include <commctrl.h>

#include <algorithm>

#include "platform/win32/WideString.h"

namespace qv::ui::win32 {

using platform::win32::Widen;

namespace {

constexpr wchar_t ClassName[] = L"QuorvelGroupBar";

// Sizes at 96 dpi.
constexpr int BorderSize = 8;
constexpr int CaptionHeight = 22;
constexpr int ControlLeft = 10;
constexpr int ControlWidth = 245;
constexpr std::array<int, TGroupBar::GroupCount> OpenHeights = {229, 208, 82};
constexpr std::array<int, 2> CheckGroupTops = {28, 28};
constexpr std::array<int, 2> CheckGroupHeights = {191, 169};
constexpr std::array<int, 2> CheckGroupColumns = {2, 1};
constexpr int ButtonTop = 31;
constexpr int ButtonHeight = 37;
constexpr int ButtonPicture = 32;

// The Office look: blue captions over light blue bodies.
constexpr COLORREF CheckGroupColor = RGB(214, 223, 247);
constexpr COLORREF CaptionStart = RGB(255, 255, 255);
constexpr COLORREF CaptionEnd = RGB(199, 211, 247);
constexpr COLORREF CaptionText = RGB(33, 93, 198);
constexpr COLORREF BodyColor = RGB(239, 243, 252);
constexpr COLORREF BodyFrame = RGB(255, 255, 255);
constexpr COLORREF CheckGroupFrame = RGB(169, 187, 232);
constexpr COLORREF CheckGroupText = RGB(33, 93, 198);

}  // namespace

TGroupBar::~TGroupBar() {
  if (FButtonImages) ImageList_Destroy(FButtonImages);
}

void TGroupBar::Create(HWND parent, HINSTANCE instance, UINT buttonId) {
  FInstance = instance;
  RegisterClassOnce(instance, ClassName, WindowProc);
  FWindow = CreateWindowExW(WS_EX_CONTROLPARENT, ClassName, L"", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0, 0, 0,
                            parent, nullptr, instance, this);
  FButton = CreateWindowExW(0, WC_BUTTONW, L"", WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 0, 0, 0, 0, FWindow,
                            reinterpret_cast<HMENU>(static_cast<UINT_PTR>(buttonId)), instance, nullptr);
}

LRESULT CALLBACK TGroupBar::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    static_cast<TGroupBar*>(create->lpCreateParams)->FWindow = window;
  }
  auto* self = reinterpret_cast<TGroupBar*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  return self ? self->Handle(message, wParam, lParam) : DefWindowProcW(window, message, wParam, lParam);
}

LRESULT TGroupBar::Handle(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_PAINT: {
      PAINTSTRUCT ps;
      const HDC dc = BeginPaint(FWindow, &ps);
      Paint(dc);
      EndPaint(FWindow, &ps);
      return 0;
    }
    case WM_PRINTCLIENT:
      Paint(reinterpret_cast<HDC>(wParam));
      return 0;
    case WM_ERASEBKGND:
      return 1;
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN: {
      // The check boxes and the button stand on the groups' plain body colour.
      const HDC dc = reinterpret_cast<HDC>(wParam);
      SetBkColor(dc, BodyColor);
      SetBkMode(dc, TRANSPARENT);
      SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
      return reinterpret_cast<LRESULT>(FBodyBrush.Get());
    }
    case WM_COMMAND:
    case WM_CONTEXTMENU:
      return SendMessageW(GetParent(FWindow), message, wParam, lParam);
    case WM_SIZE:
      Layout();
      InvalidateRect(FWindow, nullptr, FALSE);
      return 0;
    default:
      return DefWindowProcW(FWindow, message, wParam, lParam);
  }
}

RECT TGroupBar::GroupRect(TGroup group) const {
  int top = Scale(BorderSize, FDpi);
  for (int g = 0; g < group; ++g) top += Scale(OpenHeights[g] + BorderSize, FDpi);
  return {Scale(BorderSize, FDpi), top, Scale(DefaultWidth - BorderSize, FDpi), top + Scale(OpenHeights[group], FDpi)};
}

RECT TGroupBar::CheckGroupRect(TGroup group) const {
  const RECT g = GroupRect(group);
  const int left = g.left + Scale(ControlLeft, FDpi);
  const int top = g.top + Scale(CheckGroupTops[group], FDpi);
  return {left, top, left + Scale(ControlWidth, FDpi), top + Scale(CheckGroupHeights[group], FDpi)};
}

void TGroupBar::Paint(HDC dc) {
  RECT client;
  GetClientRect(FWindow, &client);
  FillGradient(dc, client, GetSysColor(COLOR_BTNFACE), GetSysColor(COLOR_BTNSHADOW), true);
  SetBkMode(dc, TRANSPARENT);
  for (int g = 0; g < GroupCount; ++g) {
    const RECT group = GroupRect(TGroup(g));
    RECT caption = {group.left, group.top, group.right, group.top + Scale(CaptionHeight, FDpi)};
    FillGradient(dc, caption, CaptionStart, CaptionEnd, false);
    RECT body = {group.left, caption.bottom, group.right, group.bottom};
    FillSolid(dc, body, BodyColor);
    FrameSolid(dc, body, BodyFrame);
    {
      TSelect font(dc, g == grTest ? FFonts->LargeBold : FFonts->WindowBold);
      SetTextColor(dc, CaptionText);
      RECT text = caption;
      text.left += Scale(8, FDpi);
      DrawTextW(dc, Widen(GroupBarCaptions[g]).c_str(), -1, &text,
                DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
    }
    if (g == grTest) continue;

    // The check group: a frame with its caption set into the top line.
    const RECT box = CheckGroupRect(TGroup(g));
    TSelect font(dc, FFonts->Window);
    // A blank on either side keeps the frame's line off the title.
    const std::wstring label = L" " + Widen(CheckGroupTitles[g]) + L" ";
    SIZE extent{};
    GetTextExtentPoint32W(dc, label.c_str(), static_cast<int>(label.size()), &extent);
    RECT frame = box;
    frame.top += extent.cy / 2;
    FrameSolid(dc, frame, CheckGroupFrame);
    RECT text = {box.left + Scale(8, FDpi), box.top, box.left + Scale(8, FDpi) + extent.cx, box.top + extent.cy};
    FillSolid(dc, text, BodyColor);
    SetTextColor(dc, CheckGroupText);
    DrawTextW(dc, label.c_str(), -1, &text, DT_SINGLELINE | DT_NOPREFIX);
  }
  (void)CheckGroupColor;
}

void TGroupBar::Layout() {
  if (!FFonts) return;
  for (int g = 0; g < 2; ++g) {
    const std::vector<HWND>& items = FItems[g];
    if (items.empty()) continue;
    const RECT box = CheckGroupRect(TGroup(g));
    const int columns = CheckGroupColumns[g];
    const int rows = (static_cast<int>(items.size()) + columns - 1) / columns;
    // Items evenly spaced below the caption line.
    const int top = box.top + Scale(16, FDpi);
    const int bottom = box.bottom - Scale(4, FDpi);
    const int left = box.left + Scale(10, FDpi);
    const int available = box.right - Scale(4, FDpi) - left;
    const int pitch = (bottom - top) / rows;
    const int itemHeight = std::min(pitch, Scale(18, FDpi));
    // The second column starts where both fit best: its longest caption
    // ending at the frame, but never over the first column's captions.
    int secondColumn = available;
    if (columns == 2) {
      const int first = ColumnWidth(items, 0, rows);
      const int second = ColumnWidth(items, rows, static_cast<int>(items.size()));
      secondColumn = std::max(first + Scale(12, FDpi), std::min(available / 2, available - second));
    }
    for (std::size_t i = 0; i < items.size(); ++i) {
      // Column by column: the first half in the left column.
      const int column = static_cast<int>(i) / rows;
      const int row = static_cast<int>(i) % rows;
      const int x = left + (column == 0 ? 0 : secondColumn);
      const int width = column == 0 ? secondColumn - Scale(2, FDpi) : available - secondColumn;
      MoveWindow(items[i], x, top + row * pitch + (pitch - itemHeight) / 2, width, itemHeight, TRUE);
    }
  }
  const RECT test = GroupRect(grTest);
  MoveWindow(FButton, test.left + Scale(ControlLeft, FDpi), test.top + Scale(ButtonTop, FDpi),
             Scale(ControlWidth, FDpi), Scale(ButtonHeight, FDpi), TRUE);
}

int TGroupBar::ColumnWidth(const std::vector<HWND>& items, int from, int to) const {
  // The box, a gap and the caption.
  const HDC dc = GetDC(FWindow);
  int widest = 0;
  {
    TSelect font(dc, FFonts->Window);
    for (int i = from; i < to && i < static_cast<int>(items.size()); ++i) {
      const std::wstring text = WindowText(items[static_cast<std::size_t>(i)]);
      RECT r = {0, 0, 0, 0};
      DrawTextW(dc, text.c_str(), -1, &r, DT_SINGLELINE | DT_CALCRECT);
      widest = std::max<int>(widest, r.right - r.left);
    }
  }
  ReleaseDC(FWindow, dc);
  return widest + SystemMetric(SM_CXMENUCHECK, FDpi) + Scale(8, FDpi);
}

void TGroupBar::SetItems(TGroup group, const std::vector<std::string>& captions) {
  for (HWND item : FItems[group]) DestroyWindow(item);
  FItems[group].clear();
  // After the button of the bar in the tab order only when it is the last group;
  // the check boxes go before it.
  HWND after = group == grModKeys ? HWND_TOP : (FItems[grModKeys].empty() ? HWND_TOP : FItems[grModKeys].back());
  for (std::size_t i = 0; i < captions.size(); ++i) {
    const DWORD style = WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX | (i == 0 ? WS_GROUP : 0);
    const HWND item = CreateWindowExW(0, WC_BUTTONW, Widen(captions[i]).c_str(), style, 0, 0, 0, 0, FWindow, nullptr,
                                      FInstance, nullptr);
    if (FFonts) SendMessageW(item, WM_SETFONT, reinterpret_cast<WPARAM>(FFonts->Window.Get()), FALSE);
    SetWindowPos(item, after, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    after = item;
    FItems[group].push_back(item);
  }
  Layout();
}

bool TGroupBar::Ticked(TGroup group, int index) const {
  return SendMessageW(FItems[group].at(static_cast<std::size_t>(index)), BM_GETCHECK, 0, 0) == BST_CHECKED;
}

void TGroupBar::SetTicked(TGroup group, int index, bool ticked) {
  SendMessageW(FItems[group].at(static_cast<std::size_t>(index)), BM_SETCHECK, ticked ? BST_CHECKED : BST_UNCHECKED,
               0);
}

void TGroupBar::SetButton(const std::string& caption, bool enabled) {
  SetWindowTextW(FButton, Widen(caption).c_str());
  EnableWindow(FButton, enabled);
}

int TGroupBar::GroupAt(POINT screen) const {
  POINT p = screen;
  ScreenToClient(FWindow, &p);
  for (int g = 0; g < GroupCount; ++g) {
    const RECT r = GroupRect(TGroup(g));
    if (PtInRect(&r, p)) return g;
  }
  return -1;
}

int TGroupBar::GroupOfFocus() const {
  const HWND focus = GetFocus();
  for (int g = 0; g < 2; ++g) {
    for (HWND item : FItems[g]) {
      if (item == focus) return g;
    }
  }
  return -1;
}

void TGroupBar::ApplyDpi(UINT dpi, const TFonts& fonts) {
  FDpi = dpi;
  FFonts = &fonts;
  FBodyBrush.Reset(CreateSolidBrush(BodyColor));
  for (const auto& items : FItems) {
    for (HWND item : items) SendMessageW(item, WM_SETFONT, reinterpret_cast<WPARAM>(fonts.Window.Get()), FALSE);
  }
  SendMessageW(FButton, WM_SETFONT, reinterpret_cast<WPARAM>(fonts.Large.Get()), FALSE);

  // The button's picture, beside its caption.
  const int size = Scale(ButtonPicture, dpi);
  const HIMAGELIST images = ImageList_Create(size, size, ILC_COLOR32, 1, 0);
  if (TBitmap picture{LoadPicture(L"TEST", size)}; picture.Get()) ImageList_Add(images, picture, nullptr);
  BUTTON_IMAGELIST list{};
  list.himl = images;
  list.margin = {Scale(8, dpi), 0, 0, 0};
  list.uAlign = BUTTON_IMAGELIST_ALIGN_LEFT;
  SendMessageW(FButton, BCM_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(&list));
  if (FButtonImages) ImageList_Destroy(FButtonImages);
  FButtonImages = images;
  Layout();
  InvalidateRect(FWindow, nullptr, TRUE);
}

void TGroupBar::Move(int x, int y, int width, int height) { MoveWindow(FWindow, x, y, width, height, TRUE); }

}  // namespace qv::ui::win32
