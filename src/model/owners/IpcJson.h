#pragma once
// What the readers of a window manager's IPC replies share: the reply parsed
// as JSON no deeper than the replies that are read need, so that a hostile
// nesting costs neither stack nor memory, and the members of its objects.

#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace qv::owners {

// The text as JSON with every value deeper than `deepest` dropped (the top
// level is depth 0); nothing when it is no JSON.
std::optional<nlohmann::json> ParseShallowJson(std::string_view text, int deepest);

// The string member of an object, or nullptr (no object, no such member, or
// not a string).
const std::string* JsonStringMember(const nlohmann::json& object, const char* name);

}  // namespace qv::owners
