#pragma once
// A stand-in for Hyprland's request socket: a server in a thread of the test
// that listens where Hyprland does, under a runtime folder of its own, and
// answers each connection's request from a script.

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "common/TempFolder.h"

namespace qv::testing {

// How the server answers a request.
struct TAnswer {
  enum TWay { Whole, ThenSilent, Silent };
  std::string Text;
  TWay Way = Whole;
};

// Listens on $XDG_RUNTIME_DIR/hypr/SIGNATURE/.socket.sock in a temporary
// folder; answers each connection's request from the script (a request it
// does not know as Hyprland does), then hangs up, or stays silent until the
// client gives up.
class THyprlandServer {
 public:
  explicit THyprlandServer(std::map<std::string, TAnswer> script) : FScript(std::move(script)) {
    std::filesystem::create_directories(FRuntime / "hypr" / Signature);
    const std::string path = SocketPath();
    FListener = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    EXPECT_EQ(bind(FListener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0) << std::strerror(errno);
    EXPECT_EQ(listen(FListener, 4), 0);
    FThread = std::thread([this] { Serve(); });
  }
  ~THyprlandServer() {
    shutdown(FListener, SHUT_RDWR);  // wakes the accept
    if (FThread.joinable()) FThread.join();
    close(FListener);
  }

  std::string RuntimeFolder() const { return PathText(FRuntime.Path()); }
  std::string SocketPath() const { return PathText(FRuntime / "hypr" / Signature / ".socket.sock"); }
  // The requests in the order they came, once the server has ended.
  std::vector<std::string> Requests() {
    shutdown(FListener, SHUT_RDWR);
    if (FThread.joinable()) FThread.join();
    return FRequests;
  }

  // From the next connection on, the request gets this answer.
  void SetAnswer(const std::string& request, TAnswer answer) {
    const std::lock_guard<std::mutex> lock(FMutex);
    FScript[request] = std::move(answer);
  }

  static constexpr const char* Signature = "0123456789abcdef_1700000000_123456789";

 private:
  void Serve() {
    while (true) {
      const int client = accept(FListener, nullptr, nullptr);
      if (client < 0) return;
      char buffer[8192];
      const ssize_t got = recv(client, buffer, sizeof buffer, 0);
      const std::string request = got > 0 ? std::string(buffer, static_cast<std::size_t>(got)) : std::string();
      TAnswer answer{"unknown request"};
      {
        const std::lock_guard<std::mutex> lock(FMutex);
        FRequests.push_back(request);
        if (const auto found = FScript.find(request); found != FScript.end()) answer = found->second;
      }
      if (answer.Way != TAnswer::Silent) send(client, answer.Text.data(), answer.Text.size(), MSG_NOSIGNAL);
      if (answer.Way != TAnswer::Whole) {
        while (recv(client, buffer, sizeof buffer, 0) > 0) {
        }
      }
      close(client);
    }
  }

  TTempFolder FRuntime;
  std::mutex FMutex;
  std::map<std::string, TAnswer> FScript;
  std::vector<std::string> FRequests;
  int FListener = -1;
  std::thread FThread;
};

}  // namespace qv::testing
