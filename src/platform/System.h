#pragma once
// The desktop environment as the core sees it: special folders, the running
// executable, the registry and the shell. Lookups report failure as an empty
// text or false, never by throwing.

#include <cstdint>
#include <optional>
#include <string>

namespace qv::platform {

// Registry roots, with the values of the Windows predefined keys.
enum TRegistryRoot : std::uint32_t {
  rkClassesRoot = 0x80000000u,
  rkCurrentUser = 0x80000001u,
  rkLocalMachine = 0x80000002u,
  rkUsers = 0x80000003u,
};

struct TShellOpenRequest {
  std::string Verb;
  std::string FileName;
  std::string Params;
  std::string Directory;
  int ShowCmd = 1;
};

class ISystem {
 public:
  virtual ~ISystem() = default;

  // Path of a shell special folder (by CSIDL number) as the system reports it,
  // not normalised; empty when the folder has no file-system path.
  virtual std::string SpecialFolderPath(int csidl) = 0;
  // Full path of the running executable.
  virtual std::string ExecutablePath() = 0;
  // A REG_SZ or REG_EXPAND_SZ value (unexpanded); empty on any failure.
  virtual std::string ReadRegistryString(TRegistryRoot root, const std::string& keyPath,
                                         const std::string& valueName) = 0;
  // A REG_DWORD value; nothing where it is absent, of another type, or the
  // system has no registry.
  virtual std::optional<std::uint32_t> ReadRegistryNumber(TRegistryRoot /*root*/, const std::string& /*keyPath*/,
                                                          const std::string& /*valueName*/) {
    return std::nullopt;
  }
  // Hands a document or address to the shell. True when the shell took it.
  virtual bool ShellOpen(const TShellOpenRequest& request) = 0;
  // Brings up the system's "open with" choice for HTML files, where the system
  // has one. The caller has offered the choice either way, so nothing is reported.
  virtual void StartOpenWithForHtml() = 0;
  // Milliseconds since the system started, wrapping at 2^32.
  virtual std::uint32_t TickCount() = 0;
};

ISystem& System();
ISystem* SetSystem(ISystem* replacement);
ISystem& NativeSystem();

}  // namespace qv::platform
