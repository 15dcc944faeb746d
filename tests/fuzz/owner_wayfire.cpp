// Wayfire's wayfire.ini, read for the owner index.

#include "OwnerReaderTarget.h"
#include "model/owners/WaylandParsers.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
  return qv::fuzz::CheckOwnerReader(qv::ParseWayfireConfig, qv::WayfireSource, Data, Size);
}
