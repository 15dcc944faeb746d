// placeholder until the native layout lands
#include "platform/KeyboardLayout.h"
namespace qv::platform {
namespace { struct TNone : IKeyboardLayout { std::string SystemKeyName(int) override { return {}; } }; }
IKeyboardLayout& NativeKeyboardLayout() { static TNone none; return none; }
}  // namespace qv::platform
