#include "persist/gfIniFiles.h"

#include <exception>
#include <vector>

#include "support/gfExcept.h"
#include "support/gfStrings.h"

namespace qv {

void IniWriteStrings(TCustomIniFile& IniFile, const std::string& Section, const TStrings& Strings, bool Quote) {
  try {
    IniFile.EraseSection(Section);
    for (int i = 0; i < Strings.Count(); ++i) {
      const std::string& Item = Strings.Strings(i);
      IniFile.WriteString(Section, std::to_string(i + 1), Quote ? QuoteString(Item, '"') : Item);
    }
  } catch (const std::exception&) {
  }
}

void IniReadStrings(TCustomIniFile& IniFile, const std::string& Section, TStrings& Strings, bool Unquote) {
  Strings.Clear();
  std::vector<std::string> Keys;
  IniFile.ReadSection(Section, Keys);
  Strings.Reserve(static_cast<int>(Keys.size()) + 1);
  for (const std::string& Key : Keys) {
    const std::string Value = IniFile.ReadString(Section, Key, "");
    Strings.Add(Unquote ? StripQuotes(Value) : Value);
  }
}

}  // namespace qv
