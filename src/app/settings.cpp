/*
 * Chooses where the settings live, sets their defaults, loads the file, keeps at least one profile
 * and picks the current one. SelectProfile sets CurrentIndex, falling back to DefaultIndex for an
 * out-of-range index, and then creates that profile's folders.
 */
#include "app/settings.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include "app/block_password.h"
#include "app/default_profile.h"
#include "app/profile_folders.h"

namespace kelt {

TKELTSettings::TKELTSettings(QWidget* parent) : QDialog(parent)
{
    BuildForm();
}

TKELTSettings::~TKELTSettings() = default;

QString TKELTSettings::SettingsPathFor(const QString& executableDir, const QString& configHome)
{
    const QString portable = QDir(executableDir).filePath(QStringLiteral("Settings.xml"));
    // An empty executableDir is skipped, so a Settings.xml in the working folder is never taken
    // for a portable one.
    if (!executableDir.isEmpty() && QFileInfo::exists(portable))
        return portable;
    return QDir(configHome).filePath(QStringLiteral("kelt/Settings.xml"));
}

QString TKELTSettings::DefaultSettingsPath()
{
    QString configHome = qEnvironmentVariable("XDG_CONFIG_HOME");
    // A relative XDG_CONFIG_HOME is ignored, and ~/.config is used in its place.
    if (configHome.isEmpty() || QDir::isRelativePath(configHome))
        configHome = QDir::homePath() + QStringLiteral("/.config");
    return SettingsPathFor(QCoreApplication::applicationDirPath(), configHome);
}

void TKELTSettings::InitSettings(const QString& path)
{
    SettingsFile = path;
    LastProfileAsDefault = true;
    PrintFiscalCharsDoc = true;
    PrintLogoInDocs = true;
    AddSerNumToAuditFiles = true;
    AddPOSNumToAuditFiles = true;
    BlockPasswordHash = QLatin1String(kDefaultBlockPasswordHash);
    DefaultIndex = 0;
    LoadFailed = false;

    // If LoadSettings throws, the steps below are skipped and the exception reaches the caller
    // with LoadFailed set.
    if (QFileInfo::exists(path))
        LoadSettings();
    if (Profiles.IsEmpty())
        Profiles.Add(CreateDefaultProfile());
    SelectProfile(DefaultIndex);
}

void TKELTSettings::SelectProfile(int index)
{
    CurrentIndex = Profiles.ValidIndex(index) ? index : DefaultIndex;
    EnsureProfileFolders(CurrentProfile());
}

QStringList TKELTSettings::ProfileNames() const
{
    QStringList names;
    for (int i = 0; i < Profiles.Count(); ++i)
        names << Profiles[i].Name;
    return names;
}

SettingsResult TKELTSettings::SaveOnExit()
{
    if (LastProfileAsDefault && !LoadFailed)
        DefaultIndex = CurrentIndex;
    return SaveSettings();
}

void TKELTSettings::CopyProfiles(const TKELTProfiles& from, TKELTProfiles& to)
{
    // The target is emptied first, so it ends up with exactly one new copy of each source profile,
    // in the same order.
    to.Clear();
    for (int i = 0; i < from.Count(); ++i)
        to.Add(std::make_unique<TKELTProfile>(from[i]));
}

} // namespace kelt
