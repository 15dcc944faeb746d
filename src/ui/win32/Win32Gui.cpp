#include "ui/win32/Win32Gui.h"

#include <commctrl.h>
#include <wincodec.h>

#include <algorithm>
#include <array>

#include "platform/Exception.h"
#include "platform/win32/WideString.h"

namespace qv::ui::win32 {

namespace {

// Functions of Windows 10 and later, looked up so that the program still
// starts on older systems.
template <typename F>
F User32Function(const char* name) {
  static const HMODULE user32 = GetModuleHandleW(L"user32.dll");
  return user32 ? reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(user32, name))) : nullptr;
}

UINT ScreenDpi() {
  const HDC screen = GetDC(nullptr);
  const int dpi = screen ? GetDeviceCaps(screen, LOGPIXELSY) : 96;
  if (screen) ReleaseDC(nullptr, screen);
  return dpi > 0 ? static_cast<UINT>(dpi) : 96;
}

int CALLBACK FoundFont(const LOGFONTW*, const TEXTMETRICW*, DWORD, LPARAM found) {
  *reinterpret_cast<bool*>(found) = true;
  return 0;
}

// The picture sizes the build may link in, smallest first.
constexpr std::array<int, 10> PictureSizes = {16, 20, 24, 32, 40, 48, 64, 96, 128, 256};

struct TComRelease {
  void operator()(IUnknown* p) const {
    if (p) p->Release();
  }
};
template <typename T>
using TComPtr = std::unique_ptr<T, TComRelease>;

IWICImagingFactory* ImagingFactory() {
  static IWICImagingFactory* factory = [] {
    IWICImagingFactory* created = nullptr;
    if (FAILED(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_IWICImagingFactory,
                                reinterpret_cast<void**>(&created)))) {
      created = nullptr;
    }
    return created;
  }();
  return factory;
}

HBITMAP DecodePng(const void* data, DWORD length, int size) {
  IWICImagingFactory* factory = ImagingFactory();
  if (!factory) return nullptr;
  IWICStream* rawStream = nullptr;
  if (FAILED(factory->CreateStream(&rawStream))) return nullptr;
  TComPtr<IWICStream> stream(rawStream);
  if (FAILED(stream->InitializeFromMemory(static_cast<BYTE*>(const_cast<void*>(data)), length))) return nullptr;
  IWICBitmapDecoder* rawDecoder = nullptr;
  if (FAILED(factory->CreateDecoderFromStream(stream.get(), nullptr, WICDecodeMetadataCacheOnLoad, &rawDecoder))) {
    return nullptr;
  }
  TComPtr<IWICBitmapDecoder> decoder(rawDecoder);
  IWICBitmapFrameDecode* rawFrame = nullptr;
  if (FAILED(decoder->GetFrame(0, &rawFrame))) return nullptr;
  TComPtr<IWICBitmapFrameDecode> frame(rawFrame);

  IWICBitmapSource* source = frame.get();
  TComPtr<IWICBitmapScaler> scaler;
  UINT width = 0, height = 0;
  frame->GetSize(&width, &height);
  if (width != static_cast<UINT>(size) || height != static_cast<UINT>(size)) {
    IWICBitmapScaler* rawScaler = nullptr;
    if (FAILED(factory->CreateBitmapScaler(&rawScaler))) return nullptr;
    scaler.reset(rawScaler);
    if (FAILED(scaler->Initialize(frame.get(), size, size, WICBitmapInterpolationModeFant))) return nullptr;
    source = scaler.get();
  }
  IWICFormatConverter* rawConverter = nullptr;
  if (FAILED(factory->CreateFormatConverter(&rawConverter))) return nullptr;
  TComPtr<IWICFormatConverter> converter(rawConverter);
  if (FAILED(converter->Initialize(source, GUID_WICPixelFormat32bppPBGRA, WICBitmapDitherTypeNone, nullptr, 0.0,
                                   WICBitmapPaletteTypeCustom))) {
    return nullptr;
  }

  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(info.bmiHeader);
  info.bmiHeader.biWidth = size;
  info.bmiHeader.biHeight = -size;  // top-down, as WIC delivers the rows
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (!bitmap) return nullptr;
  const UINT stride = static_cast<UINT>(size) * 4;
  if (FAILED(converter->CopyPixels(nullptr, stride, stride * static_cast<UINT>(size), static_cast<BYTE*>(bits)))) {
    DeleteObject(bitmap);
    return nullptr;
  }
  return bitmap;
}

}  // namespace

UINT WindowDpi(HWND window) {
  using TGetDpiForWindow = UINT(WINAPI*)(HWND);
  static const auto getDpiForWindow = User32Function<TGetDpiForWindow>("GetDpiForWindow");
  if (getDpiForWindow && window) {
    const UINT dpi = getDpiForWindow(window);
    if (dpi > 0) return dpi;
  }
  return ScreenDpi();
}

int SystemMetric(int index, UINT dpi) {
  using TGetSystemMetricsForDpi = int(WINAPI*)(int, UINT);
  static const auto forDpi = User32Function<TGetSystemMetricsForDpi>("GetSystemMetricsForDpi");
  if (forDpi) return forDpi(index, dpi);
  return MulDiv(GetSystemMetrics(index), static_cast<int>(dpi), static_cast<int>(ScreenDpi()));
}

bool FontInstalled(const wchar_t* face) {
  LOGFONTW wanted{};
  wanted.lfCharSet = DEFAULT_CHARSET;
  lstrcpynW(wanted.lfFaceName, face, LF_FACESIZE);
  bool found = false;
  const HDC screen = GetDC(nullptr);
  EnumFontFamiliesExW(screen, &wanted, FoundFont, reinterpret_cast<LPARAM>(&found), 0);
  ReleaseDC(nullptr, screen);
  return found;
}

HFONT CreateUiFontPx(const wchar_t* face, int heightAt96, bool bold, UINT dpi, bool underline) {
  LOGFONTW font{};
  font.lfHeight = MulDiv(heightAt96, static_cast<int>(dpi), 96);
  font.lfWeight = bold ? FW_BOLD : FW_NORMAL;
  font.lfUnderline = underline ? TRUE : FALSE;
  font.lfCharSet = DEFAULT_CHARSET;
  font.lfQuality = CLEARTYPE_QUALITY;
  if (FontInstalled(face)) {
    lstrcpynW(font.lfFaceName, face, LF_FACESIZE);
  } else {
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof(metrics);
    SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof(metrics), &metrics, 0);
    lstrcpynW(font.lfFaceName, metrics.lfMessageFont.lfFaceName, LF_FACESIZE);
  }
  return CreateFontIndirectW(&font);
}

HFONT CreateUiFont(const wchar_t* face, int points, bool bold, UINT dpi, bool underline) {
  // Points to pixels at 96 dpi, the way the default font heights are given.
  return CreateUiFontPx(face, -MulDiv(points, 96, 72), bold, dpi, underline);
}

COLORREF Blend(COLORREF a, COLORREF b, int weightOfB) {
  auto mix = [weightOfB](int x, int y) { return (x * (255 - weightOfB) + y * weightOfB + 127) / 255; };
  return RGB(mix(GetRValue(a), GetRValue(b)), mix(GetGValue(a), GetGValue(b)), mix(GetBValue(a), GetBValue(b)));
}

void FillSolid(HDC dc, const RECT& rect, COLORREF color) {
  const COLORREF old = SetBkColor(dc, color);
  ExtTextOutW(dc, 0, 0, ETO_OPAQUE, &rect, nullptr, 0, nullptr);
  SetBkColor(dc, old);
}

void FillGradient(HDC dc, const RECT& rect, COLORREF from, COLORREF to, bool vertical) {
  const int length = vertical ? rect.bottom - rect.top : rect.right - rect.left;
  if (length <= 0) return;
  for (int i = 0; i < length; ++i) {
    const COLORREF color = Blend(from, to, length > 1 ? i * 255 / (length - 1) : 0);
    RECT line = rect;
    if (vertical) {
      line.top = rect.top + i;
      line.bottom = line.top + 1;
    } else {
      line.left = rect.left + i;
      line.right = line.left + 1;
    }
    FillSolid(dc, line, color);
  }
}

void FrameSolid(HDC dc, const RECT& rect, COLORREF color) {
  FillSolid(dc, {rect.left, rect.top, rect.right, rect.top + 1}, color);
  FillSolid(dc, {rect.left, rect.bottom - 1, rect.right, rect.bottom}, color);
  FillSolid(dc, {rect.left, rect.top, rect.left + 1, rect.bottom}, color);
  FillSolid(dc, {rect.right - 1, rect.top, rect.right, rect.bottom}, color);
}

HBITMAP LoadPicture(const wchar_t* base, int size) {
  const HMODULE module = GetModuleHandleW(nullptr);
  HRSRC chosen = nullptr;
  for (int candidate : PictureSizes) {
    const std::wstring name = std::wstring(base) + L"_" + std::to_wstring(candidate);
    if (HRSRC found = FindResourceW(module, name.c_str(), MAKEINTRESOURCEW(10) /* RT_RCDATA */)) {
      chosen = found;
      if (candidate >= size) break;
    }
  }
  if (!chosen) return nullptr;
  const HGLOBAL loaded = LoadResource(module, chosen);
  const void* data = loaded ? LockResource(loaded) : nullptr;
  return data ? DecodePng(data, SizeofResource(module, chosen), size) : nullptr;
}

void DrawPicture(HDC dc, HBITMAP picture, int x, int y, bool faded) {
  BITMAP info{};
  if (!picture || !GetObjectW(picture, sizeof(info), &info)) return;
  const HDC source = CreateCompatibleDC(dc);
  const HGDIOBJ old = SelectObject(source, picture);
  const BLENDFUNCTION blend = {AC_SRC_OVER, 0, static_cast<BYTE>(faded ? 96 : 255), AC_SRC_ALPHA};
  GdiAlphaBlend(dc, x, y, info.bmWidth, info.bmHeight, source, 0, 0, info.bmWidth, info.bmHeight, blend);
  SelectObject(source, old);
  DeleteDC(source);
}

HFONT CreateMenuFont(UINT dpi) {
  NONCLIENTMETRICSW metrics{};
  metrics.cbSize = sizeof(metrics);
  using TForDpi = BOOL(WINAPI*)(UINT, UINT, PVOID, UINT, UINT);
  static const auto forDpi = User32Function<TForDpi>("SystemParametersInfoForDpi");
  if (forDpi && forDpi(SPI_GETNONCLIENTMETRICS, sizeof(metrics), &metrics, 0, dpi)) {
    return CreateFontIndirectW(&metrics.lfMenuFont);
  }
  SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof(metrics), &metrics, 0);
  metrics.lfMenuFont.lfHeight = MulDiv(metrics.lfMenuFont.lfHeight, static_cast<int>(dpi), static_cast<int>(ScreenDpi()));
  return CreateFontIndirectW(&metrics.lfMenuFont);
}

HICON LoadAppIcon(bool small, UINT dpi) {
  const int size = SystemMetric(small ? SM_CXSMICON : SM_CXICON, dpi);
  return static_cast<HICON>(LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(1), IMAGE_ICON, size, size, 0));
}

std::wstring WindowText(HWND window) {
  const int length = GetWindowTextLengthW(window);
  std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
  text.resize(static_cast<std::size_t>(GetWindowTextW(window, text.data(), length + 1)));
  return text;
}

void RegisterClassOnce(HINSTANCE instance, const wchar_t* name, WNDPROC proc, HBRUSH background, HICON icon,
                       HICON smallIcon) {
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof(wc);
  if (GetClassInfoExW(instance, name, &wc)) return;
  wc.lpfnWndProc = proc;
  wc.hInstance = instance;
  wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  wc.hbrBackground = background;
  wc.hIcon = icon;
  wc.hIconSm = smallIcon;
  wc.lpszClassName = name;
  if (!RegisterClassExW(&wc)) throw Exception("Cannot register the window class");
}

void SetListColumns(HWND list, std::span<const TListColumn> columns, UINT dpi) {
  // The width a list column has when it is given none.
  constexpr int DefaultColumnWidth = 50;
  for (std::size_t i = 0; i < columns.size(); ++i) {
    std::wstring caption = platform::win32::Widen(columns[i].Caption);
    LVCOLUMNW column{};
    column.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_FMT | LVCF_SUBITEM;
    column.fmt = LVCFMT_LEFT;
    column.cx = Scale(columns[i].Width > 0 ? columns[i].Width : DefaultColumnWidth, dpi);
    column.pszText = caption.data();
    column.iSubItem = static_cast<int>(i);
    SendMessageW(list, LVM_INSERTCOLUMNW, i, reinterpret_cast<LPARAM>(&column));
  }
}

void TFonts::Create(UINT dpi) {
  Window.Reset(CreateUiFont(L"Tahoma", 8, false, dpi));
  WindowBold.Reset(CreateUiFont(L"Tahoma", 8, true, dpi));
  Large.Reset(CreateUiFont(L"Tahoma", 10, false, dpi));
  LargeBold.Reset(CreateUiFont(L"Tahoma", 10, true, dpi));
}

}  // namespace qv::ui::win32
