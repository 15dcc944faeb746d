// The main window's dialogs and the clipboard: the save and open dialogs, the
// replace prompt, the clipboard, the About box and the message boxes.

#include "ui/win32/Win32MainWindow.h"

#include <cderr.h>
#include <commdlg.h>

#include <vector>

#include "VersionRecord.h"
#include "platform/Exception.h"
#include "platform/win32/WideString.h"
#include "ui/ViewTexts.h"
#include "ui/dmMaster.h"
#include "ui/win32/Win32AboutDialog.h"

namespace qv::ui::win32 {

using platform::win32::Narrow;
using platform::win32::Widen;

std::optional<std::string> TMainWindow::RunSaveDialog(const TSaveDialogRequest& request) {
  return RunFileDialog(request, true);
}

std::optional<std::string> TMainWindow::RunOpenDialog(const TFileDialogRequest& request) {
  return RunFileDialog(request, false);
}

std::optional<std::string> TMainWindow::RunFileDialog(const TFileDialogRequest& request, bool save) {
  std::wstring filter;
  for (const auto& [description, patterns] : request.Filters) {
    filter += Widen(description) + L'\0' + Widen(patterns) + L'\0';
  }
  filter += L'\0';
  const std::wstring title = Widen(request.Title);
  const std::wstring initialDir = Widen(request.InitialDir);
  auto run = [&](const std::wstring& fileName) -> std::optional<std::wstring> {
    std::vector<wchar_t> buffer(32768, L'\0');
    lstrcpynW(buffer.data(), fileName.c_str(), static_cast<int>(buffer.size()));
    OPENFILENAMEW dialog{};
    dialog.lStructSize = sizeof(dialog);
    dialog.hwndOwner = FWindow;
    dialog.lpstrFilter = filter.c_str();
    dialog.nFilterIndex = 1;
    dialog.lpstrFile = buffer.data();
    dialog.nMaxFile = static_cast<DWORD>(buffer.size());
    dialog.lpstrInitialDir = initialDir.empty() ? nullptr : initialDir.c_str();
    dialog.lpstrTitle = title.c_str();
    dialog.Flags = OFN_HIDEREADONLY | OFN_PATHMUSTEXIST | OFN_EXPLORER | OFN_ENABLESIZING |
                   (save ? OFN_OVERWRITEPROMPT : OFN_FILEMUSTEXIST);
    if (save ? GetSaveFileNameW(&dialog) : GetOpenFileNameW(&dialog)) return std::wstring(buffer.data());
    return std::nullopt;
  };
  std::optional<std::wstring> chosen = run(Widen(request.FileName));
  if (!chosen && CommDlgExtendedError() == FNERR_INVALIDFILENAME) {
    // A remembered name whose folder has gone: offer the bare name instead.
    const std::wstring full = Widen(request.FileName);
    const std::size_t slash = full.find_last_of(L"\\/");
    chosen = run(slash == std::wstring::npos ? full : full.substr(slash + 1));
  }
  if (!chosen) return std::nullopt;
  return Narrow(*chosen);
}

bool TMainWindow::ConfirmReplace(const std::string& fileName) {
  return MessageBoxW(FWindow, Widen(ReplacePrompt(fileName)).c_str(), Widen(ReplacePromptTitle).c_str(),
                     MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2) == IDYES;
}

void TMainWindow::SetClipboardText(const std::string& text) {
  const std::wstring wide = Widen(text);
  // Another program may hold the clipboard for a moment.
  bool open = false;
  for (int attempt = 0; attempt < 10 && !open; ++attempt) {
    open = OpenClipboard(FWindow) != FALSE;
    if (!open) Sleep(20);
  }
  if (!open) throw Exception("Cannot open clipboard");
  EmptyClipboard();
  const std::size_t bytes = (wide.size() + 1) * sizeof(wchar_t);
  bool placed = false;
  if (const HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, bytes)) {
    if (void* target = GlobalLock(memory)) {
      CopyMemory(target, wide.c_str(), bytes);
      GlobalUnlock(memory);
      placed = SetClipboardData(CF_UNICODETEXT, memory) != nullptr;
    }
    if (!placed) GlobalFree(memory);
  }
  CloseClipboard();
  if (!placed) throw Exception("Cannot put the results on the clipboard");
}

void TMainWindow::ShowAbout() { ShowAboutDialog(FWindow, GetMasterDataModule()); }

void TMainWindow::ShowError(const std::string& message) {
  const std::wstring caption = FWindow ? WindowText(FWindow) : Widen(version::ProductName);
  MessageBoxW(FWindow, Widen(message).c_str(), caption.c_str(), MB_OK | MB_ICONERROR);
}

void TMainWindow::ShowOwnerEvidence(const std::string& title, const std::string& text) {
  MessageBoxW(FWindow, Widen(text).c_str(), Widen(title).c_str(), MB_OK | MB_ICONINFORMATION);
}

void TMainWindow::ShowIdentifyDialog(const TIdentifyDialogRequest& request) {
  if (IdentifyWindow()) {
    FIdentify->BringToFront();
    return;
  }
  TIdentifyWindow::TEvents events;
  events.Tick = [this] { FForm->Identification().Tick(); };
  events.KeepFromActingChanged = [this](bool keep) { FForm->Identification().KeepFromActingChanged(keep); };
  events.Closed = [this] { FForm->Identification().Closed(); };
  FIdentify.reset();
  FIdentify = std::make_unique<TIdentifyWindow>(FInstance, FWindow, request, std::move(events));
}

void TMainWindow::PutIdentifyRowFirst(const TIdentifyRow& row, int replaces) {
  if (IdentifyWindow()) FIdentify->PutRowFirst(row, replaces);
}

void TMainWindow::SetIdentifyStatus(const std::string& text) {
  if (IdentifyWindow()) FIdentify->SetStatus(text);
}

void TMainWindow::CloseIdentifyDialog() { FIdentify.reset(); }

}  // namespace qv::ui::win32
