// Settings.xml from arbitrary bytes: read or refused with the settings'
// error; and a file that reads is saved into one that reads again, so the
// workbench never writes settings it cannot start with.

#include <cstdint>
#include <cstdlib>
#include <memory>

#include <QApplication>
#include <QFile>

#include "app/settings.h"
#include "scratch_file.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // The settings are a dialog: widgets need an application, and no screen.
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    ::setenv("HOME", kelt::fuzz::ScratchFolder().c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", kelt::fuzz::ScratchFolder().c_str(), 1);
    static int argc = 1;
    static char name[] = "settings_xml_fuzz";
    static char* argv[] = {name, nullptr};
    static QApplication application(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string path = kelt::fuzz::ScratchFile("Settings.xml", data, size);
    auto settings = std::make_unique<kelt::TKELTSettings>();
    settings->SettingsFile = QString::fromStdString(path);
    try {
        settings->LoadSettings();
    } catch (const kelt::ESettingsError&) {
        return 0;
    }
    const std::string saved = kelt::fuzz::ScratchFolder() + "/Saved.xml";
    settings->SettingsFile = QString::fromStdString(saved);
    if (!settings->SaveSettings())
        return 0;  // a disk that refuses is no fault of the reader
    auto reread = std::make_unique<kelt::TKELTSettings>();
    reread->SettingsFile = QString::fromStdString(saved);
    try {
        reread->LoadSettings();
    } catch (const kelt::ESettingsError&) {
        std::abort();
    }
    if (reread->Profiles.Count() != settings->Profiles.Count())
        std::abort();
    return 0;
}
