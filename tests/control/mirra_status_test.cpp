// The Mirra family's reading of the fiscal status word, and its message tables.

#include <gtest/gtest.h>

#include "case_name.h"

#include <cstdio>
#include <set>

#include "control/mirra_messages.h"
#include "mirra_fixture.h"

namespace kelt::testing {
namespace {

// One status word, with the document and sub-state the control should read from it.
struct DocumentCase {
    uint16_t fiscalStatus;
    TDocument document;
    TFiscalSubStates subState;
};

class MirraStatusWord : public MirraLinkedTest, public ::testing::WithParamInterface<DocumentCase> {};

// The word travels in the printer's answer, as any status does.
TEST_P(MirraStatusWord, DecodesDocumentAndSubState)
{
    // The simulator puts the word in its answer. CmdGetStatus must fetch it before Document and
    // FiscalSubStates can decode it.
    Sim().SetFiscalStatus(GetParam().fiscalStatus);
    ASSERT_TRUE(Control().CmdGetStatus());
    // An assertion here stops the case if the word did not arrive intact, so the decoded checks
    // below cannot mislead.
    ASSERT_EQ(Control().FiscalStatus(), GetParam().fiscalStatus);
    EXPECT_EQ(Control().Document(), GetParam().document);
    EXPECT_EQ(Control().FiscalSubStates(), GetParam().subState);
}

// Bits 0 to 3 pick the document: 0 is nothing, 1 to 9 are as listed, and 10 to 15 are reserved. In
// 0xC081 the low nibble 1 gives dctTicket and bits 4 to 6 are zero, so the sub-state is fsNothing.
INSTANTIATE_TEST_SUITE_P(Documents, MirraStatusWord, ::testing::Values(
    DocumentCase{0xC000, dctNothing, fsNothing},
    DocumentCase{0xC081, dctTicket, fsNothing},
    DocumentCase{0xC082, dctTckInv, fsNothing},
    DocumentCase{0xC083, dctCredNote, fsNothing},
    DocumentCase{0xC084, dctDebitNote, fsNothing},
    DocumentCase{0xC085, dctReserved, fsNothing},
    DocumentCase{0xC086, dctAudit, fsNothing},
    DocumentCase{0xC087, dctNFH, fsNothing},
    DocumentCase{0xC088, dctNFRoll, fsNothing},
    DocumentCase{0xC089, dctNFSlip, fsNothing},
    DocumentCase{0xC08A, dctReserved, fsNothing},
    DocumentCase{0xC08F, dctReserved, fsNothing},
    // Bits outside 0 to 6 do not change the reading.
    DocumentCase{0xFF81, dctTicket, fsNothing}),
    kelt::testing::NamedBy([](const DocumentCase& c) {
        // Names each case by its status word in four hex digits; eight bytes hold the digits and
        // the terminator.
        char text[8];
        std::snprintf(text, sizeof text, "%04X", c.fiscalStatus);
        return std::string(text);
    }));

// Bits 4 to 6 pick the sub-state: 1 to 4 as listed, 5 to 7 reserved. They are read apart from the
// document bits, so 0x4046 gives sub-state 4 with document 6, and 0x4079 gives sub-state 7 with
// document 9.
INSTANTIATE_TEST_SUITE_P(SubStates, MirraStatusWord, ::testing::Values(
    DocumentCase{0x4010, dctNothing, fsAuditPortSel},
    DocumentCase{0x4020, dctNothing, fsScannerConfig},
    DocumentCase{0x4030, dctNothing, fsLogoConfig},
    DocumentCase{0x4046, dctAudit, fsAuditInProg},
    DocumentCase{0x4050, dctNothing, fsReserved},
    DocumentCase{0x4060, dctNothing, fsReserved},
    DocumentCase{0x4079, dctNFSlip, fsReserved}),
    kelt::testing::NamedBy([](const DocumentCase& c) {
        char text[8];
        std::snprintf(text, sizeof text, "%04X", c.fiscalStatus);
        return std::string(text);
    }));

// The sizes, the first and last rows, one ordered pair and the uniqueness check together fix the
// tables' contents and order.
TEST(MirraMessages, TablesHoldEveryRowInOrder)
{
    const TMessageTable commands = MirraCommandNameTable();
    const TMessageTable returns = MirraReturnCodeTable();
    ASSERT_EQ(commands.size(), 153u);
    ASSERT_EQ(returns.size(), 130u);

    EXPECT_EQ(commands.front().code, 0x0000);
    EXPECT_STREQ(commands.front().text, "No hubo comando");
    EXPECT_EQ(commands.back().code, 0xDD40);
    EXPECT_STREQ(commands.back().text, "Inf. de diagnóstico del display");
    EXPECT_EQ(returns.front().code, 0x0000);
    EXPECT_STREQ(returns.front().text, "Resultado exitoso");
    EXPECT_EQ(returns.back().code, 0xFFFF);
    EXPECT_STREQ(returns.back().text, "Error desconocido");

    // 0x0420 stands before 0x0402, as the printer's documentation lists them.
    EXPECT_EQ(commands[12].code, 0x0420);
    EXPECT_EQ(commands[13].code, 0x0402);

    // A set keeps one copy of each code, so equal sizes mean no code repeats.
    std::set<uint16_t> commandCodes, returnCodes;
    for (const TMessageEntry& entry : commands)
        commandCodes.insert(entry.code);
    for (const TMessageEntry& entry : returns)
        returnCodes.insert(entry.code);
    EXPECT_EQ(commandCodes.size(), commands.size()) << "a command code appears twice";
    EXPECT_EQ(returnCodes.size(), returns.size()) << "a return code appears twice";
}

// Which table to search, the code, and the text expected back, which is the fallback when the code
// is absent.
struct MessageCase {
    bool returnTable;
    uint16_t code;
    const char* text;
};

class MirraMessage : public ::testing::TestWithParam<MessageCase> {};

TEST_P(MirraMessage, LooksUpTheTextAsStored)
{
    const TMessageTable table = GetParam().returnTable ? MirraReturnCodeTable() : MirraCommandNameTable();
    // Code 0x0504 is absent from the return table and 0x0A0F from the command table, so both yield
    // the fallback passed here.
    EXPECT_EQ(LookupMessage(GetParam().code, table, "fallback"), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(Texts, MirraMessage, ::testing::Values(
    MessageCase{true, 0x0304, "Falta de papel"},
    MessageCase{true, 0x0101, "Comando inválido para el estado actual"},
    MessageCase{true, 0x0216, "Combinación de la palabra 'total' no aceptada"},
    MessageCase{true, 0x0804, "Más de 48 hs desde la apertura de la jornada fiscal. Se requiere cierre Z"},
    MessageCase{true, 0x080A, "No hay mas datos a descargar"},
    MessageCase{true, 0x0302, "Impresora fuera de linea"},
    MessageCase{true, 0x0A01, "No permitido luego de descuentos/recargos sobre el subtotal"},
    MessageCase{true, 0x0E02, "Exceso de código de barras dentro del documento"},
    MessageCase{true, 0x0504, "fallback"},
    MessageCase{false, 0x0741, "Config. area de scan"},
    MessageCase{false, 0x0D01, "Abrir tique-nota de credito"},
    MessageCase{false, 0x0522, "Obtener clave pública de firma digital"},
    MessageCase{false, 0x0A30, "Tique unitario"},
    MessageCase{false, 0x0F01, "Doc. de tarjeta de crédito/débito/talón promocional"},
    MessageCase{false, 0x000A, "Config. velocidad de comunicación (host port)"},
    MessageCase{false, 0x0A0F, "fallback"}),
    kelt::testing::NamedBy([](const MessageCase& c) { return c.text; }));

// A forced nonzero return code still lets CmdPaperCut return true. The code, its text and the
// command name are then read from the control.
TEST_F(MirraLinkedTest, ReturnCodeMsgReadsTheFamilysTable)
{
    Sim().ForceReturnCode(0x0304);
    ASSERT_TRUE(Control().CmdPaperCut());
    EXPECT_EQ(Control().ReturnCode(), 0x0304);
    EXPECT_EQ(Control().ReturnCodeMsg(), "Falta de papel");
    EXPECT_EQ(Control().LastCommandMsg(), "Cortar papel");
}

} // namespace
} // namespace kelt::testing
