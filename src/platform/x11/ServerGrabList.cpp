#include "platform/x11/ServerGrabList.h"

#include <charconv>

namespace qv::platform::x11 {

namespace {

constexpr std::string_view ListStart = "Printing all currently registered grabs";
constexpr std::string_view ListEnd = "End list of registered passive grabs";
constexpr std::string_view ClientLine = "Printing all registered grabs of client pid ";
constexpr std::string_view ClientUnknown = "GetLocalClientCreds() failed";
constexpr std::string_view GrabLine = "grab 0x";
constexpr std::string_view GrabType = ", type '";
constexpr std::string_view DetailField = "detail ";
constexpr std::string_view ModifiersField = "modifiersDetail ";

// AnyModifier of the core protocol, and XIAnyModifier as the server prints it
// (a signed number).
constexpr long long CoreAnyModifier = 0x8000;
constexpr long long XI2AnyModifier = -2147483648LL;

// The number at the start of the text; nullopt when there is none.
std::optional<long long> LeadingNumber(std::string_view text) {
  long long value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end == text.data()) return std::nullopt;
  return value;
}

// The number after the field's name in the line; nullopt when either is missing.
std::optional<long long> FieldNumber(std::string_view line, std::string_view field, std::size_t from = 0) {
  const std::size_t at = line.find(field, from);
  if (at == std::string_view::npos) return std::nullopt;
  return LeadingNumber(line.substr(at + field.size()));
}

std::string_view TrimRight(std::string_view text) {
  while (!text.empty() && (text.back() == ' ' || text.back() == '\r' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

}  // namespace

std::optional<std::vector<TLoggedKeyGrab>> ParseServerGrabList(std::string_view text) {
  std::optional<std::vector<TLoggedKeyGrab>> complete;
  std::vector<TLoggedKeyGrab> current;
  bool inList = false;
  long pid = 0;
  std::string command;
  // The last grab line was a key grab whose detail line is still to come.
  bool keyGrabPending = false;

  while (!text.empty()) {
    const std::size_t newline = text.find('\n');
    const std::string_view line = TrimRight(text.substr(0, newline));
    text.remove_prefix(newline == std::string_view::npos ? text.size() : newline + 1);

    // The markers are looked for anywhere in the line: a log file puts a time
    // stamp before them, a journal the time, host and program.
    if (line.find(ListStart) != std::string_view::npos) {
      inList = true;
      current.clear();
      pid = 0;
      command.clear();
      keyGrabPending = false;
      continue;
    }
    if (!inList) continue;
    if (line.find(ListEnd) != std::string_view::npos) {
      complete = std::move(current);
      current.clear();
      inList = false;
      continue;
    }
    if (const std::size_t at = line.find(ClientLine); at != std::string_view::npos) {
      std::string_view rest = line.substr(at + ClientLine.size());
      const std::optional<long long> number = LeadingNumber(rest);
      pid = number && *number > 0 ? static_cast<long>(*number) : 0;
      const std::size_t space = rest.find(' ');
      rest = space == std::string_view::npos ? std::string_view() : rest.substr(space + 1);
      // A client whose command the server could not read is written with its
      // credentials instead: "pid 4711 uid 1000 gid 1000".
      command = pid == 0 || rest.substr(0, 4) == "uid " ? std::string() : std::string(rest);
      keyGrabPending = false;
      continue;
    }
    if (line.find(ClientUnknown) != std::string_view::npos) {
      pid = 0;
      command.clear();
      keyGrabPending = false;
      continue;
    }
    if (const std::size_t at = line.find(GrabLine); at != std::string_view::npos) {
      const std::size_t type = line.find(GrabType, at);
      keyGrabPending = type != std::string_view::npos && line.substr(type + GrabType.size(), 9) == "KeyPress'";
      continue;
    }
    if (keyGrabPending && line.find(ModifiersField) != std::string_view::npos) {
      keyGrabPending = false;
      const std::optional<long long> key = FieldNumber(line, DetailField);
      const std::optional<long long> modifiers = FieldNumber(line, ModifiersField);
      if (!key || !modifiers || *key < 0 || *key > 255) continue;
      const bool anyModifier = *modifiers == CoreAnyModifier || *modifiers == XI2AnyModifier;
      if (!anyModifier && (*modifiers < 0 || *modifiers > 0xFF)) continue;
      TLoggedKeyGrab grab;
      grab.Pid = pid;
      grab.Command = command;
      grab.KeyCode = static_cast<std::uint32_t>(*key);
      grab.AnyModifier = anyModifier;
      grab.Modifiers = anyModifier ? 0 : static_cast<std::uint32_t>(*modifiers);
      current.push_back(std::move(grab));
    }
  }
  return complete;
}

}  // namespace qv::platform::x11
