// The main window's place on the monitors: its placement as the controller
// saves and restores it, and the monitors' work areas.

#include "ui/win32/Win32Placement.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "ui/win32/Win32MainWindow.h"

namespace qv::ui::win32 {

namespace {

BOOL CALLBACK CollectMonitor(HMONITOR monitor, HDC, LPRECT, LPARAM data) {
  auto* areas = reinterpret_cast<std::vector<std::pair<bool, TRect>>*>(data);
  MONITORINFO info{};
  info.cbSize = sizeof(info);
  if (GetMonitorInfoW(monitor, &info)) {
    const RECT& r = info.rcWork;
    areas->push_back({(info.dwFlags & MONITORINFOF_PRIMARY) != 0, {r.left, r.top, r.right - r.left, r.bottom - r.top}});
  }
  return TRUE;
}

}  // namespace

RECT WorkAreaOf(HMONITOR monitor, RECT* monitorRect) {
  MONITORINFO info{};
  info.cbSize = sizeof(info);
  GetMonitorInfoW(monitor, &info);
  if (monitorRect) *monitorRect = info.rcMonitor;
  return info.rcWork;
}

TWindowPlacement TMainWindow::Placement() const {
  WINDOWPLACEMENT placement{};
  placement.length = sizeof(placement);
  GetWindowPlacement(FWindow, &placement);
  // The normal bounds come in workspace coordinates: from the top left of the
  // work area, which is where a task bar at the top or left pushes it.
  RECT bounds = placement.rcNormalPosition;
  RECT monitor{};
  const RECT work = WorkAreaOf(MonitorFromRect(&bounds, MONITOR_DEFAULTTONEAREST), &monitor);
  OffsetRect(&bounds, work.left - monitor.left, work.top - monitor.top);
  const bool maximized = placement.showCmd == SW_SHOWMAXIMIZED ||
                         (placement.showCmd == SW_SHOWMINIMIZED && (placement.flags & WPF_RESTORETOMAXIMIZED));
  return {{bounds.left, bounds.top, bounds.right - bounds.left, bounds.bottom - bounds.top}, maximized};
}

void TMainWindow::SetPlacement(const TWindowPlacement& placement) {
  RECT bounds = {placement.Bounds.Left, placement.Bounds.Top, placement.Bounds.Left + placement.Bounds.Width,
                 placement.Bounds.Top + placement.Bounds.Height};
  RECT monitor{};
  const RECT work = WorkAreaOf(MonitorFromRect(&bounds, MONITOR_DEFAULTTONEAREST), &monitor);
  OffsetRect(&bounds, monitor.left - work.left, monitor.top - work.top);
  WINDOWPLACEMENT wp{};
  wp.length = sizeof(wp);
  GetWindowPlacement(FWindow, &wp);
  wp.flags = 0;
  wp.rcNormalPosition = bounds;
  const bool visible = IsWindowVisible(FWindow) != FALSE;
  // Before the first show only the bounds are set; showing maximizes when asked.
  wp.showCmd = visible ? (placement.Maximized ? SW_SHOWMAXIMIZED : SW_SHOWNORMAL) : SW_HIDE;
  FFirstShowMaximized = !visible && placement.Maximized;
  SetWindowPlacement(FWindow, &wp);
}

std::vector<TRect> TMainWindow::MonitorWorkAreas() const {
  std::vector<std::pair<bool, TRect>> found;
  EnumDisplayMonitors(nullptr, nullptr, CollectMonitor, reinterpret_cast<LPARAM>(&found));
  std::stable_partition(found.begin(), found.end(), [](const auto& m) { return m.first; });
  std::vector<TRect> areas;
  for (const auto& m : found) areas.push_back(m.second);
  return areas;
}

}  // namespace qv::ui::win32
