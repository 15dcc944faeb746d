#include "cli/WatchCommand.h"

#include <CLI/CLI.hpp>

#include <cstdio>
#include <ctime>
#include <memory>
#include <ostream>

#include "cli/CliConfig.h"
#include "model/HolderRecord.h"
#include "model/HotkeyText.h"
#include "model/HotkeyWatch.h"
#include "model/ProbeSession.h"
#include "model/TestRun.h"
#include "model/owners/OwnerSources.h"
#include "platform/Console.h"

namespace qv::cli {

namespace {

// Local time to the millisecond, as one word: "2024-05-17T14:03:09.250".
std::string TimeText(std::chrono::system_clock::time_point time) {
  const std::time_t seconds = std::chrono::system_clock::to_time_t(time);
  const auto milliseconds =
      std::chrono::duration_cast<std::chrono::milliseconds>(time.time_since_epoch()).count() % 1000;
  char text[40] = "";
  if (const std::tm* local = std::localtime(&seconds)) std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", local);
  char fraction[8];
  std::snprintf(fraction, sizeof fraction, ".%03d", static_cast<int>(milliseconds));
  return std::string(text) + fraction;
}

// "1", "0.25": the interval as the user would write it.
std::string SecondsText(std::chrono::milliseconds interval) {
  std::string text = std::to_string(interval.count() / 1000);
  if (const auto fraction = interval.count() % 1000) {
    char digits[8];
    std::snprintf(digits, sizeof digits, ".%03d", static_cast<int>(fraction));
    text += digits;
    while (text.back() == '0') text.pop_back();
  }
  return text;
}

}  // namespace

CLI::App* AddWatchCommand(CLI::App& app, TWatchOptions& options) {
  CLI::App* command =
      app.add_subcommand("watch", "Probe the chosen combinations again and again, print each change until Ctrl+C");
  command->add_option("--chords", options.Chords, "Comma-separated chords, as for test (default: the saved ones)");
  command->add_option("--groups", options.Groups, "Comma-separated key groups, as for test (default: the saved ones)");
  command
      ->add_option("--interval", options.Interval,
                   "Seconds from one round to the next, 0.001 to 86400, fractions allowed (0.5)")
      ->capture_default_str();
  command->footer(
      "The first line gives the time and how many of the combinations are held at the start (test --show\n"
      "active lists them). After that each combination that becomes held or free gets a line: the time, then\n"
      "the combination as check writes it, e.g.\n"
      "  2024-05-17T14:03:09.250 Alt+Ctrl+T: held by another program; likely ...\n"
      "Ctrl+C ends the watch once the round in progress is done, with exit status 0.");
  return command;
}

int RunWatch(TCliContext& context, const TWatchOptions& options) {
  const std::chrono::milliseconds interval = ParseSeconds(options.Interval, "--interval");
  const TChosenCombinations chosen = ChosenCombinations(context, options.Chords, options.Groups);
  THotkeyWatch watch(chosen.Chords, chosen.Groups);
  if (watch.Count() == 0) throw EUsageError("nothing to watch: no chord or no key group is chosen");

  // Caught before the probe exists, so that no request can cut a probe short.
  platform::TStopRequests stop;
  TProbeSession session;
  const TOwnerSources sources = NativeOwnerSources();
  THotkeyTestRun run(session, sources);
  // Who takes a combination is seen as it happens, where the system shows it.
  std::unique_ptr<platform::IGrabRecorder> takers;
  try {
    takers = session.Watch().RecordGrabs();
    context.Note(
        "while it runs, watch also sees which program takes or gives back a hotkey, to name who takes one; it keeps "
        "nothing else, and nothing after it ends.");
  } catch (const platform::EObservationUnavailable&) {
    // Then the owners come from the declarations alone, as everywhere.
  }

  std::ostream& out = context.Out;
  THolderRecord holders;
  using Clock = std::chrono::steady_clock;
  Clock::time_point next = Clock::now();
  bool first = true;
  while (!stop.Requested()) {
    const std::vector<TKey*> changed = watch.Round(run);
    const std::chrono::system_clock::time_point seen = std::chrono::system_clock::now();
    if (first) {
      context.Note(run.Notice());
      out << TimeText(seen) << " watching " << watch.Count() << " combinations every " << SecondsText(interval)
          << " s: " << watch.HeldCount() << " held\n";
    } else if (!changed.empty()) {
      // Read when something changed, not every round: the owners' files and the
      // running programs are what changes along with the hotkeys.
      holders.SetDeclared(TOwnerIndex::Read(sources));
      const std::string time = TimeText(seen);
      for (TKey* key : changed) {
        const bool held = key->IsRegistered();
        holders.SetNamed(key->ModChord(), key->KeyCode(),
                         takers && held ? takers->TakersOf(HotkeyOf(key->ModChord(), key->KeyCode()))
                                        : std::vector<platform::TNamedHolder>());
        out << time << ' ' << holders.Line(key->ModChord(), key->KeyCode(), held) << '\n';
      }
    }
    // Scripts read the lines as they come.
    out.flush();
    // Nobody reads any more (the pipe's reader is gone).
    if (!out) break;
    first = false;

    const Clock::time_point now = Clock::now();
    next = NextRoundDue(next, interval, now);
    if (stop.WaitFor(std::chrono::ceil<std::chrono::milliseconds>(next - now))) break;
  }
  return ecDone;
}

}  // namespace qv::cli
