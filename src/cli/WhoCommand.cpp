#include "cli/WhoCommand.h"

#include <CLI/CLI.hpp>
#include <nlohmann/json.hpp>

#include <chrono>
#include <memory>
#include <optional>
#include <ostream>

#include "cli/CliApp.h"
#include "cli/CliConfig.h"
#include "cli/WatchCommand.h"
#include "model/HotkeyText.h"
#include "model/OwnerIndex.h"
#include "model/OwnerText.h"
#include "model/ProbeSession.h"
#include "model/clsKey.h"

namespace qv::cli {

namespace {

using Json = nlohmann::ordered_json;

Json HolderJson(const std::string& combination, const platform::TNamedHolder& holder) {
  const std::string program = NamedHolderProgram(holder);
  Json entry{{"combination", combination},
             {"held", true},
             {"pid", holder.Pid > 0 ? Json(holder.Pid) : Json()},
             {"program", program.empty() ? Json() : Json(program)},
             {"path", holder.Path.empty() ? Json() : Json(holder.Path)},
             {"command", holder.Command.empty() ? Json() : Json(holder.Command)},
             {"how", NamedByKey(holder.NamedBy)}};
  if (!holder.WindowClass.empty()) entry["windowClass"] = holder.WindowClass;
  return entry;
}

// A held combination that the system named nobody for: its likely owners.
Json UnnamedJson(const std::string& combination, const std::vector<const TOwnerBinding*>& owners) {
  Json likely = Json::array();
  for (const TOwnerBinding* owner : owners) {
    likely.push_back(Json{{"program", owner->Program},
                          {"holder", owner->Holder},
                          {"source", owner->Source},
                          {"file", owner->File.empty() ? Json() : Json(owner->File)},
                          {"line", owner->Line > 0 ? Json(owner->Line) : Json()},
                          {"running", owner->Running}});
  }
  return Json{{"combination", combination}, {"held", true}, {"pid", nullptr}, {"program", nullptr},
              {"path", nullptr},            {"command", nullptr}, {"how", nullptr}, {"likely", std::move(likely)}};
}

}  // namespace

CLI::App* AddWhoCommand(CLI::App& app, TWhoOptions& options) {
  CLI::App* command = app.add_subcommand("who", "Name the programs that hold the held combinations");
  command->add_flag("--list", options.List,
                    "Probe the chosen combinations and ask the X server for its list of grabs: each held "
                    "combination with the program that holds it. Without it: watch which program receives each "
                    "combination you press");
  command->add_option("--chords", options.Chords, "With --list: comma-separated chords, as for test");
  command->add_option("--groups", options.Groups, "With --list: comma-separated key groups, as for test");
  command->add_option("--count", options.Count, "Without --list: stop after this many presses (default 1)")
      ->check(CLI::Range(1, 1000000));
  command->add_option("--timeout", options.Timeout, "Without --list: stop after this many seconds (default 30)");
  command->add_flag("--let-through", options.LetThrough,
                    "Without --list, on Windows: the program that holds a pressed combination acts on it as usual "
                    "(by default it does not get the press while Quorvel watches). Elsewhere it always acts, and "
                    "this changes nothing");
  command->add_option("--format", options.Format, "text or json")->check(CLI::IsMember({"text", "json"}));
  return command;
}

namespace {

// Who receives the presses the user makes, one answer per press.
int RunWhoPressed(const TWhoOptions& options, std::ostream& out, std::ostream& err) {
  const std::chrono::milliseconds timeout = ParseInterval(options.Timeout, "--timeout");
  TProbeSession session;
  platform::TObserveOptions observe;
  observe.KeepHolderFromActing = !options.LetThrough;
  const bool keptFromActing = observe.KeepHolderFromActing && session.Probe().CanKeepHoldersFromActing();
  std::unique_ptr<platform::IPressObserver> observer;
  try {
    observer = session.Probe().ObservePresses(observe);
  } catch (const platform::EObservationUnavailable& e) {
    err << ProgramName << ": " << e.what() << '\n';
    return ecUnavailable;
  }
  const std::string notice = observer->Notice();
  if (!notice.empty()) err << ProgramName << ": note: " << notice << '\n';
  // Said before the first press, in plain words: what is watched, for how
  // long, and whether the holder acts.
  err << ProgramName << ": press the combinations to identify (" << options.Count
      << (options.Count == 1 ? " press" : " presses") << ", at most " << options.Timeout
      << " seconds). Quorvel sees which program receives each key press until then and keeps only the "
         "combination and its receiver; "
      << (keptFromActing ? "the program that holds a combination does not get the press."
                         : "the program that holds a combination still acts on it.")
      << std::endl;
  Json document = Json::array();
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  int presses = 0;
  while (presses < options.Count) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) break;
    const std::optional<platform::TObservedPress> press = observer->NextPress(left);
    if (!press) break;
    ++presses;
    const TModChord chord = ModChordOf(press->Hotkey.Modifiers);
    const int keyCode = static_cast<int>(press->Hotkey.KeyCode);
    const std::string combination = CombinationText(chord, keyCode);
    if (options.Format == "json") {
      if (press->Held) {
        document.push_back(HolderJson(combination, press->Holder));
      } else {
        document.push_back(Json{{"combination", combination}, {"held", false}, {"pid", nullptr}, {"program", nullptr},
                                {"path", nullptr}, {"command", nullptr}, {"how", "received"}});
      }
    } else {
      out << (press->Held ? NamedOwnerLine(chord, keyCode, {press->Holder})
                          : combination + ": " + NotHeldPressText)
          << std::endl;
    }
  }
  const std::string unseen = observer->CannotSee();
  observer.reset();
  if (presses == 0 && !unseen.empty()) {
    err << ProgramName << ": no press was seen in " << options.Timeout << " seconds; " << unseen << '\n';
  }
  if (options.Format == "json") out << document.dump(2, ' ', false, Json::error_handler_t::replace) << '\n';
  return ecDone;
}

}  // namespace

int RunWho(const std::vector<std::string>& args, const TWhoOptions& options, std::ostream& out, std::ostream& err) {
  if (!options.List) return RunWhoPressed(options, out, err);
  const TChosenCombinations chosen = ChosenCombinations(args, options.Chords, options.Groups, err);
  TProbeSession session;
  WriteNotice(session.Probe(), err);
  TKeyList list;
  list.AddCombinations(chosen.Chords, chosen.Groups);
  list.DetectActiveKeys();

  const THeldKeyHolders named = NameHeldKeyHolders(list);
  const TOwnerIndex owners = TOwnerIndex::Read(NativeOwnerSources());
  if (!named.Note.empty()) err << ProgramName << ": note: " << named.Note << '\n';

  Json document = Json::array();
  for (std::size_t i = 0; i < named.Keys.size(); ++i) {
    const TKey& key = *named.Keys[i];
    const std::vector<platform::TNamedHolder>& holders = named.Holders[i];
    if (options.Format == "json") {
      const std::string combination = CombinationText(key.ModChord(), key.KeyCode());
      if (holders.empty()) document.push_back(UnnamedJson(combination, owners.OwnersOf(key.ModChord(), key.KeyCode())));
      for (const platform::TNamedHolder& holder : holders) document.push_back(HolderJson(combination, holder));
    } else if (!holders.empty()) {
      out << NamedOwnerLine(key.ModChord(), key.KeyCode(), holders) << '\n';
    } else {
      out << OwnerLine(key.ModChord(), key.KeyCode(), true, owners.OwnersOf(key.ModChord(), key.KeyCode())) << '\n';
    }
  }
  if (options.Format == "json") out << document.dump(2, ' ', false, Json::error_handler_t::replace) << '\n';
  return ecDone;
}

}  // namespace qv::cli
