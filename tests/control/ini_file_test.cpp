/*
 * Tests TIniFile against files in a temporary folder: Load reads a file, and a missing one counts
 * as empty; WriteString changes entries in memory; UpdateFile writes them back. The cases check
 * that sections, keys and comments keep their order and text, and that lookups ignore case. They
 * also check that line breaks in values are flattened. A refused or failed write must leave the
 * target as it was, with no extra file beside it, and a replaced file keeps its permissions.
 */
#include "file_text.h"
#include "platform/ini_file.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "temp_dir.h"

namespace kelt {
namespace {

namespace fs = std::filesystem;

class IniFileTest : public ::testing::Test {
protected:
    // dir_ is declared before path_, so the folder exists when path_ is built from it.
    TTempDir dir_;
    std::string path_ = dir_.File("audit.ini");
};

TEST_F(IniFileTest, KeepsTheSectionsKeysAndCommentsTheFileHad)
{
    WriteFileText(path_, "; kept by hand\r\n[Cliente]\r\nNombre=Kiosco 9\r\nNota= dos  espacios \r\n\r\n"
                     "[CierreZ_0011]\r\nFecha=010124\r\n");
    TIniFile ini(path_);
    ASSERT_TRUE(ini.Load());
    // Section and key names match whatever their case, and the file keeps the spelling it had. A
    // new section goes at the end of the file and a new key at the end of its section.
    ini.WriteString("cierrez_0011", "FECHA", "020124");
    ini.WriteString("CierreZ_0012", "Fecha", "030124");
    ini.WriteString("Cliente", "Ciudad", "Rosario");
    ASSERT_TRUE(ini.UpdateFile());

    // CRLF endings are written back as LF and a blank line separates sections. A value's leading
    // and trailing spaces survive.
    EXPECT_EQ(ReadFileText(path_), "; kept by hand\n"
                               "[Cliente]\nNombre=Kiosco 9\nNota= dos  espacios \nCiudad=Rosario\n\n"
                               "[CierreZ_0011]\nFecha=020124\n\n"
                               "[CierreZ_0012]\nFecha=030124\n");

    TIniFile again(path_);
    ASSERT_TRUE(again.Load());
    EXPECT_EQ(again.Sections(), (std::vector<std::string>{"Cliente", "CierreZ_0011", "CierreZ_0012"}));
    EXPECT_EQ(again.ReadString("CLIENTE", "nota"), " dos  espacios ");
    EXPECT_EQ(again.Keys("Cliente"), (std::vector<std::string>{"Nombre", "Nota", "Ciudad"}));
    // Text is what UpdateFile would write, so equality with the file means a second round trip
    // changes nothing.
    EXPECT_EQ(again.Text(), ReadFileText(path_)) << "reading and writing again changes nothing";
}

TEST_F(IniFileTest, AMissingFileIsEmptyAndIsCreatedWithTheFirstUpdate)
{
    TIniFile ini(path_);
    ASSERT_TRUE(ini.Load());
    EXPECT_TRUE(ini.Sections().empty());
    ini.WriteString("Encabezado", "CUIT", "20123456789");
    ASSERT_TRUE(ini.UpdateFile());
    EXPECT_EQ(ReadFileText(path_), "[Encabezado]\nCUIT=20123456789\n");
}

TEST_F(IniFileTest, ALineBreakInAValueCannotStartALineOfItsOwn)
{
    TIniFile ini(path_);
    // Each CR and LF in the value becomes a space, so "[Otra]" stays inside the value and no
    // second section appears.
    ini.WriteString("Resumen", "CantDF", "12\n[Otra]\r");
    ASSERT_TRUE(ini.UpdateFile());
    TIniFile again(path_);
    ASSERT_TRUE(again.Load());
    EXPECT_EQ(again.Sections(), std::vector<std::string>{"Resumen"});
    EXPECT_EQ(again.ReadString("Resumen", "CantDF"), "12 [Otra] ");
}

TEST_F(IniFileTest, AFailedWriteLeavesTheFileAsItWasAndNoTemporaryBehind)
{
    WriteFileText(path_, "[Encabezado]\nCUIT=1\n");
    TIniFile ini(path_);
    ASSERT_TRUE(ini.Load());
    ini.WriteString("Encabezado", "CUIT", "2");

    // The folder goes, and a regular file takes its name.
    const std::string moved = dir_.File("moved");
    const std::string folder = dir_.File("out");
    fs::create_directory(folder);
    const std::string inside = folder + "/audit.ini";
    fs::rename(path_, inside);
    TIniFile inner(inside);
    ASSERT_TRUE(inner.Load());
    inner.WriteString("Encabezado", "CUIT", "3");
    fs::rename(folder, moved);
    WriteFileText(folder, "not a folder");

    // The failed update leaves the old text in the moved folder, and that folder still holds
    // exactly one entry.
    EXPECT_FALSE(inner.UpdateFile());
    EXPECT_EQ(ReadFileText(moved + "/audit.ini"), "[Encabezado]\nCUIT=1\n");
    EXPECT_EQ(std::distance(fs::directory_iterator(moved), fs::directory_iterator{}), 1);

    // Once the folder is back, the next update carries everything written meanwhile.
    fs::remove(folder);
    fs::rename(moved, folder);
    // inner kept its pending value 3 through the failure, so the retried update writes it.
    EXPECT_TRUE(inner.UpdateFile());
    EXPECT_EQ(ReadFileText(inside), "[Encabezado]\nCUIT=3\n");
}

// Renaming over something that is not a regular file would replace it.
TEST_F(IniFileTest, RefusesToWriteOverAnythingButARegularFile)
{
    const std::string fifo = dir_.File("pipe.ini");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string folder = dir_.File("folder.ini");
    fs::create_directory(folder);

    // For both a FIFO and a directory, Load fails and UpdateFile refuses to write, so each keeps
    // its type.
    for (const std::string& path : {fifo, folder}) {
        TIniFile ini(path);
        EXPECT_FALSE(ini.Load()) << path;
        ini.WriteString("Resumen", "CantDF", "1");
        EXPECT_FALSE(ini.UpdateFile()) << path;
    }
    EXPECT_TRUE(fs::is_fifo(fifo));
    EXPECT_TRUE(fs::is_directory(folder));
}

TEST_F(IniFileTest, KeepsThePermissionsOfTheFileItReplaces)
{
    WriteFileText(path_, "[A]\nk=v\n");
    // A mode other than the default, so a replacement file created with fresh permissions would
    // show up.
    ASSERT_EQ(::chmod(path_.c_str(), 0640), 0);
    TIniFile ini(path_);
    ASSERT_TRUE(ini.Load());
    ini.WriteString("A", "k", "w");
    ASSERT_TRUE(ini.UpdateFile());
    struct stat info{};
    ASSERT_EQ(::stat(path_.c_str(), &info), 0);
    // Only the permission bits are compared.
    EXPECT_EQ(info.st_mode & 0777, 0640u);
}

} // namespace
} // namespace kelt
