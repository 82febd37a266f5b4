// GUI tests need one QApplication; they run on the offscreen platform.
// Linked into every Qt test program.
#include <QApplication>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "modal_watch.h"

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Nothing a test forgets to redirect may reach the real home folder.
    QTemporaryDir home;
    qputenv("HOME", home.path().toUtf8());
    qputenv("XDG_CONFIG_HOME", (home.path() + "/config").toUtf8());
    QApplication app(argc, argv);
    kelt::test::InstallModalWatch();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
