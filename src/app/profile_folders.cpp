/*
 * Works out where a profile's folders lie under the user's documents folder and creates them on
 * disk. SetStandardFolders fills BaseDir and the diagnostics, logos and reports paths.
 * EnsureProfileFolders then creates those three, derives the reports' Bin and XML subfolders,
 * stores them on the profile and creates them too.
 */
#include "app/profile_folders.h"

#include <QDir>
#include <QStandardPaths>

#include "app/profiles.h"

namespace kelt {

namespace {

void CreateFolder(const QString& path)
{
    // The result of mkpath is not checked, so a folder that cannot be created is passed over
    // silently.
    if (path.isEmpty())
        return;
    QDir dir(path);
    if (!dir.exists())
        QDir().mkpath(path);
}

} // namespace

QString WithTrailingBackslash(const QString& path)
{
    // Only '/' counts as a separator: "/a" becomes "/a/", "" stays "", and "/a/" is returned as it
    // is.
    if (path.isEmpty() || path.endsWith(u'/'))
        return path;
    return path + u'/';
}

QString GetPersonalFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
}

QString StandardBaseDir(const QString& personalFolder, const QString& profileName)
{
    // For example, "/home/u/Documents" and profile "Caja" give
    // "/home/u/Documents/ORVEX/KELT/Caja/".
    return WithTrailingBackslash(personalFolder) + QStringLiteral("ORVEX/KELT/") + profileName + u'/';
}

QString SubFolder(const QString& baseDir, const QString& sub)
{
    // Both joins are normalised: SubFolder("/b", "Logos") and SubFolder("/b/", "Logos") both give
    // "/b/Logos/".
    return WithTrailingBackslash(WithTrailingBackslash(baseDir) + sub);
}

void SetStandardFolders(TKELTProfile& profile)
{
    profile.BaseDir = StandardBaseDir(GetPersonalFolder(), profile.Name);
    profile.DiagDir = SubFolder(profile.BaseDir, QStringLiteral("Diagnosticos"));
    profile.LogosDir = SubFolder(profile.BaseDir, QStringLiteral("Logos"));
    profile.AuditsDir = SubFolder(profile.BaseDir, QStringLiteral("Informes"));
}

void EnsureProfileFolders(TKELTProfile& profile)
{
    CreateFolder(profile.DiagDir);
    CreateFolder(profile.LogosDir);
    CreateFolder(profile.AuditsDir);
    // Without a reports folder the subfolders would land in the working folder.
    if (profile.AuditsDir.isEmpty()) {
        profile.AuditsBinDir.clear();
        profile.AuditsXmlDir.clear();
        return;
    }
    // Plain concatenation relies on AuditsDir ending in '/', as SetStandardFolders leaves it:
    // ".../Informes/" becomes ".../Informes/Bin/".
    profile.AuditsBinDir = WithTrailingBackslash(profile.AuditsDir + QStringLiteral("Bin"));
    CreateFolder(profile.AuditsBinDir);
    profile.AuditsXmlDir = WithTrailingBackslash(profile.AuditsDir + QStringLiteral("XML"));
    CreateFolder(profile.AuditsXmlDir);
}

} // namespace kelt
