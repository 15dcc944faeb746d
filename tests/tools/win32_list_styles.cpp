// Tells whether the list views of another program's window show grid lines,
// for the end-to-end tests of the window.
//
//   win32_list_styles TITLE
//
// Finds the visible top-level window with exactly that title and prints one
// line for each list view inside it: its number of columns and whether the
// grid-lines style is on, "6 columns: gridlines on". The messages carry no
// pointers, so they work across processes. Status 1 when there is no such
// window, 2 for bad arguments.

#include <windows.h>
#include <commctrl.h>

#include <cstdio>
#include <string>

namespace {

struct TSearch {
  std::wstring Title;
  HWND Found = nullptr;
};

BOOL CALLBACK FindByTitle(HWND window, LPARAM data) {
  auto* search = reinterpret_cast<TSearch*>(data);
  wchar_t title[256] = {};
  GetWindowTextW(window, title, 256);
  if (!IsWindowVisible(window) || search->Title != title) return TRUE;
  search->Found = window;
  return FALSE;
}

BOOL CALLBACK PrintList(HWND child, LPARAM) {
  wchar_t className[64] = {};
  GetClassNameW(child, className, 64);
  if (std::wstring(className) != WC_LISTVIEWW) return TRUE;
  const auto header = reinterpret_cast<HWND>(SendMessageW(child, LVM_GETHEADER, 0, 0));
  const LRESULT columns = header ? SendMessageW(header, HDM_GETITEMCOUNT, 0, 0) : 0;
  const LRESULT styles = SendMessageW(child, LVM_GETEXTENDEDLISTVIEWSTYLE, 0, 0);
  std::printf("%ld columns: gridlines %s\n", static_cast<long>(columns), (styles & LVS_EX_GRIDLINES) ? "on" : "off");
  return TRUE;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: win32_list_styles TITLE\n");
    return 2;
  }
  TSearch search;
  const int size = MultiByteToWideChar(CP_ACP, 0, argv[1], -1, nullptr, 0);
  search.Title.resize(size > 0 ? static_cast<std::size_t>(size) - 1 : 0);
  if (size > 1) MultiByteToWideChar(CP_ACP, 0, argv[1], -1, search.Title.data(), size);
  EnumWindows(FindByTitle, reinterpret_cast<LPARAM>(&search));
  if (!search.Found) {
    std::fprintf(stderr, "win32_list_styles: no visible window \"%s\"\n", argv[1]);
    return 1;
  }
  EnumChildWindows(search.Found, PrintList, 0);
  return 0;
}
