// What Sway or i3 answers over its IPC socket: a GET_CONFIG reply, then a
// GET_BINDING_STATE reply, as raw bytes. Whatever the bytes, a reply is taken
// only whole, framed as asked and within the limit; the configuration it
// carries is read with its included files as listed in it (the file system
// holds none), and every binding names the window manager and one of those
// files.

#include <algorithm>
#include <cstdint>
#include <string>

#include "FuzzSupport.h"
#include "OwnerReaderTarget.h"
#include "fakes/FakeOwners.h"
#include "model/owners/I3Ipc.h"
#include "model/owners/OwnerParsers.h"

using namespace qv;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
  fuzz::UseUsKeyboard();
  fuzz::TFuzzDesktop Desktop;
  const std::string Answer = fuzz::Bytes(Data, Size);
  std::string Sent;
  std::size_t Largest = 0;
  fakes::TScriptedConnection Connection(Answer, {}, Sent, Largest);

  const owners::TI3IpcReply Config = owners::I3IpcRequest(Connection, owners::I3IpcGetConfig);
  QV_FUZZ_CHECK(Largest <= owners::MaxI3IpcReply);
  QV_FUZZ_CHECK(Config.Problem.empty() || Config.Payload.empty());
  if (!Config.Problem.empty()) return 0;
  // A reply taken is the answer's first message, framed exactly as a request of its kind.
  QV_FUZZ_CHECK(Answer.compare(0, owners::I3IpcHeaderSize + Config.Payload.size(),
                               owners::I3IpcMessage(owners::I3IpcGetConfig, Config.Payload)) == 0);

  const owners::TI3IpcReply State = owners::I3IpcRequest(Connection, owners::I3IpcGetBindingState);
  const owners::TI3IpcMode Mode = owners::ParseI3IpcBindingState(State.Payload);
  QV_FUZZ_CHECK(Mode.Problem.empty() || Mode.Name.empty());

  const owners::TI3IpcConfig Parsed = owners::ParseI3IpcConfig(Config.Payload);
  QV_FUZZ_CHECK(Parsed.Problem.empty() || (Parsed.Text.empty() && Parsed.Included.empty()));
  TI3ConfigOptions Options;
  Options.Source = "Sway/i3 IPC";
  Options.Holder = "sway";
  Options.ActiveMode = Mode.Name;
  Options.ReadIncludes = true;
  Options.Home = "/home/user/";
  for (const owners::TI3IpcIncluded& File : Parsed.Included) Options.Texts.emplace_back(File.Path, File.Text);
  const TOwnerReading Reading =
      ReadI3Config(Parsed.Text, "/home/user/.config/sway/config", fuzz::EvdevKeyCodes, Options);
  for (const TOwnerBinding& Binding : Reading.Bindings) {
    QV_FUZZ_CHECK(Binding.Source == "Sway/i3 IPC" && Binding.Holder == "sway");
    QV_FUZZ_CHECK(Binding.Line >= 1);
    QV_FUZZ_CHECK(owners::IsTestedKey(Binding.KeyCode));
    QV_FUZZ_CHECK(Binding.File == "/home/user/.config/sway/config" ||
                  std::any_of(Parsed.Included.begin(), Parsed.Included.end(),
                              [&](const owners::TI3IpcIncluded& File) { return File.Path == Binding.File; }));
  }
  return 0;
}
