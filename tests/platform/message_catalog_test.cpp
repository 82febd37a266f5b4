/*
 * Checks TMessageCatalog's PO parser and the process-wide language selection. Table-driven tests
 * load one PO text into a fresh catalog and look up one key. Other tables feed malformed text to a
 * catalog that already holds an entry, and expect the failed load to leave it empty. The embedded
 * Spanish catalogue is parsed as raw bytes. SelectLanguage, CurrentLanguage and Tr are then driven
 * through global state that the last two tests share; the last test leaves English selected.
 */
#include "platform/message_catalog.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace kelt {

extern const unsigned char kEmbeddedEsPo[];
extern const std::size_t kEmbeddedEsPoSize;

namespace {

// One row holds a gtest name, the PO text, the key looked up, and the text Translate must return
// for it.
struct PoCase {
    const char* name;
    const char* po;
    const char* key;
    const char* expected;
};

class ParsePo : public ::testing::TestWithParam<PoCase> {};

TEST_P(ParsePo, TranslatesTheKey)
{
    // Each row gets a fresh catalog, so no row can see another row's entries.
    TMessageCatalog catalog;
    ASSERT_TRUE(catalog.LoadPo(GetParam().po));
    EXPECT_EQ(catalog.Translate(GetParam().key), GetParam().expected);
}

// The rows show the parser's rules. A string split over continuation lines is joined, and C
// escapes are decoded in keys, including octal \101 = 'A' and hex \x42 = 'B'. Comments, obsolete
// #~ entries, the header and fuzzy entries add nothing. An empty msgstr or an unknown key gives
// back the key, and plural entries keep msgstr[0]. A msgctxt entry is not found by its bare msgid.
// CR LF and a leading byte order mark are accepted, and the first of two duplicate msgids wins.
INSTANTIATE_TEST_SUITE_P(Cases, ParsePo, ::testing::Values(
    PoCase{"Simple", "msgid \"Open port\"\nmsgstr \"Abrir puerto\"\n", "Open port", "Abrir puerto"},
    PoCase{"NoFinalNewline", "msgid \"a\"\nmsgstr \"b\"", "a", "b"},
    PoCase{"UnknownKeyStaysEnglish", "msgid \"a\"\nmsgstr \"b\"\n", "Unknown error", "Unknown error"},
    PoCase{"ContinuationLines",
           "msgid \"\"\n\"Can't \"\n\"open file\"\nmsgstr \"No se pudo \"\n  \"abrir archivo\"\n",
           "Can't open file", "No se pudo abrir archivo"},
    PoCase{"Escapes", "msgid \"a\\tb\\n\\\"q\\\"\\\\\"\nmsgstr \"x\\ty\\n\\\"r\\\"\\\\\"\n",
           "a\tb\n\"q\"\\", "x\ty\n\"r\"\\"},
    PoCase{"OctalAndHexEscapes", "msgid \"\\101\\x42\"\nmsgstr \"ok\"\n", "AB", "ok"},
    PoCase{"Utf8Text", "msgid \"Unknown return code\"\nmsgstr \"Código de retorno desconocido\"\n",
           "Unknown return code", "Código de retorno desconocido"},
    PoCase{"HeaderIgnored", "msgid \"\"\nmsgstr \"\"\n\"Language: es\\n\"\n\nmsgid \"a\"\nmsgstr \"b\"\n", "", ""},
    PoCase{"Comments",
           "# translator\n#. extracted\n#: file.cpp:10\n#| msgid \"old\"\nmsgid \"a\"\nmsgstr \"b\"\n"
           "#~ msgid \"gone\"\n#~ msgstr \"ido\"\n",
           "a", "b"},
    PoCase{"ObsoleteEntryIgnored", "#~ msgid \"gone\"\n#~ msgstr \"ido\"\n", "gone", "gone"},
    PoCase{"FuzzyIgnored", "#, fuzzy\nmsgid \"a\"\nmsgstr \"b\"\n", "a", "a"},
    PoCase{"FuzzyAmongFlags", "#, c-format, fuzzy\nmsgid \"a\"\nmsgstr \"b\"\n", "a", "a"},
    PoCase{"OtherFlagsKept", "#, c-format\nmsgid \"a\"\nmsgstr \"b\"\n", "a", "b"},
    PoCase{"FuzzyOnlyItsEntry", "#, fuzzy\nmsgid \"a\"\nmsgstr \"b\"\n\nmsgid \"c\"\nmsgstr \"d\"\n", "c", "d"},
    PoCase{"EmptyTranslationFallsBack", "msgid \"a\"\nmsgstr \"\"\n", "a", "a"},
    PoCase{"PluralTakesTheFirstForm",
           "msgid \"file\"\nmsgid_plural \"files\"\nmsgstr[0] \"archivo\"\nmsgstr[1] \"archivos\"\n",
           "file", "archivo"},
    PoCase{"ContextDoesNotMatchThePlainKey",
           "msgctxt \"menu\"\nmsgid \"Open\"\nmsgstr \"Abrir\"\n\nmsgid \"Close\"\nmsgstr \"Cerrar\"\n",
           "Open", "Open"},
    PoCase{"EntryAfterContextEntry",
           "msgctxt \"menu\"\nmsgid \"Open\"\nmsgstr \"Abrir\"\n\nmsgid \"Close\"\nmsgstr \"Cerrar\"\n",
           "Close", "Cerrar"},
    PoCase{"EntriesWithoutBlankLines", "msgid \"a\"\nmsgstr \"b\"\nmsgid \"c\"\nmsgstr \"d\"\n", "c", "d"},
    PoCase{"CrLfLines", "msgid \"a\"\r\nmsgstr \"b\"\r\n", "a", "b"},
    PoCase{"ByteOrderMark", "\xEF\xBB\xBFmsgid \"a\"\nmsgstr \"b\"\n", "a", "b"},
    PoCase{"FirstOfDuplicatesWins", "msgid \"a\"\nmsgstr \"b\"\n\nmsgid \"a\"\nmsgstr \"c\"\n", "a", "b"}),
    [](const auto& info) { return std::string(info.param.name); });

// This is a text LoadPo must reject, so no lookup is expected: the whole load fails.
struct MalformedCase {
    const char* name;
    const char* po;
};

class MalformedPo : public ::testing::TestWithParam<MalformedCase> {};

TEST_P(MalformedPo, LeavesTheCatalogueEmpty)
{
    TMessageCatalog catalog;
    // A valid entry is loaded first, so the checks below prove that a failed load drops what was
    // there before rather than keeping it.
    ASSERT_TRUE(catalog.LoadPo("msgid \"x\"\nmsgstr \"y\"\n"));
    EXPECT_FALSE(catalog.LoadPo(GetParam().po));
    EXPECT_EQ(catalog.Size(), 0u);
    EXPECT_EQ(catalog.Translate("x"), "x");
}

// Each row breaks one rule. Strings must be quoted and closed, and a continuation needs a keyword
// before it. Only known keywords and escapes are allowed, with nothing after the closing quote.
// msgid and msgstr come in pairs, and msgstr[n] is allowed only after msgid_plural.
INSTANTIATE_TEST_SUITE_P(Texts, MalformedPo, ::testing::Values(
    MalformedCase{"UnterminatedString", "msgid \"a\nmsgstr \"b\"\n"},
    MalformedCase{"ContinuationOfNothing", "\"stray\"\nmsgid \"a\"\nmsgstr \"b\"\n"},
    MalformedCase{"UnknownKeyword", "msgid \"a\"\nmsgtext \"b\"\n"},
    MalformedCase{"KeyWithoutTranslation", "msgid \"a\"\n"},
    MalformedCase{"TranslationWithoutKey", "msgstr \"b\"\n"},
    MalformedCase{"TextAfterTheString", "msgid \"a\"\nmsgstr \"b\" junk\n"},
    MalformedCase{"UnknownEscape", "msgid \"a\\q\"\nmsgstr \"b\"\n"},
    MalformedCase{"Unquoted", "msgid a\nmsgstr \"b\"\n"},
    MalformedCase{"PluralFormWithoutPluralKey", "msgid \"a\"\nmsgstr[0] \"b\"\n"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(EmbeddedCatalogue, ParsesCleanly)
{
    TMessageCatalog catalog;
    // The string is built with an explicit length, so it takes exactly kEmbeddedEsPoSize bytes
    // whatever the array holds.
    EXPECT_TRUE(catalog.LoadPo(std::string(reinterpret_cast<const char*>(kEmbeddedEsPo), kEmbeddedEsPoSize)));
    EXPECT_EQ(catalog.Translate("End log"), "Fin log");
}

// Language selection is global. Spanish translates known keys and keeps unknown ones, and English
// returns every key unchanged. A locale name beginning with es selects Spanish, while fr leaves
// the keys as they are.
TEST(Language, SpanishTranslatesAndEnglishKeepsTheKeys)
{
    SelectLanguage("es");
    EXPECT_EQ(CurrentLanguage(), "es");
    EXPECT_EQ(Tr("Start log"), "Comienzo log");
    EXPECT_EQ(Tr("[IN] Intermediate Answer"), "[IN] Respuesta Intermedia");
    EXPECT_EQ(Tr("no such key"), "no such key");

    SelectLanguage("en");
    EXPECT_EQ(CurrentLanguage(), "en");
    EXPECT_EQ(Tr("Start log"), "Start log");

    SelectLanguage("es_AR.UTF-8");
    EXPECT_EQ(Tr("Start log"), "Comienzo log");

    SelectLanguage("fr");
    EXPECT_EQ(Tr("Start log"), "Start log");
}

TEST(Language, TranslatesWhileAnotherThreadSwitches)
{
    // This thread flips the language 2000 times while the main thread translates. Each result must
    // be one whole text or the other, so a switch must not disturb a Tr in progress.
    std::thread switcher([] {
        for (int i = 0; i < 2000; ++i)
            SelectLanguage(i % 2 ? "es" : "en");
    });
    for (int i = 0; i < 2000; ++i) {
        std::string text = Tr("Start log");
        ASSERT_TRUE(text == "Start log" || text == "Comienzo log") << text;
    }
    switcher.join();
    // Leaves English selected for any test that runs after this one.
    SelectLanguage("en");
}

} // namespace
} // namespace kelt
