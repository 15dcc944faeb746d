// Shortcut files belong to the Windows shell; a POSIX desktop has none.

#include "platform/ShellLinks.h"

namespace qv::platform {

namespace {

class TNoShellLinks final : public IShellLinks {
 public:
  std::vector<TShellLinkHotkey> HotkeysUnder(const std::string&, bool, std::vector<std::string>&) override {
    return {};
  }
};

}  // namespace

IShellLinks& NativeShellLinks() {
  static TNoShellLinks links;
  return links;
}

}  // namespace qv::platform
