#include "ui/dmMaster.h"

#include "config/gfFileVersionInfo.h"
#include "persist/clsConfig.h"
#include "platform/TargetOS.h"
#include "support/SysUtils.h"
#include "support/gfSystem.h"

namespace qv::ui {

namespace {
std::unique_ptr<TMasterDataModule> gMasterDataModule;
constexpr int SW_SHOWNORMAL_CMD = 1;
}  // namespace

std::vector<TTextSpan> BoldSpans(const std::string& line) {
  std::vector<TTextSpan> spans;
  bool bold = false;
  std::size_t pos = 0;
  while (pos < line.size()) {
    const char* mark = bold ? "</b>" : "<b>";
    const std::size_t next = line.find(mark, pos);
    const std::size_t end = next == std::string::npos ? line.size() : next;
    if (end > pos) spans.push_back({line.substr(pos, end - pos), bold});
    if (next == std::string::npos) break;
    pos = next + std::char_traits<char>::length(mark);
    bold = !bold;
  }
  return spans;
}

TMasterDataModule::TMasterDataModule(TReleaseType releaseType) {
  // The second line says which systems this build is for.
  FAbout.Content = {"Detect and display globally registered hotkeys.",
                    TargetIsWindows ? "For <b>32-bit</b> versions of Windows only!"
                                    : "For <b>Linux</b> desktops with X11; Wayland desktops in part.",
                    "", "Free to use and to pass on unchanged; no warranty of any kind."};
  AfterConstruction(releaseType);
}

void TMasterDataModule::AfterConstruction(TReleaseType releaseType) {
  // A blank keeps the header a coloured band without words.
  FAbout.HeaderText = " ";
  std::string suffix;
  switch (releaseType) {
    case rtStable:
      FAbout.HeaderStart = {0, 128, 192};
      FAbout.HeaderEnd = {0, 86, 128};
      break;
    case rtBeta:
    case rtPreview:
      FAbout.HeaderStart = {236, 0, 0};
      FAbout.HeaderEnd = {159, 0, 0};
      suffix = Format("(%s)", ReleaseTypeName(releaseType));
      break;
  }
  const TFileVersionInfo& version = AppConfig->VersionInfo();
  FAbout.Instruction =
      Format("%s %d.%d.%d build %d %s", std::string(qv::version::ProductName), int(version.MajorVersion()),
             int(version.MinorVersion()), int(version.Release()), int(version.Build()), suffix);
  FAbout.ExpandedLines = {std::string("E-mail <b>") + ContactEmail + "</b> with suggestions or problems."};
}

void TMasterDataModule::jsDlgAboutHelpLinkClick(bool& Handled) {
  Handled = true;
  ShellOpen(FAbout.HelpLinkTarget, "", "", SW_SHOWNORMAL_CMD, "Open");
}

TMasterDataModule& GetMasterDataModule() {
  if (!gMasterDataModule) gMasterDataModule = std::make_unique<TMasterDataModule>();
  return *gMasterDataModule;
}

bool MasterDataModuleExists() { return gMasterDataModule != nullptr; }

void FreeMasterDataModule() {
  std::unique_ptr<TMasterDataModule> held = std::move(gMasterDataModule);
  held.reset();
}

}  // namespace qv::ui
