#pragma once
// What every subcommand of quorvel-cli shares: the program's name and exit
// codes, the context a command runs in (its streams, the command line, the
// configuration opened once), the notes on standard error, the seconds of
// --timeout and --interval, and the JSON of owners and holders.

#include <chrono>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "model/OwnerIndex.h"
#include "model/QVdecl.h"
#include "persist/clsConfig.h"
#include "platform/HolderNaming.h"
#include "platform/KeyboardLayout.h"

namespace qv::cli {

inline constexpr const char* ProgramName = "quorvel-cli";

// Exit codes of the program.
enum TExitCode : int {
  ecDone = 0,         // done; for check: every combination is free; watch was asked to stop
  ecHeld = 1,         // check found a held combination
  ecChanged = 1,      // diff or test --compare found a combination that changed
  ecUsage = 2,        // a word of the command line is wrong, or a file holds no saved results
  ecUnavailable = 3,  // the system cannot be probed
  ecInternal = 4,     // an error the program did not expect: a fault of its own
};

// What a command runs with.
class TCliContext {
 public:
  // The whole command line, program first: the configuration's switches
  // (/portable, -nwc, ...) stand in it, wherever the user put them.
  TCliContext(std::vector<std::string> args, std::ostream& out, std::ostream& err)
      : FArgs(std::move(args)), Out(out), Err(err) {}
  TCliContext(const TCliContext&) = delete;
  TCliContext& operator=(const TCliContext&) = delete;

  // Opens the configuration of the window program beside the command line
  // (see CliConfig.h) and loads its saved choices into Options, the first
  // time only; what could not be read is named on Err. It stays open for the
  // command's lifetime.
  void OpenConfiguration();

  // "quorvel-cli: note: TEXT" on Err; nothing for an empty text.
  void Note(const std::string& text);

 private:
  std::vector<std::string> FArgs;
  std::optional<TProgramSettings> FSettings;

 public:
  std::ostream& Out;
  std::ostream& Err;
};

// Seconds to the millisecond: decimal digits with at most one point ("1",
// "0.25", ".5"), from 0.001 to 86400 (a day). Raises EUsageError naming the
// option and the text for anything else.
std::chrono::milliseconds ParseSeconds(const std::string& text, const std::string& option);

using Json = nlohmann::ordered_json;
// The document, indented, with a line end; bytes that are no UTF-8 are replaced.
void WriteJson(std::ostream& out, const Json& document);
// A declaration; a shortcut file has no lines and the shell's own list no file.
Json OwnerJson(const TOwnerBinding& owner);
// What AltGr cannot type while a combination is held: objects with layout and character.
Json AltGrJson(const std::vector<platform::TAltGrCharacter>& blocked);
// A held combination and a program that the system named for it.
Json NamedHolderJson(const std::string& combination, const platform::TNamedHolder& holder);
// A press that no holder received: delivered to the focused window.
Json NotHeldPressJson(const std::string& combination);
// A held combination that the system named nobody for, with its likely owners.
Json UnnamedHolderJson(const std::string& combination, const std::vector<const TOwnerBinding*>& owners);

}  // namespace qv::cli
