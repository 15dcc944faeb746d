// What Hyprland answers over its request socket, as raw bytes: the same reply
// to "j/binds", "j/submap" and "j/globalshortcuts". A reply is taken only
// whole and within the limit; whatever it holds, the binds read from it are
// Hyprland's, on keys the probe tests, and name no file.

#include <cstdint>
#include <string>

#include "FuzzSupport.h"
#include "OwnerReaderTarget.h"
#include "fakes/FakeOwners.h"
#include "model/owners/HyprlandIpc.h"

using namespace qv;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
  fuzz::UseUsKeyboard();
  fakes::TFakeLocalSockets Sockets;
  Sockets.Answer = fuzz::Bytes(Data, Size);
  const auto Deadline = std::chrono::steady_clock::now() + owners::HyprlandIpcTimeout;
  const owners::THyprlandReply Reply =
      owners::HyprlandRequest("/run/user/1000/hypr/x/.socket.sock", "j/binds", Deadline);
  QV_FUZZ_CHECK(Sockets.LargestAsked <= owners::MaxHyprlandReply);
  QV_FUZZ_CHECK(Reply.Problem.empty() == (Sockets.Answer.size() <= owners::MaxHyprlandReply));
  QV_FUZZ_CHECK(Reply.Problem.empty() ? Reply.Payload == Sockets.Answer : Reply.Payload.empty());
  if (!Reply.Problem.empty()) return 0;

  const owners::THyprlandBinds Binds = owners::ParseHyprlandBinds(Reply.Payload);
  QV_FUZZ_CHECK(Binds.Problem.empty() || (Binds.Binds.empty() && Binds.Unreadable == 0));
  const owners::THyprlandSubmap Submap = owners::ParseHyprlandSubmap(Reply.Payload);
  QV_FUZZ_CHECK(Submap.Problem.empty() || Submap.Name.empty());
  const owners::THyprlandGlobalShortcuts Registered = owners::ParseHyprlandGlobalShortcuts(Reply.Payload);
  QV_FUZZ_CHECK(Registered.Problem.empty() || Registered.Shortcuts.empty());

  const TOwnerReading Reading = owners::ReadHyprlandBinds(Binds.Binds, Submap.Name, Registered, fuzz::EvdevKeyCodes);
  for (const TOwnerBinding& Binding : Reading.Bindings) {
    QV_FUZZ_CHECK(Binding.Source == owners::HyprlandSource && Binding.Holder == owners::HyprlandHolder);
    QV_FUZZ_CHECK(Binding.File.empty() && Binding.Line == 0);
    QV_FUZZ_CHECK(owners::IsTestedKey(Binding.KeyCode));
    QV_FUZZ_CHECK(Binding.Program.size() <= owners::MaxProgramText + 3);
  }
  for (const std::string& Note : Reading.Notes)
    QV_FUZZ_CHECK(Note.starts_with(std::string(owners::HyprlandSource) + ": "));
  QV_FUZZ_CHECK(Reading.Bindings.size() <= owners::MaxBindings);
  return 0;
}
