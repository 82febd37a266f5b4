// A printer behind a network serial server: kelt-cli reaching the emulator's
// pseudo-terminal through the real ser2net on 127.0.0.1, over RFC 2217, raw
// TCP and TLS with client certificates.

#include <gtest/gtest.h>

#include <chrono>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <thread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "cli_process.h"
#include "taken_commands.h"
#include "link/link_timeouts.h"
#include "ser2net_server.h"
#include "sim/sim_command.h"
#include "sim_harness.h"
#include "temp_dir.h"

namespace kelt::testing {
namespace {

using namespace std::chrono_literals;
using TKind = TSer2net::TKind;

class NetworkPort : public ::testing::Test {
protected:
    virtual TSimOptions Options() const { return AtLineSpeed(); }

    void SetUp() override
    {
        sim_ = std::make_unique<TSimHarness>(Options());
        ASSERT_TRUE(sim_->Start());
    }

    std::map<std::string, std::string> Env() const
    {
        return {{"XDG_CONFIG_HOME", dir_.File("config")}, {"TMPDIR", dir_.Path()}};
    }
    TCliResult Run(const std::string& port, const std::string& baud, std::vector<std::string> args) const
    {
        args.insert(args.begin(), {"--port", port, "--baud", baud});
        return RunCli(args, Env());
    }

    TSimulator& Sim() { return sim_->Sim(); }

    TTempDir dir_;
    std::unique_ptr<TSimHarness> sim_;
    TSer2net server_{dir_.Path()};
};

TEST_F(NetworkPort, StatusOverRfc2217)
{
    ASSERT_TRUE(server_.Start(sim_->SlavePath(), TKind::Rfc2217));
    const TCliResult result = Run(server_.Address(), "9600", {"status"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_NE(result.out.find("Estado fiscal:     C000"), std::string::npos) << result.out;
    EXPECT_NE(result.out.find(server_.Address()), std::string::npos) << result.out;
}

TEST_F(NetworkPort, SampleTicketOverRfc2217)
{
    ASSERT_TRUE(server_.Start(sim_->SlavePath(), TKind::Rfc2217));
    const TCliResult result = Run(server_.Address(), "9600", {"sample", "ticket", "--complete"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    const auto printed = Sim().Printer().With([](const TPrinterData& d) { return d.printed; });
    ASSERT_EQ(printed.size(), 1u);
    EXPECT_NE(printed[0].find("descripcion pago"), std::string::npos) << printed[0];
    EXPECT_EQ(Codes(Sim()).back(), 0x0A06);
}

// A bitmap is full of 0xFF bytes: each must cross telnet doubled and arrive single.
TEST_F(NetworkPort, LogoOverRfc2217)
{
    ASSERT_TRUE(server_.Start(sim_->SlavePath(), TKind::Rfc2217));
    const TCliResult result = Run(server_.Address(), "9600",
                                  {"logo", "upload", KELT_BMP_FIXTURES "/logo_576x120_1bit.bmp", "--quality", "1"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    const auto [loaded, width, height] = Sim().Printer().With(
        [](const TPrinterData& d) { return std::tuple{d.userLogo, d.logoWidth, d.logoHeight}; });
    EXPECT_TRUE(loaded);
    EXPECT_EQ(width, 576);
    EXPECT_EQ(height, 120);
    const auto codes = Codes(Sim());
    EXPECT_EQ(std::count(codes.begin(), codes.end(), 0x0531), 12);
}

// The speed asked for is set on the server's line: at the wrong one the
// printer hears only noise and stays silent, at its own it answers.
TEST_F(NetworkPort, TheSpeedReachesTheFarLine)
{
    ASSERT_TRUE(server_.Start(sim_->SlavePath(), TKind::Rfc2217));
    const TCliResult wrong = Run(server_.Address(), "19200", {"status"});
    EXPECT_EQ(wrong.exitCode, 2);
    EXPECT_NE(wrong.err.find("Time Out"), std::string::npos) << wrong.err;
    EXPECT_TRUE(Sim().Record().Frames().empty());

    const TCliResult right = Run(server_.Address(), "9600", {"status"});
    EXPECT_EQ(right.exitCode, 0) << right.err;
    EXPECT_EQ(Sim().Record().Frames().size(), 1u);
}

// The search on a port of the server sets each speed on the far line in
// turn, so the printer is found at its own speed, not at the first tried.
TEST_F(NetworkPort, TheSearchFindsThePrinterAtItsOwnSpeedOverRfc2217)
{
    ASSERT_TRUE(Sim().SetBaud(115200));
    ASSERT_TRUE(server_.Start(sim_->SlavePath(), TKind::Rfc2217));
    auto env = Env();
    env["KELT_DEVICE_USB"] = dir_.File("no-usb");
    env["KELT_DEVICE_COM2"] = server_.Address();
    for (int n = 1; n <= 16; ++n)
        if (n != 2)
            env["KELT_DEVICE_COM" + std::to_string(n)] = dir_.File("no-com" + std::to_string(n));
    const TCliResult found = RunCli({"--json", "autodetect"}, env);
    ASSERT_EQ(found.exitCode, 0) << found.err;
    EXPECT_NE(found.out.find("\"port\":\"Com2\""), std::string::npos) << found.out;
    EXPECT_NE(found.out.find("\"baud\":115200"), std::string::npos) << found.out;
    // The current pair, then Com2 at 9600 (silence), then at 115200.
    EXPECT_NE(found.out.find("\"attempts\":3"), std::string::npos) << found.out;
}

TEST_F(NetworkPort, StatusOverRawTcp)
{
    ASSERT_TRUE(server_.Start(sim_->SlavePath(), TKind::Tcp));
    const TCliResult result = Run(server_.Address(), "9600", {"status"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_NE(result.out.find("Estado fiscal:     C000"), std::string::npos) << result.out;
}

// Nothing listening: no such port. A server whose port another client holds
// takes the connection and closes it: the port is in use.
TEST_F(NetworkPort, RefusedIsNotFoundAndBusyIsInUse)
{
    const TCliResult nobody = Run("rfc2217://127.0.0.1:" + std::to_string(FreeLocalPort()), "9600", {"status"});
    EXPECT_EQ(nobody.exitCode, 2);
    EXPECT_NE(nobody.err.find("Puerto COM inválido"), std::string::npos) << nobody.err;

    for (TKind kind : {TKind::Rfc2217, TKind::Tcp}) {
        TSer2net server(dir_.Path());
        ASSERT_TRUE(server.Start(sim_->SlavePath(), kind));
        const int holder = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<uint16_t>(server.Port()));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ASSERT_EQ(::connect(holder, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        std::this_thread::sleep_for(100ms);
        const TCliResult busy = Run(server.Address(), "9600", {"status"});
        ::close(holder);
        EXPECT_EQ(busy.exitCode, 2) << server.Address();
        EXPECT_NE(busy.err.find("Puerto COM en uso"), std::string::npos) << server.Address() << "\n" << busy.err;
    }
}

class NetworkPortTls : public NetworkPort {
protected:
    void SetUp() override
    {
        NetworkPort::SetUp();
        ASSERT_TRUE(certificates_.Make());
    }
    TTestCertificates certificates_{dir_.Path()};
};

TEST_F(NetworkPortTls, ClientCertificateAcceptedOverRfc2217AndRawTls)
{
    for (TKind kind : {TKind::Rfc2217, TKind::Tcp}) {
        TSer2net server(dir_.Path());
        ASSERT_TRUE(server.Start(sim_->SlavePath(), kind, &certificates_));
        const TCliResult result = Run(server.Address(), "9600",
                                      {"--tls-ca", certificates_.Ca(), "--tls-cert", certificates_.ClientCert(),
                                       "--tls-key", certificates_.ClientKey(), "status"});
        EXPECT_EQ(result.exitCode, 0) << server.Address() << "\n" << result.err;
    }
    EXPECT_EQ(Sim().Record().Frames().size(), 2u);
}

TEST_F(NetworkPortTls, MissingClientCertificateIsRefused)
{
    ASSERT_TRUE(server_.Start(sim_->SlavePath(), TKind::Rfc2217, &certificates_));
    const TCliResult result = Run(server_.Address(), "9600", {"--tls-ca", certificates_.Ca(), "status"});
    EXPECT_EQ(result.exitCode, 2);
    EXPECT_NE(result.err.find("Puerto COM en uso"), std::string::npos) << result.err;
    EXPECT_TRUE(Sim().Record().Frames().empty());
}

TEST_F(NetworkPortTls, ServerNotSignedByTheTrustedCaIsRefused)
{
    ASSERT_TRUE(server_.Start(sim_->SlavePath(), TKind::Rfc2217, &certificates_));
    const TCliResult result = Run(server_.Address(), "9600",
                                  {"--tls-ca", certificates_.OtherCa(), "--tls-cert", certificates_.ClientCert(),
                                   "--tls-key", certificates_.ClientKey(), "status"});
    EXPECT_EQ(result.exitCode, 2);
    EXPECT_NE(result.err.find("Puerto COM en uso"), std::string::npos) << result.err;
    EXPECT_TRUE(Sim().Record().Frames().empty());
}

// The README's own setting: the port's address in [Devices] and its files in
// [Tls\ComN] of the user's registry.ini, read back and used with no option
// naming them. The same files swapped do not open the port.
TEST_F(NetworkPortTls, TheStoredFilesOfThePortAreUsed)
{
    ASSERT_TRUE(server_.Start(sim_->SlavePath(), TKind::Rfc2217, &certificates_));
    auto store = [&](const std::string& certificate, const std::string& key) {
        std::filesystem::create_directories(dir_.File("config/kelt"));
        std::ofstream(dir_.File("config/kelt/registry.ini"))
            << "[Devices]\nCom3=" << server_.Address() << "\n\n[Tls\\Com3]\nCA=" << certificates_.Ca()
            << "\nCertificate=" << certificate << "\nKey=" << key << "\n";
    };
    store(certificates_.ClientCert(), certificates_.ClientKey());
    const TCliResult stored = Run("Com3", "9600", {"status"});
    EXPECT_EQ(stored.exitCode, 0) << stored.err;
    EXPECT_EQ(Sim().Record().Frames().size(), 1u);

    store(certificates_.ClientKey(), certificates_.ClientCert());
    const TCliResult swapped = Run("Com3", "9600", {"status"});
    EXPECT_EQ(swapped.exitCode, 2) << swapped.err;
    EXPECT_EQ(Sim().Record().Frames().size(), 1u);
}

class NetworkPortPaced : public NetworkPort {
protected:
    TSimOptions Options() const override
    {
        // Paced as every emulator is; said here since the timing is the point.
        TSimOptions options = AtLineSpeed();
        options.pace = true;
        return options;
    }
};

// The server dies in the middle of a document: the line error comes as soon
// as the connection is seen gone, well within the read time-out, never a hang.
TEST_F(NetworkPortPaced, ServerKilledMidExchangeEndsWithALineError)
{
    ASSERT_TRUE(server_.Start(sim_->SlavePath(), TKind::Rfc2217));
    TCliProcess sample({"--port", server_.Address(), "--baud", "9600", "sample", "ticket", "--complete"}, Env());
    ASSERT_TRUE(sample.Started());
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (Sim().Record().Frames().size() < 3 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(5ms);
    ASSERT_GE(Sim().Record().Frames().size(), 3u);
    const auto killed = std::chrono::steady_clock::now();
    server_.Kill();
    const TCliResult result = sample.Finish(20);
    const auto took = std::chrono::steady_clock::now() - killed;
    EXPECT_EQ(result.exitCode, 2) << result.err;
    EXPECT_LT(took, std::chrono::milliseconds(TLinkTimeouts{}.readMs)) << result.err;
}

} // namespace
} // namespace kelt::testing
