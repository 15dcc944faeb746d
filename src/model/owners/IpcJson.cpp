#include "model/owners/IpcJson.h"

namespace qv::owners {

std::optional<nlohmann::json> ParseShallowJson(std::string_view text, int deepest) {
  nlohmann::json value = nlohmann::json::parse(
      text.begin(), text.end(),
      [deepest](int depth, nlohmann::json::parse_event_t, nlohmann::json&) { return depth <= deepest; }, false);
  if (value.is_discarded()) return std::nullopt;
  return value;
}

const std::string* JsonStringMember(const nlohmann::json& object, const char* name) {
  if (!object.is_object()) return nullptr;
  const auto found = object.find(name);
  return found != object.end() && found->is_string() ? found->get_ptr<const std::string*>() : nullptr;
}

}  // namespace qv::owners
