// A printer behind a network serial server: kelt-cli reaching the emulator's
// pseudo-terminal through the real ser2net on 127.0.0.1, over RFC 2217, raw
// TCP and TLS with client certificates.

#include <gtest/gtest.h>

#include <chrono>
#include <algorithm>
#include <functional>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "cli_process.h"
#include "taken_commands.h"
#include "link/link_timeouts.h"
#include "case_name.h"
#include "full_listener.h"
#include "ser2net_server.h"
#include "server_peer.h"
#include "sim/sim_command.h"
#include "sim_harness.h"
#include "temp_dir.h"

namespace kelt::testing {
namespace {

using namespace std::chrono_literals;
using TKind = TSer2net::TKind;

// Each test gets its own temporary directory, an emulator started in SetUp and a ser2net rooted in
// that directory. server_ is declared after dir_ because members are built in declaration order,
// so dir_.Path() already exists when server_ is built. They are destroyed in reverse order:
// server_ first, then sim_, then dir_.
class NetworkPort : public ::testing::Test {
protected:
    // This is virtual so a subclass can change the emulator's options. It is called from SetUp,
    // not from the constructor, so the subclass's override is the one that runs.
    virtual TSimOptions Options() const { return AtLineSpeed(); }

    void SetUp() override
    {
        // sim_ is a pointer so that it can be built here, after construction, with whatever
        // Options() returns. The ASSERT ends the test at once if the emulator does not start.
        sim_ = std::make_unique<TSimHarness>(Options());
        ASSERT_TRUE(sim_->Start());
    }

    std::map<std::string, std::string> Env() const
    {
        // The CLI's configuration and temporary files are pointed into this test's directory, so
        // stored settings such as config/kelt/registry.ini never carry over from one test to
        // another.
        return {{"XDG_CONFIG_HOME", dir_.File("config")}, {"TMPDIR", dir_.Path()}};
    }
    TCliResult Run(const std::string& port, const std::string& baud, std::vector<std::string> args) const
    {
        // Port and speed go in front as global options, e.g. Run("Com3", "9600", {"status"}) runs
        // the CLI with --port Com3 --baud 9600 status.
        args.insert(args.begin(), {"--port", port, "--baud", baud});
        return RunCli(args, Env());
    }

    TSimulator& Sim() { return sim_->Sim(); }

    TTempDir dir_;
    std::unique_ptr<TSimHarness> sim_;
    // Nothing is started here; each test starts the server with the kind it needs, and some tests
    // build their own TSer2net instead.
    TSer2net server_{dir_.Path()};
};

TEST_F(NetworkPort, StatusOverRfc2217)
{
    // The server is started on the emulator's pty with RFC 2217; if it fails to start, every later
    // step would be meaningless.
    ASSERT_TRUE(server_.Start(sim_->SlavePath(), TKind::Rfc2217));
    // 9600 is the speed the emulator answers at under AtLineSpeed(), as TheSpeedReachesTheFarLine
    // checks.
    const TCliResult result = Run(server_.Address(), "9600", {"status"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_NE(result.out.find("Estado fiscal:     C000"), std::string::npos) << result.out;
    // The status text names the port it used, so the server's address must appear in it.
    EXPECT_NE(result.out.find(server_.Address()), std::string::npos) << result.out;
}

TEST_F(NetworkPort, SampleTicketOverRfc2217)
{
    ASSERT_TRUE(server_.Start(sim_->SlavePath(), TKind::Rfc2217));
    const TCliResult result = Run(server_.Address(), "9600", {"sample", "ticket", "--complete"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    // The printed documents are copied out through With; exactly one ticket is expected.
    const auto printed = Sim().Printer().With([](const TPrinterData& d) { return d.printed; });
    ASSERT_EQ(printed.size(), 1u);
    EXPECT_NE(printed[0].find("descripcion pago"), std::string::npos) << printed[0];
    // The last command the emulator decoded must carry code 0x0A06.
    EXPECT_EQ(Codes(Sim()).back(), 0x0A06);
}

// A bitmap is full of 0xFF bytes: each must cross telnet doubled and arrive single.
TEST_F(NetworkPort, LogoOverRfc2217)
{
    ASSERT_TRUE(server_.Start(sim_->SlavePath(), TKind::Rfc2217));
    const TCliResult result = Run(server_.Address(), "9600",
                                  {"logo", "upload", KELT_BMP_FIXTURES "/logo_576x120_1bit.bmp", "--quality", "1"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    // With returns a tuple that is unpacked by structured binding.
    const auto [loaded, width, height] = Sim().Printer().With(
        [](const TPrinterData& d) { return std::tuple{d.userLogo, d.logoWidth, d.logoHeight}; });
    EXPECT_TRUE(loaded);
    EXPECT_EQ(width, 576);
    EXPECT_EQ(height, 120);
    // Codes keeps only the frames that decode as commands, in the order they arrived.
    const auto codes = Codes(Sim());
    EXPECT_EQ(std::count(codes.begin(), codes.end(), 0x0531), 12);
}

// The speed asked for is set on the server's line: at the wrong one the
// printer hears only noise and stays silent, at its own it answers.
TEST_F(NetworkPort, TheSpeedReachesTheFarLine)
{
    ASSERT_TRUE(server_.Start(sim_->SlavePath(), TKind::Rfc2217));
    // At 19200 the CLI must give up with exit code 2 and a "Time Out" message.
    const TCliResult wrong = Run(server_.Address(), "19200", {"status"});
    EXPECT_EQ(wrong.exitCode, 2);
    EXPECT_NE(wrong.err.find("Time Out"), std::string::npos) << wrong.err;
    // The emulator recorded no frame at all, so nothing it heard at the wrong speed counted as a
    // command.
    EXPECT_TRUE(Sim().Record().Frames().empty());

    // The same server is reused with the right speed. One recorded frame in total shows that the
    // earlier run added none.
    const TCliResult right = Run(server_.Address(), "9600", {"status"});
    EXPECT_EQ(right.exitCode, 0) << right.err;
    EXPECT_EQ(Sim().Record().Frames().size(), 1u);
}

// The search on a port of the server sets each speed on the far line in
// turn, so the printer is found at its own speed, not at the first tried.
TEST_F(NetworkPort, TheSearchFindsThePrinterAtItsOwnSpeedOverRfc2217)
{
    // The emulator moves to 115200 before the server starts, so the search cannot succeed at the
    // first speed it tries.
    ASSERT_TRUE(Sim().SetBaud(115200));
    ASSERT_TRUE(server_.Start(sim_->SlavePath(), TKind::Rfc2217));
    auto env = Env();
    // The USB device points at a file that does not exist, so the search finds nothing there.
    env["KELT_DEVICE_USB"] = dir_.File("no-usb");
    env["KELT_DEVICE_COM2"] = server_.Address();
    // Every COM name from 1 to 16 except 2 points at a missing file, which leaves Com2, the
    // server, as the only port that can answer.
    for (int n = 1; n <= 16; ++n)
        if (n != 2)
            env["KELT_DEVICE_COM" + std::to_string(n)] = dir_.File("no-com" + std::to_string(n));
    // RunCli is called directly because autodetect takes no --port or --baud.
    const TCliResult found = RunCli({"--json", "autodetect"}, env);
    ASSERT_EQ(found.exitCode, 0) << found.err;
    EXPECT_NE(found.out.find("\"port\":\"Com2\""), std::string::npos) << found.out;
    EXPECT_NE(found.out.find("\"baud\":115200"), std::string::npos) << found.out;
    // The current pair, then Com2 at 9600 (silence), then at 115200.
    EXPECT_NE(found.out.find("\"attempts\":3"), std::string::npos) << found.out;
}

TEST_F(NetworkPort, StatusOverRawTcp)
{
    // This is the same status check over plain TCP, with no RFC 2217 layer in between.
    ASSERT_TRUE(server_.Start(sim_->SlavePath(), TKind::Tcp));
    const TCliResult result = Run(server_.Address(), "9600", {"status"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_NE(result.out.find("Estado fiscal:     C000"), std::string::npos) << result.out;
}

// Nothing listening says so, with the causes that fit a server; a server
// whose port another client holds takes the connection and closes it.
TEST_F(NetworkPort, NothingListeningAndAPortHeldByAnotherClientSaySo)
{
    // The test expects a connection to this port to be refused.
    const std::string nobodyThere = "127.0.0.1:" + std::to_string(FreeLocalPort());
    const TCliResult nobody = Run("rfc2217://" + nobodyThere, "9600", {"status"});
    EXPECT_EQ(nobody.exitCode, 2);
    EXPECT_NE(nobody.err.find("El servidor " + nobodyThere + " rechazó la conexión"), std::string::npos) << nobody.err;
    EXPECT_NE(nobody.err.find("ser2net no está en marcha"), std::string::npos) << nobody.err;
    // A refused network connection must not bring up USB or COM-port causes.
    EXPECT_EQ(nobody.err.find("USB"), std::string::npos) << nobody.err;
    EXPECT_EQ(nobody.err.find("Puerto COM"), std::string::npos) << nobody.err;

    for (TKind kind : {TKind::Rfc2217, TKind::Tcp}) {
        // This is a local server, rebuilt for each kind and destroyed at the end of each loop
        // pass.
        TSer2net server(dir_.Path());
        ASSERT_TRUE(server.Start(sim_->SlavePath(), kind));
        // A first client connects and keeps its connection open, so the server's port is already
        // taken when the CLI arrives.
        const int holder = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<uint16_t>(server.Port()));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ASSERT_EQ(::connect(holder, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        // The pause lets the server settle the holder's connection before the CLI connects.
        std::this_thread::sleep_for(100ms);
        const TCliResult busy = Run(server.Address(), "9600", {"status"});
        ::close(holder);
        // The address is streamed with the failure so it shows which kind failed.
        EXPECT_EQ(busy.exitCode, 2) << server.Address();
        EXPECT_NE(busy.err.find("aceptó la conexión y la cerró"), std::string::npos) << server.Address() << "\n" << busy.err;
        EXPECT_NE(busy.err.find("otro cliente tiene la impresora"), std::string::npos) << busy.err;
    }
}

// Each way a network port fails reaches the technician with its own cause,
// the server named, the causes that fit and no word of USB adapters; within
// the open's budget and a margin, with the program's memory bounded.
struct FailureCase {
    // The name is used both by PrintTo and as the test name's suffix.
    const char* name;
    // Starts what the case needs; the port's address.
    std::function<std::string(TSimHarness& sim, std::unique_ptr<TServerPeer>& peer, TFullListener& full)> server;
    // Every one of these phrases must appear in stderr.
    std::vector<std::string> said;
    // This is the value expected in the JSON line_fault field on stdout.
    const char* fault;
    // PrintTo lets gtest show a failing case by its name instead of dumping its bytes.
    friend void PrintTo(const FailureCase& c, std::ostream* out) { *out << c.name; }
};

// The peer goes into the caller's slot, so it outlives this call. If it fails to start, a fixed
// address on port 1 is returned instead of aborting.
std::string Peer(std::unique_ptr<TServerPeer>& peer, TServerPeer::TOptions options, const char* scheme = nullptr)
{
    peer = std::make_unique<TServerPeer>(std::move(options));
    if (!peer->Start())
        return "rfc2217://127.0.0.1:1";
    return scheme ? scheme + std::string("://127.0.0.1:") + std::to_string(peer->Port()) : peer->Address();
}

// Only the behaviour at connect and the reply to line settings are set; settings default to
// Confirm.
TServerPeer::TOptions PeerAt(TServerPeer::TAtConnect atConnect, TServerPeer::TSettings settings = TServerPeer::TSettings::Confirm)
{
    TServerPeer::TOptions options;
    options.atConnect = atConnect;
    options.settings = settings;
    return options;
}

class NetworkPortFailure : public NetworkPort, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(NetworkPortFailure, SaysWhyWithinTheBudget)
{
    const FailureCase& c = GetParam();
    std::unique_ptr<TServerPeer> peer;
    TFullListener full;
    // The server side is set up before the clock starts, so the time measured covers only the CLI
    // run.
    const std::string address = c.server(*sim_, peer, full);
    const auto begun = std::chrono::steady_clock::now();
    // --json makes stdout carry the line_fault field checked below.
    const TCliResult result = Run(address, "9600", {"--json", "status"});
    const auto took = std::chrono::steady_clock::now() - begun;

    EXPECT_EQ(result.exitCode, 2) << result.err;
    for (const std::string& words : c.said)
        EXPECT_NE(result.err.find(words), std::string::npos) << words << "\n" << result.err;
    EXPECT_EQ(result.err.find("USB"), std::string::npos) << result.err;
    EXPECT_NE(result.out.find(std::string("\"line_fault\":\"") + c.fault + "\""), std::string::npos) << result.out;
    // This is written as the open's budget plus a margin, six seconds in all.
    EXPECT_LT(took, 3s + 3s);
    // peakKb must stay under 64 × 1024 = 65536 KB, that is 64 MiB.
    EXPECT_LT(result.peakKb, 64 * 1024);
}

using TAt = TServerPeer::TAtConnect;
using TSettings = TServerPeer::TSettings;

INSTANTIATE_TEST_SUITE_P(
    Causes, NetworkPortFailure,
    ::testing::Values(
        FailureCase{"NameNotResolved",
                    [](TSimHarness&, std::unique_ptr<TServerPeer>&, TFullListener&) {
                        // The reserved .invalid top-level domain never resolves.
                        return std::string("rfc2217://impresora.invalid:3001");
                    },
                    {"No se encuentra el servidor impresora.invalid", "el nombre está mal escrito"},
                    "NameNotResolved"},
        FailureCase{"HostUnreachable",
                    // The kernel has no route for TCP to a multicast group.
                    [](TSimHarness&, std::unique_ptr<TServerPeer>&, TFullListener&) {
                        return std::string("tcp://224.0.0.1:3001");
                    },
                    {"No se llega al servidor 224.0.0.1:3001", "el PC está apagado o fuera de la red"},
                    "HostUnreachable"},
        FailureCase{"ConnectTimedOut",
                    [](TSimHarness&, std::unique_ptr<TServerPeer>&, TFullListener& full) {
                        // The case expects a connect to the test's listener to time out rather
                        // than be refused.
                        return "rfc2217://127.0.0.1:" + std::to_string(full.Port());
                    },
                    {"no respondió a la conexión", "cortafuegos"},
                    "ConnectTimedOut"},
        FailureCase{"ServerFlooding",
                    [](TSimHarness&, std::unique_ptr<TServerPeer>& peer, TFullListener&) {
                        // The peer sends data without pause as soon as the client connects.
                        return Peer(peer, PeerAt(TAt::StreamData));
                    },
                    {"envía datos sin pausa", "no es el de la impresora"},
                    "ServerFlooding"},
        FailureCase{"NoRfc2217",
                    [](TSimHarness&, std::unique_ptr<TServerPeer>& peer, TFullListener&) {
                        return Peer(peer, PeerAt(TAt::Silent));
                    },
                    {"no respondió al pedido de controlar el puerto serie (RFC 2217)", "pruebe tcp://"},
                    "LineSettingsUnconfirmed"},
        FailureCase{"AnotherSpeed",
                    [](TSimHarness&, std::unique_ptr<TServerPeer>& peer, TFullListener&) {
                        // The peer serves but confirms 19200 when 9600 was asked for.
                        return Peer(peer, PeerAt(TAt::Serve, TSettings::ConfirmOtherSpeed));
                    },
                    {"puso la línea a otra velocidad: se pidieron 9600 bit/s y confirmó 19200 bit/s"},
                    "SpeedNotConfirmed"},
        FailureCase{"TlsHandshakeStalls",
                    [](TSimHarness&, std::unique_ptr<TServerPeer>& peer, TFullListener&) {
                        // The same silent peer behind a TLS scheme never answers the handshake.
                        return Peer(peer, PeerAt(TAt::Silent), "rfc2217+tls");
                    },
                    {"no completó el saludo TLS", "ese puerto no usa TLS"},
                    "TlsHandshakeStalled"},
        FailureCase{"ConnectionLostMidAnswer",
                    [](TSimHarness& sim, std::unique_ptr<TServerPeer>& peer, TFullListener&) {
                        TServerPeer::TOptions options;
                        // With a device set, the peer relays to the emulator's pty, so the
                        // exchange really starts before the close.
                        options.device = sim.SlavePath();
                        options.closeAfterLineBytes = 4;  // the ACK and the answer's first bytes
                        return Peer(peer, options);
                    },
                    {"Se perdió la conexión con el servidor 127.0.0.1:", "ser2net se detuvo"},
                    "ConnectionLost"}),
    NamedBy([](const FailureCase& c) { return c.name; }));

// The traffic log keeps why: the port that would not open, the line lost.
TEST_F(NetworkPort, TheTrafficLogRecordsWhy)
{
    // Both runs write to this same log file inside the test directory.
    const std::string log = dir_.File("KELT_FP.log");
    const std::string nobodyThere = "127.0.0.1:" + std::to_string(FreeLocalPort());
    EXPECT_EQ(Run("rfc2217://" + nobodyThere, "9600", {"--log", log, "status"}).exitCode, 2);
    std::ifstream refused(log);
    const std::string refusedText((std::istreambuf_iterator<char>(refused)), std::istreambuf_iterator<char>());
    // The log line names the ConnectionRefused fault and the address in parentheses.
    EXPECT_NE(refusedText.find("No se pudo abrir el puerto: ConnectionRefused (" + nobodyThere + ")"), std::string::npos)
        << refusedText;

    TServerPeer::TOptions options;
    options.device = sim_->SlavePath();
    options.closeAfterLineBytes = 4;
    // This peer closes after 4 line bytes, so the answer is cut short and the read fails.
    TServerPeer peer(options);
    ASSERT_TRUE(peer.Start());
    EXPECT_EQ(Run(peer.Address(), "9600", {"--log", log, "status"}).exitCode, 2);
    std::ifstream lost(log);
    const std::string lostText((std::istreambuf_iterator<char>(lost)), std::istreambuf_iterator<char>());
    // The read error is logged with a CRLF line ending.
    EXPECT_NE(lostText.find("Error de lectura\r\n"), std::string::npos) << lostText;
    // The line fault is logged with the peer's own port, which is known only after Start.
    EXPECT_NE(lostText.find("Falla de la línea: ConnectionLost (127.0.0.1:" + std::to_string(peer.Port()) + ")"),
              std::string::npos)
        << lostText;
}

// Certificates are made after the base SetUp. certificates_ is built with dir_.Path() safely,
// because the base subobject, and so dir_, is built before derived members.
class NetworkPortTls : public NetworkPort {
protected:
    void SetUp() override
    {
        NetworkPort::SetUp();
        // If the certificates cannot be made, every test in this fixture stops here.
        ASSERT_TRUE(certificates_.Make());
    }
    TTestCertificates certificates_{dir_.Path()};
};

TEST_F(NetworkPortTls, ClientCertificateAcceptedOverRfc2217AndRawTls)
{
    for (TKind kind : {TKind::Rfc2217, TKind::Tcp}) {
        TSer2net server(dir_.Path());
        // Passing the certificates makes the server speak TLS and ask for a client certificate.
        ASSERT_TRUE(server.Start(sim_->SlavePath(), kind, &certificates_));
        const TCliResult result = Run(server.Address(), "9600",
                                      {"--tls-ca", certificates_.Ca(), "--tls-cert", certificates_.ClientCert(),
                                       "--tls-key", certificates_.ClientKey(), "status"});
        EXPECT_EQ(result.exitCode, 0) << server.Address() << "\n" << result.err;
    }
    // Two frames means one status command reached the emulator for each kind.
    EXPECT_EQ(Sim().Record().Frames().size(), 2u);
}

TEST_F(NetworkPortTls, MissingClientCertificateIsRefused)
{
    ASSERT_TRUE(server_.Start(sim_->SlavePath(), TKind::Rfc2217, &certificates_));
    // Only the CA is given; there is no client certificate or key.
    const TCliResult result = Run(server_.Address(), "9600", {"--tls-ca", certificates_.Ca(), "status"});
    EXPECT_EQ(result.exitCode, 2);
    EXPECT_NE(result.err.find("no aceptó nuestro certificado"), std::string::npos) << result.err;
    EXPECT_NE(result.err.find("pidió un certificado de cliente y este puerto no tiene ninguno"), std::string::npos)
        << result.err;
    // No frame means nothing crossed to the emulator before the refusal.
    EXPECT_TRUE(Sim().Record().Frames().empty());
}

TEST_F(NetworkPortTls, ServerNotSignedByTheTrustedCaIsRefused)
{
    ASSERT_TRUE(server_.Start(sim_->SlavePath(), TKind::Rfc2217, &certificates_));
    const std::string log = dir_.File("KELT_FP.log");
    // The unrelated CA is given as the trust anchor while the client's own certificate and key are
    // correct.
    const TCliResult result = Run(server_.Address(), "9600",
                                  {"--tls-ca", certificates_.OtherCa(), "--tls-cert", certificates_.ClientCert(),
                                   "--tls-key", certificates_.ClientKey(), "--log", log, "status"});
    EXPECT_EQ(result.exitCode, 2);
    // ser2net sends its CA with its certificate: the chain ends in a CA not ours.
    EXPECT_NE(result.err.find("El certificado del servidor " + server_.Address()), std::string::npos) << result.err;
    // The message quotes the CA file's path between «».
    EXPECT_NE(result.err.find("la CA «" + certificates_.OtherCa() + "»"), std::string::npos) << result.err;
    std::ifstream file(log);
    const std::string logged((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    EXPECT_NE(logged.find("No se pudo abrir el puerto: TlsServerNotTrusted (viene de una CA que no es la CA «" +
                          certificates_.OtherCa() + "»"),
              std::string::npos)
        << logged;
    EXPECT_TRUE(Sim().Record().Frames().empty());
}

// The README's own setting: the port's address in [Devices] and its files in
// [Tls\ComN] of the user's registry.ini, read back and used with no option
// naming them. The same files swapped do not open the port.
TEST_F(NetworkPortTls, TheStoredFilesOfThePortAreUsed)
{
    ASSERT_TRUE(server_.Start(sim_->SlavePath(), TKind::Rfc2217, &certificates_));
    // Each call rewrites registry.ini from scratch, because an ofstream truncates by default. In
    // C++ source "\\" is a single backslash, so the section is written as [Tls\Com3].
    auto store = [&](const std::string& certificate, const std::string& key) {
        std::filesystem::create_directories(dir_.File("config/kelt"));
        std::ofstream(dir_.File("config/kelt/registry.ini"))
            << "[Devices]\nCom3=" << server_.Address() << "\n\n[Tls\\Com3]\nCA=" << certificates_.Ca()
            << "\nCertificate=" << certificate << "\nKey=" << key << "\n";
    };
    store(certificates_.ClientCert(), certificates_.ClientKey());
    // The port is named only as Com3, and no TLS option is given; the address and files must come
    // from the stored file.
    const TCliResult stored = Run("Com3", "9600", {"status"});
    EXPECT_EQ(stored.exitCode, 0) << stored.err;
    EXPECT_EQ(Sim().Record().Frames().size(), 1u);

    // The key file is stored as Certificate and the certificate file as Key.
    store(certificates_.ClientKey(), certificates_.ClientCert());
    const TCliResult swapped = Run("Com3", "9600", {"status"});
    EXPECT_EQ(swapped.exitCode, 2) << swapped.err;
    // The count stays at 1, so the swapped run sent nothing to the emulator.
    EXPECT_EQ(Sim().Record().Frames().size(), 1u);
}

class NetworkPortPaced : public NetworkPort {
protected:
    // The base SetUp calls this override through the virtual Options().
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
    // TCliProcess runs the CLI in the background, so the server can be killed while it works.
    TCliProcess sample({"--port", server_.Address(), "--baud", "9600", "sample", "ticket", "--complete"}, Env());
    ASSERT_TRUE(sample.Started());
    // The test polls every 5 ms, for up to 10 s, until at least 3 frames have arrived, so the kill
    // lands in the middle of the document.
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (Sim().Record().Frames().size() < 3 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(5ms);
    ASSERT_GE(Sim().Record().Frames().size(), 3u);
    // Timing starts just before the kill, so only the time taken to notice the loss is measured.
    const auto killed = std::chrono::steady_clock::now();
    server_.Kill();
    const TCliResult result = sample.Finish(20);
    const auto took = std::chrono::steady_clock::now() - killed;
    EXPECT_EQ(result.exitCode, 2) << result.err;
    EXPECT_NE(result.err.find("Se perdió la conexión con el servidor 127.0.0.1:" + std::to_string(server_.Port())),
              std::string::npos)
        << result.err;
    // The CLI must end before one default read time-out has passed since the kill.
    EXPECT_LT(took, std::chrono::milliseconds(TLinkTimeouts{}.readMs)) << result.err;
}

} // namespace
} // namespace kelt::testing
