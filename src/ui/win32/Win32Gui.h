#pragma once
// Drawing helpers shared by the program's windows: DPI, fonts, colours,
// gradients and the pictures linked into the executable.

#include <windows.h>

#include <memory>
#include <span>
#include <string>
#include <type_traits>

#include "ui/ViewTexts.h"
#include "ui/dmMaster.h"

namespace qv::ui::win32 {

// Owns a GDI object and deletes it when it goes.
template <typename H>
class TGdiObject {
 public:
  TGdiObject() = default;
  explicit TGdiObject(H handle) : FHandle(handle) {}
  ~TGdiObject() { Reset(); }
  TGdiObject(TGdiObject&& other) noexcept : FHandle(other.FHandle) { other.FHandle = nullptr; }
  TGdiObject& operator=(TGdiObject&& other) noexcept {
    if (this != &other) {
      Reset(other.FHandle);
      other.FHandle = nullptr;
    }
    return *this;
  }
  TGdiObject(const TGdiObject&) = delete;
  TGdiObject& operator=(const TGdiObject&) = delete;

  H Get() const { return FHandle; }
  operator H() const { return FHandle; }
  void Reset(H handle = nullptr) {
    if (FHandle) DeleteObject(FHandle);
    FHandle = handle;
  }

 private:
  H FHandle = nullptr;
};

using TFont = TGdiObject<HFONT>;
using TBrush = TGdiObject<HBRUSH>;
using TBitmap = TGdiObject<HBITMAP>;

// Selects an object into a device context for as long as it lives.
class TSelect {
 public:
  TSelect(HDC dc, HGDIOBJ object) : FDc(dc), FOld(SelectObject(dc, object)) {}
  ~TSelect() { SelectObject(FDc, FOld); }
  TSelect(const TSelect&) = delete;
  TSelect& operator=(const TSelect&) = delete;

 private:
  HDC FDc;
  HGDIOBJ FOld;
};

// The dots per inch the window is shown at: the monitor's where the system
// tells per window, else the screen's.
UINT WindowDpi(HWND window);
inline int Scale(int pixelsAt96, UINT dpi) { return MulDiv(pixelsAt96, static_cast<int>(dpi), 96); }
// A system metric at the given DPI.
int SystemMetric(int index, UINT dpi);

// A font of the face, or of the system's message font when the face is not
// installed (Wine has no Segoe UI, for one). Size in points.
HFONT CreateUiFont(const wchar_t* face, int points, bool bold, UINT dpi, bool underline = false);
// A font by its height in pixels at 96 dpi (negative: character height).
HFONT CreateUiFontPx(const wchar_t* face, int heightAt96, bool bold, UINT dpi, bool underline = false);
bool FontInstalled(const wchar_t* face);

inline COLORREF ToColorRef(const TRgb& c) { return RGB(c.R, c.G, c.B); }
// weight 0: a, 255: b.
COLORREF Blend(COLORREF a, COLORREF b, int weightOfB);

void FillSolid(HDC dc, const RECT& rect, COLORREF color);
void FillGradient(HDC dc, const RECT& rect, COLORREF from, COLORREF to, bool vertical);
void FrameSolid(HDC dc, const RECT& rect, COLORREF color);

// A picture linked in as PNG under the name BASE_SIZE (for example TEST_16),
// as a 32-bit premultiplied-alpha bitmap of size x size pixels: the nearest
// larger picture scaled down, or the largest scaled up. Null when there is none.
HBITMAP LoadPicture(const wchar_t* base, int size);

// Draws a picture of LoadPicture at its own size; faded for a disabled command.
void DrawPicture(HDC dc, HBITMAP picture, int x, int y, bool faded);

// The system's menu font at the DPI.
HFONT CreateMenuFont(UINT dpi);

// The application icon at the size the system wants for the DPI.
HICON LoadAppIcon(bool small, UINT dpi);

std::wstring WindowText(HWND window);

// Registers a window class of the program unless it is registered already;
// throws when the system refuses.
void RegisterClassOnce(HINSTANCE instance, const wchar_t* name, WNDPROC proc, HBRUSH background = nullptr,
                       HICON icon = nullptr, HICON smallIcon = nullptr);

// Adds the columns to a list view in report mode, their widths scaled to the DPI.
void SetListColumns(HWND list, std::span<const TListColumn> columns, UINT dpi);

// The fonts of the main window and the identification window at one DPI.
struct TFonts {
  TFont Window;     // the window font, Tahoma 8 pt
  TFont WindowBold;
  TFont Large;      // 2 pt larger: the lists, the totals, the help text, the test group
  TFont LargeBold;
  void Create(UINT dpi);
};

}  // namespace qv::ui::win32
