// The compositors of Wayland sessions that take the desktop's shortcuts
// themselves, as owner sources of the desktop's registry: Hyprland asked over
// its request socket; labwc, Wayfire, niri and COSMIC from their files; the
// shortcuts that programs registered with GNOME through the portal; KWin's
// modifier-only shortcuts. Each is there only while its compositor runs (the
// process table lists it, or for Hyprland its socket answers), so that a file
// left over from another desktop names nobody; its files are found where the
// compositor itself looks, from the same environment.

#include <iterator>
#include <memory>
#include <optional>

#include "model/owners/HyprlandIpc.h"
#include "model/owners/OwnerParsing.h"
#include "model/owners/OwnerSources.h"
#include "model/owners/WaylandParsers.h"
#include "platform/Console.h"
#include "platform/DesktopShortcuts.h"
#include "platform/FileSystem.h"
#include "platform/ProcessTable.h"
#include "support/gfStrings.h"
#include "support/gfSystem.h"

namespace qv {

namespace {

// No compositor's configuration comes near this; a larger file is not read.
constexpr std::size_t MaxConfigFile = std::size_t{4} << 20;

constexpr const char* GnomeGlobalSource = "GNOME global shortcuts";
constexpr const char* CosmicShortcutsFolder = "cosmic/com.system76.CosmicSettings.Shortcuts/v1/";

std::string Variable(const char* name) {
  std::string value;
  platform::ReadEnvironmentVariable(name, value);
  return value;
}

// The folders of a colon-separated list (XDG_CONFIG_DIRS, XDG_DATA_DIRS), each
// with a trailing "/"; the fallback where the variable is empty.
std::vector<std::string> Folders(const char* variable, const char* fallback) {
  std::string list = Variable(variable);
  if (list.empty()) list = fallback;
  std::vector<std::string> folders;
  for (const std::string& folder : SplitString(list, ':')) {
    if (!folder.empty()) folders.push_back(folder.back() == '/' ? folder : folder + "/");
  }
  return folders;
}

std::string ConfigHome() { return GetSystemFolder(TSystemFolder::AppData); }

// The process table as the compositors' sources of one reading see it, looked
// at once for all of them: the source that asks a second time starts the next
// reading, and the table is looked at anew.
class TRunningPrograms {
 public:
  bool Runs(const std::string& program, int& seen) {
    if (FReading == 0 || seen == FReading) {
      FNames = platform::ProcessTable().ProgramNames();
      ++FReading;
    }
    seen = FReading;
    return HolderRuns(program, FNames);
  }

 private:
  std::vector<std::string> FNames;
  int FReading = 0;
};

using TSharedPrograms = std::shared_ptr<TRunningPrograms>;

void AddNotes(TOwnerReading& reading, std::vector<std::string> notes) {
  reading.Notes.insert(reading.Notes.begin(), std::make_move_iterator(notes.begin()),
                       std::make_move_iterator(notes.end()));
}

// The file's text, or nothing with the reason in `problem` (empty where there
// is no file).
std::optional<std::string> ReadText(const std::string& path, std::string& problem) {
  if (!platform::FileSystem().FileExists(path) && !platform::FileSystem().IsDirectory(path)) return std::nullopt;
  std::string text;
  if (const std::uint32_t error = platform::FileSystem().ReadFile(path, text, MaxConfigFile); error != 0) {
    problem = "not read: " + platform::ReadFileErrorText(error);
    return std::nullopt;
  }
  if (text.find('\0') != std::string::npos) {
    problem = "not read: it holds no text";
    return std::nullopt;
  }
  return text;
}

// The first of the candidates that can be read (with skipEmpty, that holds
// more than blanks); a note for each one there that cannot.
std::optional<TConfigText> FirstFile(const std::vector<std::string>& candidates, bool skipEmpty,
                                     std::vector<std::string>& notes) {
  for (const std::string& path : candidates) {
    if (path.empty()) continue;
    std::string problem;
    std::optional<std::string> text = ReadText(path, problem);
    if (!problem.empty()) notes.push_back(path + ": " + problem);
    if (!text || (skipEmpty && owners::TrimView(*text).empty())) continue;
    return TConfigText{path, std::move(*text)};
  }
  return std::nullopt;
}

// A compositor whose bindings are read from its files while it runs.
class TCompositorSource final : public IOwnerSource {
 public:
  using TReader = TOwnerReading (*)(const TKeyCodeMap& keyCodes);

  TCompositorSource(std::string name, std::string program, TReader reader, TKeyCodeMap keyCodes,
                    TSharedPrograms running)
      : FName(std::move(name)),
        FProgram(std::move(program)),
        FReader(reader),
        FKeyCodes(std::move(keyCodes)),
        FRunning(std::move(running)) {}

  std::string Name() const override { return FName; }
  bool IsDesktopRegistry() const override { return true; }

  TOwnerReading Read() override {
    if (!FRunning->Runs(FProgram, FSeen)) return {};
    TOwnerReading reading = FReader(FKeyCodes);
    reading.Found = true;
    return reading;
  }

 private:
  std::string FName;
  std::string FProgram;
  TReader FReader;
  TKeyCodeMap FKeyCodes;
  TSharedPrograms FRunning;
  int FSeen = 0;
};

// labwc reads the first rc.xml with something in it of its configuration
// folders, and has its default bindings without one.
TOwnerReading ReadLabwc(const TKeyCodeMap& keyCodes) {
  std::vector<std::string> candidates = {ConfigHome().empty() ? "" : ConfigHome() + "labwc/rc.xml"};
  for (const std::string& folder : Folders("XDG_CONFIG_DIRS", "/etc/xdg"))
    candidates.push_back(folder + "labwc/rc.xml");
  std::vector<std::string> notes;
  const std::optional<TConfigText> file = FirstFile(candidates, true, notes);
  TOwnerReading reading =
      file ? ParseLabwcConfig(file->Text, file->Path, keyCodes) : ParseLabwcConfig("", "", keyCodes);
  AddNotes(reading, std::move(notes));
  return reading;
}

// Wayfire reads WAYFIRE_CONFIG_FILE (which it sets for the programs it starts),
// else wayfire/wayfire.ini, else wayfire.ini in the configuration folder.
TOwnerReading ReadWayfire(const TKeyCodeMap& keyCodes) {
  const std::string given = Variable("WAYFIRE_CONFIG_FILE");
  const std::string home = ConfigHome();
  const std::vector<std::string> candidates =
      !given.empty() ? std::vector<std::string>{given}
      : home.empty() ? std::vector<std::string>{}
                     : std::vector<std::string>{home + "wayfire/wayfire.ini", home + "wayfire.ini"};
  std::vector<std::string> notes;
  const std::optional<TConfigText> file = FirstFile(candidates, false, notes);
  TOwnerReading reading;
  if (file) {
    reading = ParseWayfireConfig(file->Text, file->Path, keyCodes);
  } else if (notes.empty()) {
    notes.push_back(std::string(WayfireSource) + ": no wayfire.ini; the bindings Wayfire has without one are not read");
  }
  AddNotes(reading, std::move(notes));
  return reading;
}

// niri reads NIRI_CONFIG, else config.kdl of its user folder, else /etc/niri's.
TOwnerReading ReadNiri(const TKeyCodeMap& keyCodes) {
  const std::string given = Variable("NIRI_CONFIG");
  const std::string home = ConfigHome();
  const std::vector<std::string> candidates =
      !given.empty() ? std::vector<std::string>{given}
                     : std::vector<std::string>{home.empty() ? "" : home + "niri/config.kdl", "/etc/niri/config.kdl"};
  std::vector<std::string> notes;
  const std::optional<TConfigText> file = FirstFile(candidates, false, notes);
  TOwnerReading reading;
  if (file) reading = ReadNiriConfig(file->Text, file->Path, keyCodes, ReadText);
  AddNotes(reading, std::move(notes));
  return reading;
}

// COSMIC's settings keep a key in the user's configuration folder, else in
// the first data folder that has it: the defaults, then the user's custom file.
TOwnerReading ReadCosmic(const TKeyCodeMap& keyCodes) {
  std::vector<std::string> folders;
  if (!ConfigHome().empty()) folders.push_back(ConfigHome());
  const std::string dataHome = GetSystemFolder(TSystemFolder::LocalAppData);
  if (!dataHome.empty()) folders.push_back(dataHome);
  for (const std::string& folder : Folders("XDG_DATA_DIRS", "/usr/local/share:/usr/share")) folders.push_back(folder);
  std::vector<std::string> notes;
  std::vector<TConfigText> files;
  for (const char* key : {"defaults", "custom"}) {
    std::vector<std::string> candidates;
    for (const std::string& folder : folders) candidates.push_back(folder + CosmicShortcutsFolder + key);
    if (std::optional<TConfigText> file = FirstFile(candidates, false, notes)) files.push_back(std::move(*file));
  }
  TOwnerReading reading = ReadCosmicShortcuts(files, keyCodes);
  AddNotes(reading, std::move(notes));
  return reading;
}

// KConfig reads kwinrc of every configuration folder, the user's last, and a
// later file's entry wins.
TOwnerReading ReadKwin(const TKeyCodeMap&) {
  std::vector<std::string> candidates;
  for (const std::string& folder : Folders("XDG_CONFIG_DIRS", "/etc/xdg"))
    candidates.insert(candidates.begin(), folder + "kwinrc");
  if (!ConfigHome().empty()) candidates.push_back(ConfigHome() + "kwinrc");
  std::vector<std::string> notes;
  std::vector<TConfigText> files;
  for (const std::string& path : candidates) {
    std::string problem;
    if (std::optional<std::string> text = ReadText(path, problem)) files.push_back({path, std::move(*text)});
    if (!problem.empty()) notes.push_back(path + ": " + problem);
  }
  TOwnerReading reading = ReadKwinModifierOnlyShortcuts(files);
  AddNotes(reading, std::move(notes));
  return reading;
}

// What programs registered with GNOME through the global shortcuts portal;
// GNOME's shell takes them.
class TGnomeGlobalShortcutsSource final : public IOwnerSource {
 public:
  explicit TGnomeGlobalShortcutsSource(TSharedPrograms running) : FRunning(std::move(running)) {}

  std::string Name() const override { return GnomeGlobalSource; }
  bool IsDesktopRegistry() const override { return true; }

  TOwnerReading Read() override {
    if (!FRunning->Runs("gnome-shell", FSeen)) return {};
    const platform::TGnomeGlobalShortcutReading settings = platform::DesktopShortcuts().GnomeGlobalShortcuts();
    TOwnerReading reading;
    reading.Found = settings.Found;
    for (const std::string& problem : settings.Problems)
      reading.Notes.push_back(std::string(GnomeGlobalSource) + ": " + problem);
    for (const platform::TGnomeGlobalShortcutProgram& program : settings.Programs) {
      // Where gsettings reads them: "SCHEMA:PATH shortcuts".
      owners::TReadingBuilder builder(GnomeGlobalSource, program.Schema + " shortcuts");
      for (const platform::TGnomeGlobalShortcut& shortcut : program.Shortcuts) {
        const std::string what =
            program.AppId + ": " + (shortcut.Description.empty() ? shortcut.Id : shortcut.Description);
        for (const std::string& accelerator : shortcut.Accelerators) {
          if (accelerator.empty()) continue;
          const owners::TParsedKeys parsed = owners::ParseGtkAccelerator(accelerator);
          if (!parsed.Problem.empty()) {
            builder.Note(0, accelerator + ": " + parsed.Problem + "; skipped");
            continue;
          }
          builder.Add(parsed.Keys, accelerator, what, "gnome-shell", 0);
        }
      }
      TOwnerReading part = builder.Take();
      std::move(part.Bindings.begin(), part.Bindings.end(), std::back_inserter(reading.Bindings));
      std::move(part.Notes.begin(), part.Notes.end(), std::back_inserter(reading.Notes));
    }
    return reading;
  }

 private:
  TSharedPrograms FRunning;
  int FSeen = 0;
};

// Hyprland, asked over the request socket of the instance that started this
// session (HYPRLAND_INSTANCE_SIGNATURE): the binds, the active submap and the
// shortcuts programs registered; it runs since it answered.
class THyprlandIpcSource final : public IOwnerSource {
 public:
  explicit THyprlandIpcSource(TKeyCodeMap keyCodes) : FKeyCodes(std::move(keyCodes)) {}

  std::string Name() const override { return owners::HyprlandSource; }
  bool IsDesktopRegistry() const override { return true; }

  TOwnerReading Read() override {
    const std::string signature = Variable("HYPRLAND_INSTANCE_SIGNATURE");
    if (signature.empty()) return {};
    const auto deadline = std::chrono::steady_clock::now() + owners::HyprlandIpcTimeout;
    TOwnerReading absent;
    std::string socket;
    owners::THyprlandReply binds;
    for (const std::string& path : owners::HyprlandSocketPaths(Variable("XDG_RUNTIME_DIR"), signature)) {
      socket = path;
      binds = owners::HyprlandRequest(path, "j/binds", deadline);
      // Before 0.40 the socket was in /tmp/hypr: the next place is tried only
      // where nothing listens at this one.
      if (binds.Problem.rfind("no connection", 0) != 0) break;
    }
    auto fails = [&](const std::string& problem) {
      absent.Notes.push_back(std::string(owners::HyprlandSource) + ": Hyprland (" + socket + "): " + problem);
      return absent;
    };
    if (!binds.Problem.empty()) return fails(binds.Problem);
    const owners::THyprlandBinds parsed = owners::ParseHyprlandBinds(binds.Payload);
    if (!parsed.Problem.empty()) return fails(parsed.Problem);

    const owners::THyprlandReply submapReply = owners::HyprlandRequest(socket, "j/submap", deadline);
    const owners::THyprlandSubmap submap = submapReply.Problem.empty()
                                               ? owners::ParseHyprlandSubmap(submapReply.Payload)
                                               : owners::THyprlandSubmap{{}, submapReply.Problem};
    const owners::THyprlandReply registeredReply = owners::HyprlandRequest(socket, "j/globalshortcuts", deadline);
    const owners::THyprlandGlobalShortcuts registered =
        registeredReply.Problem.empty() ? owners::ParseHyprlandGlobalShortcuts(registeredReply.Payload)
                                        : owners::THyprlandGlobalShortcuts{{}, registeredReply.Problem};

    TOwnerReading reading = owners::ReadHyprlandBinds(parsed.Binds, submap.Name, registered, FKeyCodes);
    std::vector<std::string> notes;
    const std::string prefix = std::string(owners::HyprlandSource) + ": Hyprland: ";
    if (!submap.Problem.empty()) {
      notes.push_back(prefix + "the active submap is not known (" + submap.Problem +
                      "); the default submap's binds are taken");
    }
    if (!registered.Problem.empty()) {
      notes.push_back(prefix + "the shortcuts programs registered are not known (" + registered.Problem + ")");
    }
    if (parsed.Unreadable > 0) {
      notes.push_back(prefix + std::to_string(parsed.Unreadable) + " entries of the binds' reply are no bind; skipped");
    }
    AddNotes(reading, std::move(notes));
    reading.Found = true;
    reading.RunningHolders.push_back(owners::HyprlandHolder);
    return reading;
  }

 private:
  TKeyCodeMap FKeyCodes;
};

}  // namespace

std::unique_ptr<IOwnerSource> CreateHyprlandIpcSource(TKeyCodeMap keyCodes) {
  return std::make_unique<THyprlandIpcSource>(std::move(keyCodes));
}

TOwnerSources WaylandCompositorSources(const TKeyCodeMap& keyCodes) {
  TOwnerSources sources;
  const auto running = std::make_shared<TRunningPrograms>();
  auto compositor = [&](const char* name, const char* program, TCompositorSource::TReader reader) {
    return std::make_unique<TCompositorSource>(name, program, reader, keyCodes, running);
  };
  sources.push_back(CreateHyprlandIpcSource(keyCodes));
  sources.push_back(compositor(LabwcSource, "labwc", ReadLabwc));
  sources.push_back(compositor(WayfireSource, "wayfire", ReadWayfire));
  sources.push_back(compositor(NiriSource, "niri", ReadNiri));
  sources.push_back(compositor(CosmicSource, "cosmic-comp", ReadCosmic));
  sources.push_back(std::make_unique<TGnomeGlobalShortcutsSource>(running));
  sources.push_back(compositor(KwinModifierOnlySource, "kwin_wayland", ReadKwin));
  return sources;
}

}  // namespace qv
