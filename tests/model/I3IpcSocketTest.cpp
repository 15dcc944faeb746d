// The IPC client over a real Unix socket: a small server in a thread of the
// test answers with scripted bytes, or not at all.

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <thread>

#include "common/ScopedVariable.h"
#include "common/TempFolder.h"
#include "fakes/FakeOwners.h"
#include "model/owners/I3Ipc.h"
#include "model/owners/OwnerSources.h"

namespace qv {
namespace {

using TClock = std::chrono::steady_clock;

// Listens on a socket in a temporary folder; answers the first connection's
// requests, each with the next of the scripted answers once the request's
// header has arrived, then hangs up, or waits until the client does.
class TScriptedServer {
 public:
  explicit TScriptedServer(std::vector<std::string> answers, bool hangUp = false)
      : FAnswers(std::move(answers)), FHangUp(hangUp) {
    FPath = FFolder.Text("ipc.sock");
    FListener = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, FPath.c_str(), sizeof address.sun_path - 1);
    EXPECT_EQ(bind(FListener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0) << std::strerror(errno);
    EXPECT_EQ(listen(FListener, 1), 0);
    FThread = std::thread([this] { Serve(); });
  }
  ~TScriptedServer() {
    shutdown(FListener, SHUT_RDWR);  // wakes an accept that never got its client
    if (FThread.joinable()) FThread.join();
    close(FListener);
  }

  const std::string& Path() const { return FPath; }
  // What the client sent, once it has hung up.
  const std::string& Received() {
    if (FThread.joinable()) FThread.join();
    return FReceived;
  }

 private:
  void Serve() {
    const int client = accept(FListener, nullptr, nullptr);
    if (client < 0) return;
    char buffer[4096];
    std::size_t answered = 0;
    while (true) {
      const ssize_t got = recv(client, buffer, sizeof buffer, 0);
      if (got <= 0) break;
      FReceived.append(buffer, static_cast<std::size_t>(got));
      // One answer per complete request header (the requests carry no payload).
      while (answered < FAnswers.size() && FReceived.size() >= (answered + 1) * owners::I3IpcHeaderSize) {
        const std::string& answer = FAnswers[answered++];
        if (!answer.empty()) send(client, answer.data(), answer.size(), MSG_NOSIGNAL);
      }
      if (FHangUp && answered == FAnswers.size()) break;
    }
    close(client);
  }

  testing::TTempFolder FFolder;
  std::string FPath;
  std::string FReceived;
  int FListener = -1;
  std::vector<std::string> FAnswers;
  bool FHangUp;
  std::thread FThread;
};

std::string Reply(std::uint32_t type, const std::string& payload) { return owners::I3IpcMessage(type, payload); }

// A server that answers, or hangs up, costs no waiting; one that stays
// silent costs the time-out, and no more.
TEST(I3IpcSocket, RepliesWithinTheTimeOut) {
  struct TCase {
    const char* What;
    std::string Answer;
    std::string Payload;
    std::string Problem;
    bool HangUp = false;
  };
  const std::string config = R"({"config": "bindsym Mod4+a nop"})";
  const TCase cases[] = {
      {"answered", Reply(9, config), config, ""},
      {"answered in pieces", Reply(9, std::string(100000, ' ') + config), std::string(100000, ' ') + config, ""},
      {"cut short, then hung up", Reply(9, config).substr(0, 20), "", "cut short", true},
      {"hung up at once", "", "", "no reply in time", true},
      {"silent", "", "", "no reply in time"},
      {"silent after part of the header", Reply(9, config).substr(0, 8), "", "cut short"},
      {"silent after the header", Reply(9, config).substr(0, 14), "", "cut short"},
  };
  for (const TCase& c : cases) {
    TScriptedServer server({c.Answer}, c.HangUp);
    std::string error;
    const TClock::time_point start = TClock::now();
    {
      const std::unique_ptr<platform::ILocalConnection> connection =
          platform::LocalSockets().Connect(server.Path(), owners::I3IpcTimeout, error);
      ASSERT_TRUE(connection) << error;
      // The server runs in this very process: its arguments are main's.
      EXPECT_EQ(connection->PeerArguments(), ::testing::internal::GetArgvs()) << c.What;
      const owners::TI3IpcReply reply = owners::I3IpcRequest(*connection, owners::I3IpcGetConfig);
      EXPECT_EQ(reply.Payload, c.Payload) << c.What;
      if (c.Problem.empty()) {
        EXPECT_EQ(reply.Problem, "") << c.What;
      } else {
        EXPECT_NE(reply.Problem.find(c.Problem), std::string::npos) << c.What << ": " << reply.Problem;
      }
    }
    const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(TClock::now() - start).count();
    if (c.Problem.empty() || c.HangUp) {
      EXPECT_LT(took, owners::I3IpcTimeout.count()) << c.What << ": an answer or a hang-up needs no waiting";
    } else {
      EXPECT_GE(took, owners::I3IpcTimeout.count() - 50) << c.What << ": gave up before the time-out";
      EXPECT_LT(took, owners::I3IpcTimeout.count() + 400) << c.What << ": waited past the time-out";
    }
    EXPECT_EQ(server.Received(), Reply(9, "")) << c.What;
  }
}

TEST(I3IpcSocket, NoServerNoConnection) {
  testing::TTempFolder folder;
  std::string error;
  EXPECT_FALSE(platform::LocalSockets().Connect(folder.Text("gone.sock"), owners::I3IpcTimeout, error));
  EXPECT_NE(error, "");
  EXPECT_FALSE(platform::LocalSockets().Connect(std::string(200, 'x'), owners::I3IpcTimeout, error))
      << "longer than a socket address holds";
}

TEST(I3IpcSocket, TheSourceAsksSwayOverItsSocket) {
  TScriptedServer server(
      {Reply(9, R"({"config": "bindsym Mod4+Return exec foot"})"), Reply(12, R"({"name": "default"})")});
  testing::TScopedVariable sway("SWAYSOCK", server.Path());
  fakes::TFakeProcessTable processes({});
  TOwnerSources sources;
  sources.push_back(CreateSwayIpcSource(nullptr));
  const TOwnerIndex index = TOwnerIndex::Read(sources);
  EXPECT_TRUE(index.Notes().empty()) << index.Notes().front();
  ASSERT_EQ(index.Bindings().size(), 1u);
  EXPECT_EQ(index.Bindings()[0].Chord, mcWin);
  EXPECT_EQ(index.Bindings()[0].KeyCode, 0x0D);
  EXPECT_EQ(index.Bindings()[0].Holder, "sway");
  EXPECT_TRUE(index.Bindings()[0].Running);
}

}  // namespace
}  // namespace qv
