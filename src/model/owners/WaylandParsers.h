#pragma once
// Readers of the files in which Wayland compositors keep their bindings. As
// the X programs' readers (OwnerParsers.h), each takes the text and the
// file's name and returns the combinations the probe can test, with a note
// naming file and line for everything it skips; none of them fails.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "model/OwnerIndex.h"
#include "model/owners/OwnerParsers.h"

namespace qv {

inline constexpr const char* LabwcSource = "labwc";
// labwc's own default bindings, which no file writes down.
inline constexpr const char* LabwcDefaultsSource = "labwc defaults";
inline constexpr const char* WayfireSource = "Wayfire";
inline constexpr const char* NiriSource = "niri";
inline constexpr const char* CosmicSource = "COSMIC";
inline constexpr const char* KwinModifierOnlySource = "KWin modifier-only shortcuts";

// labwc's rc.xml: the keybinds of the keyboard section as in Openbox, with
// labwc's modifiers (M is Mod5, not Alt); its default bindings where
// <default /> stands or where no keybind is written at all (pass an empty
// text where there is no file). A later keybind of a key replaces an earlier
// one; one whose action is "None" unbinds it.
TOwnerReading ParseLabwcConfig(const std::string& text, const std::string& file, const TKeyCodeMap& keyCodes);

// wayfire.ini: the [command] section's binding_NAME entries (also
// repeatable_, always_ and release_) with their command_NAME, and the key
// activators ("<super> <shift> KEY_ENTER | <alt> KEY_F4") of [core] and of the
// sections of the plugins that [core] loads.
TOwnerReading ParseWayfireConfig(const std::string& text, const std::string& file, const TKeyCodeMap& keyCodes);

// The text of an included file by its path, or nothing where it cannot be read
// (the reason in `problem`, empty for a file that is not there).
using TIncludeLoader = std::function<std::optional<std::string>(const std::string& path, std::string& problem)>;

// niri's config.kdl: the binds { } block ("Mod+Shift+Q { close-window; }"),
// with "Mod" as the input section's mod-key says (Super unless told), and the
// files it includes, each where it stands, read through the loader (none:
// includes are noted and skipped). A later bind of a key replaces an earlier one.
TOwnerReading ReadNiriConfig(const std::string& text, const std::string& file, const TKeyCodeMap& keyCodes,
                             const TIncludeLoader& loader);
TOwnerReading ParseNiriConfig(const std::string& text, const std::string& file, const TKeyCodeMap& keyCodes);

struct TConfigText {
  std::string Path;
  std::string Text;
};

// COSMIC's shortcut files (com.system76.CosmicSettings.Shortcuts, in RON):
// the defaults, then the user's custom file, whose bindings replace those of
// the same keys and whose Disable removes them. Key codes are X key codes.
TOwnerReading ReadCosmicShortcuts(const std::vector<TConfigText>& files, const TKeyCodeMap& keyCodes);
TOwnerReading ParseCosmicShortcuts(const std::string& text, const std::string& file, const TKeyCodeMap& keyCodes);

// KWin's modifier-only shortcuts, [ModifierOnlyShortcuts] of kwinrc: a
// modifier pressed and released alone calls a D-Bus method ("Meta=
// org.kde.plasmashell,/PlasmaShell,org.kde.PlasmaShell,activateLauncherMenu",
// which is also what Meta does where no file says otherwise). Each is
// declared for the modifier's keys alone (LWin and RWin for Meta), which no
// combination of the probe's holds. The files come in increasing priority
// (the system's, then the user's); a later one's entry replaces an earlier's.
TOwnerReading ReadKwinModifierOnlyShortcuts(const std::vector<TConfigText>& files);
TOwnerReading ParseKwinModifierOnlyShortcuts(const std::string& text, const std::string& file, const TKeyCodeMap&);

}  // namespace qv
