// A printer port on a network serial server, driven directly against small
// real servers on 127.0.0.1: the tests' own RFC 2217 peer, which records what
// the client sends and plays the server's and the printer's states; hostile
// servers that flood, keep silent or close; and openssl s_server with
// certificates made for each case. Every case ends within its budget and a
// margin, with the cause of a failure named, and memory stays bounded.

#include "platform/network_port.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "case_name.h"
#include "full_listener.h"
#include "openssl_server.h"
#include "peak_memory.h"
#include "ser2net_server.h"
#include "server_peer.h"
#include "temp_dir.h"
#include "test_certificates.h"

namespace kelt::testing {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using TAtConnect = TServerPeer::TAtConnect;
using TSettings = TServerPeer::TSettings;
using TKind = TServerPeer::TKind;

// Room for a busy machine beyond a budget; no speed is asserted.
constexpr auto kMargin = 2000ms;
// A process that kept what a flooding server sends would grow by gigabytes.
constexpr long kMemoryBoundKb = 64 * 1024;

// Builds a byte string from integers. Each value is cast to char, so values 128 to 255 such as
// 0xFF keep their bit pattern.
std::string Bytes(std::initializer_list<int> values)
{
    std::string out;
    for (int v : values)
        out.push_back(static_cast<char>(v));
    return out;
}

// Points into the string's own buffer, so it is valid only while that string lives unchanged.
const uint8_t* Raw(const std::string& s)
{
    return reinterpret_cast<const uint8_t*>(s.data());
}

// tcp:// as tls://, rfc2217:// as rfc2217+tls://.
std::string WithTls(const std::string& address)
{
    const size_t scheme = address.find("://");
    const std::string name = address.substr(0, scheme);
    return (name == "tcp" ? std::string("tls") : name + "+tls") + address.substr(scheme);
}

// The wait of one call, and the memory the process took meanwhile.
class TMeasure {
public:
    // Starts the clock, then resets the process's peak memory and takes it as the base. GrewKb
    // therefore reports only the peak reached after construction.
    TMeasure() : begun_(Clock::now())
    {
        ResetPeakMemory();
        base_ = PeakMemoryKb();
    }
    Clock::duration Took() const { return Clock::now() - begun_; }
    // This is the rise of the peak, not current use, so memory freed again still counts.
    long GrewKb() const { return PeakMemoryKb() - base_; }

private:
    Clock::time_point begun_;
    long base_ = 0;
};

// Gives the fault as its enum number followed by the detail, for gtest failure messages.
std::string FaultText(const TLineFailure& failure)
{
    return std::to_string(static_cast<int>(failure.fault)) + ": " + failure.detail;
}

// ---------------------------------------------------------------------------
// Opening against servers that do not serve.

struct OpenCase {
    // One open attempt: how the server behaves at connect and while the line is set, whether TLS
    // wraps the connection, and the result, fault and detail words the port must report.
    const char* name;
    TKind kind;
    TAtConnect atConnect;
    TSettings settings;
    bool tls;
    TDeviceOpenResult result;
    TLineFault fault;
    const char* detail;  // words the failure's detail holds
    friend void PrintTo(const OpenCase& c, std::ostream* out) { *out << c.name; }
};

// Fills a row field by field, so each table entry reads as one call with its name first.
OpenCase Open(const char* name, TKind kind, TAtConnect atConnect, TSettings settings, bool tls,
              TDeviceOpenResult result, TLineFault fault, const char* detail)
{
    OpenCase c;
    c.name = name;
    c.kind = kind;
    c.atConnect = atConnect;
    c.settings = settings;
    c.tls = tls;
    c.result = result;
    c.fault = fault;
    c.detail = detail;
    return c;
}

class OpenAgainstAServer : public ::testing::TestWithParam<OpenCase> {};

TEST_P(OpenAgainstAServer, EndsWithinItsBudgetAndNamesTheCause)
{
    const OpenCase& c = GetParam();
    TServerPeer::TOptions options;
    options.kind = c.kind;
    options.atConnect = c.atConnect;
    options.settings = c.settings;
    TServerPeer server(options);
    ASSERT_TRUE(server.Start());

    TNetworkPort port;
    // The measure starts after the server is up, so only Open is timed and weighed.
    const TMeasure measure;
    const TDeviceOpenResult result =
        port.Open(c.tls ? WithTls(server.Address()) : server.Address(), true, 9600);
    // The time is taken before any check, so gtest's own work is not counted.
    const auto took = measure.Took();

    EXPECT_EQ(result, c.result);
    EXPECT_EQ(port.LastFailure().fault, c.fault) << FaultText(port.LastFailure());
    // Searching for an empty string matches at 0, so rows with "" accept any detail.
    EXPECT_NE(port.LastFailure().detail.find(c.detail), std::string::npos) << port.LastFailure().detail;
    EXPECT_LT(took, std::chrono::milliseconds(TNetworkPort::kOpenBudgetMs) + kMargin);
    EXPECT_LT(measure.GrewKb(), kMemoryBoundKb);
    // The port stays open only on success; every failure must leave it closed.
    EXPECT_EQ(port.IsOpen(), result == TDeviceOpenResult::Ok);
}

// When a server is reached but does not serve, the tests expect InUse, not the NotFound that an
// address nobody answers gives.
constexpr auto kInUse = TDeviceOpenResult::InUse;

INSTANTIATE_TEST_SUITE_P(
    Servers, OpenAgainstAServer,
    ::testing::Values(
        Open("Serves", TKind::Rfc2217, TAtConnect::Serve, TSettings::Confirm, false, TDeviceOpenResult::Ok,
             TLineFault::None, ""),
        Open("FloodsData", TKind::Rfc2217, TAtConnect::StreamData, TSettings::Confirm, false, kInUse,
             TLineFault::ServerFlooding, "127.0.0.1:"),
        Open("FloodsTelnetCommands", TKind::Rfc2217, TAtConnect::StreamTelnetCommands, TSettings::Confirm, false,
             kInUse, TLineFault::ServerFlooding, "127.0.0.1:"),
        Open("RawFloodsData", TKind::Raw, TAtConnect::StreamData, TSettings::Confirm, false, kInUse,
             TLineFault::ServerFlooding, "127.0.0.1:"),
        Open("TlsFloodsData", TKind::Raw, TAtConnect::StreamData, TSettings::Confirm, true, kInUse,
             TLineFault::TlsHandshakeFailed, "TLS"),
        Open("KeepsSilent", TKind::Rfc2217, TAtConnect::Silent, TSettings::Confirm, false, kInUse,
             TLineFault::LineSettingsUnconfirmed, "no respondió"),
        Open("NeverConfirmsTheLine", TKind::Rfc2217, TAtConnect::Serve, TSettings::NeverConfirm, false, kInUse,
             TLineFault::LineSettingsUnconfirmed, "no confirmó"),
        Open("ConfirmsAnotherSpeed", TKind::Rfc2217, TAtConnect::Serve, TSettings::ConfirmOtherSpeed, false, kInUse,
             TLineFault::SpeedNotConfirmed, "9600 bit/s y confirmó 19200"),
        Open("RefusesComPort", TKind::Rfc2217, TAtConnect::Serve, TSettings::RefuseComPort, false, kInUse,
             TLineFault::LineSettingsUnconfirmed, "no acepta"),
        Open("ClosesAtOnce", TKind::Rfc2217, TAtConnect::CloseAtOnce, TSettings::Confirm, false, kInUse,
             TLineFault::ServerClosed, "127.0.0.1:"),
        Open("RawClosesAtOnce", TKind::Raw, TAtConnect::CloseAtOnce, TSettings::Confirm, false, kInUse,
             TLineFault::ServerClosed, "127.0.0.1:"),
        Open("StallsTheTlsHandshake", TKind::Rfc2217, TAtConnect::Silent, TSettings::Confirm, true, kInUse,
             TLineFault::TlsHandshakeStalled, "127.0.0.1:")),
    NamedBy([](const OpenCase& c) { return c.name; }));

// Nothing answers at the address: as a local port with no device behind it.
struct ReachCase {
    // An address nobody serves, and the fault that must explain why.
    const char* name;
    std::string address;  // %d: a free port
    TLineFault fault;
    friend void PrintTo(const ReachCase& c, std::ostream* out) { *out << c.name; }
};

class ServerNotReached : public ::testing::TestWithParam<ReachCase> {};

TEST_P(ServerNotReached, IsNotFoundAndSaysWhy)
{
    std::string address = GetParam().address;
    // Only an address holding %d gets a free port filled in; names and fixed ports stay as
    // written.
    const size_t mark = address.find("%d");
    if (mark != std::string::npos)
        address.replace(mark, 2, std::to_string(FreeLocalPort()));
    TNetworkPort port;
    const TMeasure measure;
    // An unreached server reports NotFound, the same result as an absent local device.
    EXPECT_EQ(port.Open(address, true, 9600), TDeviceOpenResult::NotFound);
    EXPECT_EQ(port.LastFailure().fault, GetParam().fault) << FaultText(port.LastFailure());
    EXPECT_LT(measure.Took(), std::chrono::milliseconds(TNetworkPort::kOpenBudgetMs) + kMargin);
}

// .invalid is a top-level name reserved never to resolve, so NoSuchName does not depend on the
// machine's DNS.
INSTANTIATE_TEST_SUITE_P(
    Addresses, ServerNotReached,
    ::testing::Values(ReachCase{"Refused", "rfc2217://127.0.0.1:%d", TLineFault::ConnectionRefused},
                      ReachCase{"RefusedOverTls", "tls://127.0.0.1:%d", TLineFault::ConnectionRefused},
                      ReachCase{"NoSuchName", "rfc2217://impresora.invalid:3001", TLineFault::NameNotResolved},
                      // The kernel has no route for TCP to a multicast group.
                      ReachCase{"Unreachable", "tcp://224.0.0.1:3001", TLineFault::HostUnreachable}),
    NamedBy([](const ReachCase& c) { return c.name; }));

// A listener whose queue is full drops the connection's first packet, as a
// firewall that drops it or a machine switched off does.
TEST(ServerNotReachedInTime, ConnectTimesOutAtTheBudget)
{
    TFullListener listener;
    // Port 0 would mean the full listener could not be set up.
    ASSERT_NE(listener.Port(), 0);
    TNetworkPort port;
    const TMeasure measure;
    EXPECT_EQ(port.Open("rfc2217://127.0.0.1:" + std::to_string(listener.Port()), true, 9600),
              TDeviceOpenResult::NotFound);
    EXPECT_EQ(port.LastFailure().fault, TLineFault::ConnectTimedOut) << FaultText(port.LastFailure());
    // The lower bound shows the connect waits out the whole open budget, less 100 ms of slack,
    // rather than giving up early.
    EXPECT_GE(measure.Took(), std::chrono::milliseconds(TNetworkPort::kOpenBudgetMs) - 100ms);
    EXPECT_LT(measure.Took(), std::chrono::milliseconds(TNetworkPort::kOpenBudgetMs) + kMargin);
}

TEST(NetworkPortOpen, AbortEndsAnOpenThatWaits)
{
    TServerPeer::TOptions options;
    // A silent server keeps Open waiting, which gives Abort something to end.
    options.atConnect = TAtConnect::Silent;
    TServerPeer server(options);
    ASSERT_TRUE(server.Start());
    TNetworkPort port;
    std::thread aborter([&] {
        std::this_thread::sleep_for(100ms);
        port.Abort();
    });
    const TMeasure measure;
    // Any result but Ok is accepted; the time below is what this test is about.
    EXPECT_NE(port.Open(server.Address(), true, 9600), TDeviceOpenResult::Ok);
    aborter.join();
    EXPECT_LT(measure.Took(), 1000ms);
}

// ---------------------------------------------------------------------------
// A server that floods once the line is set: every read, write and discard
// keeps its own budget.

struct FloodCase {
    const char* name;
    TKind kind;
    bool commands;
    friend void PrintTo(const FloodCase& c, std::ostream* out) { *out << c.name; }
};

class FloodAfterSetUp : public ::testing::TestWithParam<FloodCase> {};

TEST_P(FloodAfterSetUp, ReadsAndWritesKeepTheirBudgets)
{
    TServerPeer::TOptions options;
    options.kind = GetParam().kind;
    // Exactly one kind of flood is switched on, chosen by commands.
    options.floodAfterSetUp = !GetParam().commands;
    options.floodCommandsAfterSetUp = GetParam().commands;
    TServerPeer server(options);
    ASSERT_TRUE(server.Start());
    TNetworkPort port;
    // Set-up must succeed first, since the flood starts only once the line is set.
    ASSERT_EQ(port.Open(server.Address(), true, 115200), TDeviceOpenResult::Ok);

    const TMeasure measure;
    // Three exchanges show the budgets hold on every call, not only the first.
    for (int exchange = 0; exchange < 3; ++exchange) {
        port.DiscardInput();
        const std::string frame = Bytes({0x02, 0x81, 0x00, 0x01, 0x03, '0', '0', '8', '7'});
        auto begun = Clock::now();
        // The write must finish within its 1000 ms budget while the server keeps sending.
        EXPECT_TRUE(port.Write(Raw(frame), frame.size(), 1000)) << FaultText(port.LastFailure());
        EXPECT_LT(Clock::now() - begun, 1000ms + kMargin);

        uint8_t buffer[8192];
        size_t count = 0;
        begun = Clock::now();
        const TReadResult read = port.Read(buffer, sizeof buffer, 300, count);
        EXPECT_LT(Clock::now() - begun, 300ms + kMargin);
        // Babble to the reader, or telnet commands that are no answer.
        EXPECT_EQ(read, GetParam().commands ? TReadResult::TimedOut : TReadResult::Data);
        // The drain's result is not checked; it has to return in time for the next exchange.
        port.DrainOutput(500);
    }
    // Memory is checked once, after all three exchanges.
    EXPECT_LT(measure.GrewKb(), kMemoryBoundKb);
}

INSTANTIATE_TEST_SUITE_P(Servers, FloodAfterSetUp,
                         ::testing::Values(FloodCase{"Rfc2217Data", TKind::Rfc2217, false},
                                           FloodCase{"Rfc2217TelnetCommands", TKind::Rfc2217, true},
                                           FloodCase{"RawData", TKind::Raw, false}),
                         NamedBy([](const FloodCase& c) { return c.name; }));

// ---------------------------------------------------------------------------
// What the client says to an RFC 2217 server, as the server records it.

class Rfc2217Peer : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The server starts first, so Address holds its port.
        ASSERT_TRUE(server_.Start());
        // Each test starts from a port opened at 9600 bit/s, so the server has already recorded
        // the set-up requests.
        ASSERT_EQ(port_.Open(server_.Address(), true, 9600), TDeviceOpenResult::Ok);
    }

    // The client takes in what the server sent (nothing for the line).
    void LetTheClientHear()
    {
        uint8_t buffer[64];
        size_t count = 0;
        // A 100 ms read lets the port take in notifications the server sent, such as modem state
        // or flow control; what it reads is ignored.
        port_.Read(buffer, sizeof buffer, 100, count);
    }

    bool Requested(uint8_t code, const std::string& value)
    {
        // Polls the server's recorded COM-PORT requests for up to 2 s, so requests still in flight
        // are caught. It is true once one request has this code and exactly these value bytes.
        return server_.WaitUntil(
            [&] {
                for (const auto& r : server_.Requests())
                    if (r.code == code && r.value == value)
                        return true;
                return false;
            },
            2s);
    }

    // Every test of the fixture uses a server with default options.
    TServerPeer server_{TServerPeer::TOptions{}};
    TNetworkPort port_;
};

TEST_F(Rfc2217Peer, OpenSetsTheLineRaisesDtrAndDropsRts)
{
    std::vector<TServerPeer::TComPortRequest> settings;
    // Codes 1 to 5 are RFC 2217's line-setting requests; the filter leaves out others, such as
    // purges.
    for (const auto& r : server_.Requests())
        if (r.code >= 1 && r.code <= 5)
            settings.push_back(r);
    // Order and count both matter. The baud rate is four big-endian bytes, 0x2580 = 9600, and DTR
    // is raised before RTS is dropped.
    const std::vector<TServerPeer::TComPortRequest> expected{
        {1, Bytes({0x00, 0x00, 0x25, 0x80})},  // 9600 bit/s
        {2, Bytes({8})},                       // 8 data bits
        {3, Bytes({1})},                       // no parity
        {4, Bytes({1})},                       // one stop bit
        {5, Bytes({8})},                       // DTR on
        {5, Bytes({12})},                      // RTS off
    };
    EXPECT_EQ(settings, expected);
}

TEST_F(Rfc2217Peer, DiscardsPurgeTheServersQueues)
{
    port_.DiscardInput();
    const std::string frame = "x";
    // The receive-queue purge is looked for only after this write has succeeded.
    ASSERT_TRUE(port_.Write(Raw(frame), frame.size(), 1000));
    EXPECT_TRUE(Requested(12, Bytes({1})));  // the server's receive queue

    port_.DiscardBoth();
    // A short read follows DiscardBoth before the purge of both queues is looked for.
    LetTheClientHear();
    EXPECT_TRUE(Requested(12, Bytes({3})));  // both queues
}

TEST_F(Rfc2217Peer, AWriteEndingInFFHasItDoubled)
{
    // Two 0xFF data bytes, one in the middle and one last.
    const std::string frame = Bytes({0x02, 0x81, 0xFF, 0x41, 0xFF});
    ASSERT_TRUE(port_.Write(Raw(frame), frame.size(), 1000));
    // Waits until the server has decoded all five line bytes before looking at the wire.
    ASSERT_TRUE(server_.WaitUntil([&] { return server_.LineBytes().size() >= frame.size(); }, 2s));
    const std::string wire = server_.WireBytes();
    // Telnet sends a 0xFF data byte as 0xFF 0xFF, so the 5-byte frame takes 7 bytes on the wire,
    // the final byte doubled too. The line side gets the 5 bytes back unescaped.
    EXPECT_EQ(wire.substr(wire.size() - 7), Bytes({0x02, 0x81, 0xFF, 0xFF, 0x41, 0xFF, 0xFF}));
    EXPECT_EQ(server_.LineBytes(), frame);
}

// The printer reports itself not ready: a write waits for DSR within its
// budget, and goes out as soon as DSR is back.
TEST_F(Rfc2217Peer, DsrOffHoldsAWriteUntilItComesBack)
{
    server_.NotifyModemState(0x20);  // DSR on
    LetTheClientHear();
    server_.NotifyModemState(0x02);  // DSR off, and changed
    LetTheClientHear();

    const std::string frame = "x";
    auto begun = Clock::now();
    // With DSR off, a 300 ms write must fail as NotReady, naming DSR, and nothing reaches the
    // line.
    EXPECT_FALSE(port_.Write(Raw(frame), frame.size(), 300));
    EXPECT_LT(Clock::now() - begun, 300ms + kMargin);
    EXPECT_EQ(port_.LastFailure().fault, TLineFault::NotReady);
    EXPECT_NE(port_.LastFailure().detail.find("DSR"), std::string::npos) << port_.LastFailure().detail;
    EXPECT_EQ(server_.LineBytes(), "");

    std::thread ready([&] {
        std::this_thread::sleep_for(200ms);
        // 0x22 is DSR on with its change bit set, in RFC 2217's modem-state bits.
        server_.NotifyModemState(0x22);
    });
    begun = Clock::now();
    EXPECT_TRUE(port_.Write(Raw(frame), frame.size(), 3000));
    // At least 200 ms shows the write waited for DSR instead of sending at once.
    EXPECT_GE(Clock::now() - begun, 200ms);
    ready.join();
    EXPECT_TRUE(server_.WaitUntil([&] { return server_.LineBytes() == "x"; }, 2s));
}

TEST_F(Rfc2217Peer, FlowSuspendedHoldsAWriteUntilResumed)
{
    // The server suspends flow, so the client may not send until flow is resumed.
    server_.SuspendFlow();
    LetTheClientHear();
    const std::string frame = "y";
    const auto begun = Clock::now();
    // The write fails within its 300 ms budget, and the check below confirms nothing reached the
    // line.
    EXPECT_FALSE(port_.Write(Raw(frame), frame.size(), 300));
    EXPECT_LT(Clock::now() - begun, 300ms + kMargin);
    EXPECT_EQ(server_.LineBytes(), "");

    std::thread resume([&] {
        std::this_thread::sleep_for(200ms);
        server_.ResumeFlow();
    });
    // The 3000 ms budget is generous; the write ends once ResumeFlow lands after about 200 ms.
    EXPECT_TRUE(port_.Write(Raw(frame), frame.size(), 3000));
    resume.join();
    EXPECT_TRUE(server_.WaitUntil([&] { return server_.LineBytes() == "y"; }, 2s));
}

TEST_F(Rfc2217Peer, AServerGoneMidAnswerIsAConnectionLost)
{
    // Three bytes of line data for the read to take while the connection is still up.
    server_.SendLine(Bytes({0x06, 0x02, 0x81}));
    uint8_t buffer[64];
    size_t count = 0;
    ASSERT_EQ(port_.Read(buffer, sizeof buffer, 1000, count), TReadResult::Data);
    server_.Stop();
    const TMeasure measure;
    TReadResult read = TReadResult::Data;
    // Reads until something other than Data comes back, for at most 3 s. Each read's 3500 ms
    // budget is longer than that, so only a noticed close can end the loop in time.
    while (read == TReadResult::Data && measure.Took() < 3s)
        read = port_.Read(buffer, sizeof buffer, 3500, count);
    EXPECT_EQ(read, TReadResult::Failed);
    // Under a second shows the close was seen as it happened, not found by a budget running out.
    EXPECT_LT(measure.Took(), 1s);
    EXPECT_EQ(port_.LastFailure().fault, TLineFault::ConnectionLost);
    // The detail must name the server's address.
    EXPECT_NE(port_.LastFailure().detail.find("127.0.0.1:"), std::string::npos);
}

// ---------------------------------------------------------------------------
// A write lasts its bytes' time on the far line, raw TCP as RFC 2217: the
// server takes them at once, the printer's line needs ten bits a byte.

class WriteOnTheFarLine : public ::testing::TestWithParam<TKind> {};

TEST_P(WriteOnTheFarLine, LastsTheBytesTimeOnTheLine)
{
    TServerPeer::TOptions options;
    options.kind = GetParam();
    TServerPeer server(options);
    ASSERT_TRUE(server.Start());
    TNetworkPort port;
    // At 1200 bit/s, with ten bits a byte, the far line carries 120 bytes a second.
    ASSERT_EQ(port.Open(server.Address(), true, 1200), TDeviceOpenResult::Ok);
    const std::string frame(72, 'x');  // 600 ms at 1200 bit/s
    const auto begun = Clock::now();
    EXPECT_TRUE(port.Write(Raw(frame), frame.size(), 5000));
    // The write may not return before the bytes could have crossed the far line, even though the
    // server accepts them at once.
    EXPECT_GE(Clock::now() - begun, 600ms);
    EXPECT_TRUE(server.WaitUntil([&] { return server.LineBytes() == frame; }, 2s));
}

TEST_P(WriteOnTheFarLine, AbortEndsTheWaitForTheLine)
{
    TServerPeer::TOptions options;
    options.kind = GetParam();
    TServerPeer server(options);
    ASSERT_TRUE(server.Start());
    TNetworkPort port;
    ASSERT_EQ(port.Open(server.Address(), true, 1200), TDeviceOpenResult::Ok);
    const std::string frame(613, 'x');  // 5.1 s at 1200 bit/s
    std::thread aborter([&] {
        std::this_thread::sleep_for(100ms);
        port.Abort();
    });
    const auto begun = Clock::now();
    // The 20000 ms budget is far past the 5.1 s line time. Ending under 5000 ms therefore shows
    // that Abort ended the write, not the budget or the line.
    EXPECT_FALSE(port.Write(Raw(frame), frame.size(), 20000));
    EXPECT_LT(Clock::now() - begun, 5000ms);
    aborter.join();
}

// Instances are named RawTcp and Rfc2217.
INSTANTIATE_TEST_SUITE_P(Kinds, WriteOnTheFarLine, ::testing::Values(TKind::Raw, TKind::Rfc2217),
                         [](const auto& info) { return std::string(info.param == TKind::Raw ? "RawTcp" : "Rfc2217"); });

// ---------------------------------------------------------------------------
// TLS: the server's certificate and name, our certificate and key, against
// the real openssl s_server.

class TlsCertificates : public ::testing::Test {
protected:
    // The certificates are made once per test suite, with openssl, in a temporary folder. Any
    // failure is kept in made_ rather than stopping here.
    static void SetUpTestSuite()
    {
        dir_ = new TTempDir;
        certificates_ = new TTestCertificates(dir_->Path());
        // The files are a CA and server certificates for a DNS name, for another name and for an
        // IP address only. They also include expired and not-yet-valid certificates, one from an
        // unknown CA, and a client key locked by a passphrase.
        made_ = certificates_->Make() && certificates_->MakeServer("localhost", "DNS:localhost") &&
                certificates_->MakeServer("other-name", "DNS:otro.example") &&
                certificates_->MakeServer("address-only", "IP:127.0.0.1") &&
                certificates_->MakeServer("expired", "DNS:localhost", -10, -1) &&
                certificates_->MakeServer("not-yet-valid", "DNS:localhost", 1, 10) &&
                certificates_->MakeServer("unknown-ca", "DNS:localhost", -1, 2, true) &&
                certificates_->MakeLockedClientKey();
    }
    static void TearDownTestSuite()
    {
        // The certificates are deleted before the folder that holds their files.
        delete certificates_;
        delete dir_;
    }
    // Each test fails here, with a message, when the suite could not make its files.
    void SetUp() override { ASSERT_TRUE(made_) << "openssl could not make the certificates"; }

    static TTempDir* dir_;
    static TTestCertificates* certificates_;
    static bool made_;
};

// These statics are the shared suite state. made_ starts false, so tests fail until SetUpTestSuite
// succeeds.
TTempDir* TlsCertificates::dir_ = nullptr;
TTestCertificates* TlsCertificates::certificates_ = nullptr;
bool TlsCertificates::made_ = false;

struct TlsCase {
    const char* name;
    const char* serverCert;   // a certificate made by the suite
    bool clientRequired;      // the server asks ours, from the other CA when otherClientCa
    bool otherClientCa;
    bool sendClientCert;
    const char* host;
    TLineFault fault;
    const char* detail;
    friend void PrintTo(const TlsCase& c, std::ostream* out) { *out << c.name; }
};

class TlsAgainstAServer : public TlsCertificates, public ::testing::WithParamInterface<TlsCase> {};

TEST_P(TlsAgainstAServer, OpensOrSaysWhyNot)
{
    const TlsCase& c = GetParam();
    TOpensslServer server(dir_->Path());
    // The client-CA path is empty when the server asks for no certificate. Otherwise it is the CA
    // the server checks client certificates against: the other CA for OurCertificateRefused.
    ASSERT_TRUE(server.Start(certificates_->Cert(c.serverCert), certificates_->Key(c.serverCert),
                             !c.clientRequired ? std::string()
                             : c.otherClientCa ? certificates_->OtherCa()
                                               : certificates_->Ca()));
    TTlsFiles files;
    files.caFile = certificates_->Ca();
    // The port always trusts the suite's CA, and offers a client certificate only when the row
    // says so.
    if (c.sendClientCert) {
        files.certFile = certificates_->ClientCert();
        files.keyFile = certificates_->ClientKey();
    }
    TNetworkPort port(files);
    const TMeasure measure;
    const TDeviceOpenResult result = port.Open(server.Address(c.host), true, 9600);
    // The result is Ok or InUse, nothing else: a reached server whose TLS fails is never reported
    // as missing.
    EXPECT_EQ(result, c.fault == TLineFault::None ? TDeviceOpenResult::Ok : TDeviceOpenResult::InUse);
    EXPECT_EQ(port.LastFailure().fault, c.fault) << FaultText(port.LastFailure());
    EXPECT_NE(port.LastFailure().detail.find(c.detail), std::string::npos) << port.LastFailure().detail;
    EXPECT_LT(measure.Took(), std::chrono::milliseconds(TNetworkPort::kOpenBudgetMs) + kMargin);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TlsAgainstAServer,
    ::testing::Values(
        TlsCase{"NameMatches", "localhost", false, false, false, "localhost", TLineFault::None, ""},
        TlsCase{"AddressMatches", "server", true, false, true, "127.0.0.1", TLineFault::None, ""},
        TlsCase{"CertificateForAnotherName", "other-name", false, false, false, "localhost",
                TLineFault::TlsServerNotTrusted, "no nombra a «localhost»"},
        TlsCase{"CertificateForTheAddressOnly", "address-only", false, false, false, "localhost",
                TLineFault::TlsServerNotTrusted, "no nombra a «localhost»"},
        TlsCase{"Expired", "expired", false, false, false, "localhost", TLineFault::TlsServerNotTrusted, "venció"},
        TlsCase{"NotYetValid", "not-yet-valid", false, false, false, "localhost", TLineFault::TlsServerNotTrusted,
                "todavía no es válido"},
        TlsCase{"UnknownCa", "unknown-ca", false, false, false, "localhost", TLineFault::TlsServerNotTrusted,
                "no está firmado por la CA «"},
        TlsCase{"OurCertificateRefused", "localhost", true, true, true, "localhost", TLineFault::TlsClientRefused,
                "client.pem"},
        TlsCase{"OurCertificateMissing", "localhost", true, false, false, "localhost",
                TLineFault::TlsClientRefused, "este puerto no tiene ninguno"}),
    NamedBy([](const TlsCase& c) { return c.name; }));

struct TlsFilesCase {
    const char* name;
    // Built when the test runs, after the suite has made its files, from the certificates and the
    // suite's folder.
    std::function<TTlsFiles(const TTestCertificates&, const std::string& folder)> files;
    TLineFault fault;
    std::vector<std::string> named;  // every file the failure names
    friend void PrintTo(const TlsFilesCase& c, std::ostream* out) { *out << c.name; }
};

class TlsFilesOfThePort : public TlsCertificates, public ::testing::WithParamInterface<TlsFilesCase> {};

// Files that cannot serve fail before any connection: the server's address
// here has nobody behind it.
TEST_P(TlsFilesOfThePort, FailBeforeConnectingAndAreNamed)
{
    TNetworkPort port(GetParam().files(*certificates_, dir_->Path()));
    // Nobody listens at the free port, yet InUse is expected rather than NotFound. This shows the
    // files failed before any connect was tried.
    EXPECT_EQ(port.Open("rfc2217+tls://127.0.0.1:" + std::to_string(FreeLocalPort()), true, 9600),
              TDeviceOpenResult::InUse);
    EXPECT_EQ(port.LastFailure().fault, GetParam().fault) << FaultText(port.LastFailure());
    // Every listed name must appear in the detail, so all problems are reported together rather
    // than only the first.
    for (const std::string& file : GetParam().named)
        EXPECT_NE(port.LastFailure().detail.find(file), std::string::npos) << port.LastFailure().detail;
}

INSTANTIATE_TEST_SUITE_P(
    Files, TlsFilesOfThePort,
    ::testing::Values(
        TlsFilesCase{"KeyOfAnotherCertificate",
                     [](const TTestCertificates& c, const std::string&) {
                         // A client certificate paired with the server's key.
                         return TTlsFiles{c.Ca(), c.ClientCert(), c.ServerKey()};
                     },
                     TLineFault::TlsKeyMismatch, {"client.pem", "server.key"}},
        TlsFilesCase{"KeyBehindAPassphrase",
                     [](const TTestCertificates& c, const std::string&) {
                         return TTlsFiles{c.Ca(), c.ClientCert(), c.LockedClientKey()};
                     },
                     TLineFault::TlsKeyEncrypted, {"client-locked.key"}},
        TlsFilesCase{"AllUnusableAtOnce",
                     [](const TTestCertificates&, const std::string& folder) {
                         // A folder is given as the certificate and a text file as the key, beside
                         // a CA file that does not exist. All three must be named in the one
                         // detail.
                         std::filesystem::create_directories(folder + "/a-folder");
                         std::ofstream(folder + "/not-a-key.txt") << "hola\n";
                         return TTlsFiles{folder + "/missing-ca.pem", folder + "/a-folder",
                                          folder + "/not-a-key.txt"};
                     },
                     TLineFault::TlsFilesUnusable,
                     {"missing-ca.pem»: no existe", "a-folder»: es una carpeta", "not-a-key.txt»: no contiene"}}),
    NamedBy([](const TlsFilesCase& c) { return c.name; }));

} // namespace
} // namespace kelt::testing
