// Hyprland's request socket for real: a small server in a thread of the test
// listens where Hyprland does and answers each connection's request as the
// documentation says, or wrongly, or in part, or not at all.

#include <gtest/gtest.h>

#include <chrono>

#include "common/HyprlandServer.h"
#include "common/ScopedVariable.h"
#include "common/TempFolder.h"
#include "fakes/FakeOwners.h"
#include "model/owners/HyprlandIpc.h"
#include "model/owners/OwnerSources.h"

namespace qv {
namespace {

using TClock = std::chrono::steady_clock;
using testing::TAnswer;
using testing::THyprlandServer;

// As the documentation's examples: Super+Q runs a terminal, Super+R enters
// the resize submap, where Right resizes; Super+Shift+S is bound to a
// shortcut that a program registered.
const std::string Binds = R"([
{
    "locked": false, "mouse": false, "release": false, "repeat": false, "longPress": false,
    "non_consuming": false, "has_description": false, "modmask": 64, "submap": "", "submap_universal": "false",
    "key": "Q", "keycode": 0, "catch_all": false, "description": "", "dispatcher": "exec", "arg": "kitty"
},
{
    "locked": false, "mouse": false, "release": false, "repeat": false, "non_consuming": false,
    "modmask": 64, "submap": "", "key": "R", "keycode": 0, "catch_all": false, "dispatcher": "submap", "arg": "resize"
},
{
    "locked": false, "mouse": false, "release": false, "repeat": true, "non_consuming": false,
    "modmask": 0, "submap": "resize", "key": "right", "keycode": 0, "catch_all": false, "dispatcher": "resizeactive", "arg": "10 0"
},
{
    "locked": false, "mouse": false, "release": false, "repeat": false, "non_consuming": false,
    "modmask": 65, "submap": "", "key": "S", "keycode": 0, "catch_all": false, "dispatcher": "global", "arg": "obs:record"
}])";
const std::string GlobalShortcuts = R"([
{
    "name": "obs:record",
    "description": "Start or stop recording"
}]
)";

struct TRead {
  TOwnerIndex Index;
  long long Milliseconds;
};

TRead ReadHyprland(const THyprlandServer& server) {
  testing::TScopedVariable runtime("XDG_RUNTIME_DIR", server.RuntimeFolder());
  testing::TScopedVariable signature("HYPRLAND_INSTANCE_SIGNATURE", std::string(THyprlandServer::Signature));
  fakes::TFakeProcessTable processes({});
  TOwnerSources sources;
  sources.push_back(CreateHyprlandIpcSource(nullptr));
  const TClock::time_point start = TClock::now();
  TOwnerIndex index = TOwnerIndex::Read(sources);
  return {std::move(index), std::chrono::duration_cast<std::chrono::milliseconds>(TClock::now() - start).count()};
}

std::string Described(const TOwnerBinding& b) {
  return ModChordName(b.Chord) + " " + std::to_string(b.KeyCode) + " " + b.Program;
}

TEST(HyprlandIpcSocket, TheBindsOfTheActiveSubmapAreHeldByHyprland) {
  struct TCase {
    const char* What;
    std::string Submap;  // the answer to j/submap
    std::vector<std::string> Bindings;
    std::string Note;  // the one note, or none
  };
  const TCase cases[] = {
      {"the default submap",
       "\"default\"\n",
       {"Win 81 kitty", "Win 82 submap resize", "Shift+Win 83 obs:record (Start or stop recording)"},
       ""},
      {"the resize submap", "\"resize\"\n", {"(no modifier) 39 resizeactive 10 0"}, ""},
      // Hyprland before 0.44 does not know the request.
      {"a Hyprland that cannot say",
       "unknown request",
       {"Win 81 kitty", "Win 82 submap resize", "Shift+Win 83 obs:record (Start or stop recording)"},
       "Hyprland IPC: Hyprland: the active submap is not known (the submap's reply is no JSON); the default "
       "submap's binds are taken"},
  };
  for (const TCase& c : cases) {
    THyprlandServer server({{"j/binds", {Binds}}, {"j/submap", {c.Submap}}, {"j/globalshortcuts", {GlobalShortcuts}}});
    const TRead read = ReadHyprland(server);
    std::vector<std::string> bindings;
    for (const TOwnerBinding& b : read.Index.Bindings()) {
      bindings.push_back(Described(b));
      EXPECT_EQ(b.Source, "Hyprland IPC");
      EXPECT_EQ(b.File, "");
      EXPECT_EQ(b.Holder, "Hyprland");
      EXPECT_TRUE(b.Running) << "it runs: it answered";
      EXPECT_TRUE(b.FromRegistry);
    }
    EXPECT_EQ(bindings, c.Bindings) << c.What;
    EXPECT_EQ(read.Index.Notes(), c.Note.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.Note})
        << c.What;
    ASSERT_EQ(read.Index.Sources().size(), 1u);
    EXPECT_TRUE(read.Index.Sources()[0].Found) << c.What;
    EXPECT_EQ(server.Requests(), (std::vector<std::string>{"j/binds", "j/submap", "j/globalshortcuts"})) << c.What;
    EXPECT_LT(read.Milliseconds, owners::HyprlandIpcTimeout.count()) << c.What << ": answers need no waiting";
  }
}

// A reply cut short, a wrong answer and silence: the source is absent with
// one note, and the whole reading costs no more than the time-out.
TEST(HyprlandIpcSocket, RepliesThatAreNotAsDocumented) {
  struct TCase {
    const char* What;
    TAnswer Binds;
    std::string Problem;  // "" where the binds are read
    bool Waits;           // costs the time-out
  };
  const TCase cases[] = {
      {"a wrong answer", {"unknown request"}, "the binds' reply is no JSON", false},
      {"another reply's answer", {GlobalShortcuts}, "", false},
      {"an object", {R"({"binds": []})"}, "the binds' reply holds no list", false},
      {"cut short, then hung up", {Binds.substr(0, 200)}, "the binds' reply is no JSON", false},
      {"cut short, then silent", {Binds.substr(0, 200), TAnswer::ThenSilent}, "the reply is cut short", true},
      {"hung up at once", {""}, "the binds' reply is no JSON", false},
      {"silent", {"", TAnswer::Silent}, "no reply in time", true},
      {"longer than the reader takes",
       {"[" + std::string(owners::MaxHyprlandReply, ' ') + "]"},
       "the reply is longer than the reader takes",
       false},
  };
  for (const TCase& c : cases) {
    THyprlandServer server({{"j/binds", c.Binds}, {"j/submap", {"\"default\""}}, {"j/globalshortcuts", {"[]"}}});
    const TRead read = ReadHyprland(server);
    ASSERT_EQ(read.Index.Sources().size(), 1u);
    if (c.Problem.empty()) {
      EXPECT_TRUE(read.Index.Sources()[0].Found) << c.What;
      EXPECT_TRUE(read.Index.Bindings().empty()) << c.What;
    } else {
      EXPECT_FALSE(read.Index.Sources()[0].Found) << c.What;
      EXPECT_EQ(read.Index.Notes(),
                (std::vector<std::string>{"Hyprland IPC: Hyprland (" + server.SocketPath() + "): " + c.Problem}))
          << c.What;
    }
    if (c.Waits) {
      EXPECT_GE(read.Milliseconds, owners::HyprlandIpcTimeout.count() - 50) << c.What << ": gave up early";
      EXPECT_LT(read.Milliseconds, owners::HyprlandIpcTimeout.count() + 400) << c.What << ": waited too long";
    } else {
      EXPECT_LT(read.Milliseconds, owners::HyprlandIpcTimeout.count()) << c.What << ": needs no waiting";
    }
  }

  // Silence after the binds: they are held; what the rest would have said is
  // noted, and the three requests together cost the time-out.
  THyprlandServer late({{"j/binds", {Binds}}, {"j/submap", {"", TAnswer::Silent}}, {"j/globalshortcuts", {"[]"}}});
  const TRead read = ReadHyprland(late);
  EXPECT_EQ(read.Index.Bindings().size(), 3u);
  ASSERT_EQ(read.Index.Notes().size(), 2u);
  EXPECT_NE(read.Index.Notes()[0].find("the active submap is not known (no reply in time)"), std::string::npos);
  EXPECT_NE(read.Index.Notes()[1].find("the shortcuts programs registered are not known (no reply in time)"),
            std::string::npos);
  EXPECT_LT(read.Milliseconds, owners::HyprlandIpcTimeout.count() + 400);
}

// Before 0.40 the socket was under /tmp/hypr: where nothing listens under the
// runtime folder, that place is asked next; without the variable nothing is.
TEST(HyprlandIpcSocket, TheSocketIsLookedForWhereEachVersionPutsIt) {
  fakes::TFakeLocalSockets sockets;
  sockets.Refused = true;
  fakes::TFakeProcessTable processes({});
  TOwnerSources sources;
  sources.push_back(CreateHyprlandIpcSource(nullptr));
  {
    testing::TScopedVariable runtime("XDG_RUNTIME_DIR", std::string("/run/user/1000"));
    testing::TScopedVariable signature("HYPRLAND_INSTANCE_SIGNATURE", std::string("sig"));
    const TOwnerIndex index = TOwnerIndex::Read(sources);
    EXPECT_EQ(sockets.Paths,
              (std::vector<std::string>{"/run/user/1000/hypr/sig/.socket.sock", "/tmp/hypr/sig/.socket.sock"}));
    EXPECT_EQ(index.Notes(),
              (std::vector<std::string>{
                  "Hyprland IPC: Hyprland (/tmp/hypr/sig/.socket.sock): no connection: Connection refused"}));
    EXPECT_FALSE(index.Sources()[0].Found);
  }
  sockets.Paths.clear();
  testing::TScopedVariable signature("HYPRLAND_INSTANCE_SIGNATURE", std::nullopt);
  const TOwnerIndex none = TOwnerIndex::Read(sources);
  EXPECT_TRUE(sockets.Paths.empty()) << "no Hyprland session, no question";
  EXPECT_TRUE(none.Notes().empty());
  EXPECT_FALSE(none.Sources()[0].Found);
}

}  // namespace
}  // namespace qv
