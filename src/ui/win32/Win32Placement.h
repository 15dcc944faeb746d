#pragma once
// Where the main window may lie: the monitors' work areas, the part of each
// screen that task bars leave free. The window's own placement (TMainWindow's
// Placement, SetPlacement and MonitorWorkAreas) is kept in those terms.

#include <windows.h>

namespace qv::ui::win32 {

// The monitor's work area; its whole rectangle in monitorRect when asked.
RECT WorkAreaOf(HMONITOR monitor, RECT* monitorRect = nullptr);

}  // namespace qv::ui::win32
