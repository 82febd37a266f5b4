/*
 * Checks the helpers that lay out a profile's folders. WithTrailingBackslash adds a separator only
 * where one is missing, and StandardBaseDir builds the ORVEX/KELT/<profile> folder under the
 * documents folder. EnsureProfileFolders creates the folders a profile names, skips empty or
 * impossible ones, and derives the Bin and XML report folders from AuditsDir. Copying a profile
 * duplicates its header/tail configurations and leaves those derived report folders empty.
 */
#include "app/profile_folders.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "app/default_profile.h"
#include "app/profiles.h"

namespace kelt {
namespace {

TEST(ProfileFolders, TrailingSeparatorIsAddedOnlyWhenMissing)
{
    // An empty path stays empty rather than gaining a separator.
    EXPECT_EQ(WithTrailingBackslash(""), "");
    EXPECT_EQ(WithTrailingBackslash("/a/b"), "/a/b/");
    EXPECT_EQ(WithTrailingBackslash("/a/b/"), "/a/b/");
}

TEST(ProfileFolders, WithoutADocumentsFolderTheStandardFolderIsRelative)
{
    // With no documents folder the result starts at ORVEX/KELT, so it resolves against the working
    // folder.
    EXPECT_EQ(StandardBaseDir("", "Taller"), "ORVEX/KELT/Taller/");
    EXPECT_EQ(StandardBaseDir("/home/tec/Documentos", "Taller"), "/home/tec/Documentos/ORVEX/KELT/Taller/");
}

// An empty folder path would mean the working folder: nothing is created
// there, and the reports subfolders are not derived from an empty folder.
TEST(ProfileFolders, EmptyFoldersAreSkippedWithoutTouchingTheWorkingFolder)
{
    QTemporaryDir work;
    const QString previous = QDir::currentPath();
    // The working folder is moved into the scratch folder, so anything created from an empty path
    // would show up in the listing below.
    ASSERT_TRUE(QDir::setCurrent(work.path()));

    TKELTProfile profile("Sin carpetas");
    profile.LogosDir = work.filePath("logos/");
    EXPECT_NO_THROW(EnsureProfileFolders(profile));

    // Only the folder for LogosDir appears; AuditsDir is empty, so neither Bin nor XML is set.
    EXPECT_EQ(QDir(work.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{"logos"});
    EXPECT_EQ(profile.AuditsBinDir, "");
    EXPECT_EQ(profile.AuditsXmlDir, "");
    QDir::setCurrent(previous);
}

TEST(ProfileFolders, AFolderThatCannotBeCreatedIsSkipped)
{
    QTemporaryDir work;
    // A plain file named archivo makes archivo/diag impossible to create.
    QFile blocker(work.filePath("archivo"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();

    TKELTProfile profile("P");
    profile.DiagDir = work.filePath("archivo/diag/");
    profile.AuditsDir = work.filePath("inf/");
    EXPECT_NO_THROW(EnsureProfileFolders(profile));
    // The failure on DiagDir does not stop the AuditsDir folders and their Bin and XML subfolders
    // from being made.
    EXPECT_TRUE(QFileInfo(work.filePath("inf/Bin")).isDir());
    EXPECT_TRUE(QFileInfo(work.filePath("inf/XML")).isDir());
}

TEST(ProfileCopy, IsDeepAndLeavesTheDerivedReportFoldersEmpty)
{
    TKELTProfile original("Original");
    AddDefaultHTConfigs(original.HTs);
    original.AuditsDir = "/x/inf/";
    original.AuditsBinDir = "/x/inf/Bin/";
    original.AuditsXmlDir = "/x/inf/XML/";
    original.PaymentNames[3] = "Tarjeta";
    original.StdVatRate = 1050;
    original.AddressProv = 12;

    TKELTProfile copy(original);
    copy.HTs[1]->SetLine(0, "cambiada");
    copy.HTs[1]->Name = "Otra";

    // Editing the copy's configuration leaves the original's untouched, so the copy holds its own
    // configuration objects rather than sharing them.
    EXPECT_EQ(original.HTs[1]->GetLine(0), "Linea de encabezado #1");
    EXPECT_EQ(original.HTs[1]->Name, "Lleno");
    EXPECT_EQ(copy.HTs.size(), 3u);
    EXPECT_EQ(copy.AuditsDir, "/x/inf/");
    // The copy keeps AuditsDir but not the derived Bin and XML paths.
    EXPECT_EQ(copy.AuditsBinDir, "");
    EXPECT_EQ(copy.AuditsXmlDir, "");
    EXPECT_EQ(copy.PaymentNames[3], "Tarjeta");
    EXPECT_EQ(copy.StdVatRate, 1050);
    EXPECT_EQ(copy.AddressProv, 12);
}

} // namespace
} // namespace kelt
