// The help page: product, web page, requirements and licence, then the
// sections, each opened by a marker line between blank lines.

#include <string>

#include "ui/dmMaster.h"
#include "ui/frmQVmain.h"

namespace qv::ui {

const std::string& HelpText() {
  static const std::string text = std::string("Mirelday Quorvel\r\n") + ProgramWebPage +
                                  "\r\n"
                                  "Runs on Windows 7, 8, 10 and 11 (32-bit program) and on Linux desktops with X11.\r\n"
                                  "Free to use and to pass on unchanged; no warranty of any kind.\r\n"
                                  "\r\n"
                                  "--- description ---\r\n"
                                  "\r\n"
                                  "Quorvel finds out which global keyboard shortcuts (hotkeys) other programs have "
                                  "registered, so that you can see which combinations are taken and which are still "
                                  "free before you assign one to a program of your own.\r\n"
                                  "\r\n"
                                  "--- features ---\r\n"
                                  "\r\n"
                                  "- Tests every combination of Alt, Ctrl, Shift and Win with ordinary keys: letters, "
                                  "function keys, media and browser keys, navigation keys, digits, the numeric keypad "
                                  "and punctuation.\r\n"
                                  "- Sort the results by any column; show all hotkeys, or only the active or only the "
                                  "inactive ones.\r\n"
                                  "- Totals of all, active and inactive hotkeys.\r\n"
                                  "- Copy or save the results as tab-delimited text that spreadsheets can import.\r\n"
                                  "- Your choices are remembered from one run to the next.\r\n"
                                  "\r\n"
                                  "--- usage ---\r\n"
                                  "\r\n"
                                  "1. Tick the modifier chords to test. Right-click the group for commands that tick "
                                  "all chords of one, two or three modifier keys, all chords or none.\r\n"
                                  "2. Tick the key groups to test. Right-click the group to tick all or none; the "
                                  "\"Key groups\" tab lists the keys of every group.\r\n"
                                  "3. Press the \"Test Active Hotkeys\" button or F9. Right-click the results to copy "
                                  "or save them, to select all rows, or to choose which rows are shown (F5 steps "
                                  "through the views).\r\n"
                                  "\r\n"
                                  "--- limitations ---\r\n"
                                  "\r\n"
                                  "The system does not say which program registered a hotkey, so Quorvel cannot show "
                                  "it either: it only tells that a combination is taken.\r\n"
                                  "\r\n"
                                  "--- support ---\r\n"
                                  "\r\n"
                                  "Write to " +
                                  ContactEmail +
                                  " with suggestions or problems.\r\n"
                                  "\r\n"
                                  "--- distribution ---\r\n"
                                  "\r\n"
                                  "You may copy and pass on Quorvel freely, provided that it is passed on unchanged "
                                  "and free of charge.\r\n";
  return text;
}

}  // namespace qv::ui
