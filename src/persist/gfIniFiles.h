#pragma once
// String lists in INI sections: item i (counting from 1) under the key i.

#include <string>

#include "persist/gfRTTI.h"
#include "support/IniFiles.h"

namespace qv {

// Erases Section, then writes the items under the keys "1", "2", ..., each in
// double quotes when Quote is on. Every error is swallowed: a failure part-way
// leaves the section partly written.
void IniWriteStrings(TCustomIniFile& IniFile, const std::string& Section, const TStrings& Strings, bool Quote);

// Replaces the list with the values of Section in key order, as they stand in
// the file; each loses one pair of enclosing quotes when Unquote is on.
void IniReadStrings(TCustomIniFile& IniFile, const std::string& Section, TStrings& Strings, bool Unquote);

}  // namespace qv
