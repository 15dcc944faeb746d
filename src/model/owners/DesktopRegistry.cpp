// The desktop's own shortcut registry as owner sources: what KDE's service
// and GNOME's settings hand out, turned into combinations here so that the
// same rules hold on every platform.

#include <iterator>

#include "model/owners/OwnerParsing.h"
#include "model/owners/OwnerSources.h"
#include "platform/DesktopShortcuts.h"

namespace qv {

namespace {

constexpr const char* KdeSource = "KDE shortcut service";
constexpr const char* GnomeSource = "GNOME settings";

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

// GNOME's media keys are taken by its settings daemon, the rest by the shell
// (whose window manager is mutter).
std::string GnomeHolder(const std::string& schema) {
  return schema.rfind("org.gnome.settings-daemon.", 0) == 0 ? "gsd-media-keys" : "gnome-shell";
}

class TGnomeSettingsSource final : public IOwnerSource {
 public:
  std::string Name() const override { return GnomeSource; }

  TOwnerReading Read() override {
    const platform::TGnomeKeybindingReading settings = platform::DesktopShortcuts().GnomeKeybindings();
    TOwnerReading reading;
    reading.Found = settings.Found;
    {
      owners::TReadingBuilder builder(GnomeSource, "");
      for (const std::string& problem : settings.Problems) builder.Note(0, problem);
      Append(reading, builder.Take());
    }
    for (const platform::TGnomeKeybinding& binding : settings.Keybindings) {
      // Where gsettings reads it: "org.gnome.desktop.wm.keybindings close".
      owners::TReadingBuilder builder(GnomeSource, binding.Schema + " " + binding.Key);
      const std::string program = !binding.What.empty()      ? binding.What
                                  : !binding.Command.empty() ? binding.Command
                                                             : binding.Key;
      for (const std::string& accelerator : binding.Accelerators) {
        if (accelerator.empty() || accelerator == "disabled") continue;
        const owners::TParsedKeys parsed = owners::ParseGtkAccelerator(accelerator);
        if (!parsed.Problem.empty()) {
          builder.Note(0, accelerator + ": " + parsed.Problem + "; skipped");
          continue;
        }
        builder.Add(parsed.Keys, accelerator, program, GnomeHolder(binding.Schema), 0);
      }
      Append(reading, builder.Take());
    }
    return reading;
  }
};

}  // namespace

std::unique_ptr<IOwnerSource> CreateKdeServiceSource() { return std::make_unique<TKdeServiceSource>(); }

std::unique_ptr<IOwnerSource> CreateGnomeSettingsSource() { return std::make_unique<TGnomeSettingsSource>(); }

TOwnerSources DesktopRegistrySources() {
  TOwnerSources sources;
  sources.push_back(CreateKdeServiceSource());
  sources.push_back(CreateGnomeSettingsSource());
  return sources;
}

}  // namespace qv
