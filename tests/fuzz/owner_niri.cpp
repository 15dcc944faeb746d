// niri's config.kdl, read for the owner index (included files are not
// followed: the fuzzed text names no real files).

#include "OwnerReaderTarget.h"
#include "model/owners/WaylandParsers.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
  return qv::fuzz::CheckOwnerReader(qv::ParseNiriConfig, qv::NiriSource, Data, Size);
}
