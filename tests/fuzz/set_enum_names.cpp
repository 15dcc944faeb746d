// The value texts of the settings store: set and enumeration member names, and
// colours, shortcuts and numbers. A text is read or refused with a conversion
// error; what it reads as, written out again, reads the same.

#include <cstdint>
#include <string>

#include "FuzzSupport.h"
#include "persist/QVdeclTypes.h"
#include "persist/gfPropText.h"
#include "persist/gfRTTI.h"
#include "support/SysUtils.h"

namespace {

using namespace qv;

void CheckSet(PTypeInfo Type, const std::string& Text) {
  std::int64_t Bits;
  try {
    Bits = StringToSet(Type, Text);
  } catch (const EConvertError&) {
    return;
  }
  QV_FUZZ_CHECK(Bits >= 0 && (static_cast<std::uint64_t>(Bits) >> Type->MemberNames.size()) == 0);
  QV_FUZZ_CHECK(StringToSet(Type, SetToString(Type, Bits)) == Bits);
  QV_FUZZ_CHECK(StringToSet(Type, "[" + SetToString(Type, Bits) + "]") == Bits);
}

void CheckEnum(PTypeInfo Type, const std::string& Text) {
  std::int64_t Ordinal;
  try {
    Ordinal = StringToEnum(Type, Text);
  } catch (const EConvertError&) {
    return;
  }
  QV_FUZZ_CHECK(Ordinal >= 0 && Ordinal < static_cast<std::int64_t>(Type->MemberNames.size()));
  QV_FUZZ_CHECK(StringToEnum(Type, GetEnumName(Type, Ordinal)) == Ordinal);
}

void CheckColor(const std::string& Text) {
  std::int32_t Color;
  if (!StringToColor(Text, Color)) return;
  std::int32_t Again;
  QV_FUZZ_CHECK(StringToColor(ColorToString(Color), Again) && Again == Color);
}

void CheckShortCut(const std::string& Text) {
  const std::uint16_t ShortCut = StringToShortCut(Text);
  if (ShortCut == 0) return;
  QV_FUZZ_CHECK(!ShortCutToString(ShortCut).empty());
  QV_FUZZ_CHECK(StringToShortCut(ShortCutToString(ShortCut)) == ShortCut);
}

void CheckFloat(const std::string& Text) {
  double Value;
  try {
    Value = StringToFloat(Text);
  } catch (const EConvertError&) {
    return;
  }
  // Fifteen digits do not hold every double, so the written text is what must last.
  const std::string Written = FloatToString(Value);
  QV_FUZZ_CHECK(!Written.empty());
  QV_FUZZ_CHECK(FloatToString(StringToFloat(Written)) == Written);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
  fuzz::UseUsKeyboard();
  const std::string Text = fuzz::Bytes(Data, Size);
  CheckSet(&rtti::TypeInfoOf<TModChords>(), Text);
  CheckSet(&rtti::TypeInfoOf<TKeyGroups>(), Text);
  CheckSet(&rtti::TypeInfoOf<TModKeys>(), Text);
  CheckSet(&rtti::TypeInfoOf<TTypeKinds>(), Text);
  CheckEnum(&rtti::TypeInfoOf<TModChord>(), Text);
  CheckEnum(&rtti::TypeInfoOf<TKeyGroup>(), Text);
  CheckEnum(&rtti::TypeInfoOf<TShowActiveFilter>(), Text);
  CheckEnum(&rtti::TypeInfoOf<TReleaseType>(), Text);
  CheckEnum(&rtti::TypeInfoOf<bool>(), Text);
  CheckColor(Text);
  CheckShortCut(Text);
  CheckFloat(Text);
  return 0;
}
