// The window managers that listen on a local socket (i3, Sway) run on Linux.

#include "platform/LocalSocket.h"

namespace qv::platform {

namespace {

class TNoLocalSockets final : public ILocalSockets {
 public:
  std::unique_ptr<ILocalConnection> Connect(const std::string&, std::chrono::milliseconds,
                                            std::string& error) override {
    error = "not on Windows";
    return nullptr;
  }
};

}  // namespace

ILocalSockets& NativeLocalSockets() {
  static TNoLocalSockets sockets;
  return sockets;
}

}  // namespace qv::platform
