// Printers found, not typed: ser2net ports announced by DNS-SD through the
// real Avahi daemon on a private bus, on loopback only, become entries of the
// bench that reach the emulators behind them.

#include <gtest/gtest.h>

#include <cstdlib>
#include <mutex>

#include "loopback_mdns.h"
#include "platform/announced_services.h"
#include "printers/printer_offers.h"
#include "printers/printer_run.h"
#include "printers/printer_status.h"
#include "ser2net_server.h"
#include "sim_harness.h"
#include "temp_dir.h"

namespace kelt::testing {
namespace {

using namespace std::chrono_literals;

TEST(Discovery, AnnouncedPortsAreOfferedAndReachThePrintersBehindThem)
{
    TTempDir dir;
    // Start returns an empty string on success and otherwise the reason, which is enough to skip
    // the test instead of failing it.
    TLoopbackMdns mdns(dir.Path());
    if (const std::string why = mdns.Start(); !why.empty())
        GTEST_SKIP() << why;

    // Two emulators at different speeds: north is served over RFC 2217 and south over plain TCP,
    // each announced under its own name.
    TSimHarness north(AtLineSpeed(115200));
    TSimHarness south(AtLineSpeed(9600));
    ASSERT_TRUE(north.Start());
    ASSERT_TRUE(south.Start());
    TSer2net rfc2217(dir.Path());
    rfc2217.AnnounceAs("Caja Norte");
    ASSERT_TRUE(rfc2217.Start(north.SlavePath(), TSer2net::TKind::Rfc2217));
    TSer2net raw(dir.Path());
    raw.AnnounceAs("Caja Sur");
    ASSERT_TRUE(raw.Start(south.SlavePath(), TSer2net::TKind::Tcp));

    // The announcements take a moment to be made; the bench looks again, as a technician would.
    std::vector<TPrinterOffer> offers;
    // Up to ten browses of 3 s each, with a 300 ms pause after a short result, stopping once both
    // offers are seen.
    for (int attempt = 0; attempt < 10 && offers.size() < 2; ++attempt) {
        const TServiceBrowse browse = BrowseAnnouncedServices(kSerialServerServiceType, 3s);
        ASSERT_TRUE(browse.done) << browse.error;
        offers = AnnouncedServerOffers(browse.services, br115200, protocol_Extended);
        if (offers.size() < 2)
            std::this_thread::sleep_for(300ms);
    }
    ASSERT_EQ(offers.size(), 2u);
    // The offers are checked in order: Caja Norte first, then Caja Sur.
    EXPECT_EQ(offers[0].printer.name, "Caja Norte");
    EXPECT_EQ(offers[0].printer.port, rfc2217.Address());
    EXPECT_EQ(offers[0].problem, "");
    EXPECT_NE(offers[0].description.find("RFC 2217"), std::string::npos) << offers[0].description;
    EXPECT_EQ(offers[1].printer.name, "Caja Sur");
    EXPECT_EQ(offers[1].printer.port, raw.Address());
    EXPECT_NE(offers[1].description.find("TCP"), std::string::npos) << offers[1].description;

    // Found is as good as typed: both answer through their servers.
    std::vector<TPrinterEntry> printers = {offers[0].printer, offers[1].printer};
    std::mutex lock;
    // Each worker writes only its own index; the mutex still serialises access to the shared
    // vector.
    std::vector<TPrinterStatus> statuses(2);
    TPrinterRun run(printers, 0, [&](TPrinterSession& session, size_t index) {
        TPrinterStatus status = ReadPrinterStatus(session);
        std::lock_guard guard(lock);
        statuses[index] = status;
    });
    run.Start();
    ASSERT_TRUE(run.WaitFor(30s));
    for (const TPrinterStatus& status : statuses) {
        EXPECT_TRUE(status.answered) << status.failure;
        EXPECT_EQ(status.fiscalStatus, 0xC000);
    }
}

TEST(Discovery, WithoutTheDaemonTheBrowseSaysSo)
{
    TTempDir dir;
    // The system bus is pointed at a socket path in the temp dir that is never created, so the
    // browse cannot reach a daemon. The old value is put back before any check runs.
    const char* old = std::getenv("DBUS_SYSTEM_BUS_ADDRESS");
    const std::string saved = old ? old : "";
    ::setenv("DBUS_SYSTEM_BUS_ADDRESS", ("unix:path=" + dir.File("no-bus")).c_str(), 1);
    const TServiceBrowse browse = BrowseAnnouncedServices(kSerialServerServiceType, 2s);
    if (old)
        ::setenv("DBUS_SYSTEM_BUS_ADDRESS", saved.c_str(), 1);
    else
        ::unsetenv("DBUS_SYSTEM_BUS_ADDRESS");
    EXPECT_FALSE(browse.done);
    // The error must name avahi-daemon, so the person reading it knows what is missing.
    EXPECT_NE(browse.error.find("avahi-daemon"), std::string::npos) << browse.error;
}

} // namespace
} // namespace kelt::testing
