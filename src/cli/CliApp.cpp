#include "cli/CliApp.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <iomanip>
#include <memory>
#include <ostream>

#include "VersionRecord.h"
#include "cli/CliCommand.h"
#include "cli/CliConfig.h"
#include "cli/ChoiceLists.h"
#include "cli/WatchCommand.h"
#include "cli/WhoCommand.h"
#include "config/clsCmdLineReader.h"
#include "config/clsSysFolders.h"
#include "config/gfFileVersionInfo.h"
#include "platform/FileSystem.h"
#include "model/HotkeyText.h"
#include "model/OwnerIndex.h"
#include "model/OwnerText.h"
#include "model/ProbeSession.h"
#include "model/ResultsCompare.h"
#include "model/TestRun.h"
#include "model/owners/OwnerSources.h"
#include "model/ResultsText.h"
#include "model/clsGroupListing.h"
#include "model/clsKey.h"

namespace qv::cli {

namespace {

// The row, with the declared owners of its combination when there are any.
Json RowJson(TKey& key, const TOwnerIndex& owners) {
  Json row{{"modifiers", key.ModChordDisplayName()},
           {"key", key.KeyDisplayName()},
           {"active", key.IsRegistered()},
           {"keyCode", key.KeyCode()},
           {"keyGroup", KeyGroupName(key.KeyGroup())},
           {"modCount", key.ModifierCount()}};
  const std::vector<const TOwnerBinding*> declared = owners.OwnersOf(key.ModChord(), key.KeyCode());
  if (!declared.empty()) {
    Json list = Json::array();
    for (const TOwnerBinding* owner : declared) list.push_back(OwnerJson(*owner));
    row["owners"] = std::move(list);
  }
  if (key.IsRegistered()) {
    const std::vector<platform::TAltGrCharacter> blocked = AltGrBlocked(key.ModChord(), key.KeyCode());
    if (!blocked.empty()) row["altgr"] = AltGrJson(blocked);
  }
  return row;
}

void WriteRowsJson(std::ostream& out, const std::vector<TKey*>& rows, const TKeyList& list, const TOwnerIndex& owners) {
  Json document;
  document["rows"] = Json::array();
  for (TKey* key : rows) document["rows"].push_back(RowJson(*key, owners));
  document["totals"] =
      Json{{"tested", list.Count()}, {"active", list.ActiveKeyCount()}, {"inactive", list.InactiveKeyCount()}};
  WriteJson(out, document);
}

struct TTestOptions {
  std::string Chords;
  std::string Groups;
  std::string Show = "all";
  std::string Format;  // tsv, or text with --compare, unless given
  bool NoHeader = false;
  bool Owners = false;
  std::string Compare;
};

// The column that a comparison's tsv adds to the six of the results text.
constexpr const char* ChangeColumnCaption = "Change";
// Room for the longest change name and two blanks.
constexpr int ChangeNameWidth = 13;

Json ChangeJson(const TResultDifference& difference) {
  const TResultEntry& entry = difference.Entry;
  return Json{{"change", ResultChangeNames[difference.Change]},
              {"modifiers", entry.Cells[clModifiers]},
              {"key", entry.Cells[clKey]},
              {"active", entry.Held},
              {"keyCode", entry.KeyCode},
              {"keyGroup", entry.Cells[clKeyGroup]},
              {"modCount", ModChordModifierCount(entry.Chord)}};
}

// Writes the combinations that differ; exit status 1 when there are any.
int WriteComparison(std::ostream& out, const TResultsComparison& comparison, const std::string& format, bool noHeader) {
  if (format == "json") {
    Json document;
    document["rows"] = Json::array();
    for (const TResultDifference& difference : comparison.Differences) {
      document["rows"].push_back(ChangeJson(difference));
    }
    document["counts"] = Json{{"newlyHeld", comparison.Counts[rcNewlyHeld]},
                              {"newlyFree", comparison.Counts[rcNewlyFree]},
                              {"onlyInOld", comparison.Counts[rcOnlyInOld]},
                              {"onlyInNew", comparison.Counts[rcOnlyInNew]}};
    WriteJson(out, document);
  } else if (format == "tsv") {
    std::vector<std::string> lines;
    if (!noHeader) lines.push_back(ResultsHeaderLine() + "\t" + ChangeColumnCaption);
    for (const TResultDifference& difference : comparison.Differences) {
      std::vector<std::string> cells(difference.Entry.Cells.begin(), difference.Entry.Cells.end());
      cells.push_back(ResultChangeNames[difference.Change]);
      lines.push_back(JoinResultCells(cells));
    }
    out << ResultLinesToText(lines);
  } else {
    for (const TResultDifference& difference : comparison.Differences) {
      out << std::left << std::setw(ChangeNameWidth) << ResultChangeNames[difference.Change]
          << CombinationTextOf(difference.Entry) << '\n';
    }
  }
  return comparison.Changed() ? ecChanged : ecDone;
}

// The header of the owner column that --owners adds to the results text.
constexpr const char* OwnerColumnCaption = "Likely owner";

int RunTest(TCliContext& context, const TTestOptions& options) {
  std::ostream& out = context.Out;
  const bool comparing = !options.Compare.empty();
  const std::string format = !options.Format.empty() ? options.Format : comparing ? "text" : "tsv";
  if (format == "text" && !comparing) throw EUsageError("--format text is for --compare; test writes tsv or json");
  // A file that cannot be compared with ends the command before anything is probed.
  const std::vector<TResultEntry> saved = comparing ? ReadResultsFile(options.Compare) : std::vector<TResultEntry>();
  const TChosenCombinations chosen = ChosenCombinations(context, options.Chords, options.Groups);
  const TShowActiveFilter filter = options.Show == "active"     ? afShowOnlyActive
                                   : options.Show == "inactive" ? afShowOnlyInactive
                                                                : afShowAll;
  TProbeSession session;
  const TOwnerSources sources = NativeOwnerSources();
  THotkeyTestRun run(session, sources);
  TKeyList list;
  list.AddCombinations(chosen.Chords, chosen.Groups);
  // The results text stays the six columns of a saved file unless asked for owners.
  const bool withOwners = !comparing && (format == "json" || options.Owners);
  run.Run(list, withOwners);
  context.Note(run.Notice());
  if (comparing) {
    std::vector<TResultEntry> entries;
    entries.reserve(static_cast<std::size_t>(list.Count()));
    for (int i = 0; i < list.Count(); ++i) entries.push_back(ResultEntryOf(list.Items(i)));
    return WriteComparison(out, CompareResults(saved, entries), format, options.NoHeader);
  }

  std::vector<TKey*> rows;
  for (int i = 0; i < list.Count(); ++i) {
    if (ShowsKey(filter, list.Items(i))) rows.push_back(&list.Items(i));
  }
  const TOwnerIndex& owners = run.Owners();
  if (format == "json") {
    WriteRowsJson(out, rows, list, owners);
  } else {
    // Built as one text: a full run writes 2000 lines.
    std::string text;
    text.reserve((rows.size() + 1) * 64);
    if (!options.NoHeader) {
      AppendResultLine(text, ResultsHeaderLine() + (options.Owners ? std::string("\t") + OwnerColumnCaption : ""));
    }
    for (TKey* key : rows) {
      std::vector<std::string> cells = ResultCells(*key);
      if (options.Owners) {
        cells.push_back(OwnerSummary(key->IsRegistered(), owners.OwnersOf(key->ModChord(), key->KeyCode())));
      }
      AppendResultLine(text, JoinResultCells(cells));
    }
    out << text;
  }
  return ecDone;
}

int RunCheck(TCliContext& context, const std::vector<std::string>& combinations, const std::string& format) {
  TKeyList list;
  for (const std::string& text : combinations) {
    const TCombination combination = ParseCombination(text);
    list.Add(std::make_unique<TKey>(combination.Group, combination.Chord, combination.KeyCode));
  }
  TProbeSession session;
  const TOwnerSources sources = NativeOwnerSources();
  THotkeyTestRun run(session, sources);
  run.Run(list);
  context.Note(run.Notice());

  std::vector<TKey*> rows;
  for (int i = 0; i < list.Count(); ++i) rows.push_back(&list.Items(i));
  if (format == "json") {
    WriteRowsJson(context.Out, rows, list, run.Owners());
  } else {
    for (TKey* key : rows) {
      context.Out << OwnerLine(key->ModChord(), key->KeyCode(), key->IsRegistered(),
                               run.Owners().OwnersOf(key->ModChord(), key->KeyCode()))
                  << '\n';
    }
  }
  return list.ActiveKeyCount() > 0 ? ecHeld : ecDone;
}

int RunDiff(const std::string& oldFile, const std::string& newFile, const std::string& format, bool noHeader,
            std::ostream& out) {
  const std::vector<TResultEntry> older = ReadResultsFile(oldFile);
  const std::vector<TResultEntry> newer = ReadResultsFile(newFile);
  return WriteComparison(out, CompareResults(older, newer), format, noHeader);
}

// Every declared combination; what the sources had to skip goes to the notes.
int RunOwners(TCliContext& context, const std::string& format) {
  std::ostream& out = context.Out;
  const TOwnerIndex owners = TOwnerIndex::Read(NativeOwnerSources());
  if (format == "json") {
    Json document;
    document["bindings"] = Json::array();
    for (const TOwnerBinding& owner : owners.Bindings()) {
      Json binding{{"combination", CombinationText(owner.Chord, owner.KeyCode)},
                   {"modifiers", ModChordName(owner.Chord)},
                   {"keyCode", owner.KeyCode}};
      binding.update(OwnerJson(owner));
      document["bindings"].push_back(std::move(binding));
    }
    document["notes"] = owners.Notes();
    WriteJson(out, document);
    return ecDone;
  }
  for (const TOwnerBinding& owner : owners.Bindings()) {
    out << CombinationText(owner.Chord, owner.KeyCode) << ": " << OwnerDescription(owner)
        << (owner.PerWindow ? "; on each window's frame" : "") << "; " << HolderRunsText(owner) << '\n';
  }
  for (const std::string& note : owners.Notes()) context.Note(note);
  return ecDone;
}

int RunGroups(std::ostream& out) {
  constexpr int nameWidth = 24;
  // The total row has no keys, and its line nothing after the count.
  auto line = [&out](const std::string& group, const std::string& count, const std::string& keys) {
    out << std::left << std::setw(nameWidth) << group << std::right << std::setw(6) << count;
    if (!keys.empty()) out << "  " << keys;
    out << '\n';
  };
  line(GroupColumnCaptions[gcGroup], GroupColumnCaptions[gcCount], GroupColumnCaptions[gcKeys]);
  for (const TGroupRow& row : GroupTableRows()) line(row[gcGroup], row[gcCount], row[gcKeys]);
  return ecDone;
}

std::string VersionText(const TFileVersionInfo& version) {
  return std::to_string(version.MajorVersion()) + "." + std::to_string(version.MinorVersion()) + "." +
         std::to_string(version.Release());
}

int RunInfo(TCliContext& context, const std::string& format) {
  std::ostream& out = context.Out;
  context.OpenConfiguration();
  const TQVConfig* config = AppConfig;
  const TFileVersionInfo& version = config->VersionInfo();
  const bool masterPresent = platform::FileSystem().FileExists(config->MasterConfigFilename());
  const bool readAllowed = !config->OptNoConfigRead();
  const bool writeAllowed = !config->OptNoConfigWrite();
  // Which of the places where programs declare hotkeys are there on this system.
  const std::vector<TOwnerSourceState> sources = TOwnerIndex::Read(NativeOwnerSources()).Sources();
  if (format == "json") {
    Json sourcesJson = Json::array();
    for (const TOwnerSourceState& source : sources) {
      sourcesJson.push_back({{"name", source.Name}, {"found", source.Found}});
    }
    const Json document{{"product", version.ProductName()},
                        {"version", VersionText(version)},
                        {"build", version.Build()},
                        {"runMode", config->RunModeName()},
                        {"runModeReason", config->RunModeReason()},
                        {"configFolder", config->EffectiveConfigDir()},
                        {"configFile", config->EffectiveConfigFilename()},
                        {"configFileFound", config->ConfigFileFoundOnStartup()},
                        {"logFolder", config->EffectiveLogDir()},
                        {"dataFolder", config->EffectiveDataDir()},
                        {"readAllowed", readAllowed},
                        {"writeAllowed", writeAllowed},
                        {"masterConfig", config->MasterConfigFilename()},
                        {"masterConfigPresent", masterPresent},
                        {"ownerSources", sourcesJson}};
    WriteJson(out, document);
    return ecDone;
  }
  auto line = [&out](const char* label, const std::string& value) {
    out << std::left << std::setw(22) << label << value << '\n';
  };
  line("Version:",
       VersionText(version) + " build " + std::to_string(version.Build()) + " (" + version.ProductName() + ")");
  line("Run mode:", config->RunModeName() + " (" + config->RunModeReason() + ")");
  line("Configuration folder:", config->EffectiveConfigDir());
  line("Configuration file:",
       config->EffectiveConfigFilename() + (config->ConfigFileFoundOnStartup() ? " (found)" : " (not found)"));
  line("Log folder:", config->EffectiveLogDir());
  line("Data folder:", config->EffectiveDataDir());
  line("Read configuration:", readAllowed ? "allowed" : "not allowed (" + config->NoReadReason() + ")");
  line("Write configuration:", writeAllowed ? "allowed" : "not allowed (" + config->NoWriteReason() + ")");
  line("master.config:", config->MasterConfigFilename() + (masterPresent ? " (present)" : " (absent)"));
  std::string found, absent;
  for (const TOwnerSourceState& source : sources) {
    std::string& list = source.Found ? found : absent;
    list += (list.empty() ? "" : ", ") + source.Name;
  }
  line("Owner sources found:", found.empty() ? "none" : found);
  line("Owner sources absent:", absent.empty() ? "none" : absent);
  return ecDone;
}

}  // namespace

int RunCli(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  CLI::App app{"Shows which global hotkeys other programs hold and which are still free.", ProgramName};
  app.require_subcommand(1);
  app.set_version_flag("--version", version::VersionLine(ProgramName), "Print the version and build, then exit");
  app.footer(
      "Exit status: 0 done (check: every combination free; diff and test --compare: nothing changed;\n"
      "watch: stopped by Ctrl+C), 1 check found a held combination, or diff and test --compare found a change,\n"
      "2 bad usage or a file that holds no saved results, 3 the system cannot be probed.");

  TTestOptions test;
  CLI::App* testCommand = app.add_subcommand("test", "Probe every combination of the chosen chords and key groups");
  testCommand->add_option("--chords", test.Chords,
                          "Comma-separated chords: Alt+Ctrl (any order and case), none, 1, 2, 3 or all");
  testCommand->add_option("--groups", test.Groups,
                          "Comma-separated key groups: alpha, func, media, nav, num, numpad, punct, the full names "
                          "or member names (kgFunc), or all");
  CLI::Option* showOption = testCommand->add_option("--show", test.Show, "Rows to print: all, active or inactive")
                                ->check(CLI::IsMember({"all", "active", "inactive"}));
  testCommand
      ->add_option("--format", test.Format,
                   "tsv (the saved results text, the default) or json; with --compare also text (the default)")
      ->check(CLI::IsMember({"text", "tsv", "json"}));
  testCommand->add_flag("--no-header", test.NoHeader, "Leave out the tsv header line");
  CLI::Option* ownersOption = testCommand->add_flag(
      "--owners", test.Owners, "Add a seventh tsv column with the likely owner (json rows always carry their owners)");
  testCommand
      ->add_option("--compare", test.Compare,
                   "A results file saved earlier: print only the combinations whose state differs from it")
      ->excludes(showOption)
      ->excludes(ownersOption);

  std::string diffOld, diffNew, diffFormat = "text";
  bool diffNoHeader = false;
  CLI::App* diffCommand =
      app.add_subcommand("diff", "Compare two saved results files: the combinations that changed from OLD to NEW");
  diffCommand->add_option("OLD", diffOld, "The earlier results file")->required();
  diffCommand->add_option("NEW", diffNew, "The later results file")->required();
  diffCommand->add_option("--format", diffFormat, "text, tsv (the results text with a Change column) or json")
      ->check(CLI::IsMember({"text", "tsv", "json"}));
  diffCommand->add_flag("--no-header", diffNoHeader, "Leave out the tsv header line");

  std::vector<std::string> combinations;
  std::string checkFormat = "text";
  CLI::App* checkCommand = app.add_subcommand("check", "Probe the given combinations, e.g. Ctrl+Alt+T Win+F12");
  checkCommand->add_option("COMBINATION", combinations, "A combination such as Ctrl+Alt+T or \"Shift+Num 5\"")
      ->required();
  checkCommand->add_option("--format", checkFormat, "text or json")->check(CLI::IsMember({"text", "json"}));

  TWatchOptions watch;
  CLI::App* watchCommand = AddWatchCommand(app, watch);

  TWhoOptions who;
  CLI::App* whoCommand = AddWhoCommand(app, who);

  std::string ownersFormat = "text";
  CLI::App* ownersCommand =
      app.add_subcommand("owners", "List the hotkeys that known programs declare, where and whether they run");
  ownersCommand->add_option("--format", ownersFormat, "text or json")->check(CLI::IsMember({"text", "json"}));

  CLI::App* groupsCommand = app.add_subcommand("groups", "List the key groups, their sizes and their keys");

  std::string infoFormat = "text";
  CLI::App* infoCommand = app.add_subcommand("info", "Show the version, run mode, folders and files in use");
  infoCommand->add_option("--format", infoFormat, "text or json")->check(CLI::IsMember({"text", "json"}));

  // The configuration's switches (/portable, -nwc, ...) may stand anywhere;
  // they are the configuration's business, not the commands'.
  std::vector<std::string> storage;
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (i == 0 || !IsConfigSwitch(args[i])) storage.push_back(args[i]);
  }
  if (storage.empty()) storage.push_back(ProgramName);

  // A misspelt command would otherwise be reported as a missing one.
  const std::vector<std::string> commands = {"test", "check", "diff", "watch", "who", "owners", "groups", "info"};
  if (storage.size() > 1 && !storage[1].empty() && storage[1][0] != '-' &&
      std::find(commands.begin(), commands.end(), storage[1]) == commands.end()) {
    err << ProgramName << ": unknown command \"" << storage[1]
        << "\" (use test, check, diff, watch, who, owners, groups or info)\n";
    return ecUsage;
  }

  std::vector<char*> argv;
  for (std::string& arg : storage) argv.push_back(arg.data());
  try {
    app.parse(static_cast<int>(argv.size()), argv.data());
  } catch (const CLI::ParseError& e) {
    if (e.get_exit_code() == 0) {  // --help
      app.exit(e, out, err);
      return ecDone;
    }
    err << ProgramName << ": " << e.what() << "\nRun '" << ProgramName << " --help' for usage.\n";
    return ecUsage;
  }

  TCliContext context(args, out, err);
  try {
    if (testCommand->parsed()) return RunTest(context, test);
    if (checkCommand->parsed()) return RunCheck(context, combinations, checkFormat);
    if (diffCommand->parsed()) return RunDiff(diffOld, diffNew, diffFormat, diffNoHeader, out);
    if (watchCommand->parsed()) return RunWatch(context, watch);
    if (whoCommand->parsed()) return RunWho(context, who);
    if (ownersCommand->parsed()) return RunOwners(context, ownersFormat);
    if (groupsCommand->parsed()) return RunGroups(out);
    if (infoCommand->parsed()) return RunInfo(context, infoFormat);
  } catch (const EUsageError& e) {
    err << ProgramName << ": " << e.what() << '\n';
    return ecUsage;
  } catch (const EResultsFileError& e) {
    err << ProgramName << ": " << e.what() << '\n';
    return ecUsage;
  } catch (const platform::EProbeUnavailable& e) {
    err << ProgramName << ": " << e.what() << '\n';
    return ecUnavailable;
  } catch (const Exception& e) {
    // The program's own errors (a file that cannot be written, a setting that
    // cannot be built) say what failed.
    err << ProgramName << ": error: " << e.what() << '\n';
    return ecUnavailable;
  } catch (const std::exception& e) {
    err << ProgramName << ": internal error: " << e.what() << "; please report it to " << version::ContactEmail << '\n';
    return ecInternal;
  }
  return ecUsage;
}

}  // namespace qv::cli
