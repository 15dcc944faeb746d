// quorvel: the main window on a Linux desktop.
#include <QApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QMessageBox>
#include <cstdlib>
#include <iostream>
#include <optional>
#include <string>

#include "VersionRecord.h"
#include "model/ProbeSession.h"
#include "persist/clsConfig.h"
#include "ui/dmMaster.h"
#include "ui/qt/Images.h"
#include "ui/qt/QtMainView.h"
#include "ui/qt/QtText.h"

namespace {

bool IsSet(const char* name) {
  const char* value = std::getenv(name);
  return value && *value;
}

bool HasPlatformArgument(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (std::string(argv[i]) == "-platform") return true;
  }
  return false;
}

// Why Qt would find no screen to open, or empty. Qt itself would abort
// without a word the user can act on.
std::string MissingDisplay(int argc, char** argv) {
  if (IsSet("QT_QPA_PLATFORM") || HasPlatformArgument(argc, argv) || IsSet("DISPLAY")) return {};
  if (!IsSet("WAYLAND_DISPLAY")) {
    return "there is no display to show the window on (neither DISPLAY nor WAYLAND_DISPLAY is set).\nStart " +
           std::string(qv::version::ProgramName) + " from a desktop session, or use quorvel-cli on the command line.";
  }
  const QDir platforms(QLibraryInfo::path(QLibraryInfo::PluginsPath) + QStringLiteral("/platforms"));
  if (platforms.entryList({QStringLiteral("libqwayland*")}).isEmpty()) {
    return "this Wayland session has no X display (DISPLAY is not set), and Qt's Wayland support is not "
           "installed.\nGlobal hotkeys are seen through X11 (XWayland): enable XWayland for this session.";
  }
  return {};
}

}  // namespace

int main(int argc, char** argv) {
  using namespace qv;
  // Answered like any command-line program, without a window or a display.
  for (int i = 1; i < argc; ++i) {
    if (std::string(argv[i]) == "--version") {
      std::cout << version::VersionLine("quorvel") << '\n';
      return 0;
    }
  }
  const std::string missing = MissingDisplay(argc, argv);
  if (!missing.empty()) {
    std::cerr << "quorvel: " << missing << '\n';
    return 3;
  }

  QApplication app(argc, argv);
  QGuiApplication::setDesktopFileName(QStringLiteral("quorvel"));
  QApplication::setWindowIcon(ui::qt::AppIcon());

  try {
    // The configuration reads the command line (/portable, /nowriteconfig...) itself.
    TProgramSettings settings([] { return TAppConfig::Create<TQVConfig>(true); });

    // The probe lives on this thread, as long as the window does. Without an X
    // display it is never started, and a test explains why instead.
    std::optional<TProbeSession> probe;
    std::string unavailable;
    try {
      probe.emplace();
    } catch (const std::exception& e) {
      // No X display, or a pretend probe's list that names no combination.
      unavailable = e.what();
    }

    int code = 0;
    {
      ui::qt::TQtMainView window;
      // The window goes on with the defaults; the desktop's log says why.
      if (!AppConfig->MasterConfigProblem().empty()) {
        std::cerr << "quorvel: could not read master.config: " << AppConfig->MasterConfigProblem() << '\n';
      }
      if (!AppConfig->LoadProblem().empty()) {
        std::cerr << "quorvel: could not read the configuration: " << AppConfig->LoadProblem() << '\n';
      }
      if (!unavailable.empty()) {
        window.ShowUnavailable(ui::qt::QStr(std::string(version::ProgramName) +
                                            " cannot test hotkeys here: " + unavailable +
                                            ".\n\nGlobal hotkeys are seen through an X display (an X11 session, or "
                                            "XWayland on a Wayland session)."));
      } else {
        window.Controller().SetProbeSession(&*probe);
        window.ShowNotice(ui::qt::QStr(probe->Notice()));
      }
      window.ShowWithStoredPlacement();
      code = QApplication::exec();
    }
    ui::FreeMasterDataModule();
    return code;
  } catch (const std::exception& e) {
    QMessageBox::critical(nullptr, QString::fromUtf8(version::ProductName), QString::fromStdString(e.what()));
    return 1;
  }
}
