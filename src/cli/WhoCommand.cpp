#include "cli/WhoCommand.h"

#include <CLI/CLI.hpp>

#include <chrono>
#include <memory>
#include <optional>
#include <ostream>

#include "VersionRecord.h"
#include "cli/CliConfig.h"
#include "model/HolderRecord.h"
#include "model/HotkeyText.h"
#include "model/OwnerText.h"
#include "model/ProbeSession.h"
#include "model/TestRun.h"
#include "model/clsKey.h"
#include "model/owners/OwnerSources.h"

namespace qv::cli {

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
                    "(by default it does not get the press while " +
                        std::string(version::ProgramName) +
                        " watches). Elsewhere it always acts, and this changes nothing");
  command->add_option("--format", options.Format, "text or json")->check(CLI::IsMember({"text", "json"}));
  return command;
}

namespace {

// Who receives the presses the user makes, one answer per press.
int RunWhoPressed(TCliContext& context, const TWhoOptions& options) {
  const std::chrono::milliseconds timeout = ParseSeconds(options.Timeout, "--timeout");
  TProbeSession session;
  platform::TObserveOptions observe;
  observe.KeepHolderFromActing = !options.LetThrough;
  const bool canKeep = session.Watch().CanKeepHoldersFromActing();
  std::unique_ptr<platform::IPressObserver> observer;
  try {
    observer = session.Watch().ObservePresses(observe);
  } catch (const platform::EObservationUnavailable& e) {
    context.Err << ProgramName << ": " << e.what() << '\n';
    return ecUnavailable;
  }
  context.Note(observer->Notice());
  // Said before the first press, in plain words: what is watched, for how
  // long, and whether the holder acts.
  context.Err << ProgramName << ": press the combinations to identify (" << options.Count
              << (options.Count == 1 ? " press" : " presses") << ", at most " << options.Timeout
              << " seconds). " << PressWatchText("until then") << "; "
              << HolderActsText(observe.KeepHolderFromActing && canKeep, canKeep) << "." << std::endl;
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
      document.push_back(press->Held ? NamedHolderJson(combination, press->Holder) : NotHeldPressJson(combination));
    } else {
      context.Out << (press->Held ? NamedOwnerLine(chord, keyCode, {press->Holder})
                                  : combination + ": " + NotHeldPressText)
                  << std::endl;
    }
  }
  const std::string unseen = observer->CannotSee();
  observer.reset();
  // Said whenever the time ran out with nothing, with what the watch cannot
  // see where it knows.
  if (presses == 0) {
    context.Err << ProgramName << ": no press was seen in " << options.Timeout << " seconds"
                << (unseen.empty() ? "" : "; " + unseen) << '\n';
  }
  if (options.Format == "json") WriteJson(context.Out, document);
  return ecDone;
}

}  // namespace

int RunWho(TCliContext& context, const TWhoOptions& options) {
  if (!options.List) return RunWhoPressed(context, options);
  const TChosenCombinations chosen = ChosenCombinations(context, options.Chords, options.Groups);
  TProbeSession session;
  const TOwnerSources sources = NativeOwnerSources();
  THotkeyTestRun run(session, sources);
  TKeyList list;
  list.AddCombinations(chosen.Chords, chosen.Groups);
  run.Run(list);
  context.Note(run.Notice());

  const THeldKeyHolders named = NameHeldKeyHolders(list, session.Namer());
  THolderRecord holders;
  holders.SetDeclared(run.TakeOwners());
  holders.SystemNamed(named);
  context.Note(named.Note);

  Json document = Json::array();
  for (const TKey* key : named.Keys) {
    const TModChord chord = key->ModChord();
    const int keyCode = key->KeyCode();
    if (options.Format == "json") {
      const std::string combination = CombinationText(chord, keyCode);
      const std::vector<platform::TNamedHolder> holdersOfKey = holders.NamedHoldersOf(chord, keyCode);
      const std::vector<platform::TAltGrCharacter> blocked = AltGrBlocked(chord, keyCode);
      const auto add = [&](Json entry) {
        if (!blocked.empty()) entry["altgr"] = AltGrJson(blocked);
        document.push_back(std::move(entry));
      };
      if (holdersOfKey.empty()) add(UnnamedHolderJson(combination, holders.DeclaredOwnersOf(chord, keyCode)));
      for (const platform::TNamedHolder& holder : holdersOfKey) add(NamedHolderJson(combination, holder));
    } else {
      context.Out << holders.Line(chord, keyCode, true) << '\n';
    }
  }
  if (options.Format == "json") WriteJson(context.Out, document);
  return ecDone;
}

}  // namespace qv::cli
