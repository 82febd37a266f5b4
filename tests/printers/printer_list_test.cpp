// The bench's printer list in the per-user store: kept and read back whole,
// shrunk without leftovers, and refused where it would be ambiguous.

#include <gtest/gtest.h>

#include "case_name.h"
#include "file_text.h"
#include "platform/user_store.h"
#include "printers/printer_list.h"
#include "temp_dir.h"

namespace kelt {
namespace {

// Only the name and port are set; every other field keeps the default of TPrinterEntry.
TPrinterEntry Printer(const std::string& name, const std::string& port)
{
    TPrinterEntry printer;
    printer.name = name;
    printer.port = port;
    return printer;
}

// Three entries with different speeds and protocols: a USB adapter by its stable path, a TLS RFC
// 2217 address with three certificate paths, and a plain TCP address. Together they exercise every
// field of a round trip.
std::vector<TPrinterEntry> Bench()
{
    TPrinterEntry usb{"Caja 1", "/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A10K1234-if00-port0", br9600,
                      protocol_Extended, {}};
    TPrinterEntry shop{"Sucursal Centro", "rfc2217+tls://caja1.example.net:3001", br115200, protocol_Compatible,
                       {"/home/t/ca.pem", "/home/t/tecnico.crt", "/home/t/tecnico.key"}};
    TPrinterEntry plain{"Depósito", "tcp://192.168.0.7:2001", br19200, protocol_Extended, {}};
    return {usb, shop, plain};
}

TEST(PrinterList, IsReadBackWholeFromTheFile)
{
    TTempDir dir;
    TUserStore store(dir.File("registry.ini"));
    ASSERT_TRUE(store.Load());
    ASSERT_TRUE(StorePrinterList(store, Bench()));
    ASSERT_TRUE(store.Save());

    TUserStore again(dir.File("registry.ini"));
    ASSERT_TRUE(again.Load());
    // Starting at −1 shows that LoadPrinterList really writes the count, here 0.
    int unreadable = -1;
    EXPECT_EQ(LoadPrinterList(again, &unreadable), Bench());
    EXPECT_EQ(unreadable, 0);
    // A person can read and mend the file: speeds in bit/s, paths as typed.
    const std::string text = ReadFileText(dir.File("registry.ini"));
    // Sucursal Centro is the second entry and lands in section Printers\2, so sections count from
    // 1, and CA is the first key of that section.
    EXPECT_NE(text.find("[Printers\\2]\nCA=/home/t/ca.pem\n"), std::string::npos) << text;
    EXPECT_NE(text.find("Speed=115200"), std::string::npos) << text;
}

TEST(PrinterList, ShrinkingLeavesNoPrinterBehind)
{
    TTempDir dir;
    TUserStore store(dir.File("registry.ini"));
    ASSERT_TRUE(StorePrinterList(store, Bench()));
    std::vector<TPrinterEntry> one = {Bench()[2]};
    // Storing one entry over three must remove the old sections as well; the checks below look for
    // text from the first entry and for its certificate.
    ASSERT_TRUE(StorePrinterList(store, one));
    ASSERT_TRUE(store.Save());

    TUserStore again(dir.File("registry.ini"));
    ASSERT_TRUE(again.Load());
    EXPECT_EQ(LoadPrinterList(again), one);
    const std::string text = ReadFileText(dir.File("registry.ini"));
    EXPECT_EQ(text.find("Caja 1"), std::string::npos) << text;
    EXPECT_EQ(text.find("ca.pem"), std::string::npos) << text;
}

TEST(PrinterList, AnEntryMendedBadlyIsLeftOutAndCounted)
{
    TTempDir dir;
    TUserStore store(dir.File("registry.ini"));
    ASSERT_TRUE(StorePrinterList(store, Bench()));
    // Caja 1 gets a speed that is not a number, and Depósito gets 14400, which LoadPrinterList
    // also refuses. Only Sucursal Centro is read, and the count is 2.
    store.WriteString("Printers\\1", "Speed", "rapido");
    store.WriteInteger("Printers\\3", "Speed", 14400);
    int unreadable = 0;
    const std::vector<TPrinterEntry> read = LoadPrinterList(store, &unreadable);
    ASSERT_EQ(read.size(), 1u);
    EXPECT_EQ(read[0].name, "Sucursal Centro");
    EXPECT_EQ(unreadable, 2);
}

struct ProblemCase {
    const char* name;
    TPrinterEntry printer;
    const char* problem;  // a piece of the reason; empty: none
};

class PrinterProblem : public ::testing::TestWithParam<ProblemCase> {};

TEST_P(PrinterProblem, SaysWhatKeepsItOut)
{
    // Problems are judged against Bench(), so name and port clashes are clashes with its three
    // entries.
    const std::string problem = PrinterEntryProblem(GetParam().printer, Bench());
    // An empty expected problem means none may be reported; otherwise the expected text only has
    // to appear inside the reason.
    if (*GetParam().problem == '\0')
        EXPECT_EQ(problem, "");
    else
        EXPECT_NE(problem.find(GetParam().problem), std::string::npos) << problem;
}

// "CAJA 1" clashes with "Caja 1" despite the different case; the taken port is the one of
// Depósito; an RFC 2217 address without a port number is not understood.
INSTANTIATE_TEST_SUITE_P(Entries, PrinterProblem, ::testing::Values(
    ProblemCase{"fine", Printer("Caja 9", "/dev/ttyUSB3"), ""},
    ProblemCase{"no name", Printer("", "/dev/ttyUSB3"), "necesita un nombre"},
    ProblemCase{"name taken in another case", Printer("CAJA 1", "/dev/ttyUSB3"), "ya hay una impresora llamada «Caja 1»"},
    ProblemCase{"no port", Printer("Caja 9", ""), "falta el puerto"},
    ProblemCase{"port taken", Printer("Caja 9", "tcp://192.168.0.7:2001"), "ya es el de «Depósito»"},
    ProblemCase{"address without port", Printer("Caja 9", "rfc2217://caja9.local"), "no se entiende"},
    ProblemCase{"line break in name", Printer("Caja\n9", "/dev/ttyUSB3"), "saltos de línea"}),
    testing::NamedBy([](const ProblemCase& c) { return c.name; }));

} // namespace
} // namespace kelt
