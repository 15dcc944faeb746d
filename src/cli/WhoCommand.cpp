#include "cli/WhoCommand.h"

#include <CLI/CLI.hpp>

#include <chrono>
#include <iostream>
#include <set>
#include <memory>
#include <optional>
#include <ostream>

#include "VersionRecord.h"
#include "cli/CliConfig.h"
#include "model/HolderRecord.h"
#include "model/HotkeyText.h"
#include "model/OwnerText.h"
#include "model/PressPlan.h"
#include "model/ProbeSession.h"
#include "model/TestRun.h"
#include "model/clsKey.h"
#include "model/owners/OwnerSources.h"
#include "platform/Console.h"

namespace qv::cli {

CLI::App* AddWhoCommand(CLI::App& app, TWhoOptions& options) {
  CLI::App* command = app.add_subcommand("who", "Name the programs that hold the held combinations");
  command->add_flag("--list", options.List,
                    "Probe the chosen combinations and name the program that holds each held one: the X server's "
                    "list of grabs, or on Windows a press of each held combination that its holder is kept from "
                    "acting on. Without it: watch which program receives each combination you press");
  command->add_flag("--yes", options.Yes,
                    "With --list on Windows: press even when programs with higher rights run, without asking");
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
  std::optional<TOwnerIndex> declared;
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
    if (press->TakenByHook) {
      // Its likely owners, from the declarations read once, at the first such press.
      if (!declared) {
        try {
          const TOwnerSources sources = NativeOwnerSources();
          declared = TOwnerIndex::Read(sources, TOwnerIndex::scAll);
        } catch (const std::exception& e) {
          context.Note(std::string("the likely owners cannot be read: ") + e.what());
          declared = TOwnerIndex();
        }
      }
      const std::vector<const TOwnerBinding*> likely = declared->OwnersOf(chord, keyCode);
      if (options.Format == "json") {
        Json entry = UnnamedHolderJson(combination, likely);
        entry["how"] = "hook";
        document.push_back(std::move(entry));
      } else {
        context.Out << combination << ": " << HookTakenText << "; " << OwnerSummary(true, likely) << std::endl;
      }
    } else if (options.Format == "json") {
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

// How long a press may take to reach its holder's queue before the holder
// counts as one the hook cannot reach.
constexpr std::chrono::milliseconds PressWait{1000};

// Stops pressing when Ctrl+C is pressed (or the console closes): the press
// under way finishes whole, and the presser puts everything up on its way out.
class TStoppablePresser final : public platform::IHotkeyPresser {
 public:
  explicit TStoppablePresser(platform::IHotkeyPresser& presser) : FPresser(presser) {}
  platform::TOwnPress Press(const platform::THotkey& hotkey, const std::vector<platform::TKeyStroke>& strokes,
                            std::chrono::milliseconds wait) override {
    if (FStop.Requested()) return {platform::oprInterrupted, {}};
    return FPresser.Press(hotkey, strokes, wait);
  }
  bool Stopped() const { return FStop.Requested(); }

 private:
  platform::IHotkeyPresser& FPresser;
  platform::TStopRequests FStop;
};

// What the presses of a run's held keys found: the holders named, and the
// combinations that no hook reported.
struct TPressNaming {
  THeldKeyHolders Named;
  std::set<std::pair<TModChord, int>> Unobserved;
};

// Presses the held keys where holders are named that way (Windows), after
// saying what it presses and, where programs with higher rights run, asking.
TPressNaming NameHoldersByPressing(TCliContext& context, const TWhoOptions& options, TProbeSession& session,
                                   const TKeyList& list) {
  TPressNaming result;
  const TPressChoice choice = ChoosePresses(list);
  if (choice.Press.empty()) return result;
  context.Err << ProgramName << ": " << PressAnnouncement(choice) << std::endl;
  const std::vector<std::string> higher = session.Watch().HigherRightsPrograms();
  if (!higher.empty()) {
    context.Err << ProgramName << ": " << HigherRightsWarning(higher) << "." << std::endl;
    if (!options.Yes) {
      context.Err << "Press them anyway? [y/N] " << std::flush;
      std::string answer;
      if (!std::getline(std::cin, answer) || (answer != "y" && answer != "Y" && answer != "yes")) {
        context.Err << ProgramName << ": nothing was pressed (--yes presses without asking)" << std::endl;
        return result;
      }
    }
  }
  TPressOutcome outcome;
  {
    std::unique_ptr<platform::IHotkeyPresser> presser;
    try {
      presser = session.Watch().PressHeld();
    } catch (const platform::EObservationUnavailable& e) {
      context.Note(std::string(e.what()) + "; the likely owners stand");
      return result;
    }
    context.Note(presser->Notice());
    TStoppablePresser stoppable(*presser);
    try {
      outcome = PressChosen(choice, stoppable, PressWait);
    } catch (const platform::EObservationUnavailable& e) {
      // The presser has put up what went down; the likely owners stand.
      context.Note(std::string(e.what()) + "; the likely owners stand");
      return result;
    }
    if (outcome.Interrupted) {
      context.Err << ProgramName << ": stopped "
                  << (stoppable.Stopped() ? "as asked" : "at once: a key was pressed or the mouse moved") << "; "
                  << choice.Press.size() - outcome.Keys.size() << " held combinations were not pressed" << std::endl;
    }
  }
  for (std::size_t i = 0; i < outcome.Keys.size(); ++i) {
    const TKey* key = outcome.Keys[i];
    if (outcome.Answers[i].Result == platform::oprNamed) {
      result.Named.Keys.push_back(key);
      result.Named.Holders.push_back({outcome.Answers[i].Holder});
    } else {
      result.Unobserved.insert({key->ModChord(), key->KeyCode()});
    }
  }
  return result;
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

  const bool pressing = session.Watch().NamesByPressing();
  const THeldKeyHolders named = NameHeldKeyHolders(list, session.Namer());
  THolderRecord holders;
  holders.SetDeclared(run.TakeOwners());
  holders.SystemNamed(named);
  TPressNaming pressed;
  if (pressing) {
    pressed = NameHoldersByPressing(context, options, session, list);
    holders.SystemNamed(pressed.Named);
  } else {
    context.Note(named.Note);
  }

  Json document = Json::array();
  for (const TKey* key : named.Keys) {
    const TModChord chord = key->ModChord();
    const int keyCode = key->KeyCode();
    const bool unobserved = pressed.Unobserved.count({chord, keyCode}) > 0;
    if (options.Format == "json") {
      const std::string combination = CombinationText(chord, keyCode);
      const std::vector<platform::TNamedHolder> holdersOfKey = holders.NamedHoldersOf(chord, keyCode);
      const std::vector<platform::TAltGrCharacter> blocked = AltGrBlocked(chord, keyCode);
      const auto add = [&](Json entry) {
        if (!blocked.empty()) entry["altgr"] = AltGrJson(blocked);
        document.push_back(std::move(entry));
      };
      if (holdersOfKey.empty()) {
        Json entry = UnnamedHolderJson(combination, holders.DeclaredOwnersOf(chord, keyCode));
        if (unobserved) entry["how"] = "unobserved";
        add(std::move(entry));
      }
      for (const platform::TNamedHolder& holder : holdersOfKey) add(NamedHolderJson(combination, holder));
    } else if (unobserved) {
      context.Out << UnobservedPressLine(chord, keyCode) << '\n';
    } else {
      context.Out << holders.Line(chord, keyCode, true) << '\n';
    }
  }
  if (options.Format == "json") WriteJson(context.Out, document);
  return ecDone;
}

}  // namespace qv::cli
