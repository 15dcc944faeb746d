#include "platform/FileSystem.h"

#include "platform/Text.h"

namespace qv::platform {

std::string ReadFileErrorText(std::uint32_t error) {
  if (error == NotAFileError) return "it is not a regular file (a pipe, socket or device)";
  return SystemErrorMessage(error);
}

}  // namespace qv::platform
