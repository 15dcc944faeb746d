#pragma once
// The group bar on the left of the main window: three captioned groups on a
// gradient, holding the modifier chords (two columns), the key groups and the
// big test button. It draws itself and its check boxes' background and hands
// commands and right-clicks to the main window.

#include <windows.h>
#include <commctrl.h>

#include <array>
#include <string>
#include <vector>

#include "ui/ViewTexts.h"
#include "ui/win32/Win32Gui.h"

namespace qv::ui::win32 {

struct TFonts;

class TGroupBar {
 public:
  enum TGroup : int { grModKeys, grKeyGroups, grTest, GroupCount };

  // The default width at 96 dpi.
  static constexpr int DefaultWidth = GroupBarWidth;

  TGroupBar() = default;
  ~TGroupBar();
  TGroupBar(const TGroupBar&) = delete;
  TGroupBar& operator=(const TGroupBar&) = delete;

  // Creates the bar and the test button; the parent receives WM_COMMAND and WM_CONTEXTMENU.
  void Create(HWND parent, HINSTANCE instance, UINT buttonId);
  HWND Handle() const { return FWindow; }
  HWND Button() const { return FButton; }

  // The check boxes of group 0 (chords) or 1 (key groups), replaced as a whole.
  void SetItems(TGroup group, const std::vector<std::string>& captions);
  bool Ticked(TGroup group, int index) const;
  void SetTicked(TGroup group, int index, bool ticked);
  void SetButton(const std::string& caption, bool enabled);
  // The group under a point of the screen, or -1.
  int GroupAt(POINT screen) const;
  // The group whose check box has the focus, or -1.
  int GroupOfFocus() const;

  void ApplyDpi(UINT dpi, const TFonts& fonts);
  // Places the bar in the parent's client area.
  void Move(int x, int y, int width, int height);

 private:
  static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam);
  void Paint(HDC dc);
  void Layout();
  RECT GroupRect(TGroup group) const;
  RECT CheckGroupRect(TGroup group) const;
  // The width the check boxes items[from, to) need.
  int ColumnWidth(const std::vector<HWND>& items, int from, int to) const;

  HWND FWindow = nullptr;
  HWND FButton = nullptr;
  std::array<std::vector<HWND>, 2> FItems;
  HINSTANCE FInstance = nullptr;
  UINT FDpi = 96;
  const TFonts* FFonts = nullptr;
  TBrush FBodyBrush;
  HIMAGELIST FButtonImages = nullptr;
};

}  // namespace qv::ui::win32
