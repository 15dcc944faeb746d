#include "cli/CliCommand.h"

#include <ostream>

#include "cli/CliConfig.h"
#include "model/OwnerText.h"
#include "model/HotkeyText.h"

namespace qv::cli {

namespace {

constexpr long long MaxSeconds = 86400;

}  // namespace

void TCliContext::OpenConfiguration() {
  if (FSettings) return;
  FSettings.emplace([this] { return TCliConfig::Open(FArgs); });
  if (!AppConfig->MasterConfigProblem().empty()) {
    Note("could not read master.config: " + AppConfig->MasterConfigProblem() + "; none of its settings are used");
  }
  AppConfig->TryLoadConfig();
  if (!AppConfig->LoadProblem().empty()) {
    Note("could not read the configuration: " + AppConfig->LoadProblem() + "; what was not read keeps its default");
  }
}

void TCliContext::Note(const std::string& text) {
  if (!text.empty()) Err << ProgramName << ": note: " << text << '\n';
}

std::chrono::milliseconds ParseSeconds(const std::string& text, const std::string& option) {
  const EUsageError bad(option + ": \"" + text + "\" is not a number of seconds from 0.001 to " +
                        std::to_string(MaxSeconds));
  long long seconds = 0;
  long long thousandths = 0;
  int fractionDigits = -1;  // -1 before the point
  bool roundUp = false;
  bool anyDigit = false;
  for (const char c : text) {
    if (c == '.') {
      if (fractionDigits >= 0) throw bad;
      fractionDigits = 0;
      continue;
    }
    if (c < '0' || c > '9') throw bad;
    anyDigit = true;
    const int digit = c - '0';
    if (fractionDigits < 0) {
      seconds = seconds * 10 + digit;
      if (seconds > MaxSeconds) throw bad;
    } else {
      if (fractionDigits < 3) thousandths = thousandths * 10 + digit;
      if (fractionDigits == 3) roundUp = digit >= 5;
      ++fractionDigits;
    }
  }
  if (!anyDigit) throw bad;
  for (int i = fractionDigits < 0 ? 0 : fractionDigits; i < 3; ++i) thousandths *= 10;
  const long long total = seconds * 1000 + thousandths + (roundUp ? 1 : 0);
  if (total < 1 || total > MaxSeconds * 1000) throw bad;
  return std::chrono::milliseconds(total);
}

void WriteJson(std::ostream& out, const Json& document) {
  out << document.dump(2, ' ', false, Json::error_handler_t::replace) << '\n';
}

Json OwnerJson(const TOwnerBinding& owner) {
  return Json{{"source", owner.Source},
              {"program", owner.Program},
              {"holder", owner.Holder},
              {"file", owner.File.empty() ? Json() : Json(owner.File)},
              {"line", owner.Line > 0 ? Json(owner.Line) : Json()},
              {"running", owner.Running},
              {"perWindow", owner.PerWindow},
              {"condition", owner.Condition.empty() ? Json() : Json(owner.Condition)},
              {"hook", owner.Hooked}};
}

Json AltGrJson(const std::vector<platform::TAltGrCharacter>& blocked) {
  Json list = Json::array();
  for (const platform::TAltGrCharacter& character : blocked) {
    list.push_back({{"layout", character.Layout}, {"character", character.Character}});
  }
  return list;
}

Json NamedHolderJson(const std::string& combination, const platform::TNamedHolder& holder) {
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

Json NotHeldPressJson(const std::string& combination) {
  return Json{{"combination", combination}, {"held", false}, {"pid", nullptr}, {"program", nullptr},
              {"path", nullptr},            {"command", nullptr}, {"how", "received"}};
}

Json UnnamedHolderJson(const std::string& combination, const std::vector<const TOwnerBinding*>& owners) {
  Json likely = Json::array();
  for (const TOwnerBinding* owner : owners) {
    Json entry = OwnerJson(*owner);
    // The holder and the program first, as the list has always given them.
    likely.push_back(Json{{"program", entry["program"]},
                          {"holder", entry["holder"]},
                          {"source", entry["source"]},
                          {"file", entry["file"]},
                          {"line", entry["line"]},
                          {"running", entry["running"]},
                          {"condition", entry["condition"]},
                          {"hook", entry["hook"]}});
  }
  return Json{{"combination", combination}, {"held", true}, {"pid", nullptr}, {"program", nullptr},
              {"path", nullptr},            {"command", nullptr}, {"how", nullptr}, {"likely", std::move(likely)}};
}

}  // namespace qv::cli
