// A shortcut file of COSMIC's settings (RON), read for the owner index.

#include "OwnerReaderTarget.h"
#include "model/owners/WaylandParsers.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
  return qv::fuzz::CheckOwnerReader(qv::ParseCosmicShortcuts, qv::CosmicSource, Data, Size);
}
