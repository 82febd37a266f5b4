// The one crossing between Qt texts and the printer's Windows-1252 texts.

#include <gtest/gtest.h>

#include "app/printer_text.h"

namespace kelt {
namespace {

// Every letter here has a single-byte form in Windows-1252, so converting back with
// FromPrinterText must return the same QString.
TEST(PrinterText, SpanishLettersBecomeTheirWindows1252Bytes)
{
    const QString text = QStringLiteral("ñÑáéíóúÁÉÍÓÚüÜ¿¡°");
    const std::string bytes = ToPrinterText(text);
    EXPECT_EQ(bytes, std::string("\xF1\xD1\xE1\xE9\xED\xF3\xFA\xC1\xC9\xCD\xD3\xDA\xFC\xDC\xBF\xA1\xB0"));
    EXPECT_EQ(FromPrinterText(bytes), text);
}

TEST(PrinterText, CharactersThePrinterCannotShowBecomeQuestionMarks)
{
    // The middle character comes out as one question mark, and its neighbours pass through
    // unchanged.
    EXPECT_EQ(ToPrinterText(QStringLiteral("a€b")), "a?b");
}

TEST(PrinterText, ComponentMessagesAreUtf8)
{
    // Component messages are read as UTF-8, not as printer text, so the accented letter survives.
    EXPECT_EQ(FromComponentMessage("Configuración"), QStringLiteral("Configuración"));
}

} // namespace
} // namespace kelt
