/*
 * Checks the round trip between a printer line and its stored form: leading spaces are stored as
 * ^s and read back, while inner and trailing spaces, other caret codes and non-ASCII letters pass
 * unchanged both ways. A second table feeds stored texts no line would produce.
 */
#include "app/stored_text.h"

#include <gtest/gtest.h>

#include "case_name.h"

namespace kelt {
namespace {

struct StoredCase {
    const char* line;
    const char* stored;
};

class StoredText : public ::testing::TestWithParam<StoredCase> {};

TEST_P(StoredText, EscapesLeadingSpacesBothWays)
{
    const QString line = QString::fromUtf8(GetParam().line);
    const QString stored = QString::fromUtf8(GetParam().stored);
    EXPECT_EQ(ToStoredText(line), stored);
    EXPECT_EQ(FromStoredText(stored), line);
}

INSTANTIATE_TEST_SUITE_P(Lines, StoredText, ::testing::Values(
    StoredCase{"", ""},
    StoredCase{"Hola", "Hola"},
    StoredCase{"  Hola", "^s^sHola"},
    StoredCase{"  ", "^s^s"},
    StoredCase{"Hola  mundo ", "Hola  mundo "},
    StoredCase{"^eNegrita^e", "^eNegrita^e"},
    StoredCase{"  ^eNegrita", "^s^s^eNegrita"},
    StoredCase{"Año ñandú", "Año ñandú"}),
    kelt::testing::NamedBy([](const StoredCase& c) { return c.line; }));

struct ReadCase {
    const char* stored;
    const char* line;
};

class FromStored : public ::testing::TestWithParam<ReadCase> {};

TEST_P(FromStored, ReadsPairsOnlyAtTheStart)
{
    EXPECT_EQ(FromStoredText(QString::fromUtf8(GetParam().stored)), QString::fromUtf8(GetParam().line));
}

// Reading turns ^s into a space only among the leading caret pairs, keeps other pairs such as ^e,
// and stops at the first non-pair, so x^s and a ^s after a space stay as written.
INSTANTIATE_TEST_SUITE_P(Texts, FromStored, ::testing::Values(
    ReadCase{"^", "^"},
    ReadCase{"^s^", " ^"},
    ReadCase{"^e^sx", "^e x"},
    ReadCase{"x^s", "x^s"},
    ReadCase{"^s ^s", "  ^s"}),
    kelt::testing::NamedBy([](const ReadCase& c) { return c.stored; }));

} // namespace
} // namespace kelt
