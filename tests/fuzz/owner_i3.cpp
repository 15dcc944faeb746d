// i3's config, with its variables and modes, read for the owner index
// (included files are not followed: the fuzzed text names no real files).

#include "OwnerReaderTarget.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
  const auto Read = [](const std::string& Text, const std::string& File, const qv::TKeyCodeMap& KeyCodes) {
    return qv::ReadI3Config(Text, File, KeyCodes, qv::TI3ConfigOptions());
  };
  return qv::fuzz::CheckOwnerReader(Read, "i3", Data, Size);
}
