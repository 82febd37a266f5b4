// Opening a port on a network serial server that streams without end and
// never sets the line: the open waits for it within its budget, and the
// window's event loop keeps turning all the while (it is not the window's
// thread that waits on the server).

#include <QMessageBox>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#include <chrono>

#include "app/action_manager.h"
#include "control/mirra_host_control.h"
#include "platform/network_port.h"
#include "ser2net_server.h"
#include "server_peer.h"
#include "shell_fixture.h"
#include "user_click.h"

namespace kelt {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using testing::TServerPeer;

class NetworkOpenTest : public test::ShellTest {
protected:
    void SetUp() override
    {
        TServerPeer::TOptions options;
        options.atConnect = TServerPeer::TAtConnect::StreamData;
        // Below what counts as a flood: the server keeps the open waiting.
        options.streamPiece = 64;
        options.streamPause = 10ms;
        server = std::make_unique<TServerPeer>(options);
        ASSERT_TRUE(server->Start());
        ShellTest::SetUp();
    }
    QString DevicePath() override { return QString::fromStdString(server->Address()); }

    std::unique_ptr<TServerPeer> server;
};

TEST_F(NetworkOpenTest, TheWindowKeepsTurningWhileThePortOpens)
{
    TMainForm& f = Form();
    auto* button = qobject_cast<QToolButton*>(f.ToolBar->widgetForAction(f.ActionManager1->Action("actFPGetSts")));
    ASSERT_NE(button, nullptr);

    // The event loop's turns, seen by a timer of the window's thread.
    QTimer ticker;
    ticker.setInterval(10);
    int ticks = 0;
    Clock::time_point last = Clock::now();
    Clock::duration longestGap{};
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        const auto now = Clock::now();
        longestGap = std::max(longestGap, now - last);
        last = now;
        ++ticks;
    });
    QString boxText, boxDetails;
    OnNextModal([&](QWidget& modal) {
        if (auto* box = qobject_cast<QMessageBox*>(&modal)) {
            boxText = box->text();
            boxDetails = box->informativeText();
        }
        // The box's own loop turns too; the measure is of the open.
        ticker.stop();
    });

    const auto begun = Clock::now();
    last = begun;
    ticker.start();
    test::UserClick(button);
    const auto took = Clock::now() - begun;
    ticker.stop();

    EXPECT_EQ(f.FPOrvex->State(), EFP_S_Close);
    // The server never took up RFC 2217: the technician reads that.
    EXPECT_EQ(boxText, "El servidor " + DevicePath() + " no respondió al pedido de controlar el puerto serie (RFC 2217)");
    EXPECT_TRUE(boxDetails.contains("pruebe tcp://")) << boxDetails.toStdString();
    // The open waited for the server to its budget, no further...
    EXPECT_GE(took, std::chrono::milliseconds(TNetworkPort::kOpenBudgetMs) - 200ms);
    EXPECT_LT(took, std::chrono::milliseconds(TNetworkPort::kOpenBudgetMs) + 3s);
    // ...and the window turned all the while.
    EXPECT_GT(ticks, 50);
    EXPECT_LT(longestGap, 300ms) << std::chrono::duration_cast<std::chrono::milliseconds>(longestGap).count() << " ms";
}

// Nothing listens at the address: the box says so and what to check on the
// server's PC, not on a USB adapter.
class RefusedConnectionTest : public test::ShellTest {
protected:
    QString DevicePath() override { return QString("rfc2217://127.0.0.1:%1").arg(port); }
    int port = testing::FreeLocalPort();
};

TEST_F(RefusedConnectionTest, TheBoxNamesTheServerAndWhatToCheckThere)
{
    TMainForm& f = Form();
    auto* button = qobject_cast<QToolButton*>(f.ToolBar->widgetForAction(f.ActionManager1->Action("actFPGetSts")));
    ASSERT_NE(button, nullptr);
    QString boxText, boxDetails;
    OnNextModal([&](QWidget& modal) {
        if (auto* box = qobject_cast<QMessageBox*>(&modal)) {
            boxText = box->text();
            boxDetails = box->informativeText();
            if (const QByteArray shot = qgetenv("KELT_SCREENSHOT"); !shot.isEmpty())
                box->grab().save(QString::fromLocal8Bit(shot));
        }
    });
    test::UserClick(button);

    const QString headline = QString("El servidor 127.0.0.1:%1 rechazó la conexión: nada atiende en ese puerto").arg(port);
    EXPECT_EQ(boxText, headline);
    EXPECT_TRUE(boxDetails.contains("ser2net no está en marcha en ese PC")) << boxDetails.toStdString();
    EXPECT_TRUE(boxDetails.contains("cortafuegos")) << boxDetails.toStdString();
    EXPECT_FALSE(boxDetails.contains("USB")) << boxDetails.toStdString();
    EXPECT_FALSE(boxText.contains("Puerto COM")) << boxText.toStdString();
}

} // namespace
} // namespace kelt
