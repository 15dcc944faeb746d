#pragma once
// The temporary file that a save writes beside its target before renaming it
// into place is named "<target>.~<pid>-<n>": the saving process's id and a
// counter. A save killed between the two steps leaves it behind; the next
// save of the same target removes such leftovers of processes that are gone.

#include <charconv>
#include <optional>
#include <string_view>

namespace qv::platform {

inline constexpr std::string_view TempSiblingMark = ".~";

// The process id in the part of a name after "<target>.~", when it is "<pid>-<n>".
inline std::optional<unsigned long> TempSiblingOwner(std::string_view suffix) {
  const std::size_t dash = suffix.find('-');
  if (dash == 0 || dash == std::string_view::npos || dash + 1 == suffix.size()) return std::nullopt;
  for (const char c : suffix) {
    if (c != '-' && (c < '0' || c > '9')) return std::nullopt;
  }
  if (suffix.find('-', dash + 1) != std::string_view::npos) return std::nullopt;
  unsigned long pid = 0;
  const auto [end, error] = std::from_chars(suffix.data(), suffix.data() + dash, pid);
  if (error != std::errc() || end != suffix.data() + dash) return std::nullopt;
  return pid;
}

}  // namespace qv::platform
