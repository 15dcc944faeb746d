// AutoHotkey's scripts, version 1 and version 2 alike:
//   #n::Run "notepad"            ; Win+N, the action on the same line
//   ^!s::                        ; Ctrl+Alt+S, the action below it
//   {
//       Send "Sincerely"
//   }
//   <^>!m::MsgBox                ; AltGr+M (left Ctrl and right Alt)
//   *#c::Run "calc.exe"          ; Win+C with any further modifiers
//   ~$F9::                       ; through the keyboard hook
//   CapsLock::Ctrl               ; a remapping
//   Numpad0 & Numpad1::          ; a custom combination
//   #HotIf WinActive("ahk_class Notepad")    (#IfWinActive ahk_class Notepad in version 1)
//   Hotkey "^!z", MyFunction                 (Hotkey, ^!z, MyLabel in version 1)
//   #Include %A_ScriptDir%\Lib\more.ahk      (#Include <MyLib>, #IncludeAgain, #Include *i ...)
// Comments (";", "/* ... */") and continuation sections ("(" ... ")") are no
// code. A hotkey that uses the keyboard hook (~ $ * < > Up, remappings,
// #UseHook) is marked so; one under a context-sensitive directive carries it
// as its condition. The source finds the running AutoHotkey processes, the
// script of each from its command line (else its default script, else the
// title of AutoHotkey's main window, which begins with the script's full
// path) and tells a compiled script by that window too.

#include "model/owners/AutoHotkeyScript.h"

#include <algorithm>
#include <cctype>
#include <optional>
#include <set>

#include "model/QVdecl.h"
#include "model/owners/OwnerParsing.h"
#include "model/owners/OwnerSources.h"
#include "platform/FileSystem.h"
#include "platform/ProcessTable.h"
#include "support/TextEncoding.h"
#include "support/gfSystem.h"

namespace qv {

namespace {

using owners::TDeclaredKeys;
using owners::TrimView;

constexpr const char* SourceName = "AutoHotkey";
// The class of the hidden main window of every AutoHotkey process.
constexpr const char* MainWindowClass = "AutoHotkey";
// Includes nested no deeper, and no more files read for one script.
constexpr int MaxIncludeDepth = 16;
constexpr std::size_t MaxScriptFiles = 256;
// All the text of one script and its includes, and of one file, at most.
constexpr std::size_t MaxScriptText = std::size_t{32} << 20;
constexpr std::size_t MaxFileText = std::size_t{16} << 20;

char Lower(char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }

bool SameText(std::string_view a, std::string_view b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return Lower(x) == Lower(y); });
}

bool StartsWithText(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && SameText(text.substr(0, prefix.size()), prefix);
}

std::string LowerText(std::string_view text) {
  std::string lower(text);
  std::transform(lower.begin(), lower.end(), lower.begin(), Lower);
  return lower;
}

bool IsWordChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// --- keys --------------------------------------------------------------------

struct TNamedKey {
  const char* Name;
  int VirtualKey;
};

// AutoHotkey's key names (its Key List), with the virtual key of each on a US
// keyboard. The numpad's names with NumLock off are the keys they act as.
constexpr TNamedKey NamedKeys[] = {
    {"Enter", 0x0D},
    {"Return", 0x0D},
    {"Escape", 0x1B},
    {"Esc", 0x1B},
    {"Space", 0x20},
    {"Tab", 0x09},
    {"Backspace", 0x08},
    {"BS", 0x08},
    {"ScrollLock", 0x91},
    {"CapsLock", 0x14},
    {"NumLock", 0x90},
    {"Delete", 0x2E},
    {"Del", 0x2E},
    {"Insert", 0x2D},
    {"Ins", 0x2D},
    {"Home", 0x24},
    {"End", 0x23},
    {"PgUp", 0x21},
    {"PgDn", 0x22},
    {"Up", 0x26},
    {"Down", 0x28},
    {"Left", 0x25},
    {"Right", 0x27},
    {"NumpadDot", 0x6E},
    {"NumpadDiv", 0x6F},
    {"NumpadMult", 0x6A},
    {"NumpadAdd", 0x6B},
    {"NumpadSub", 0x6D},
    {"NumpadEnter", 0x0D},
    {"NumpadIns", 0x2D},
    {"NumpadEnd", 0x23},
    {"NumpadDown", 0x28},
    {"NumpadPgDn", 0x22},
    {"NumpadLeft", 0x25},
    {"NumpadClear", 0x0C},
    {"NumpadRight", 0x27},
    {"NumpadHome", 0x24},
    {"NumpadUp", 0x26},
    {"NumpadPgUp", 0x21},
    {"NumpadDel", 0x2E},
    {"Browser_Back", 0xA6},
    {"Browser_Forward", 0xA7},
    {"Browser_Refresh", 0xA8},
    {"Browser_Stop", 0xA9},
    {"Browser_Search", 0xAA},
    {"Browser_Favorites", 0xAB},
    {"Browser_Home", 0xAC},
    {"Volume_Mute", 0xAD},
    {"Volume_Down", 0xAE},
    {"Volume_Up", 0xAF},
    {"Media_Next", 0xB0},
    {"Media_Prev", 0xB1},
    {"Media_Stop", 0xB2},
    {"Media_Play_Pause", 0xB3},
    {"Launch_Mail", 0xB4},
    {"Launch_Media", 0xB5},
    {"Launch_App1", 0xB6},
    {"Launch_App2", 0xB7},
    {"AppsKey", 0x5D},
    {"PrintScreen", 0x2C},
    {"CtrlBreak", 0x03},
    {"Pause", 0x13},
    {"Help", 0x2F},
    {"Sleep", 0x5F},
    {"LWin", 0x5B},
    {"RWin", 0x5C},
    {"Control", 0x11},
    {"Ctrl", 0x11},
    {"Alt", 0x12},
    {"Shift", 0x10},
    {"LControl", 0xA2},
    {"LCtrl", 0xA2},
    {"RControl", 0xA3},
    {"RCtrl", 0xA3},
    {"LShift", 0xA0},
    {"RShift", 0xA1},
    {"LAlt", 0xA4},
    {"RAlt", 0xA5},
};

// The keys named by the character they carry on a US keyboard.
constexpr TNamedKey CharacterKeys[] = {
    {"`", 0xC0}, {"-", 0xBD}, {"=", 0xBB}, {"[", 0xDB}, {"]", 0xDD}, {"\\", 0xDC},
    {";", 0xBA}, {"'", 0xDE}, {",", 0xBC}, {".", 0xBE}, {"/", 0xBF},
};

constexpr const char* MouseNames[] = {"LButton",   "RButton", "MButton",   "XButton1",  "XButton2",
                                      "WheelDown", "WheelUp", "WheelLeft", "WheelRight"};

// Hexadecimal digits only, one or more; their value.
std::optional<int> HexNumber(std::string_view digits) {
  if (digits.empty() || digits.size() > 4) return std::nullopt;
  int value = 0;
  for (const char c : digits) {
    if (!std::isxdigit(static_cast<unsigned char>(c))) return std::nullopt;
    value = value * 16 + (std::isdigit(static_cast<unsigned char>(c)) ? c - '0' : Lower(c) - 'a' + 10);
  }
  return value;
}

bool AllDigits(std::string_view text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// A key as a hotkey names it: its virtual key, or why it names none the
// probe could test.
struct TKeyName {
  int VirtualKey = 0;
  std::string Problem;
};

TKeyName KeyOfName(std::string_view name) {
  if (name.size() == 1) {
    const char c = name[0];
    if (std::isalpha(static_cast<unsigned char>(c))) return {std::toupper(static_cast<unsigned char>(c)), {}};
    if (std::isdigit(static_cast<unsigned char>(c))) return {c, {}};
    for (const TNamedKey& key : CharacterKeys) {
      if (key.Name[0] == c) return {key.VirtualKey, {}};
    }
  }
  if (name.size() >= 2 && (name[0] == 'F' || name[0] == 'f') && AllDigits(name.substr(1)) && name.size() <= 3) {
    const int number = std::stoi(std::string(name.substr(1)));
    if (number >= 1 && number <= 24) return {0x6F + number, {}};
  }
  if (name.size() == 7 && StartsWithText(name, "Numpad") && AllDigits(name.substr(6)))
    return {0x60 + (name[6] - '0'), {}};
  if (StartsWithText(name, "vk")) {
    // "vkNN", or "vkNNscNNN" where the key code decides.
    const std::size_t sc = LowerText(name).find("sc", 2);
    if (const std::optional<int> code = HexNumber(name.substr(2, sc == std::string::npos ? sc : sc - 2));
        code && *code > 0 && *code < 256) {
      return {*code, {}};
    }
  }
  if (StartsWithText(name, "sc") && HexNumber(name.substr(2))) return {0, "a key named by its scan code"};
  for (const TNamedKey& key : NamedKeys) {
    if (SameText(name, key.Name)) return {key.VirtualKey, {}};
  }
  for (const char* mouse : MouseNames) {
    if (SameText(name, mouse)) return {0, "a mouse button"};
  }
  // "Joy2", "2Joy7": a game controller's button.
  std::size_t digits = 0;
  while (digits < name.size() && std::isdigit(static_cast<unsigned char>(name[digits]))) ++digits;
  if (StartsWithText(name.substr(digits), "Joy") && AllDigits(name.substr(digits + 3))) {
    return {0, "a game controller's button"};
  }
  return {0, name.size() == 1 ? "a key named by a character that a US keyboard has no key for"
                              : "no key that AutoHotkey knows"};
}

// --- hotkeys -----------------------------------------------------------------

// The prefix symbols of a hotkey, as AutoHotkey reads them off its start.
constexpr std::string_view PrefixSymbols = "#!^+<>*~$";

// The key part of one key of a hotkey's name: its prefix symbols off.
std::string_view KeyPart(std::string_view name) {
  std::size_t at = 0;
  while (name.size() - at > 1 && PrefixSymbols.find(name[at]) != std::string_view::npos) ++at;
  return name.substr(at);
}

// "Up" at the end, after a blank: a hotkey that acts on release.
bool EndsWithUp(std::string_view name) { return name.size() > 3 && SameText(name.substr(name.size() - 3), " up"); }

// Whether the text before "::" can be a hotkey at all: every key of it one
// character or one word ("vk24", "Numpad0"), with its prefix symbols and an
// "Up". Anything else is code in which "::" happens to stand.
bool LooksLikeHotkey(std::string_view name) {
  name = TrimView(name);
  if (EndsWithUp(name)) name = TrimView(name.substr(0, name.size() - 3));
  const std::size_t amp = name.find(" & ");
  const std::string_view parts[] = {name.substr(0, amp), amp == std::string_view::npos ? "" : name.substr(amp + 3)};
  for (std::size_t i = 0; i < (amp == std::string_view::npos ? 1u : 2u); ++i) {
    const std::string_view key = KeyPart(TrimView(parts[i]));
    const bool escaped = key.size() == 2 && key[0] == '`';
    if (key.empty() || (key.size() > 1 && !escaped && !std::all_of(key.begin(), key.end(), IsWordChar))) return false;
  }
  return true;
}

struct THotkey {
  TDeclaredKeys Keys;
  bool Wildcard = false;  // "*": with any further modifiers too
  bool Hook = false;      // through AutoHotkey's keyboard hook
  std::string Problem;    // why the probe cannot test it; empty when it can
};

THotkey ParseHotkeyName(std::string_view written) {
  THotkey hotkey;
  std::string_view name = TrimView(written);
  if (EndsWithUp(name)) {
    name = TrimView(name.substr(0, name.size() - 3));
    hotkey.Hook = true;
  }
  if (name.find(" & ") != std::string_view::npos) {
    hotkey.Problem = "a custom combination of two keys, which the probe does not test";
    return hotkey;
  }
  std::size_t at = 0;
  for (; name.size() - at > 1; ++at) {
    const char symbol = name[at];
    if (symbol == '#') {
      hotkey.Keys.Modifiers.Include(mkWin);
    } else if (symbol == '!') {
      hotkey.Keys.Modifiers.Include(mkAlt);
    } else if (symbol == '^') {
      hotkey.Keys.Modifiers.Include(mkCtrl);
    } else if (symbol == '+') {
      hotkey.Keys.Modifiers.Include(mkShift);
    } else if (symbol == '*') {
      hotkey.Wildcard = hotkey.Hook = true;
    } else if (symbol == '<' || symbol == '>' || symbol == '~' || symbol == '$') {
      // One side's modifier only, the key passed on, or the hook asked for.
      hotkey.Hook = true;
    } else {
      break;
    }
  }
  std::string_view key = name.substr(at);
  if (key.size() == 2 && key[0] == '`') key = key.substr(1);  // "`;": the semicolon
  const TKeyName found = KeyOfName(key);
  hotkey.Keys.VirtualKey = found.VirtualKey;
  hotkey.Problem = found.Problem;
  return hotkey;
}

// A line's code without its comment: a semicolon at the start or after a
// blank begins one; "`;" is a semicolon.
std::string_view WithoutComment(std::string_view line) {
  for (std::size_t i = 0; i < line.size(); ++i) {
    if (line[i] == '`') {
      ++i;
    } else if (line[i] == ';' && (i == 0 || line[i - 1] == ' ' || line[i - 1] == '\t')) {
      return line.substr(0, i);
    }
  }
  return line;
}

// The first word of a line: up to a blank, a comma or a parenthesis.
std::string_view FirstWord(std::string_view line) {
  std::size_t end = 0;
  while (end < line.size() && line[end] != ' ' && line[end] != '\t' && line[end] != ',' && line[end] != '(') ++end;
  return line.substr(0, end);
}

// The parameters of a command or function call, split at the commas outside
// quotes and parentheses, each trimmed; "`," is a comma.
std::vector<std::string> Parameters(std::string_view text) {
  std::vector<std::string> parameters(1);
  int depth = 0;
  char quote = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '`' && i + 1 < text.size()) {
      parameters.back() += text[++i];
      continue;
    }
    if (quote != 0) {
      if (c == quote) quote = 0;
    } else if (c == '"' || c == '\'') {
      quote = c;
    } else if (c == '(') {
      ++depth;
    } else if (c == ')') {
      --depth;
    } else if (c == ',' && depth == 0) {
      parameters.emplace_back();
      continue;
    }
    parameters.back() += c;
  }
  for (std::string& parameter : parameters) parameter = std::string(TrimView(parameter));
  return parameters;
}

// A quoted literal of version 2 ("^!z" or '^!z') without its quotes; nothing
// for any other expression.
std::optional<std::string> QuotedLiteral(std::string_view text) {
  if (text.size() < 2 || (text.front() != '"' && text.front() != '\'') || text.back() != text.front())
    return std::nullopt;
  const std::string_view inner = text.substr(1, text.size() - 2);
  if (inner.find(text.front()) != std::string_view::npos) return std::nullopt;
  return std::string(inner);
}

// The arguments of "Name, a, b", "Name a, b" and "Name(a, b)".
std::string_view Arguments(std::string_view line, std::size_t nameLength) {
  std::string_view rest = TrimView(line.substr(nameLength));
  if (!rest.empty() && rest.front() == '(') {
    rest.remove_prefix(1);
    if (!rest.empty() && rest.back() == ')') rest.remove_suffix(1);
  } else if (!rest.empty() && rest.front() == ',') {
    rest.remove_prefix(1);
  }
  return TrimView(rest);
}

// --- paths -------------------------------------------------------------------

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

bool IsAbsolutePath(std::string_view path) {
  return (path.size() >= 3 && std::isalpha(static_cast<unsigned char>(path[0])) && path[1] == ':' &&
          IsSeparator(path[2])) ||
         (!path.empty() && IsSeparator(path[0]));
}

// The path with "." and ".." resolved and one kind of separator: "/" where
// the path has no backslash, else "\".
std::string NormalizedPath(std::string_view path) {
  const char separator =
      path.find('\\') == std::string_view::npos && path.find('/') != std::string_view::npos ? '/' : '\\';
  std::string root;
  std::size_t at = 0;
  if (path.size() >= 2 && path[1] == ':') {
    root = std::string(path.substr(0, 2));
    at = 2;
  }
  while (at < path.size() && IsSeparator(path[at])) {
    root += separator;
    ++at;
  }
  std::vector<std::string_view> parts;
  while (at < path.size()) {
    std::size_t end = at;
    while (end < path.size() && !IsSeparator(path[end])) ++end;
    const std::string_view part = path.substr(at, end - at);
    if (part == "..") {
      if (!parts.empty()) parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
    at = end + 1;
  }
  std::string result = root;
  for (std::size_t i = 0; i < parts.size(); ++i)
    result += (i == 0 ? "" : std::string(1, separator)) + std::string(parts[i]);
  return result;
}

// The folder of a file, with its separator; empty where the path has none.
std::string FolderOf(std::string_view path) {
  std::size_t end = path.size();
  while (end > 0 && !IsSeparator(path[end - 1])) --end;
  return std::string(path.substr(0, end));
}

std::string WithoutTrailingSeparator(std::string path) {
  while (path.size() > 1 && IsSeparator(path.back())) path.pop_back();
  return path;
}

std::string Joined(const std::string& folder, std::string_view name) {
  if (folder.empty()) return NormalizedPath(name);
  const char separator = folder.find('\\') == std::string::npos && folder.find('/') != std::string::npos ? '/' : '\\';
  return NormalizedPath(IsSeparator(folder.back()) ? folder + std::string(name)
                                                   : folder + separator + std::string(name));
}

// --- one reading of a script -------------------------------------------------

// A hotkey whose action is on the lines below it, until the first statement.
struct TPendingHotkey {
  THotkey Hotkey;
  std::string Written;
  int Line = 0;
  std::string Condition;
};

class TScriptReading {
 public:
  TScriptReading(const TAutoHotkeyOptions& options, const std::string& file)
      : FOptions(options), FMainFile(file), FBuilder(SourceName, file), FIncluded{LowerText(file)} {}

  void File(const std::string& text, const std::string& file, int depth);
  TOwnerReading Take() { return FBuilder.Take(); }

 private:
  void Add(const THotkey& hotkey, const std::string& written, const std::string& program, const std::string& condition,
           int line);
  void Flush(std::vector<TPendingHotkey>& pending, const std::string* program);
  bool HotkeyCommand(std::string_view code, int line);
  bool Directive(std::string_view code, const std::string& file, std::string& folder, int line, int depth);
  void Include(std::string_view written, bool again, const std::string& file, std::string& folder, int line, int depth);
  std::optional<std::string> Expanded(std::string_view written, const std::string& file, int line);
  std::vector<std::string> LibraryCandidates(const std::string& name) const;

  const TAutoHotkeyOptions& FOptions;
  std::string FMainFile;
  owners::TReadingBuilder FBuilder;
  // What applies to the hotkeys below, in the order the files are read: the
  // context of double-colon hotkeys (#If...), that of the Hotkey command
  // (Hotkey, If... and HotIf...), and #UseHook.
  std::string FCondition;
  std::string FCommandCondition;
  bool FUseHook = false;
  std::set<std::string> FIncluded;  // lower-case paths, each read once by #Include
  std::size_t FFiles = 1;
  std::size_t FTextRead = 0;
};

void TScriptReading::Add(const THotkey& hotkey, const std::string& written, const std::string& program,
                         const std::string& condition, int line) {
  if (!hotkey.Problem.empty()) {
    FBuilder.Note(line, written + ": " + hotkey.Problem + "; skipped");
    return;
  }
  FBuilder.SetCondition(condition);
  FBuilder.SetHooked(hotkey.Hook || FUseHook);
  if (!hotkey.Wildcard) {
    FBuilder.Add(hotkey.Keys, written, program, FOptions.Holder, line);
    return;
  }
  // With any further modifiers: every chord that holds its own.
  for (const TModChord chord : AllModChords) {
    if ((ModChordKeys[chord] & hotkey.Keys.Modifiers) != hotkey.Keys.Modifiers) continue;
    TDeclaredKeys keys = hotkey.Keys;
    keys.Modifiers = ModChordKeys[chord];
    FBuilder.Add(keys, written, program, FOptions.Holder, line);
  }
}

void TScriptReading::Flush(std::vector<TPendingHotkey>& pending, const std::string* program) {
  for (const TPendingHotkey& hotkey : pending) {
    Add(hotkey.Hotkey, hotkey.Written, program ? *program : hotkey.Written, hotkey.Condition, hotkey.Line);
  }
  pending.clear();
}

// The Hotkey command (version 1) or function (version 2), and the HotIf...
// functions that set its context. False for any other line.
bool TScriptReading::HotkeyCommand(std::string_view code, int line) {
  const std::string_view word = FirstWord(code);
  if (StartsWithText(word, "HotIf") &&
      (word.size() == 5 || SameText(word.substr(5), "WinActive") || SameText(word.substr(5), "WinExist") ||
       SameText(word.substr(5), "WinNotActive") || SameText(word.substr(5), "WinNotExist"))) {
    FCommandCondition = Arguments(code, word.size()).empty() ? "" : "only under " + owners::CommandText(code);
    return true;
  }
  if (!SameText(word, "Hotkey")) return false;
  const std::vector<std::string> parameters = Parameters(Arguments(code, word.size()));
  const std::string written = owners::CommandText(code);
  std::string key = parameters[0];
  if (const std::optional<std::string> literal = QuotedLiteral(key)) {
    key = *literal;
  } else if (key.empty() || key.find('%') != std::string::npos || key.find_first_of("\"'( ") != std::string::npos) {
    // "Hotkey, %name%, ..." or "Hotkey name, ...": made when the script runs.
    if (!SameText(key, "If") && !StartsWithText(key, "IfWin")) {
      FBuilder.Note(line, written + ": a hotkey whose keys are known only when the script runs; skipped");
      return true;
    }
  }
  if (SameText(key, "If") || SameText(key, "IfWinActive") || SameText(key, "IfWinExist") ||
      SameText(key, "IfWinNotActive") || SameText(key, "IfWinNotExist")) {
    const bool anything = std::any_of(parameters.begin() + 1, parameters.end(),
                                      [](const std::string& parameter) { return !parameter.empty(); });
    FCommandCondition = anything ? "only under " + written : "";
    return true;
  }
  std::string action = parameters.size() > 1 ? parameters[1] : std::string();
  if (const std::optional<std::string> literal = QuotedLiteral(action)) action = *literal;
  // No action, On, Off or Toggle change a hotkey made elsewhere; one made
  // with the option Off is not taken until the script turns it on.
  if (action.empty() || SameText(action, "On") || SameText(action, "Off") || SameText(action, "Toggle")) return true;
  if (parameters.size() > 2) {
    std::string options = parameters[2];
    if (const std::optional<std::string> literal = QuotedLiteral(options)) options = *literal;
    for (const std::string& option : owners::SplitTrimmed(owners::CommandText(options), ' ')) {
      if (SameText(option, "Off")) return true;
    }
  }
  if (!LooksLikeHotkey(key)) {
    FBuilder.Note(line, written + ": \"" + key + "\" is no hotkey; skipped");
    return true;
  }
  Add(ParseHotkeyName(key), key, action, FCommandCondition, line);
  return true;
}

// A directive: #Include, the context-sensitive ones and #UseHook; others
// change nothing here. False for a line that is none.
bool TScriptReading::Directive(std::string_view code, const std::string& file, std::string& folder, int line,
                               int depth) {
  if (code.empty() || code.front() != '#') return false;
  const std::string_view word = FirstWord(code);
  std::string_view rest = TrimView(code.substr(word.size()));
  if (!rest.empty() && rest.front() == ',') rest = TrimView(rest.substr(1));
  if (SameText(word, "#Include") || SameText(word, "#IncludeAgain")) {
    Include(rest, SameText(word, "#IncludeAgain"), file, folder, line, depth);
  } else if (SameText(word, "#If") || SameText(word, "#HotIf") || SameText(word, "#IfWinActive") ||
             SameText(word, "#IfWinExist") || SameText(word, "#IfWinNotActive") || SameText(word, "#IfWinNotExist")) {
    FCondition = rest.empty() ? "" : "only under " + owners::CommandText(code);
  } else if (SameText(word, "#UseHook")) {
    FUseHook = rest.empty() || SameText(rest, "On") || rest == "1" || SameText(rest, "true");
  }
  return true;
}

// The path with the built-in variables that an #Include may use replaced;
// nothing, with a note, where it uses one the reader does not know.
std::optional<std::string> TScriptReading::Expanded(std::string_view written, const std::string& file, int line) {
  const std::string scriptFolder = WithoutTrailingSeparator(FolderOf(FMainFile));
  const std::pair<const char*, std::string> variables[] = {
      {"A_ScriptDir", scriptFolder},
      {"A_ScriptFullPath", FMainFile},
      {"A_ScriptName", FMainFile.substr(FolderOf(FMainFile).size())},
      {"A_LineFile", file},
      {"A_AhkPath", FOptions.ExecutablePath},
      {"A_MyDocuments", WithoutTrailingSeparator(FOptions.MyDocuments)},
      {"A_AppData", WithoutTrailingSeparator(FOptions.AppData)},
      {"A_AppDataCommon", WithoutTrailingSeparator(FOptions.AppDataCommon)},
      {"A_Space", " "},
      {"A_Tab", "\t"},
  };
  std::string path;
  std::size_t at = 0;
  while (at < written.size()) {
    const std::size_t open = written.find('%', at);
    const std::size_t close = open == std::string_view::npos ? open : written.find('%', open + 1);
    if (close == std::string_view::npos) {
      path += written.substr(at);
      break;
    }
    const std::string_view name = written.substr(open + 1, close - open - 1);
    path += written.substr(at, open - at);
    at = close + 1;
    const auto known = std::find_if(std::begin(variables), std::end(variables),
                                    [&](const auto& variable) { return SameText(name, variable.first); });
    if (known != std::end(variables) && !known->second.empty()) {
      path += known->second;
    } else if (StartsWithText(name, "A_")) {
      FBuilder.Note(line, std::string(written) + ": " + std::string(name) + " is not known here; the file is not read");
      return std::nullopt;
    } else {
      // Percent signs around no built-in variable are taken as they stand.
      path += written.substr(open, close - open);
      at = close;
    }
  }
  return path;
}

// Where <Name> is looked for: the local, the user and the standard library,
// Name.ahk in each, then the part before its first underscore.
std::vector<std::string> TScriptReading::LibraryCandidates(const std::string& name) const {
  std::vector<std::string> folders;
  folders.push_back(FolderOf(FMainFile) + "Lib");
  if (!FOptions.MyDocuments.empty()) folders.push_back(Joined(FOptions.MyDocuments, "AutoHotkey\\Lib"));
  if (!FOptions.ExecutablePath.empty()) folders.push_back(FolderOf(FOptions.ExecutablePath) + "Lib");
  std::vector<std::string> names{name};
  if (const std::size_t underscore = name.find('_'); underscore != std::string::npos && underscore > 0) {
    names.push_back(name.substr(0, underscore));
  }
  std::vector<std::string> candidates;
  for (const std::string& each : names) {
    for (const std::string& folder : folders) candidates.push_back(Joined(folder, each + ".ahk"));
  }
  return candidates;
}

void TScriptReading::Include(std::string_view written, bool again, const std::string& file, std::string& folder,
                             int line, int depth) {
  const std::string shown = std::string(written);
  if (!FOptions.Files) {
    FBuilder.Note(line, shown + ": included files are not read");
    return;
  }
  // Version 2 may quote it; "*i " ignores a file that cannot be read.
  std::string text(written);
  if (const std::optional<std::string> literal = QuotedLiteral(written)) text = *literal;
  const bool ignoreFailure = StartsWithText(text, "*i ");
  if (ignoreFailure) text = std::string(TrimView(std::string_view(text).substr(3)));
  std::vector<std::string> candidates;
  if (text.size() > 2 && text.front() == '<' && text.back() == '>') {
    candidates = LibraryCandidates(text.substr(1, text.size() - 2));
  } else {
    const std::optional<std::string> expanded = Expanded(text, file, line);
    if (!expanded) return;
    candidates.push_back(IsAbsolutePath(*expanded) ? NormalizedPath(*expanded) : Joined(folder, *expanded));
  }
  for (const std::string& path : candidates) {
    const TScriptFile found = FOptions.Files(path);
    if (!found.Exists) continue;
    if (found.Folder) {
      // Later relative includes of this file are taken from there.
      folder =
          path + (IsSeparator(path.back()) ? "" : std::string(1, path.find('\\') == std::string::npos ? '/' : '\\'));
      return;
    }
    if (!found.Problem.empty()) {
      if (!ignoreFailure) FBuilder.Note(line, path + ": not read: " + found.Problem);
      return;
    }
    if (!again && !FIncluded.insert(LowerText(path)).second) return;
    if (depth + 1 >= MaxIncludeDepth) {
      FBuilder.Note(line,
                    shown + ": includes nested deeper than " + std::to_string(MaxIncludeDepth) + " files; skipped");
      return;
    }
    if (FFiles >= MaxScriptFiles || FTextRead + found.Text.size() > MaxScriptText) {
      FBuilder.Note(line, shown + ": more files included than the reader takes; skipped");
      return;
    }
    ++FFiles;
    FTextRead += found.Text.size();
    FBuilder.SetFile(path);
    File(found.Text, path, depth + 1);
    FBuilder.SetFile(file);
    return;
  }
  if (!ignoreFailure) FBuilder.Note(line, shown + ": no such file; skipped");
}

void TScriptReading::File(const std::string& text, const std::string& file, int depth) {
  std::string folder = FolderOf(file);
  std::vector<TPendingHotkey> pending;
  bool inComment = false;
  bool inSection = false;
  const std::vector<std::string> lines = owners::TextLines(text);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const int number = static_cast<int>(i) + 1;
    std::string_view line = TrimView(lines[i]);
    if (i == 0 && line.substr(0, 3) == "\xEF\xBB\xBF") line = TrimView(line.substr(3));
    if (inComment) {
      // Version 1 ends a block comment at a line's start, version 2 at its end too.
      inComment = line.substr(0, 2) != "*/" && (line.size() < 2 || line.substr(line.size() - 2) != "*/");
      continue;
    }
    if (inSection) {
      inSection = line.empty() || line.front() != ')';
      continue;
    }
    if (line.substr(0, 2) == "/*") {
      inComment = line.size() < 4 || line.substr(line.size() - 2) != "*/";
      continue;
    }
    const std::string_view code = TrimView(WithoutComment(line));
    if (code.empty()) continue;
    if (code.front() == '(' && code.find(')') == std::string_view::npos) {
      inSection = true;  // a continuation section: text, no code
      continue;
    }
    if (code.front() == ':') continue;  // a hotstring
    const std::size_t colons = code.find("::");
    if (colons != std::string_view::npos && colons > 0 && LooksLikeHotkey(code.substr(0, colons))) {
      const std::string written(TrimView(code.substr(0, colons)));
      std::string_view action = TrimView(code.substr(colons + 2));
      const THotkey hotkey = ParseHotkeyName(written);
      if (!action.empty() && action.front() == '{') {
        // "{" opens its body here: "^a::{", "^a::{ Run x }".
        action = TrimView(action.substr(1));
        if (!action.empty() && action.back() == '}') action = TrimView(action.substr(0, action.size() - 1));
      }
      if (action.empty()) {
        // Its action follows below (stacked hotkeys share it).
        pending.push_back({hotkey, written, number, FCondition});
        continue;
      }
      const std::string program = owners::CommandText(action);
      Flush(pending, &program);
      const TKeyName target = action.find_first_of(" \t,(") == std::string_view::npos && !SameText(action, "Return") &&
                                      !SameText(action, "Pause") && !SameText(action, "Sleep")
                                  ? KeyOfName(action)
                                  : TKeyName{0, "none"};
      if (target.VirtualKey != 0 || target.Problem == "a mouse button") {
        // A remapping: the key with any modifiers, through the hook.
        THotkey remapped = hotkey;
        remapped.Wildcard = remapped.Hook = true;
        Add(remapped, written, "remapped to " + std::string(action), FCondition, number);
      } else {
        Add(hotkey, written, program, FCondition, number);
      }
      continue;
    }
    if (Directive(code, file, folder, number, depth)) continue;
    if (HotkeyCommand(code, number)) continue;
    if (!pending.empty() && code != "{" && code.front() != '}') {
      const std::string program = owners::CommandText(code.front() == '{' ? TrimView(code.substr(1)) : code);
      Flush(pending, &program);
    }
  }
  Flush(pending, nullptr);
}

// --- the running scripts -------------------------------------------------------

// The base names of AutoHotkey's executables, version 2's last.
constexpr const char* ExecutableNames[] = {"AutoHotkey",   "AutoHotkeyU32", "AutoHotkeyU64", "AutoHotkeyA32",
                                           "AutoHotkeyUX", "AutoHotkey32",  "AutoHotkey64"};

std::string BaseName(std::string_view fileName) {
  std::string base(fileName);
  if (base.size() > 4 && SameText(std::string_view(base).substr(base.size() - 4), ".exe")) base.resize(base.size() - 4);
  return base;
}

// Version 2's executables run their default script only from their own folder.
bool IsVersion2Executable(std::string_view fileName) {
  std::string base = BaseName(fileName);
  if (base.size() > 4 && SameText(std::string_view(base).substr(base.size() - 4), "_UIA")) base.resize(base.size() - 4);
  return SameText(base, "AutoHotkey32") || SameText(base, "AutoHotkey64") || SameText(base, "AutoHotkeyUX");
}

TScriptFile ReadScriptFile(const std::string& path) {
  TScriptFile file;
  platform::IFileSystem& files = platform::FileSystem();
  if (files.IsDirectory(path)) {
    file.Exists = file.Folder = true;
    return file;
  }
  if (!files.FileExists(path)) return file;
  file.Exists = true;
  std::string bytes;
  if (const std::uint32_t error = files.ReadFile(path, bytes, MaxFileText); error != 0) {
    file.Problem = platform::ReadFileErrorText(error);
  } else {
    file.Text = DecodeTextFile(bytes);
  }
  return file;
}

class TAutoHotkeySource final : public IOwnerSource {
 public:
  std::string Name() const override { return SourceName; }

  TOwnerReading Read() override {
    TOwnerReading all;
    platform::IProcessTable& table = platform::ProcessTable();
    const std::vector<platform::TProcessWindow> windows = table.WindowsOfClass(MainWindowClass);
    for (const platform::TProcessEntry& process : table.Processes()) {
      const auto window = std::find_if(windows.begin(), windows.end(),
                                       [&](const platform::TProcessWindow& each) { return each.Pid == process.Pid; });
      const bool named = IsAutoHotkeyExecutable(process.Name);
      if (!named && window == windows.end()) continue;
      all.Found = true;
      ReadProcess(process, named, window == windows.end() ? nullptr : &window->Title, all);
    }
    return all;
  }

 private:
  static void ReadProcess(const platform::TProcessEntry& process, bool named, const std::string* title,
                          TOwnerReading& all) {
    const std::string who = process.Name + " (pid " + std::to_string(process.Pid) + ")";
    TAutoHotkeyOptions options;
    options.Holder = process.Name;
    options.MyDocuments = GetSystemFolder(TSystemFolder::Personal);
    options.AppData = GetSystemFolder(TSystemFolder::AppData);
    options.AppDataCommon = GetSystemFolder(TSystemFolder::CommonAppData);
    options.Files = ReadScriptFile;
    std::string script;
    std::string included;
    std::string why;
    const platform::TProcessCommand command = platform::ProcessTable().CommandOf(process.Pid);
    options.ExecutablePath = command.ExecutablePath;
    if (named) {
      const TAutoHotkeyLaunch launch =
          command.Problem.empty() ? ParseAutoHotkeyCommandLine(command.CommandLine, false) : TAutoHotkeyLaunch();
      included = launch.Included;
      if (!command.Problem.empty()) {
        why = "its command line cannot be read: " + command.Problem;
      } else if (launch.Script == "*") {
        all.Notes.push_back(who + ": its script comes from standard input, which cannot be read");
        return;
      } else if (launch.Script.empty()) {
        script = DefaultScript(process.Name, options);
      } else if (IsAbsolutePath(launch.Script)) {
        script = launch.Script;
      } else {
        why = launch.Script + " is relative to the folder it was started in, which is not known";
      }
    }
    // AutoHotkey's main window bears the script's full path, then
    // " - AutoHotkey v..."; a compiled script's bears its own path alone.
    constexpr std::string_view titleEnd = " - AutoHotkey v";
    if (script.empty() && title != nullptr) {
      const std::size_t end = title->find(titleEnd);
      if (end != std::string::npos) {
        script = title->substr(0, end);
      } else if (!named) {
        all.Notes.push_back(who + ": a compiled AutoHotkey script; its hotkeys cannot be read");
        return;
      }
    }
    if (script.empty()) {
      all.Notes.push_back(who + ": its script is not known" + (why.empty() ? "" : ": " + why));
      return;
    }
    for (const std::string& path : {included, script}) {
      if (path.empty() || !IsAbsolutePath(path)) continue;
      const TScriptFile file = ReadScriptFile(NormalizedPath(path));
      if (!file.Exists || file.Folder || !file.Problem.empty()) {
        all.Notes.push_back(who + ": " + path + ": not read: " + (file.Exists ? file.Problem : "no such file"));
        continue;
      }
      TOwnerReading reading = ReadAutoHotkeyScript(file.Text, NormalizedPath(path), options);
      std::move(reading.Bindings.begin(), reading.Bindings.end(), std::back_inserter(all.Bindings));
      std::move(reading.Notes.begin(), reading.Notes.end(), std::back_inserter(all.Notes));
    }
  }

  // What AutoHotkey runs when no script is named: NAME.ahk beside it, for
  // version 1 else in the Documents folder.
  static std::string DefaultScript(const std::string& exeName, const TAutoHotkeyOptions& options) {
    const std::string name = BaseName(exeName) + ".ahk";
    std::vector<std::string> candidates;
    if (!options.ExecutablePath.empty()) candidates.push_back(Joined(FolderOf(options.ExecutablePath), name));
    if (!IsVersion2Executable(exeName) && !options.MyDocuments.empty()) {
      candidates.push_back(Joined(options.MyDocuments, name));
    }
    for (const std::string& candidate : candidates) {
      if (platform::FileSystem().FileExists(candidate)) return candidate;
    }
    return candidates.empty() ? std::string() : candidates.front();
  }
};

}  // namespace

TOwnerReading ReadAutoHotkeyScript(const std::string& text, const std::string& file,
                                   const TAutoHotkeyOptions& options) {
  TScriptReading reading(options, file);
  reading.File(text, file, 0);
  return reading.Take();
}

bool IsAutoHotkeyExecutable(std::string_view fileName) {
  std::string base = BaseName(fileName);
  if (base.size() == fileName.size()) return false;  // no ".exe"
  if (base.size() > 4 && SameText(std::string_view(base).substr(base.size() - 4), "_UIA")) base.resize(base.size() - 4);
  return std::any_of(std::begin(ExecutableNames), std::end(ExecutableNames),
                     [&](const char* name) { return SameText(base, name); });
}

std::vector<std::string> SplitWindowsCommandLine(std::string_view commandLine) {
  std::vector<std::string> arguments;
  std::size_t at = 0;
  const auto blank = [&](std::size_t i) { return commandLine[i] == ' ' || commandLine[i] == '\t'; };
  // The program: up to the next quote when quoted, else to a blank.
  while (at < commandLine.size() && blank(at)) ++at;
  if (at < commandLine.size()) {
    std::string program;
    if (commandLine[at] == '"') {
      const std::size_t close = commandLine.find('"', at + 1);
      program = commandLine.substr(at + 1, close == std::string_view::npos ? close : close - at - 1);
      at = close == std::string_view::npos ? commandLine.size() : close + 1;
    }
    while (at < commandLine.size() && !blank(at)) program += commandLine[at++];
    arguments.push_back(std::move(program));
  }
  while (true) {
    while (at < commandLine.size() && blank(at)) ++at;
    if (at >= commandLine.size()) break;
    std::string argument;
    bool quoted = false;
    while (at < commandLine.size() && (quoted || !blank(at))) {
      std::size_t backslashes = 0;
      while (at < commandLine.size() && commandLine[at] == '\\') {
        ++backslashes;
        ++at;
      }
      if (at < commandLine.size() && commandLine[at] == '"') {
        // 2n backslashes and a quote: n backslashes, the quote groups;
        // 2n+1: n backslashes and a quote.
        argument.append(backslashes / 2, '\\');
        if (backslashes % 2 == 1) {
          argument += '"';
        } else if (quoted && at + 1 < commandLine.size() && commandLine[at + 1] == '"') {
          argument += '"';  // "" inside quotes
          ++at;
        } else {
          quoted = !quoted;
        }
        ++at;
      } else {
        argument.append(backslashes, '\\');
        if (at < commandLine.size() && (quoted || !blank(at))) argument += commandLine[at++];
      }
    }
    arguments.push_back(std::move(argument));
  }
  return arguments;
}

TAutoHotkeyLaunch ParseAutoHotkeyCommandLine(std::string_view commandLine, bool compiled) {
  const std::vector<std::string> arguments = SplitWindowsCommandLine(commandLine);
  TAutoHotkeyLaunch launch;
  std::size_t at = 1;
  if (compiled) {
    // Its switches go to the embedded script unless /script comes first.
    while (at < arguments.size() && !SameText(arguments[at], "/script") && !arguments[at].empty() &&
           arguments[at][0] == '/') {
      ++at;
    }
    if (at >= arguments.size() || !SameText(arguments[at], "/script")) return launch;
    ++at;
  }
  for (; at < arguments.size(); ++at) {
    const std::string& argument = arguments[at];
    if (argument.size() < 2 || argument[0] != '/') break;
    if (SameText(argument, "/include") || SameText(argument, "/iLib")) {
      if (++at < arguments.size() && SameText(argument, "/include")) launch.Included = arguments[at];
      continue;
    }
    const bool known = SameText(argument, "/f") || SameText(argument, "/r") || SameText(argument, "/force") ||
                       SameText(argument, "/restart") || SameText(argument, "/script") ||
                       SameText(argument, "/Validate") || StartsWithText(argument, "/ErrorStdOut") ||
                       StartsWithText(argument, "/Debug") ||
                       (StartsWithText(argument, "/CP") && AllDigits(std::string_view(argument).substr(3)));
    // Anything else is the script's name, as AutoHotkey takes it.
    if (!known) break;
  }
  if (at < arguments.size()) launch.Script = arguments[at];
  return launch;
}

std::unique_ptr<IOwnerSource> CreateAutoHotkeySource() { return std::make_unique<TAutoHotkeySource>(); }

}  // namespace qv
