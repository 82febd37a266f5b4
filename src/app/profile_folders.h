#pragma once
// Where a profile's folders lie and how they come into being on disk.

#include <QString>

namespace kelt {

class TKELTProfile;

// Appends '/' to a non-empty path that does not end in one.
QString WithTrailingBackslash(const QString& path);
// The user's documents folder; empty when the platform cannot tell.
QString GetPersonalFolder();
// The standard base folder of a profile: <documents>/ORVEX/KELT/<name>/
// (relative to the working folder when there is no documents folder).
QString StandardBaseDir(const QString& personalFolder, const QString& profileName);
// <base>/<sub>/ for the diagnostics, logos and reports folders.
QString SubFolder(const QString& baseDir, const QString& sub);
// Sets BaseDir to the standard folder and derives the three others from it.
void SetStandardFolders(TKELTProfile& profile);
// Creates the diagnostics, logos and reports folders (with their parents) and
// the reports' Bin and XML subfolders. A folder that cannot be created is
// skipped, and so is an empty path: it would mean the working folder.
void EnsureProfileFolders(TKELTProfile& profile);

} // namespace kelt
