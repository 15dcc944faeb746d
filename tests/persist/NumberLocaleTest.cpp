// Numbers in settings files are the same under every locale of the process: a
// toolkit may set the C locale from the user's environment (a comma as the
// decimal mark, say), and a file written there must read back anywhere.

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "common/TempFolder.h"
#include "persist/gfPropText.h"
#include "persist/gfRTTIEngine.h"
#include "support/IniFiles.h"
#include "support/SysUtils.h"

namespace qv {
namespace {

using qv::testing::PathText;
using qv::testing::ReadBytes;
using qv::testing::TTempFolder;

class TNumbers : public TPersistent {
 public:
  double FRatio = 0.1;
  double FHuge = -1.5e300;
  double FThird = 1.0 / 3.0;
  int FCount = -123456789;
  QV_PUBLISHED(TNumbers, TPersistent, QV_PROP(Count, FCount), QV_PROP(Huge, FHuge), QV_PROP(Ratio, FRatio),
               QV_PROP(Third, FThird));
};

// Switches the process to a locale whose decimal mark is a comma, for the
// object's lifetime; Active() is false when the system has none.
class TCommaLocale {
 public:
  TCommaLocale() {
    FPrevious = std::setlocale(LC_ALL, nullptr);
    for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "de_DE", "German_Germany.1252", "German", "de-DE"}) {
      if (std::setlocale(LC_ALL, name) && Formatted(2.5) == "2,5") {
        FName = name;
        return;
      }
    }
    std::setlocale(LC_ALL, FPrevious.c_str());
  }
  ~TCommaLocale() { std::setlocale(LC_ALL, FPrevious.c_str()); }

  bool Active() const { return !FName.empty(); }
  const std::string& Name() const { return FName; }

  // What the C library makes of a number under the current locale.
  static std::string Formatted(double value) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.1f", value);
    return buffer;
  }

 private:
  std::string FPrevious;
  std::string FName;
};

TEST(NumberLocale, SettingsNumbersIgnoreACommaDecimalLocale) {
  const TCommaLocale locale;
  if (!locale.Active()) {
    // Without a comma locale the fault cannot show here; the checks below
    // still run under the C locale, and the test is reported as skipped.
    std::fprintf(stderr,
                 "\n*** NO COMMA-DECIMAL LOCALE ON THIS SYSTEM (de_DE.UTF-8 missing): the locale part of this test "
                 "cannot run ***\n\n");
  }

  const std::vector<std::pair<double, std::string>> texts = {{0.1, "0.1"},
                                                             {2.5, "2.5"},
                                                             {-1.5e300, "-1.5e+300"},
                                                             {1234567.25, "1234567.25"},
                                                             {1.0 / 3.0, "0.333333333333333"}};
  for (const auto& [value, text] : texts) {
    EXPECT_EQ(FloatToString(value), text);
    EXPECT_NEAR(StringToFloat(text), value, std::abs(value) * 1e-14) << text;
  }
  EXPECT_THROW(StringToFloat("2,5"), EConvertError);

  TTempFolder temp;
  const std::string file = PathText(temp / "numbers.ini");
  TNumbers written;
  written.FRatio = 2.5;
  TRTTIIniStoreEngine().IniStore(&written, file, "N");
  const std::string bytes = ReadBytes(temp / "numbers.ini");
  EXPECT_NE(bytes.find("Ratio=2.5"), std::string::npos) << bytes;
  EXPECT_NE(bytes.find("Huge=-1.5e+300"), std::string::npos) << bytes;
  EXPECT_NE(bytes.find("Count=-123456789"), std::string::npos) << bytes;

  TNumbers read;
  read.FRatio = read.FHuge = read.FThird = 0;
  read.FCount = 0;
  TRTTIIniLoadEngine().IniLoad(&read, file, "N");
  EXPECT_EQ(read.FRatio, 2.5);
  EXPECT_EQ(read.FHuge, -1.5e300);
  EXPECT_NEAR(read.FThird, 1.0 / 3.0, 1e-14);
  EXPECT_EQ(read.FCount, -123456789);

  TMemIniFile ini(file);
  ini.WriteInteger("N", "Int", -2147483647 - 1);
  EXPECT_EQ(ini.ReadString("N", "Int", ""), "-2147483648");
  EXPECT_EQ(ini.ReadInteger("N", "Int", 0), -2147483647 - 1);

  if (!locale.Active()) GTEST_SKIP() << "no comma-decimal locale: only the C locale was checked";
  RecordProperty("locale", locale.Name());
}

}  // namespace
}  // namespace qv
