/*
 * Checks the library's error helpers by comparing the text or type they produce against literals.
 * Localize is expected to return its input unchanged. The CreateLoc and CreateFmtLoc constructors,
 * Format and OperationFailedMessage build the messages. The exception hierarchy decides which
 * handler catches what, and QuoteString wraps text in quotes. Each TEST stands alone and shares no
 * state.
 */
#include "support/gfExcept.h"

#include <gtest/gtest.h>

#include "support/gfMessages.h"

namespace qv {
namespace {

TEST(Except, LocalizeReturnsTheTextUnchanged) {
  EXPECT_EQ(Localize(""), "");
  EXPECT_EQ(Localize(SRTTIEngineBusy), "RTTI engine busy");
}

TEST(Except, ConstructorsTranslateThenFormat) {
  EXPECT_EQ(EGFException::CreateLoc(SStackEmpty).Message(), "Stack is empty.");
  // CreateFmtLoc takes a std::string and a plain C string alike for a %s placeholder.
  EXPECT_EQ(EGFException::CreateFmtLoc("%s and %s", std::string("one"), "two").Message(), "one and two");
  // The message constant carries its own placeholder, which takes the integer 26.
  EXPECT_EQ(EGFException::CreateFmtLoc(SListIndexError, 26).Message(), "List index out of bounds (26)");
  EXPECT_EQ(Format(SCannotStorePropType, "TFont", "Font"), "Cannot store properties of type \"TFont\" (\"Font\")");
}

TEST(Except, CompositeMessageJoinsOperationAndReason) {
  EXPECT_EQ(OperationFailedMessage(SCannotStoreInstance, SNullSectionName),
            "Cannot store instance using RTTI: Null section name");
  EXPECT_EQ(OperationFailedMessage(SCannotSetPropKinds, SRTTIEngineBusy),
            "Cannot set or change property set: RTTI engine busy");
}

TEST(Except, HierarchyLetsHandlersChooseWhatTheyCatch) {
  // A library-wide handler catches the engine's error.
  try {
    RaiseRTTIError(SNullInstance);
    FAIL() << "RaiseRTTIError returned";
  } catch (const EGFException& e) {
    EXPECT_EQ(e.Message(), "Null instance");
    // Caught through the base class, the object is still an ERTTIError, so a narrower handler
    // could have taken it.
    EXPECT_NE(dynamic_cast<const ERTTIError*>(&e), nullptr);
  }
  // A handler for the engine's error lets the string stack's error pass.
  bool reachedOuter = false;
  try {
    try {
      // A plain EGFException must pass the ERTTIError handler and reach the outer one.
      throw EGFException::CreateLoc(SStackEmpty);
    } catch (const ERTTIError&) {
      FAIL() << "ERTTIError handler caught a plain library error";
    }
  } catch (const EGFException& e) {
    reachedOuter = true;
    EXPECT_STREQ(e.what(), "Stack is empty.");
  }
  EXPECT_TRUE(reachedOuter);
  // Errors of the layer beneath are not library errors.
  EXPECT_FALSE((std::is_base_of_v<EGFException, EIniFileException>));
  EXPECT_TRUE((std::is_base_of_v<EGFException, EConfigError>));
}

TEST(Except, QuoteStringAddsOnePairAndEscapesNothing) {
  EXPECT_EQ(QuoteString("", '"'), "\"\"");
  // The inner quote is not doubled, so the result holds three quote characters.
  EXPECT_EQ(QuoteString("a\"b", '"'), "\"a\"b\"");
  EXPECT_EQ(QuoteString("x", '\''), "'x'");
}

}  // namespace
}  // namespace qv
