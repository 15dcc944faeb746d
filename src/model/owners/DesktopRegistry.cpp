// The desktop's own shortcut registry as owner sources: what KDE's service,
// the settings of GNOME, Budgie, Cinnamon and MATE and the IPC of Sway or i3
// hand out, turned into combinations here so that the same rules hold on
// every platform.

#include <iterator>

#include "model/owners/I3Ipc.h"
#include "model/owners/OwnerParsing.h"
#include "model/owners/OwnerSources.h"
#include "model/owners/SettingsDesktops.h"
#include "platform/Console.h"
#include "platform/DesktopShortcuts.h"
#include "platform/FileSystem.h"
#include "platform/LocalSocket.h"
#include "support/gfSystem.h"

namespace qv {

namespace {

constexpr const char* KdeSource = "KDE shortcut service";
constexpr const char* WindowManagerSource = "Sway/i3 IPC";

void Append(TOwnerReading& into, TOwnerReading from) {
  std::move(from.Bindings.begin(), from.Bindings.end(), std::back_inserter(into.Bindings));
  std::move(from.Notes.begin(), from.Notes.end(), std::back_inserter(into.Notes));
}

std::string Hex(int code) {
  static const char digits[] = "0123456789ABCDEF";
  std::string text;
  for (int shift = 28; shift >= 0; shift -= 4) text += digits[(static_cast<unsigned>(code) >> shift) & 0xF];
  return "0x" + text;
}

class TKdeServiceSource final : public IOwnerSource {
 public:
  std::string Name() const override { return KdeSource; }
  bool IsDesktopRegistry() const override { return true; }

  TOwnerReading Read() override {
    const platform::TKdeShortcutReading service = platform::DesktopShortcuts().KdeShortcuts();
    owners::TReadingBuilder builder(KdeSource, "");
    for (const std::string& problem : service.Problems) builder.Note(0, problem);
    for (const platform::TKdeShortcut& shortcut : service.Shortcuts) {
      const std::string program = shortcut.ComponentName + ": " + shortcut.ActionName;
      for (const int code : shortcut.Keys) {
        // The service pads a shortcut without keys with zeros.
        if (code == 0) continue;
        const owners::TParsedKeys parsed = owners::ParseQtKeyCode(code);
        const std::string written = program + " (key code " + Hex(code) + ")";
        if (!parsed.Problem.empty()) {
          builder.Note(0, written + ": " + parsed.Problem + "; skipped");
          continue;
        }
        builder.Add(parsed.Keys, written, program, "kglobalaccel", 0);
      }
    }
    TOwnerReading reading = builder.Take();
    reading.Found = service.Found;
    return reading;
  }
};

// The keybindings in one desktop's settings, each named by its schema and key
// and held by the schema's holders (see SettingsDesktops.h).
class TSettingsSource final : public IOwnerSource {
 public:
  explicit TSettingsSource(const owners::TSettingsDesktop& desktop) : FDesktop(desktop) {}

  std::string Name() const override { return FDesktop.Source; }
  bool IsDesktopRegistry() const override { return true; }

  TOwnerReading Read() override {
    const platform::TSettingsKeybindingReading settings =
        platform::DesktopShortcuts().SettingsKeybindings(owners::KeybindingSchemasOf(FDesktop));
    TOwnerReading reading;
    reading.Found = settings.Found;
    {
      owners::TReadingBuilder builder(FDesktop.Source, "");
      for (const std::string& problem : settings.Problems) builder.Note(0, problem);
      Append(reading, builder.Take());
    }
    for (const platform::TSettingsKeybinding& binding : settings.Keybindings) {
      const owners::TDesktopSchema* schema = SchemaOf(binding.Schema);
      // A custom keybinding: its schema, ":" and its path.
      const bool custom = !schema && binding.Schema.rfind(FDesktop.Custom.Schema + ":", 0) == 0;
      if (!schema && !custom) continue;
      const std::vector<std::string>& holders = custom ? FDesktop.CustomHolders : schema->Holders;
      const bool perWindow = schema && owners::IsPerWindowKey(*schema, binding.Key);
      // Where gsettings reads it: "org.gnome.desktop.wm.keybindings close".
      owners::TReadingBuilder builder(FDesktop.Source, binding.Schema + " " + binding.Key);
      const std::string program = !binding.What.empty()      ? binding.What
                                  : !binding.Command.empty() ? binding.Command
                                                             : binding.Key;
      for (const std::string& accelerator : binding.Accelerators) {
        if (IsNoAccelerator(accelerator)) continue;
        const owners::TParsedKeys parsed = owners::ParseGtkAccelerator(accelerator);
        if (!parsed.Problem.empty()) {
          builder.Note(0, accelerator + ": " + parsed.Problem + "; skipped");
          continue;
        }
        builder.Add(parsed.Keys, accelerator, program, holders.empty() ? std::string() : holders.front(), 0);
      }
      TOwnerReading declared = builder.Take();
      for (TOwnerBinding& owner : declared.Bindings) {
        if (holders.size() > 1) owner.HolderChoices = holders;
        owner.PerWindow = perWindow;
      }
      Append(reading, std::move(declared));
    }
    return reading;
  }

 private:
  const owners::TDesktopSchema* SchemaOf(const std::string& id) const {
    for (const owners::TDesktopSchema& schema : FDesktop.Schemas) {
      if (schema.Id == id) return &schema;
    }
    return nullptr;
  }

  // No binding: empty, or "disabled" (MATE's settings daemon also takes "Disabled").
  static bool IsNoAccelerator(const std::string& accelerator) {
    const std::string_view trimmed = owners::TrimView(accelerator);
    return trimmed.empty() || trimmed == "disabled" || trimmed == "Disabled";
  }

  const owners::TSettingsDesktop& FDesktop;
};

// The file the window manager read its configuration from: the one it was
// started with (an absolute path; "-c FILE" on its command line), else the
// first of the places Sway and i3 look in when not told; whichever holds
// exactly the text. Empty when none does.
std::string ConfigFileWithText(const std::string& text, const std::vector<std::string>& managerArguments) {
  const std::string home = GetSystemFolder(TSystemFolder::User);
  const std::string configHome = GetSystemFolder(TSystemFolder::AppData);
  const std::string given = owners::I3ConfigArgument(managerArguments);
  std::vector<std::string> candidates = {home + ".sway/config",    configHome + "sway/config", home + ".i3/config",
                                         configHome + "i3/config", "/etc/sway/config",         "/etc/xdg/i3/config",
                                         "/etc/i3/config"};
  if (given.rfind('/', 0) == 0) candidates.insert(candidates.begin(), given);
  for (const std::string& candidate : candidates) {
    std::string contents;
    if (platform::FileSystem().ReadFile(candidate, contents, owners::MaxI3IpcReply) == 0 && contents == text)
      return candidate;
  }
  return {};
}

class TSwayIpcSource final : public IOwnerSource {
 public:
  explicit TSwayIpcSource(TKeyCodeMap keyCodes) : FKeyCodes(std::move(keyCodes)) {}

  std::string Name() const override { return WindowManagerSource; }
  bool IsDesktopRegistry() const override { return true; }

  TOwnerReading Read() override {
    // Sway sets SWAYSOCK for the programs it starts (and I3SOCK too, for i3's
    // tools); i3 sets only I3SOCK.
    std::string socket;
    std::string holder = "sway";
    if (!platform::ReadEnvironmentVariable("SWAYSOCK", socket) || socket.empty()) {
      holder = "i3";
      if (!platform::ReadEnvironmentVariable("I3SOCK", socket) || socket.empty()) return {};
    }
    TOwnerReading absent;
    auto fails = [&](const std::string& problem) {
      absent.Notes.push_back(std::string(WindowManagerSource) + ": " + holder + " (" + socket + "): " + problem);
      return absent;
    };
    std::string error;
    const std::unique_ptr<platform::ILocalConnection> connection =
        platform::LocalSockets().Connect(socket, owners::I3IpcTimeout, error);
    if (!connection) return fails("no connection: " + error);
    const owners::TI3IpcReply configReply = owners::I3IpcRequest(*connection, owners::I3IpcGetConfig);
    if (!configReply.Problem.empty()) return fails(configReply.Problem);
    const owners::TI3IpcConfig config = owners::ParseI3IpcConfig(configReply.Payload);
    if (!config.Problem.empty()) return fails(config.Problem);
    const owners::TI3IpcReply stateReply = owners::I3IpcRequest(*connection, owners::I3IpcGetBindingState);
    const owners::TI3IpcMode mode = stateReply.Problem.empty() ? owners::ParseI3IpcBindingState(stateReply.Payload)
                                                               : owners::TI3IpcMode{{}, stateReply.Problem};

    TI3ConfigOptions options;
    options.Source = WindowManagerSource;
    options.Holder = holder;
    options.ActiveMode = mode.Name;
    options.ReadIncludes = true;
    options.Home = GetSystemFolder(TSystemFolder::User);
    // The main configuration is the listed file whose text it is; where the
    // reply lists none (Sway 1.7, older i3), the file it was started with or
    // the first of the usual places that holds that text.
    std::string file;
    for (const owners::TI3IpcIncluded& included : config.Included) {
      if (file.empty() && included.Text == config.Text) {
        file = included.Path;
      } else {
        options.Texts.emplace_back(included.Path, included.Text);
      }
    }
    if (file.empty()) file = ConfigFileWithText(config.Text, connection->PeerArguments());
    if (file.empty()) file = holder + " IPC";
    TOwnerReading reading = ReadI3Config(config.Text, file, FKeyCodes, options);
    if (!mode.Problem.empty()) {
      reading.Notes.insert(reading.Notes.begin(), std::string(WindowManagerSource) + ": " + holder +
                                                      ": the active mode is not known (" + mode.Problem +
                                                      "); the default mode's bindings are taken");
    }
    reading.Found = true;
    reading.RunningHolders.push_back(holder);
    return reading;
  }

 private:
  TKeyCodeMap FKeyCodes;
};

}  // namespace

std::unique_ptr<IOwnerSource> CreateSwayIpcSource(TKeyCodeMap keyCodes) {
  return std::make_unique<TSwayIpcSource>(std::move(keyCodes));
}

std::unique_ptr<IOwnerSource> CreateKdeServiceSource() { return std::make_unique<TKdeServiceSource>(); }

TOwnerSources CreateDesktopSettingsSources() {
  TOwnerSources sources;
  for (const owners::TSettingsDesktop& desktop : owners::SettingsDesktops()) {
    sources.push_back(std::make_unique<TSettingsSource>(desktop));
  }
  return sources;
}

TOwnerSources DesktopRegistrySources() {
  TOwnerSources sources;
  sources.push_back(CreateKdeServiceSource());
  for (std::unique_ptr<IOwnerSource>& source : CreateDesktopSettingsSources()) sources.push_back(std::move(source));
  sources.push_back(CreateSwayIpcSource(NativeKeyCodes()));
  for (auto& source : WaylandCompositorSources(NativeKeyCodes())) sources.push_back(std::move(source));
  return sources;
}

}  // namespace qv
