// The record of who holds what: which source's word a row, a line and the
// evidence give, and when an exact holder stops counting.

#include "model/HolderRecord.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fakes/FakeInput.h"
#include "fakes/FakeOwners.h"

namespace qv {
namespace {

using platform::TNamedHolder;

class HolderRecordTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Keys.Add(std::make_unique<TKey>(kgAlpha, mcAltCtrl, 'T'));
    Keys.Add(std::make_unique<TKey>(kgAlpha, mcAltCtrl, 'Y'));
    TOwnerReading reading;
    reading.Bindings = {fakes::DeclaredBinding(mcAltCtrl, 'T', "xterm", "xbindkeys")};
    reading.Bindings[0].Running = true;
    Record.SetDeclared(TOwnerIndex(reading));
  }

  // Probes the keys with these held, as a run does, and tells the record.
  void Run(std::vector<platform::THotkey> held) {
    Probe.Held = std::move(held);
    Keys.DetectActiveKeys(Probe);
    Record.RunFinished(Keys);
  }

  // The server's answer for the held keys: these holders for Alt+Ctrl+T.
  int ServerNames(std::vector<TNamedHolder> holders) {
    THeldKeyHolders named;
    named.Keys = {&Keys.Items(0)};
    named.Holders = {std::move(holders)};
    return Record.SystemNamed(named);
  }

  std::string LineOfT() const { return Record.Line(mcAltCtrl, 'T', Keys.Items(0).ProbedRegistered()); }

  fakes::TFakeProbe Probe;
  TKeyList Keys;
  THolderRecord Record;
  const TNamedHolder Server{4711, "xbindkeys -n", "/usr/bin/xbindkeys", platform::nbServer, ""};
  const TNamedHolder Receiver{815, "", "/usr/bin/sxhkd", platform::nbReceived, ""};
};

TEST_F(HolderRecordTest, ANamedHolderWinsOverTheLikelyOneUntilARunFindsTheCombinationFree) {
  Run({HotkeyOf(mcAltCtrl, 'T')});
  const std::string likely = "Alt+Ctrl+T: held by another program; likely xterm (xbindkeys, /home/u/.xbindkeysrc line 3)";
  EXPECT_EQ(LineOfT(), likely);

  EXPECT_EQ(ServerNames({Server}), 1);
  EXPECT_EQ(LineOfT(), "Alt+Ctrl+T: held by xbindkeys (pid 4711, xbindkeys -n); named by the X server");
  const std::string evidence = Record.Evidence(mcAltCtrl, 'T', true);
  EXPECT_EQ(evidence.rfind("Alt+Ctrl+T is held by xbindkeys (pid 4711, xbindkeys -n); named by the X server.\r\n", 0), 0u)
      << evidence;
  EXPECT_NE(evidence.find("  file: /home/u/.xbindkeysrc line 3\r\n"), std::string::npos) << "the declaration stays";

  // Still held at the next run: the exact holder stays.
  Run({HotkeyOf(mcAltCtrl, 'T')});
  EXPECT_EQ(Record.NamedHoldersOf(mcAltCtrl, 'T'), (std::vector<TNamedHolder>{Server}));
  // Free at the next: it goes with the hold.
  Run({});
  EXPECT_TRUE(Record.NamedHoldersOf(mcAltCtrl, 'T').empty());
  EXPECT_EQ(LineOfT(), "Alt+Ctrl+T: free; declared for xterm (xbindkeys, /home/u/.xbindkeysrc line 3), but xbindkeys "
                       "runs and did not get it");
}

TEST_F(HolderRecordTest, TheServersAnswerLastsAsLongAsTheServerGivesItAndAPressAsLongAsNothingContradictsIt) {
  Run({HotkeyOf(mcAltCtrl, 'T')});
  ServerNames({Server});
  // The server no longer names anybody: its earlier answer goes.
  EXPECT_EQ(ServerNames({}), 0);
  EXPECT_TRUE(Record.NamedHoldersOf(mcAltCtrl, 'T').empty());

  // A holder seen receiving a press is not the server's to take back.
  Record.PressSeen({HotkeyOf(mcAltCtrl, 'T'), true, Receiver});
  ServerNames({});
  EXPECT_EQ(Record.NamedHoldersOf(mcAltCtrl, 'T'), (std::vector<TNamedHolder>{Receiver}));
  EXPECT_EQ(LineOfT(), "Alt+Ctrl+T: held by sxhkd (pid 815, /usr/bin/sxhkd); seen receiving it");
  // The server's word replaces it when it names somebody.
  ServerNames({Server});
  EXPECT_EQ(Record.NamedHoldersOf(mcAltCtrl, 'T'), (std::vector<TNamedHolder>{Server}));

  // A press delivered to the focused window: nobody holds it now.
  Record.PressSeen({HotkeyOf(mcAltCtrl, 'T'), false, {}});
  EXPECT_TRUE(Record.NamedHoldersOf(mcAltCtrl, 'T').empty());

  // Taken by a low-level keyboard hook before any holder got it: the program
  // named before no longer counts, and the likely owner stands.
  Record.PressSeen({HotkeyOf(mcAltCtrl, 'T'), true, Receiver});
  platform::TObservedPress hooked{HotkeyOf(mcAltCtrl, 'T'), true, {}};
  hooked.TakenByHook = true;
  Record.PressSeen(hooked);
  EXPECT_TRUE(Record.NamedHoldersOf(mcAltCtrl, 'T').empty());
  EXPECT_NE(LineOfT().find("likely xterm"), std::string::npos) << LineOfT();

  // Seen taking it, then no taker: the likely owner again.
  Record.SetNamed(mcAltCtrl, 'T', {{815, "", "/usr/bin/sxhkd", platform::nbTaken, ""}});
  EXPECT_EQ(LineOfT(), "Alt+Ctrl+T: held by sxhkd (pid 815, /usr/bin/sxhkd); seen taking it");
  Record.SetNamed(mcAltCtrl, 'T', {});
  EXPECT_NE(LineOfT().find("likely xterm"), std::string::npos) << LineOfT();
}

TEST_F(HolderRecordTest, OnlyHeldKeysAreAskedAboutAndNotAtAllWhenNoneIs) {
  Run({});
  EXPECT_TRUE(NameHeldKeyHolders(Keys, Probe).Keys.empty());
  EXPECT_EQ(Probe.NameRequests, 0) << "nothing held, nothing asked";

  Run({HotkeyOf(mcAltCtrl, 'Y')});
  Probe.Named = {{HotkeyOf(mcAltCtrl, 'Y'), Server}};
  const THeldKeyHolders named = NameHeldKeyHolders(Keys, Probe);
  ASSERT_EQ(named.Keys.size(), 1u);
  EXPECT_EQ(named.Keys[0], &Keys.Items(1));
  EXPECT_EQ(named.Holders, (std::vector<std::vector<TNamedHolder>>{{Server}}));
  EXPECT_EQ(Probe.NameRequests, 1);
}

}  // namespace
}  // namespace qv
