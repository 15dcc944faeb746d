// The help page: product, web page, requirements and licence, then the
// sections, each opened by a marker line between blank lines. The words
// describe the program of the platform it was built for.

#include <array>
#include <string>

#include "VersionRecord.h"
#include "platform/TargetOS.h"
#include "support/SysUtils.h"
#include "ui/ViewTexts.h"
#include "ui/dmMaster.h"
#include "ui/frmQVmain.h"

namespace qv::ui {

namespace {

constexpr const char* WindowsRequirements = "Runs on Windows 7, 8, 10 and 11, 32-bit and 64-bit (a 32-bit program).";
constexpr const char* LinuxRequirements =
    "Runs on Linux desktops with X11; on Wayland desktops it sees X11 programs' hotkeys and the desktop's own "
    "shortcut settings only.";

// Where the likely owner comes from, and what the system keeps to itself; %s
// stands for the program's name.
constexpr const char* WindowsLimitations =
    "Windows does not say which program registered a hotkey. %s names a likely owner where a known source "
    "declares the combination: the shortcut keys of shortcut files on the desktop and in the Start menu, the "
    "combinations Windows documents for itself, the scripts of the running AutoHotkey programs, and PowerToys' "
    "shortcuts. \"Likely\" means that the owner is declared and running, not that Windows confirmed it; a held "
    "combination that nothing declares says \"not declared by a known program\".\r\n"
    "\r\n"
    "A hotkey is seen only while the program that registered it runs. A program that takes a combination "
    "through a keyboard hook instead (AutoHotkey often does, PowerToys mostly) is not seen by the test; where "
    "such a program declares the combination, the row says so.\r\n"
    "\r\n"
    "Windows takes AltGr for Ctrl+Alt: a held Ctrl+Alt combination names the characters it keeps AltGr from "
    "typing on your keyboard layouts.";
constexpr const char* LinuxLimitations =
    "The X server does not say which program grabbed a key. %s names a likely owner where a known "
    "program's configuration declares the combination (xbindkeys, sxhkd, i3, Openbox, Xfce, KDE, GNOME, "
    "Cinnamon, MATE). "
    "\"Likely\" means that the owner is declared and running, not that the system confirmed it; a held "
    "combination that nothing declares says \"not declared by a known program\".\r\n"
    "\r\n"
    "On a Wayland session only the hotkeys of X11 programs (through XWayland) and those of the desktop's own "
    "shortcut registry (KDE, GNOME, Cinnamon, MATE) can be seen; other programs' shortcuts stay hidden.";

std::string BuildHelpText() {
  const std::string name = version::ProgramName;
  const std::array<TAction, ActionCount> actions = DefaultActions();
  return version::ProductName + std::string("\r\n") + ProgramWebPage + "\r\n" +
         (TargetIsWindows ? WindowsRequirements : LinuxRequirements) +
         "\r\n"
         "Free to use and to pass on unchanged; no warranty of any kind.\r\n"
         "\r\n"
         "--- description ---\r\n"
         "\r\n" +
         name +
         " finds out which global keyboard shortcuts (hotkeys) other programs have registered, so that you "
         "can see which combinations are taken and which are still free before you assign one to a program of your "
         "own, and which program likely holds a taken one.\r\n"
         "\r\n"
         "--- features ---\r\n"
         "\r\n"
         "- Tests every combination of Alt, Ctrl, Shift and Win with ordinary keys: letters, function keys, media "
         "and browser keys, navigation keys, digits, the numeric keypad and punctuation.\r\n"
         "- Sort the results by any column; show all hotkeys, or only the active or only the inactive ones.\r\n"
         "- Totals of all, active and inactive hotkeys.\r\n"
         "- Names the likely owner of a held hotkey in the row's tooltip and the status bar; \"" +
         StripAccelerator(actions[aHotkeyListWhoHolds].Caption) +
         "\" shows the evidence.\r\n"
         "- Says what changed since the previous test, and compares the results with a file saved earlier.\r\n"
         "- Copy or save the results as tab-delimited text that spreadsheets can import.\r\n"
         "- Your choices are remembered from one run to the next.\r\n"
         "\r\n"
         "--- usage ---\r\n"
         "\r\n"
         "1. Tick the modifier chords to test. Right-click the group for commands that tick all chords of one, two "
         "or three modifier keys, all chords or none.\r\n"
         "2. Tick the key groups to test. Right-click the group to tick all or none; the \"" +
         PageCaption(TPage::tabKeyGroups) +
         "\" tab lists the keys of every group.\r\n"
         "3. Press the \"" +
         actions[aTestHotkeys].Caption +
         "\" button or F9. Right-click the results to see who holds a hotkey, to "
         "copy, save or compare them, to select all rows, or to choose which rows are shown (F5 steps through the "
         "views).\r\n"
         "\r\n"
         "--- limitations ---\r\n"
         "\r\n" +
         Format(TargetIsWindows ? WindowsLimitations : LinuxLimitations, name) +
         "\r\n"
         "\r\n"
         "--- support ---\r\n"
         "\r\n"
         "Write to " +
         ContactEmail +
         " with suggestions or problems.\r\n"
         "\r\n"
         "--- distribution ---\r\n"
         "\r\n"
         "You may copy and pass on " +
         name + " freely, provided that it is passed on unchanged and free of charge.\r\n";
}

}  // namespace

const std::string& HelpText() {
  static const std::string text = BuildHelpText();
  return text;
}

}  // namespace qv::ui
