// The X server's list of grabs, read from a log the server shares with others:
// whatever the text, the grabs read are keys and modifier masks the protocol
// can carry, and a list written out again in the server's own words reads
// back the same.

#include <cstdint>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "platform/x11/ServerGrabList.h"

using namespace qv::platform::x11;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
  const std::string Text = qv::fuzz::Bytes(Data, Size);
  const auto Grabs = ParseServerGrabList(Text);
  if (!Grabs) return 0;
  std::string Again = "Printing all currently registered grabs\n";
  for (const TLoggedKeyGrab& Grab : *Grabs) {
    QV_FUZZ_CHECK(Grab.KeyCode <= 255);
    QV_FUZZ_CHECK(Grab.AnyModifier ? Grab.Modifiers == 0 : Grab.Modifiers <= 0xFF);
    QV_FUZZ_CHECK(Grab.Pid >= 0);
    QV_FUZZ_CHECK(Grab.Command.find('\n') == std::string::npos);
    // A command is only ever read after a pid.
    QV_FUZZ_CHECK(Grab.Command.empty() || Grab.Pid > 0);
    Again += "  Printing all registered grabs of client pid " + std::to_string(Grab.Pid > 0 ? Grab.Pid : 1) + " x\n";
    Again += "  grab 0x1 (core), type 'KeyPress' on window 0x1\n    detail " + std::to_string(Grab.KeyCode) +
             " (mask 0), modifiersDetail " + std::to_string(Grab.AnyModifier ? 0x8000u : Grab.Modifiers) +
             " (mask 0)\n";
  }
  Again += "End list of registered passive grabs\n";
  const auto Read = ParseServerGrabList(Again);
  QV_FUZZ_CHECK(Read && Read->size() == Grabs->size());
  for (std::size_t i = 0; i < Grabs->size(); ++i) {
    QV_FUZZ_CHECK((*Read)[i].KeyCode == (*Grabs)[i].KeyCode && (*Read)[i].Modifiers == (*Grabs)[i].Modifiers &&
                  (*Read)[i].AnyModifier == (*Grabs)[i].AnyModifier);
  }
  return 0;
}
