#pragma once
// What the configuration readers share: collecting a combination part by part,
// turning it into bindings or notes, and splitting text into lines.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/owners/ConfigKeyNames.h"
#include "model/OwnerIndex.h"
#include "model/QVdecl.h"
#include "model/owners/MiniXml.h"

namespace qv::owners {

// Brace sequences (sxhkd) and variables (i3) let a few bytes stand for a great
// many. What they make of one file is limited to this many bytes, each text
// made counted with its length and ExpansionCost; a hotkey or line that would
// go past the limit is skipped with a note. A damaged or hostile file thus
// costs bounded time and memory; real files stay far below it.
inline constexpr std::size_t MaxExpandedText = std::size_t{4} << 20;
inline constexpr std::size_t ExpansionCost = 64;

// A combination as a file writes it.
struct TDeclaredKeys {
  TModKeys Modifiers;
  // Held with every modifier chord (sxhkd's "any").
  bool AnyModifier = false;
  // The first modifier word that the probe does not test, as written.
  std::string Untested;
  int VirtualKey = 0;
};

// Applies a modifier word of the X programs; false when the word is none.
bool ApplyXModifier(TDeclaredKeys& keys, std::string_view word);

// A combination in a desktop's own notation, or why it is none: Problem is
// empty when the text or code is well formed (its key may still be one the
// probe does not test: VirtualKey 0).
struct TParsedKeys {
  TDeclaredKeys Keys;
  std::string Problem;
};

// A GTK accelerator as GNOME and Xfce write them: modifiers in angle brackets
// ("<Super>", "<Primary><Alt>", "<Shift><Control>"), then a keysym name.
TParsedKeys ParseGtkAccelerator(std::string_view accelerator);

// A Qt key code with its modifier bits, as KDE's shortcut service keeps a
// shortcut: Shift 0x02000000, Control 0x04000000, Alt 0x08000000, Meta (the
// Windows key) 0x10000000, Keypad 0x20000000, GroupSwitch 0x40000000.
TParsedKeys ParseQtKeyCode(int code);

// Whether the probe tests the key: it is one of the key groups' keys.
bool IsTestedKey(int virtualKey);

// At most this many bindings and notes come from one file, and the text of a
// binding's program is cut after MaxProgramText bytes, so that a file whose
// one long name stands for thousands of shortcuts costs bounded memory. Real
// files stay far below these.
inline constexpr std::size_t MaxBindings = 16384;
inline constexpr std::size_t MaxNotes = 1000;
inline constexpr std::size_t MaxProgramText = 1024;

class TReadingBuilder {
 public:
  TReadingBuilder(std::string source, std::string file) : FSource(std::move(source)), FFile(std::move(file)) {}

  // The file that the following bindings and notes name, for a reader that
  // follows what a file includes.
  void SetFile(std::string file) { FFile = std::move(file); }
  // What the following bindings carry besides their keys: the condition under
  // which the holder acts on them, and whether it may take them through a
  // keyboard hook (TOwnerBinding::Condition, Hooked).
  void SetCondition(std::string condition) { FCondition = std::move(condition); }
  void SetHooked(bool hooked) { FHooked = hooked; }

  // The binding (one per chord for "any modifier"), or a note saying why the
  // combination, written as the file writes it, cannot be tested. Past
  // MaxBindings, one note says that the rest is skipped.
  void Add(const TDeclaredKeys& keys, const std::string& written, const std::string& program, const std::string& holder,
           int line);
  // A note about a line ("file:line: text"), or about the file for line 0.
  // Past MaxNotes, one last note says that the rest is left out.
  void Note(int line, const std::string& text);
  TOwnerReading Take() { return std::move(FReading); }

 private:
  std::string FSource;
  std::string FFile;
  std::string FCondition;
  bool FHooked = false;
  TOwnerReading FReading;
  bool FFull = false;
};

// The file's XML, or nothing with a note saying that it is broken.
std::optional<TXmlElement> ParseXmlOrNote(const std::string& text, TReadingBuilder& builder);

// The lines of a text, split at LF with a CR before it dropped.
std::vector<std::string> TextLines(const std::string& text);
// A line of the text with the lines that a backslash at its end joins to it
// (the backslashes dropped), and the number of its first line, from 1.
struct TJoinedLine {
  std::string Text;
  int Number;
};
// The lines of a text as TextLines splits them, each line that ends in a
// backslash joined with the next; the last line keeps a backslash at its end.
std::vector<TJoinedLine> JoinedLines(const std::string& text);
// Characters of code 32 and below off both ends.
std::string_view TrimView(std::string_view text);
// The text split at a character, every part trimmed, empty parts kept.
std::vector<std::string> SplitTrimmed(std::string_view text, char separator);
// "xterm -e foo" from a command that runs through a shell: kept as written,
// only blanks around it removed and runs of blanks inside made single.
std::string CommandText(std::string_view command);

}  // namespace qv::owners
