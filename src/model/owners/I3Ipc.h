#pragma once
// The IPC of i3 and Sway, as far as the owner index asks it: the framing of a
// message ("i3-ipc", the payload's length and the message type as 32-bit
// integers in the machine's own byte order, then the payload), the exchange of
// one request and its reply over a connection, and the readers of the two
// replies it needs, GET_CONFIG and GET_BINDING_STATE.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/LocalSocket.h"

namespace qv::owners {

inline constexpr std::uint32_t I3IpcGetConfig = 9;
inline constexpr std::uint32_t I3IpcGetBindingState = 12;
inline constexpr std::size_t I3IpcHeaderSize = 14;
// A reply longer than this is refused before anything is allocated for it;
// real configurations are a few kilobytes.
inline constexpr std::uint32_t MaxI3IpcReply = std::uint32_t{4} << 20;
// For the whole connection: a window manager that does not answer costs no more.
inline constexpr std::chrono::milliseconds I3IpcTimeout{500};

// A message of the given type with its payload, framed.
std::string I3IpcMessage(std::uint32_t type, std::string_view payload);

struct TI3IpcReply {
  std::string Payload;
  // Why there is no reply, in words for a note; empty when there is one.
  std::string Problem;
};

// Sends the message and reads its reply, which must carry the magic and the
// same type, and be no longer than MaxI3IpcReply.
TI3IpcReply I3IpcRequest(platform::ILocalConnection& connection, std::uint32_t type, std::string_view payload = {});

struct TI3IpcIncluded {
  std::string Path;
  std::string Text;  // the file's raw contents as the window manager read them
};

struct TI3IpcConfig {
  // The main configuration's text.
  std::string Text;
  // The files it included ("included_configs"), where the reply lists them.
  std::vector<TI3IpcIncluded> Included;
  std::string Problem;
};

// The GET_CONFIG reply: {"config": "...", "included_configs": [{"path": ...,
// "raw_contents": ...}, ...]}; the list is optional (older versions lack it).
TI3IpcConfig ParseI3IpcConfig(std::string_view json);

struct TI3IpcMode {
  std::string Name;
  std::string Problem;
};

// The GET_BINDING_STATE reply: {"name": "default"}.
TI3IpcMode ParseI3IpcBindingState(std::string_view json);

// The configuration file a window manager was started with, from its
// arguments (program first): "-c FILE", "-cFILE", "--config FILE" or
// "--config=FILE"; empty when none is given.
std::string I3ConfigArgument(const std::vector<std::string>& arguments);

}  // namespace qv::owners
