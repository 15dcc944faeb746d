// i3's config, with its variables and modes, read for the owner index.

#include "OwnerReaderTarget.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
  return qv::fuzz::CheckOwnerReader(qv::ParseI3Config, "i3", Data, Size);
}
