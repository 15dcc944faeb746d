// sxhkdrc, the file of sxhkd, with its brace sequences, read for the owner index.

#include "OwnerReaderTarget.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
  return qv::fuzz::CheckOwnerReader(qv::ParseSxhkdConfig, "sxhkd", Data, Size);
}
