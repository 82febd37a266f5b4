// Settings.xml that is no settings file at all: something other than a regular
// file in its place, or elements nested absurdly deep. The start-up refuses it
// at once with a message, instead of blocking, aborting or grinding.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <optional>
#include <ostream>

#include <QFile>

#include <gtest/gtest.h>

#include "app/settings.h"
#include "scratch_home.h"

namespace kelt {
namespace {

using test::ScratchHome;

// What InitSettings said, and whether it took longer than the limit. The
// settings are a dialog, so the load runs on this thread; a helper runs
// unblock once the limit has passed.
struct LoadOutcome {
    bool finished = false;
    std::optional<QString> error;
};

LoadOutcome LoadWithin(const QString& path, std::chrono::seconds limit, const std::function<void()>& unblock)
{
    std::mutex mutex;
    std::condition_variable done;
    bool loaded = false;
    bool late = false;
    std::thread watchdog([&] {
        std::unique_lock lock(mutex);
        if (!done.wait_for(lock, limit, [&] { return loaded; })) {
            late = true;
            unblock();
        }
    });
    LoadOutcome outcome;
    TKELTSettings settings;
    try {
        settings.InitSettings(path);
    } catch (const ESettingsError& error) {
        outcome.error = error.Text();
    }
    {
        std::lock_guard lock(mutex);
        loaded = true;
    }
    done.notify_all();
    watchdog.join();
    outcome.finished = !late;
    return outcome;
}

enum class Kind { Fifo, LinkToDevZero };

struct SpecialFileCase {
    const char* name;
    Kind kind;
};

void PrintTo(const SpecialFileCase& c, std::ostream* out) { *out << c.name; }

class SpecialSettingsFile : public ::testing::TestWithParam<SpecialFileCase> {};

TEST_P(SpecialSettingsFile, IsRefusedAtOnceWithAMessage)
{
    ScratchHome home;
    const QString path = home.SettingsPath();
    ScratchHome::Write(path, "");
    QFile::remove(path);
    const QByteArray native = QFile::encodeName(path);
    if (GetParam().kind == Kind::Fifo)
        ASSERT_EQ(::mkfifo(native.constData(), 0600), 0);
    else
        ASSERT_EQ(::symlink("/dev/zero", native.constData()), 0);

    const LoadOutcome outcome = LoadWithin(path, std::chrono::seconds(10), [&] {
        // A reader blocked on the FIFO gets its end once a writer comes and goes.
        const int fd = ::open(native.constData(), O_WRONLY | O_NONBLOCK);
        if (fd >= 0)
            ::close(fd);
    });
    EXPECT_TRUE(outcome.finished) << "the start-up blocked";
    ASSERT_TRUE(outcome.error) << "a special file was read as settings";
    EXPECT_TRUE(outcome.error->contains(QStringLiteral("no es un archivo común"))) << outcome.error->toStdString();
    EXPECT_TRUE(outcome.error->contains(path)) << "the message names the file";
}

INSTANTIATE_TEST_SUITE_P(Kinds, SpecialSettingsFile, ::testing::Values(
    SpecialFileCase{"Fifo", Kind::Fifo},
    SpecialFileCase{"LinkToDevZero", Kind::LinkToDevZero}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DeepSettingsFile, IsRefusedBeforeTheDocumentIsBuilt)
{
    ScratchHome home;
    constexpr int kDepth = 80000;
    QByteArray xml = "<?xml version=\"1.0\"?>\n<Settings>";
    for (int i = 0; i < kDepth; ++i)
        xml += "<a>";
    for (int i = 0; i < kDepth; ++i)
        xml += "</a>";
    xml += "</Settings>";
    ScratchHome::Write(home.SettingsPath(), xml);

    const LoadOutcome outcome = LoadWithin(home.SettingsPath(), std::chrono::seconds(60), [] {});
    ASSERT_TRUE(outcome.error) << "the file was accepted";
    EXPECT_TRUE(outcome.error->contains(QStringLiteral("niveles de elementos anidados"))) << outcome.error->toStdString();
    EXPECT_EQ(ScratchHome::Read(home.SettingsPath()), xml) << "the file is kept as it was";
}

} // namespace
} // namespace kelt
