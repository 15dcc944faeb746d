// placeholder until the native probe lands
#include "platform/HotkeyProbe.h"
namespace qv::platform {
std::unique_ptr<IHotkeyProbe> CreateNativeHotkeyProbe() { throw EProbeUnavailable("no probe yet"); }
}  // namespace qv::platform
