// niri's config.kdl (KdlDocument.h reads the language):
//   input { mod-key "Super"; }
//   binds {
//       Mod+T hotkey-overlay-title="Terminal" { spawn "alacritty"; }
//       Mod+Shift+Slash { show-hotkey-overlay; }
//       XF86AudioMute allow-when-locked=true { spawn-sh "wpctl set-mute @DEFAULT_AUDIO_SINK@ toggle"; }
//   }
//   include "binds.kdl"
// A bind is modifiers and an XKB key name joined by "+": Ctrl or Control,
// Shift, Alt, Super or Win, Mod (the input section's mod-key, Super unless
// told: niri on a TTY), ISO_Level3_Shift or Mod5 and ISO_Level5_Shift or Mod3
// (neither tested); names in any case. Mouse buttons and scrolling are no
// keys. An include at the top level is read where it stands, its path taken
// from the including file's folder, at most ten deep; a missing file given
// optional=true is no news. A later bind of the same keys replaces an earlier.

#include <algorithm>
#include <map>
#include <set>
#include <tuple>

#include "model/HotkeyText.h"
#include "model/owners/ConfigKeyNames.h"
#include "model/owners/KdlDocument.h"
#include "model/owners/OwnerParsing.h"
#include "model/owners/WaylandParsers.h"
#include "platform/Text.h"
#include "support/gfStrings.h"

namespace qv {

namespace {

using owners::TDeclaredKeys;
using owners::TKdlNode;

constexpr const char* NiriHolder = "niri";
// niri's own limit on includes within includes.
constexpr int DeepestInclude = 10;
// However the files include each other, no more are read than this.
constexpr int MostIncludes = 64;

constexpr const char* MouseTriggers[] = {
    "MouseLeft",        "MouseRight",         "MouseMiddle",        "MouseBack",        "MouseForward",
    "WheelScrollDown",  "WheelScrollUp",      "WheelScrollLeft",    "WheelScrollRight", "TouchpadScrollDown",
    "TouchpadScrollUp", "TouchpadScrollLeft", "TouchpadScrollRight"};

// A bind, or a note about the file where the reading met it.
struct TBind {
  std::string Key;
  std::string Program;
  std::string File;
  int Line;
  std::string Note;
};

// What reading the files collects: the binds in order, the mod key, and the
// notes by file in the order the files were read.
struct TCollected {
  std::vector<TBind> Binds;
  std::string ModKey = "Super";
  std::vector<std::string> Files;
  std::map<std::string, owners::TReadingBuilder> Builders;
  int Includes = 0;

  void Note(const std::string& file, int line, const std::string& text) { Binds.push_back({{}, {}, file, line, text}); }

  owners::TReadingBuilder& Builder(const std::string& file) {
    auto found = Builders.find(file);
    if (found == Builders.end()) {
      found = Builders.emplace(file, owners::TReadingBuilder(NiriSource, file)).first;
      Files.push_back(file);
    }
    return found->second;
  }
};

// What the bind does: the program it spawns, else the action as written.
std::string ProgramOf(const TKdlNode& bind) {
  if (bind.Children.empty()) return {};
  const TKdlNode& action = bind.Children.front();
  if (action.Name == "spawn-sh" && !action.Arguments.empty()) return owners::CommandText(action.Arguments.front());
  std::string text = action.Name == "spawn" ? "" : action.Name;
  for (const std::string& argument : action.Arguments) text += (text.empty() ? "" : " ") + argument;
  return owners::CommandText(text);
}

std::string FolderOf(const std::string& file) {
  const std::size_t slash = file.rfind('/');
  return slash == std::string::npos ? std::string() : file.substr(0, slash + 1);
}

void ReadFile(const std::string& text, const std::string& file, int depth, std::set<std::string>& reading,
              const TIncludeLoader& loader, TCollected& collected) {
  collected.Builder(file);
  const owners::TKdlDocument document = owners::ParseKdl(text);
  for (const TKdlNode& node : document.Nodes) {
    if (node.Name == "binds") {
      for (const TKdlNode& bind : node.Children) {
        if (collected.Binds.size() >= owners::MaxBindings) break;
        collected.Binds.push_back({bind.Name, ProgramOf(bind), file, bind.Line, {}});
      }
    } else if (node.Name == "input") {
      for (const TKdlNode& setting : node.Children) {
        if (setting.Name == "mod-key" && !setting.Arguments.empty()) collected.ModKey = setting.Arguments.front();
      }
    } else if (node.Name == "include") {
      if (node.Arguments.empty()) {
        collected.Note(file, node.Line, "an include without a file; skipped");
        continue;
      }
      const std::string& written = node.Arguments.front();
      const std::string path = written.rfind('/', 0) == 0 ? written : FolderOf(file) + written;
      const std::string* optional = node.Property("optional");
      if (!loader) {
        collected.Note(file, node.Line, "include " + written + ": not followed; skipped");
        continue;
      }
      if (depth + 1 >= DeepestInclude) {
        collected.Note(file, node.Line, "include " + written + ": includes nest deeper than niri takes; skipped");
        continue;
      }
      if (++collected.Includes > MostIncludes) {
        collected.Note(file, node.Line, "include " + written + ": more includes than the reader takes; skipped");
        continue;
      }
      if (reading.count(path)) {
        collected.Note(file, node.Line, "include " + written + ": the file includes itself; skipped");
        continue;
      }
      std::string problem;
      const std::optional<std::string> included = loader(path, problem);
      if (!included) {
        if (!problem.empty() || !optional || *optional != "true") {
          collected.Note(file, node.Line, "include " + written + ": " + (problem.empty() ? "no such file" : problem));
        }
        continue;
      }
      reading.insert(path);
      ReadFile(*included, path, depth + 1, reading, loader, collected);
      reading.erase(path);
    }
  }
  if (!document.Error.empty()) collected.Note(file, document.ErrorLine, "not read from here on: " + document.Error);
}

bool ApplyNiriModifier(TDeclaredKeys& keys, const std::string& word, const std::string& modKey) {
  if (SameAsciiText(word, "Mod")) return !SameAsciiText(modKey, "Mod") && ApplyNiriModifier(keys, modKey, "");
  if (SameAsciiText(word, "Ctrl") || SameAsciiText(word, "Control")) return owners::ApplyXModifier(keys, "Control");
  if (SameAsciiText(word, "Shift")) return owners::ApplyXModifier(keys, "Shift");
  if (SameAsciiText(word, "Alt")) return owners::ApplyXModifier(keys, "Alt");
  if (SameAsciiText(word, "Super") || SameAsciiText(word, "Win")) return owners::ApplyXModifier(keys, "Super");
  if (SameAsciiText(word, "ISO_Level3_Shift") || SameAsciiText(word, "Mod5"))
    return owners::ApplyXModifier(keys, "Mod5");
  if (SameAsciiText(word, "ISO_Level5_Shift") || SameAsciiText(word, "Mod3"))
    return owners::ApplyXModifier(keys, "Mod3");
  return false;
}

struct TResolved {
  const TBind* Bind;
  TDeclaredKeys Keys;
  std::string KeyName;
  std::string Problem;
};

TResolved Resolve(const TBind& bind, const std::string& modKey) {
  TResolved resolved{&bind, {}, {}, {}};
  std::vector<std::string> parts = SplitString(bind.Key, '+');
  if (parts.empty()) {
    resolved.Problem = "no key";
    return resolved;
  }
  resolved.KeyName = parts.back();
  parts.pop_back();
  for (const std::string& part : parts) {
    const std::string word = Trim(part);
    if (!ApplyNiriModifier(resolved.Keys, word, modKey)) {
      resolved.Problem = "\"" + word + "\" is no modifier";
      return resolved;
    }
  }
  if (resolved.KeyName.empty()) {
    resolved.Problem = "no key";
    return resolved;
  }
  for (const char* trigger : MouseTriggers) {
    if (SameAsciiText(resolved.KeyName, trigger)) {
      resolved.Problem = "a mouse button or scrolling";
      return resolved;
    }
  }
  resolved.Keys.VirtualKey = KeysymNameToVirtualKey(resolved.KeyName);
  return resolved;
}

// The same keys to niri: the same modifiers and the same key.
std::tuple<int, std::string, int, std::string> KeysOf(const TResolved& bind) {
  const int key = bind.Keys.VirtualKey;
  return {ModKeysToModChord(bind.Keys.Modifiers), bind.Keys.Untested, key,
          key != 0 ? std::string() : platform::LowerCase(bind.KeyName)};
}

}  // namespace

TOwnerReading ReadNiriConfig(const std::string& text, const std::string& file, const TKeyCodeMap&,
                             const TIncludeLoader& loader) {
  TCollected collected;
  std::set<std::string> reading = {file};
  ReadFile(text, file, 0, reading, loader, collected);

  std::vector<TResolved> resolved;
  std::map<std::tuple<int, std::string, int, std::string>, std::size_t> last;
  for (const TBind& bind : collected.Binds) {
    if (!bind.Note.empty()) {
      resolved.push_back({&bind, {}, {}, bind.Note});
      continue;
    }
    resolved.push_back(Resolve(bind, collected.ModKey));
    if (resolved.back().Problem.empty()) last[KeysOf(resolved.back())] = resolved.size() - 1;
  }
  for (std::size_t i = 0; i < resolved.size(); ++i) {
    const TResolved& bind = resolved[i];
    owners::TReadingBuilder& builder = collected.Builder(bind.Bind->File);
    if (!bind.Bind->Note.empty()) {
      builder.Note(bind.Bind->Line, bind.Bind->Note);
      continue;
    }
    if (!bind.Problem.empty()) {
      builder.Note(bind.Bind->Line, bind.Bind->Key + ": " + bind.Problem + "; skipped");
      continue;
    }
    if (last[KeysOf(bind)] == i)
      builder.Add(bind.Keys, bind.Bind->Key, bind.Bind->Program, NiriHolder, bind.Bind->Line);
  }

  TOwnerReading all;
  for (const std::string& name : collected.Files) {
    TOwnerReading part = collected.Builders.at(name).Take();
    std::move(part.Bindings.begin(), part.Bindings.end(), std::back_inserter(all.Bindings));
    std::move(part.Notes.begin(), part.Notes.end(), std::back_inserter(all.Notes));
  }
  return all;
}

TOwnerReading ParseNiriConfig(const std::string& text, const std::string& file, const TKeyCodeMap& keyCodes) {
  return ReadNiriConfig(text, file, keyCodes, nullptr);
}

}  // namespace qv
