// The configuration of i3 and of Sway, which reads the same. Bindings of the
// active mode (the default one unless told otherwise) are global hotkeys:
//   set $mod Mod4
//   bindsym $mod+Return exec i3-sensible-terminal
//   bindsym --release $mod+x exec --no-startup-id xdotool key --clearmodifiers ctrl+c
//   bindcode $mod+36 fullscreen toggle
//   include ~/.config/sway/config.d/*
// Variables are replaced wherever they appear after their "set" (the longest
// name first, as i3 does); a line ending in a backslash goes on on the next.
// Options of a binding (--release, --locked, --to-code, --input-device=...)
// leave its keys as they are. Included files are read where they are written,
// with the variables set so far; a relative path is taken from the folder of
// the file that includes it. The bindings of another mode than the active
// one, bar blocks (mouse buttons), switches and gestures are skipped.

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <map>
#include <optional>
#include <set>
#include <string_view>

#include "model/owners/OwnerParsers.h"
#include "model/owners/OwnerParsing.h"
#include "platform/FileSystem.h"
#include "support/gfSystem.h"

namespace qv {

namespace {

using owners::TDeclaredKeys;

std::vector<std::string> Words(std::string_view text) {
  std::vector<std::string> words;
  std::size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    const std::size_t start = i;
    while (i < text.size() && text[i] != ' ' && text[i] != '\t') ++i;
    if (i > start) words.emplace_back(text.substr(start, i - start));
  }
  return words;
}

// The text after the first `count` words.
std::string_view AfterWords(std::string_view text, std::size_t count) {
  std::size_t i = 0;
  for (std::size_t n = 0; n < count; ++n) {
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    while (i < text.size() && text[i] != ' ' && text[i] != '\t') ++i;
  }
  return owners::TrimView(text.substr(i));
}

class TVariables {
 public:
  void Set(const std::string& name, const std::string& value) {
    for (auto& [known, old] : FValues) {
      if (known == name) {
        old = value;
        return;
      }
    }
    FValues.emplace_back(name, value);
    // The longest names first, so "$mod" never eats the start of "$modkey".
    std::stable_sort(FValues.begin(), FValues.end(),
                     [](const auto& a, const auto& b) { return a.first.size() > b.first.size(); });
  }

  // The line with every variable replaced; nothing when it would be longer
  // than limit, found before anything is made.
  std::optional<std::string> Replace(const std::string& line, std::size_t limit) const {
    std::size_t length = 0;
    Scan(line, [&](std::string_view piece) { length += piece.size(); });
    if (length > limit) return std::nullopt;
    std::string result;
    result.reserve(length);
    Scan(line, [&](std::string_view piece) { result += piece; });
    return result;
  }

 private:
  // Calls Emit with the line's pieces: its own text and the variables' values.
  template <typename Emitter>
  void Scan(const std::string& line, Emitter&& Emit) const {
    std::size_t plain = 0;
    for (std::size_t i = 0; i < line.size();) {
      if (line[i] == '$') {
        const auto found = std::find_if(FValues.begin(), FValues.end(), [&](const auto& variable) {
          return line.compare(i, variable.first.size(), variable.first) == 0;
        });
        if (found != FValues.end()) {
          Emit(std::string_view(line).substr(plain, i - plain));
          Emit(found->second);
          i += found->first.size();
          plain = i;
          continue;
        }
      }
      ++i;
    }
    Emit(std::string_view(line).substr(plain));
  }

  std::vector<std::pair<std::string, std::string>> FValues;
};

// What an exec command starts; other commands as written.
std::string ProgramOf(std::string_view command) {
  std::vector<std::string> words = Words(command);
  std::size_t skip = 0;
  if (!words.empty() && words[0] == "exec") {
    skip = 1;
    while (skip < words.size() && words[skip].rfind("--", 0) == 0) ++skip;
  }
  return owners::CommandText(AfterWords(command, skip));
}

void AddBinding(const std::vector<std::string>& words, std::string_view line, bool byCode, int number,
                const TKeyCodeMap& keyCodes, const std::string& holder, owners::TReadingBuilder& builder) {
  // Options only say when or for which device the keys count; a mouse
  // binding is told by its button.
  std::size_t at = 1;
  while (at < words.size() && words[at].rfind("--", 0) == 0) ++at;
  if (at >= words.size()) {
    builder.Note(number, "a binding without keys; skipped");
    return;
  }
  const std::string& written = words[at];
  const std::string command = ProgramOf(AfterWords(line, at + 1));
  const std::vector<std::string> parts = owners::SplitTrimmed(written, '+');
  TDeclaredKeys keys;
  for (std::size_t i = 0; i + 1 < parts.size(); ++i) {
    if (parts[i].rfind("Group", 0) == 0) continue;  // the layout group, not a modifier key
    if (!owners::ApplyXModifier(keys, parts[i])) {
      builder.Note(number, written + ": \"" + parts[i] + "\" is no modifier; skipped");
      return;
    }
  }
  const std::string& key = parts.back();
  if (key.rfind("button", 0) == 0) {
    builder.Note(number, written + ": a mouse button; skipped");
    return;
  }
  if (byCode) {
    char* end = nullptr;
    const unsigned long code = std::strtoul(key.c_str(), &end, 10);
    keys.VirtualKey = !key.empty() && end && *end == '\0' && keyCodes ? keyCodes(static_cast<std::uint32_t>(code)) : 0;
    if (keys.VirtualKey == 0) {
      builder.Note(number, written + ": key code " + key + " is not on this keyboard's map; skipped");
      return;
    }
  } else {
    keys.VirtualKey = KeysymNameToVirtualKey(key);
  }
  builder.Add(keys, written, command, holder, number);
}

// Whether a file name matches a shell pattern of *, ? and [...] (a leading
// dot only by a dot, as the shell's globbing has it).
bool MatchesPattern(std::string_view name, std::string_view pattern) {
  if (!name.empty() && name[0] == '.' && (pattern.empty() || pattern[0] != '.')) return false;
  // Iterative, with one point to go back to for the last star: linear in practice.
  std::size_t n = 0, p = 0, starP = std::string_view::npos, starN = 0;
  while (n < name.size()) {
    if (p < pattern.size() && pattern[p] == '*') {
      starP = p++;
      starN = n;
      continue;
    }
    if (p < pattern.size() && pattern[p] == '[') {
      const std::size_t close = pattern.find(']', p + 2);
      if (close != std::string_view::npos) {
        std::string_view set = pattern.substr(p + 1, close - p - 1);
        const bool negate = set[0] == '!' || set[0] == '^';
        if (negate) set.remove_prefix(1);
        bool found = false;
        for (std::size_t i = 0; i < set.size(); ++i) {
          if (i + 2 < set.size() && set[i + 1] == '-') {
            found = found || (name[n] >= set[i] && name[n] <= set[i + 2]);
            i += 2;
          } else {
            found = found || name[n] == set[i];
          }
        }
        if (found != negate) {
          p = close + 1;
          ++n;
          continue;
        }
      } else if (name[n] == '[') {
        ++p;
        ++n;
        continue;
      }
    } else if (p < pattern.size() && (pattern[p] == '?' || pattern[p] == name[n])) {
      ++p;
      ++n;
      continue;
    }
    if (starP == std::string_view::npos) return false;
    p = starP + 1;
    n = ++starN;
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

// The path with its "." and ".." steps gone, as the system would walk it.
std::string Normalized(const std::string& path) {
  std::vector<std::string> steps;
  for (std::size_t start = 0; start <= path.size();) {
    std::size_t end = path.find('/', start);
    if (end == std::string::npos) end = path.size();
    const std::string step = path.substr(start, end - start);
    start = end + 1;
    if (step == "..") {
      if (!steps.empty()) steps.pop_back();
    } else if (!step.empty() && step != ".") {
      steps.push_back(step);
    }
  }
  std::string result = !path.empty() && path[0] == '/' ? "/" : "";
  for (std::size_t i = 0; i < steps.size(); ++i) result += (i ? "/" : "") + steps[i];
  return result;
}

std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// What one reading of a configuration shares across its included files.
struct TI3Reading {
  TI3Reading(const TKeyCodeMap& keyCodes, const TI3ConfigOptions& options) : KeyCodes(keyCodes), Options(options) {}

  const TKeyCodeMap& KeyCodes;
  const TI3ConfigOptions& Options;
  TVariables Variables;
  std::size_t Budget = owners::MaxExpandedText;
  std::set<std::string> Read;  // every file read, each only once
  TOwnerReading All;
  bool OtherModeNoted = false;

  void Take(owners::TReadingBuilder& builder) {
    TOwnerReading reading = builder.Take();
    std::move(reading.Bindings.begin(), reading.Bindings.end(), std::back_inserter(All.Bindings));
    std::move(reading.Notes.begin(), reading.Notes.end(), std::back_inserter(All.Notes));
  }

  // The path an include line names, from the home folder or the including
  // file's folder; nothing when it is relative to a folder that is not known.
  std::optional<std::string> IncludedPath(const std::string& written, const std::string& including) const {
    if (written.rfind("~/", 0) == 0) return Normalized(Options.Home + written.substr(2));
    if (written.rfind("$HOME/", 0) == 0) return Normalized(Options.Home + written.substr(6));
    if (!written.empty() && written[0] == '/') return Normalized(written);
    if (FolderOf(including).empty()) return std::nullopt;
    return Normalized(FolderOf(including) + written);
  }

  // The files a path with a pattern names, in the order the shell would give them.
  std::vector<std::string> Expand(const std::string& resolved) const {
    const std::string folder = FolderOf(resolved);
    const std::string pattern = resolved.substr(folder.size());
    if (pattern.find_first_of("*?[") == std::string::npos) return {resolved};
    std::set<std::string> files;
    for (const std::string& name : platform::FileSystem().FilesInFolder(folder)) {
      if (MatchesPattern(name, pattern)) files.insert(folder + name);
    }
    for (const auto& [path, text] : Options.Texts) {
      if (FolderOf(path) == folder && MatchesPattern(path.substr(folder.size()), pattern)) files.insert(path);
    }
    return {files.begin(), files.end()};
  }

  void Include(std::string written, const std::string& including, int number, int depth,
               owners::TReadingBuilder& builder) {
    constexpr int deepest = 16;
    if (!Options.ReadIncludes) {
      builder.Note(number, "included files are not read");
      return;
    }
    if (written.size() >= 2 && (written.front() == '"' || written.front() == '\'') && written.back() == written.front())
      written = written.substr(1, written.size() - 2);
    const std::optional<std::string> path = IncludedPath(written, including);
    if (!path) {
      builder.Note(number, written + ": a path relative to the configuration's folder, which is not known; skipped");
      return;
    }
    if (depth >= deepest) {
      builder.Note(number, "includes nested deeper than " + std::to_string(deepest) + " files; skipped");
      return;
    }
    // A pattern may name a folder of anything: the files read are limited too.
    constexpr std::size_t mostFiles = 256;
    for (const std::string& file : Expand(*path)) {
      if (Read.count(file)) continue;  // i3 and Sway read a file once, too
      if (Read.size() >= mostFiles) {
        builder.Note(number, "more than " + std::to_string(mostFiles) + " files included; the rest are skipped");
        return;
      }
      Read.insert(file);
      const auto known = std::find_if(Options.Texts.begin(), Options.Texts.end(),
                                      [&](const auto& entry) { return entry.first == file; });
      std::string text;
      if (known != Options.Texts.end()) {
        text = known->second;
      } else if (const std::uint32_t error = platform::FileSystem().ReadFile(file, text, owners::MaxExpandedText);
                 error != 0) {
        builder.Note(number, file + ": not read: " + platform::ReadFileErrorText(error));
        continue;
      }
      File(text, file, depth + 1);
    }
  }

  void File(const std::string& text, const std::string& file, int depth);
};

// The mode a block opens ("mode --pango_markup "Exit: [l]ogout" {"), unquoted.
std::string ModeName(std::string_view line) {
  std::string_view rest = AfterWords(line, 1);
  while (rest.rfind("--", 0) == 0) rest = AfterWords(rest, 1);
  rest = owners::TrimView(rest.substr(0, rest.size() - 1));  // the brace
  if (rest.size() >= 2 && rest.front() == '"' && rest.back() == '"') rest = rest.substr(1, rest.size() - 2);
  return std::string(rest);
}

void TI3Reading::File(const std::string& text, const std::string& file, int depth) {
  owners::TReadingBuilder builder(Options.Source, file);
  const std::string& activeMode = Options.ActiveMode.empty() ? std::string("default") : Options.ActiveMode;
  // The blocks open around the current line ("mode", "bar", ...), each with
  // the mode it stands for: "" for a block that is no mode.
  std::vector<std::string> blocks;
  for (const auto& [joined, number] : owners::JoinedLines(text)) {
    const std::string_view trimmed = owners::TrimView(joined);
    if (trimmed.empty() || trimmed.front() == '#') continue;
    std::vector<std::string> words = Words(trimmed);
    if (words[0] == "set" && words.size() >= 2 && words[1].size() > 1 && words[1][0] == '$') {
      Variables.Set(words[1], std::string(AfterWords(trimmed, 2)));
      continue;
    }
    if (words[0] == "set_from_resource" && words.size() >= 4 && words[1].size() > 1 && words[1][0] == '$') {
      // Without the X resources at hand, the fallback value is the one to go by.
      Variables.Set(words[1], std::string(AfterWords(trimmed, 3)));
      continue;
    }
    if (trimmed == "}") {
      if (blocks.empty()) {
        builder.Note(number, "a closing brace without a block; skipped");
      } else {
        blocks.pop_back();
      }
      continue;
    }
    // What variables add to the file is limited, as a value may be used any number of times.
    const std::optional<std::string> replaced = Variables.Replace(std::string(trimmed), trimmed.size() + Budget);
    if (!replaced) {
      builder.Note(number, "its variables make the line longer than the reader takes; skipped");
      continue;
    }
    const std::string& line = *replaced;
    Budget -= line.size() - std::min(line.size(), trimmed.size());
    words = Words(line);
    if (words.empty()) continue;  // a variable that stands for nothing
    if (words.back() == "{") {
      if (words[0] != "mode") {
        blocks.emplace_back();
        continue;
      }
      blocks.push_back(ModeName(line));
      if (blocks.back() != activeMode) {
        builder.Note(number,
                     "the bindings of mode \"" + blocks.back() + "\" are only grabbed while that mode is on; skipped");
      }
      continue;
    }
    if (words[0] == "include") {
      Include(std::string(AfterWords(line, 1)), file, number, depth, builder);
      continue;
    }
    const bool inBlock = !blocks.empty();
    const std::string& mode = inBlock ? blocks.back() : std::string("default");
    if (inBlock && mode.empty()) continue;  // a bar's buttons, an input's settings
    if (mode != activeMode) {
      if (!inBlock && !OtherModeNoted && (words[0] == "bindsym" || words[0] == "bindcode")) {
        builder.Note(number, "mode \"" + activeMode + "\" is on: the bindings outside it are not grabbed now; skipped");
        OtherModeNoted = true;
      }
      continue;
    }
    if (words[0] == "bindswitch" || words[0] == "bindgesture") {
      const std::string what = words[0] == "bindswitch" ? "a switch" : "a touchpad gesture";
      std::size_t at = 1;
      while (at < words.size() && words[at].rfind("--", 0) == 0) ++at;
      builder.Note(number, (at < words.size() ? words[at] : words[0]) + ": " + what + ", no key combination; skipped");
      continue;
    }
    if (words[0] != "bindsym" && words[0] != "bindcode") continue;
    AddBinding(words, line, words[0] == "bindcode", number, KeyCodes, Options.Holder, builder);
  }
  if (!blocks.empty()) builder.Note(0, "a block is not closed; the bindings before it are kept");
  Take(builder);
}

}  // namespace

TOwnerReading ReadI3Config(const std::string& text, const std::string& file, const TKeyCodeMap& keyCodes,
                           const TI3ConfigOptions& options) {
  TI3Reading reading(keyCodes, options);
  reading.Read.insert(file);
  reading.File(text, file, 0);
  return std::move(reading.All);
}

TOwnerReading ParseI3Config(const std::string& text, const std::string& file, const TKeyCodeMap& keyCodes) {
  TI3ConfigOptions options;
  options.Home = GetSystemFolder(TSystemFolder::User);
  options.ReadIncludes = true;
  return ReadI3Config(text, file, keyCodes, options);
}

}  // namespace qv
