// The crossing between UTF-8 (terminals, files) and the host code page the
// printer texts are written in.

#include <gtest/gtest.h>

#include "procedures/host_text.h"

namespace kelt {
namespace {

TEST(HostText, LatinLettersCrossBothWays)
{
    const std::string utf8 = "Ñandú ¡Sí! ^eCórdoba 25°";
    const std::string host = "\xD1" "and\xFA \xA1S\xED! ^eC\xF3rdoba 25\xB0";
    EXPECT_EQ(Utf8ToHostText(utf8), host);
    EXPECT_EQ(HostTextToUtf8(host), utf8);
}

TEST(HostText, WhatTheHostCannotHoldBecomesAQuestionMark)
{
    struct Case {
        const char* utf8;
        const char* host;
    };
    for (const Case& c : {Case{"€5", "?5"}, Case{"a\xF0\x9F\x98\x80z", "a?z"}, Case{"bad\xC3", "bad?"},
                          Case{"\xC0\xAF", "?"}, Case{"\xFF", "?"}})
        EXPECT_EQ(Utf8ToHostText(c.utf8), c.host) << c.utf8;
}

} // namespace
} // namespace kelt
