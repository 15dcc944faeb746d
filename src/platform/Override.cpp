// The current implementation of each platform interface, and the hook through
// which tests replace it.

#include "platform/FileSystem.h"
#include "platform/System.h"

namespace qv::platform {

namespace {
IFileSystem* gFileSystem = nullptr;
ISystem* gSystem = nullptr;
}  // namespace

IFileSystem& FileSystem() { return gFileSystem ? *gFileSystem : NativeFileSystem(); }

IFileSystem* SetFileSystem(IFileSystem* replacement) {
  IFileSystem* previous = gFileSystem;
  gFileSystem = replacement;
  return previous;
}

ISystem& System() { return gSystem ? *gSystem : NativeSystem(); }

ISystem* SetSystem(ISystem* replacement) {
  ISystem* previous = gSystem;
  gSystem = replacement;
  return previous;
}

}  // namespace qv::platform
