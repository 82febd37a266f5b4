// Texts for last errors, return codes and command codes, in English and
// through the Spanish catalogue.

#include <gtest/gtest.h>

#include "case_name.h"

#include "control/icon_state.h"
#include "control/message_table.h"
#include "host_control_fixture.h"
#include "link/operation.h"

namespace kelt::testing {
namespace {

// The code is an int so that cases can include values outside the table, such as 17 and 0xFFFF,
// before the cast to the 16-bit type.
struct LastErrorCase {
    int code;
    const char* english;
    const char* spanish;
};

class LastErrorText : public ::testing::TestWithParam<LastErrorCase> {};

TEST_P(LastErrorText, ComesFromTheTableThroughTheCatalogue)
{
    const auto code = static_cast<uint16_t>(GetParam().code);
    {
        TLanguageScope english("en");
        // Codes without a table entry fall back to kUnknownError, which is translated like any
        // other entry; the braces end the English scope before the Spanish one is opened.
        EXPECT_EQ(LookupMessage(code, LastErrorTable(), kUnknownError), GetParam().english);
    }
    TLanguageScope spanish("es");
    EXPECT_EQ(LookupMessage(code, LastErrorTable(), kUnknownError), GetParam().spanish);
}

INSTANTIATE_TEST_SUITE_P(Table, LastErrorText, ::testing::Values(
    LastErrorCase{EFP_Success, "Success", "Resultado existoso"},
    LastErrorCase{EFP_E_ComInUse, "COM port in use", "Puerto COM en uso"},
    LastErrorCase{EFP_E_InvalidCom, "Invalid COM port", "Puerto COM inválido"},
    LastErrorCase{EFP_E_ComAlreadyOpen, "COM port already open", "Puerto COM ya abierto"},
    LastErrorCase{EFP_E_ComAlreadyClose, "COM port already closed", "Puerto COM ya cerrado"},
    LastErrorCase{EFP_E_BadInitialization, "Bad initialization", "Mala inicialización"},
    LastErrorCase{EFP_E_ComClose, "COM port is closed", "Puerto COM cerrado"},
    LastErrorCase{EFP_E_MaxDataLengthReached, "Max data length reached", "Máxima cantidad de datos alcanzada"},
    LastErrorCase{EFP_E_InvalidDataInField, "Invalid data in field", "Datos inválidos en campo"},
    LastErrorCase{EFP_E_OperationInProgress, "Operation in progress", "Operación en progreso"},
    LastErrorCase{EFP_E_WriteError, "Write error", "Error de escritura"},
    LastErrorCase{EFP_E_ReadTimeOut, "Read time out", "Time Out de lectura"},
    LastErrorCase{EFP_E_NackReceived, "NACK received", "NACK recibido"},
    LastErrorCase{EFP_E_InvalidIndex, "Invalid index", "Indice inválido"},
    LastErrorCase{EFP_E_InternalError, "Internal error", "Error interno"},
    LastErrorCase{EFP_E_OpenFileError, "Open file error", "Error al abrir archivo"},
    LastErrorCase{EFP_E_ProcessError, "Process error", "Error de proceso"},
    LastErrorCase{17, "Unknown error", "Error desconocido"},
    LastErrorCase{0xFFFF, "Unknown error", "Error desconocido"}),
    kelt::testing::NamedBy([](const LastErrorCase& c) { return c.english; }));

// Keys of the status monitor and the configuration dialog whose form is easy
// to get wrong: accents, trailing blanks, accelerators, the system's spelling.
struct CatalogueCase {
    // The key is the English text exactly as the code passes it to Tr, trailing blanks and
    // accelerator marks included. The Spanish text may differ in these: "Command: " becomes
    // "Comando:", and both "Close port" and "Port closed" become "Puerto cerrado".
    const char* key;
    const char* spanish;
};

class SpanishCatalogue : public ::testing::TestWithParam<CatalogueCase> {};

TEST_P(SpanishCatalogue, TranslatesTheKey)
{
    TLanguageScope spanish("es");
    EXPECT_EQ(Tr(GetParam().key), GetParam().spanish);
}

INSTANTIATE_TEST_SUITE_P(Entries, SpanishCatalogue, ::testing::Values(
    CatalogueCase{"Unknown return code", "Código de retorno desconocido"},
    CatalogueCase{"Unknown command", "Comando desconocido"},
    CatalogueCase{"Answer recieved", "Respuesta recibida"},
    CatalogueCase{"Command: ", "Comando:"},
    CatalogueCase{"Last return code : ", "Ultimo código retorno :"},
    CatalogueCase{"&Conect", "&Conectar"},
    CatalogueCase{"C&onfig", "C&onfigurar"},
    CatalogueCase{"Config ORVEX Fiscal Printer.", "Configurar Impresora Fiscal ORVEX."},
    CatalogueCase{"Return Credit/Debit Note", "Devolución nota crédito/Débito"},
    CatalogueCase{"Cash-Drawer open", "Cajón de dinero abierto"},
    CatalogueCase{"Close port", "Puerto cerrado"},
    CatalogueCase{"Port closed", "Puerto cerrado"},
    CatalogueCase{"EJAudit", "EJAudit"}),
    kelt::testing::NamedBy([](const CatalogueCase& c) { return c.key; }));

TEST(IconStateText, NamesEveryStateAndFallsBackToNormal)
{
    TLanguageScope spanish("es");
    const char* expected[] = {"Normal", "Ocupado", "En proceso", "Offline", "Error", "Atención", "Slip",
                              "Entrenamiento", "Modo Técnico", "Bloqueado", "Mem. fiscal", "Sin papel"};
    // IconStateText returns an untranslated key for states 0..11, and Tr turns it into Spanish.
    for (int state = 0; state < 12; ++state)
        EXPECT_EQ(Tr(IconStateText(state)), expected[state]) << state;
    // Out-of-range states, above or below, return the key "Normal" rather than a null pointer.
    EXPECT_STREQ(IconStateText(12), "Normal");
    EXPECT_STREQ(IconStateText(-1), "Normal");
}

class ReturnCodeText : public TLinkedControlTest {};

TEST_F(ReturnCodeText, ComesFromTheFamilyTableOrTheFallback)
{
    ASSERT_TRUE(Control().OpenPort());
    // 0x0304 has a text in its family table, which is returned as stored in any language.
    Sim().ForceReturnCode(0x0304);
    ASSERT_TRUE(Control().CmdGetStatus());
    EXPECT_EQ(Control().ReturnCodeMsg(), "Falta de papel");

    Sim().ForceReturnCode(0x0504);
    ASSERT_TRUE(Control().CmdGetStatus());
    // 0x0504 finds no family text and gets the fallback key, which, unlike family texts, goes
    // through the catalogue.
    EXPECT_EQ(Control().ReturnCodeMsg(), "Unknown return code");
    TLanguageScope spanish("es");
    EXPECT_EQ(Control().ReturnCodeMsg(), "Código de retorno desconocido");
    // The family's texts have no catalogue entries and show as stored.
    Sim().ForceReturnCode(0x0304);
    ASSERT_TRUE(Control().CmdGetStatus());
    EXPECT_EQ(Control().ReturnCodeMsg(), "Falta de papel");
}

class LastCommand : public TLinkedControlTest {};

TEST_F(LastCommand, IsTheCodeOfTheCommandHandedToThePortLast)
{
    // Before any command, and after opening the port, the code is 0, which names no command.
    EXPECT_EQ(Control().LastCommand(), 0);
    EXPECT_EQ(Control().LastCommandMsg(), "Unknown command");
    ASSERT_TRUE(Control().OpenPort());
    EXPECT_EQ(Control().LastCommand(), 0);

    ASSERT_TRUE(Control().InitCommand(0x0A01, 0));
    // LastCommand is set when the command is handed to the port, so a command the printer refuses
    // still counts.
    ASSERT_TRUE(Control().SendCommand());  // the emulator does not know it: refused, still sent
    EXPECT_EQ(Control().LastCommand(), 0x0A01);
    EXPECT_EQ(Control().LastCommandMsg(), "Abrir tique");

    // A code written as its two raw bytes.
    ASSERT_TRUE(Control().StartOperation(std::make_unique<TCommandOperation>(
        TFieldList{std::string("\x02\x04", 2), "x'0000'", "20"})));
    // A first field of exactly two raw bytes is read high byte first: "\x02\x04" gives 0x0204.
    EXPECT_EQ(Control().LastCommand(), 0x0204);
    EXPECT_EQ(Control().LastCommandMsg(), "Ripple test");

    // Any other form of the first field names no command.
    ASSERT_TRUE(Control().StartOperation(std::make_unique<TCommandOperation>(TFieldList{"x'01'", "x'0000'"})));
    // A hex literal such as "x'01'" is not taken as a code, and the previous 0x0204 is cleared
    // back to 0 rather than kept.
    EXPECT_EQ(Control().LastCommand(), 0);
    EXPECT_EQ(Control().LastCommandMsg(), "Unknown command");
}

} // namespace
} // namespace kelt::testing
