#include "support/gfLoc.h"

namespace qv {

std::string Localize(const std::string& text) { return text; }

}  // namespace qv
