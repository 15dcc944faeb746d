// i3's config. Bindings of the default mode are global hotkeys of i3:
//   set $mod Mod4
//   bindsym $mod+Return exec i3-sensible-terminal
//   bindsym --release $mod+x exec --no-startup-id xdotool key --clearmodifiers ctrl+c
//   bindcode $mod+36 fullscreen toggle
// Variables are replaced wherever they appear after their "set" (the longest
// name first, as i3 does); a line ending in a backslash goes on on the next.
// A mode's bindings are only grabbed while the mode is on, and bar blocks bind
// mouse buttons: both are skipped.

#include <algorithm>
#include <cstdlib>
#include <map>
#include <optional>
#include <string_view>

#include "model/owners/OwnerParsers.h"
#include "model/owners/OwnerParsing.h"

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
                const TKeyCodeMap& keyCodes, owners::TReadingBuilder& builder) {
  std::size_t at = 1;
  while (at < words.size() && words[at].rfind("--", 0) == 0) {
    if (words[at] == "--whole-window" || words[at] == "--border" || words[at] == "--exclude-titlebar") {
      builder.Note(number, std::string(owners::TrimView(line)) + ": a mouse binding; skipped");
      return;
    }
    ++at;
  }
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
  builder.Add(keys, written, command, "i3", number);
}

}  // namespace

TOwnerReading ParseI3Config(const std::string& text, const std::string& file, const TKeyCodeMap& keyCodes) {
  owners::TReadingBuilder builder("i3", file);
  const std::vector<std::string> lines = owners::TextLines(text);
  TVariables variables;
  std::size_t budget = owners::MaxExpandedText;
  // The blocks open around the current line: "mode", "bar", ...
  std::vector<std::string> blocks;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const int number = static_cast<int>(i) + 1;
    std::string joined = lines[i];
    while (!joined.empty() && joined.back() == '\\' && i + 1 < lines.size()) {
      joined.pop_back();
      joined += lines[++i];
    }
    const std::string_view trimmed = owners::TrimView(joined);
    if (trimmed.empty() || trimmed.front() == '#') continue;
    std::vector<std::string> words = Words(trimmed);
    if (words[0] == "set" && words.size() >= 2 && words[1].size() > 1 && words[1][0] == '$') {
      variables.Set(words[1], std::string(AfterWords(trimmed, 2)));
      continue;
    }
    if (words[0] == "set_from_resource" && words.size() >= 4 && words[1].size() > 1 && words[1][0] == '$') {
      // Without the X resources at hand, the fallback value is the one to go by.
      variables.Set(words[1], std::string(AfterWords(trimmed, 3)));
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
    const std::optional<std::string> replaced = variables.Replace(std::string(trimmed), trimmed.size() + budget);
    if (!replaced) {
      builder.Note(number, "its variables make the line longer than the reader takes; skipped");
      continue;
    }
    const std::string& line = *replaced;
    budget -= line.size() - std::min(line.size(), trimmed.size());
    words = Words(line);
    if (words.empty()) continue;  // a variable that stands for nothing
    if (words.back() == "{") {
      blocks.push_back(words[0]);
      if (words[0] == "mode") {
        const std::string name = words.size() > 2 ? words[1] : std::string();
        builder.Note(number, "the bindings of mode " + name + " are only grabbed while that mode is on; skipped");
      }
      continue;
    }
    if (words[0] == "include") {
      builder.Note(number, "included files are not read");
      continue;
    }
    if (words[0] != "bindsym" && words[0] != "bindcode") continue;
    if (!blocks.empty()) continue;
    AddBinding(words, line, words[0] == "bindcode", number, keyCodes, builder);
  }
  if (!blocks.empty()) builder.Note(0, "a block is not closed; the bindings before it are kept");
  return builder.Take();
}

}  // namespace qv
