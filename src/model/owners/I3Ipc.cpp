#include "model/owners/I3Ipc.h"

#include <cstring>
#include <optional>

#include "model/owners/IpcJson.h"

namespace qv::owners {

namespace {

constexpr std::string_view Magic = "i3-ipc";

std::uint32_t ReadUint32(std::string_view bytes, std::size_t at) {
  std::uint32_t value = 0;
  std::memcpy(&value, bytes.data() + at, sizeof value);
  return value;
}

void AppendUint32(std::string& bytes, std::uint32_t value) {
  char raw[sizeof value];
  std::memcpy(raw, &value, sizeof value);
  bytes.append(raw, sizeof raw);
}

// The replies read are an object of lists of objects of strings.
constexpr int DeepestReply = 3;

}  // namespace

std::string I3IpcMessage(std::uint32_t type, std::string_view payload) {
  std::string message(Magic);
  AppendUint32(message, static_cast<std::uint32_t>(payload.size()));
  AppendUint32(message, type);
  message += payload;
  return message;
}

TI3IpcReply I3IpcRequest(platform::ILocalConnection& connection, std::uint32_t type, std::string_view payload) {
  TI3IpcReply reply;
  if (!connection.Send(I3IpcMessage(type, payload))) {
    reply.Problem = "the request could not be sent";
    return reply;
  }
  std::string header;
  if (!connection.Receive(I3IpcHeaderSize, header)) {
    reply.Problem = header.empty() ? "no reply in time" : "the reply is cut short";
    return reply;
  }
  if (std::string_view(header).substr(0, Magic.size()) != Magic) {
    reply.Problem = "the reply is no i3-ipc message";
    return reply;
  }
  const std::uint32_t length = ReadUint32(header, Magic.size());
  const std::uint32_t replyType = ReadUint32(header, Magic.size() + 4);
  if (replyType != type) {
    reply.Problem = "the reply is of type " + std::to_string(replyType) + ", not " + std::to_string(type);
    return reply;
  }
  if (length > MaxI3IpcReply) {
    reply.Problem = "the reply would be " + std::to_string(length) + " bytes long, more than the reader takes";
    return reply;
  }
  if (!connection.Receive(length, reply.Payload)) {
    reply.Payload.clear();
    reply.Problem = "the reply is cut short";
  }
  return reply;
}

TI3IpcConfig ParseI3IpcConfig(std::string_view json) {
  TI3IpcConfig config;
  const std::optional<nlohmann::json> reply = ParseShallowJson(json, DeepestReply);
  const std::string* text = reply ? JsonStringMember(*reply, "config") : nullptr;
  if (!text) {
    config.Problem = reply ? "the configuration's reply holds no \"config\"" : "the configuration's reply is no JSON";
    return config;
  }
  config.Text = *text;
  const auto included = reply->find("included_configs");
  if (included == reply->end() || !included->is_array()) return config;
  for (const nlohmann::json& file : *included) {
    const std::string* path = JsonStringMember(file, "path");
    const std::string* contents = JsonStringMember(file, "raw_contents");
    if (path && contents) config.Included.push_back({*path, *contents});
  }
  return config;
}

TI3IpcMode ParseI3IpcBindingState(std::string_view json) {
  TI3IpcMode mode;
  const std::optional<nlohmann::json> reply = ParseShallowJson(json, DeepestReply);
  const std::string* name = reply ? JsonStringMember(*reply, "name") : nullptr;
  if (name) {
    mode.Name = *name;
  } else {
    mode.Problem = reply ? "the binding state's reply holds no \"name\"" : "the binding state's reply is no JSON";
  }
  return mode;
}

std::string I3ConfigArgument(const std::vector<std::string>& arguments) {
  for (std::size_t i = 1; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    if (argument == "--") break;
    const bool next = argument == "-c" || argument == "--config";
    if (next) return i + 1 < arguments.size() ? arguments[i + 1] : std::string();
    if (argument.rfind("--config=", 0) == 0) return argument.substr(9);
    if (argument.size() > 2 && argument.rfind("-c", 0) == 0) return argument.substr(2);
  }
  return {};
}

}  // namespace qv::owners
