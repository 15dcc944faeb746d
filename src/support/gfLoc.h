#pragma once
// The translation hook every library message passes through before use.

#include <string>

namespace qv {

// Returns the text in the user's language. This build ships no translations,
// so the text comes back unchanged.
std::string Localize(const std::string& text);

}  // namespace qv
