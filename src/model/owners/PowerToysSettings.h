#pragma once
// PowerToys' settings, read for the owner index, as PowerToys' sources write
// them (its settings library and Keyboard Manager): each module's
// settings.json in %LOCALAPPDATA%\Microsoft\PowerToys\<module>\, the general
// settings.json beside them that turns modules on and off, and Keyboard
// Manager's configuration (default.json). PowerToys' runner, PowerToys.exe,
// takes the shortcuts, most of them through its keyboard hook.

#include <optional>
#include <string>
#include <vector>

#include "model/OwnerIndex.h"

namespace qv {

// The modules whose activation shortcuts are read, by the name of their
// settings folder (which is also their name in the general settings).
std::vector<std::string> PowerToysModules();

// Whether the general settings (their text) turn the module on; a module
// they do not name is on or off as PowerToys starts it by default.
bool PowerToysModuleEnabled(const std::string& generalSettings, const std::string& module);

// A module's activation shortcuts from its settings.json: each as its
// settings write it ({"win":true,"ctrl":false,"alt":false,"shift":true,
// "code":67}, or that inside {"value": ...}), one with key code 0 being none.
// A shortcut the file does not hold, or all of them where there is no file
// (no text), is PowerToys' default, said so and named by no file.
TOwnerReading ReadPowerToysModuleSettings(const std::string& module, const std::optional<std::string>& text,
                                          const std::string& file);

// The configuration that Keyboard Manager's settings name as active, by its
// file name ("default.json"); empty where the name is no plain file name.
std::string KeyboardManagerConfigurationFile(const std::string& moduleSettings);

// Keyboard Manager's remappings: its keys (remapKeys, remapKeysToText) and
// shortcuts (remapShortcuts, remapShortcutsToText, global and for one
// program, appSpecific), each given as virtual-key codes joined by ";".
TOwnerReading ReadKeyboardManagerConfiguration(const std::string& text, const std::string& file);

}  // namespace qv
