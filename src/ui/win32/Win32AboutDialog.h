#pragma once
// The About box: a task-dialog style window of its own, modal and centred on
// its owner, drawing what the About data says.

#include <windows.h>

#include "ui/dmMaster.h"

namespace qv::ui::win32 {

// Shows the box and returns when the user closes it.
void ShowAboutDialog(HWND owner, TMasterDataModule& module);

}  // namespace qv::ui::win32
