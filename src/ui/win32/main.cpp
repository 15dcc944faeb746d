// Quorvel.exe: the Windows program. Start-up creates the named mutex, the
// settings and the probe, then the main window, and runs the message loop.

#include <windows.h>
#include <commctrl.h>
#include <objbase.h>

#include <exception>
#include <memory>
#include <string>

#include "VersionRecord.h"
#include "model/ProbeSession.h"
#include "persist/clsConfig.h"
#include "platform/win32/WideString.h"
#include "ui/dmMaster.h"
#include "ui/frmQVmain.h"
#include "ui/win32/Win32MainWindow.h"

namespace {

void ShowStartError(const std::string& message) {
  using qv::platform::win32::Widen;
  MessageBoxW(nullptr, Widen(message).c_str(), Widen(qv::version::ProductName).c_str(), MB_OK | MB_ICONERROR);
}

int RunProgram(HINSTANCE instance, int showCommand) {
  using namespace qv;
  // Another copy may be running; that is fine, so the result is not looked at.
  // The handle stays open for the life of the process.
  CreateMutexW(nullptr, FALSE, L"MireldayQuorvelMutex");

  TProgramSettings settings([] { return TAppConfig::Create<TQVConfig>(true); });
  // The probe's hidden window belongs to this thread, the window's thread.
  std::unique_ptr<TProbeSession> probe;
  try {
    probe = std::make_unique<TProbeSession>();
  } catch (const std::exception& e) {
    ShowStartError(e.what());
    return 1;
  }

  ui::win32::TMainWindow window(instance);
  ui::TFormMain form(window);
  form.SetProbeSession(probe.get());
  window.Create(form);
  form.FormCreate();
  window.ShowFirst(form.StoredPlacement(), showCommand);

  MSG message;
  BOOL got;
  while ((got = GetMessageW(&message, nullptr, 0, 0)) != 0) {
    if (got == -1) break;
    if (window.PreTranslateMessage(message)) continue;
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  ui::FreeMasterDataModule();
  return got == -1 ? 1 : static_cast<int>(message.wParam);
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int showCommand) {
  INITCOMMONCONTROLSEX controls{};
  controls.dwSize = sizeof(controls);
  controls.dwICC = ICC_WIN95_CLASSES | ICC_STANDARD_CLASSES;
  InitCommonControlsEx(&controls);
  // The save dialog, the link and the pictures use COM.
  const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
  int code = 1;
  try {
    code = RunProgram(instance, showCommand);
  } catch (const std::exception& e) {
    ShowStartError(e.what());
  }
  if (SUCCEEDED(com)) CoUninitialize();
  return code;
}
