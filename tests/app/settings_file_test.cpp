// Settings.xml: its exact shape, what reading accepts and refuses, and that a
// failure never costs the user the file they have.

#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

#include "case_name.h"
#include "full_disk.h"

#include "app/settings.h"
#include "scratch_home.h"

namespace kelt {
namespace {

using test::ScratchHome;

// All five flags set to True, for tests that need a valid flag block and do not care about the
// values.
const char kFlagsXml[] =
    "<LastProfileAsDefault>True</LastProfileAsDefault><PrintFiscalCharsDoc>True</PrintFiscalCharsDoc>"
    "<PrintLogoInDocs>True</PrintLogoInDocs><AddSerNumToAuditFiles>True</AddSerNumToAuditFiles>"
    "<AddPOSNumToAuditFiles>True</AddPOSNumToAuditFiles>";

// The FiscData of a profile with nothing filled in: empty texts, zero numbers and TFMaxAmount
// 2500000, the same form the empty profile in kRoundTripXml is written in.
const char kEmptyFiscXml[] =
    "<FiscData><FiscName/><RUTNum/><PVNum>0</PVNum><RespIVA>0</RespIVA><TFMaxAmount>2500000</TFMaxAmount>"
    "<AddressStreet/><AddressNumber/><AddressFloor/><AddressApt/><AddressCity/><AddressPostalCode/>"
    "<AddressProv>0</AddressProv></FiscData>";

// Flags come before Profiles, the order the saved file has in kRoundTripXml.
QByteArray SettingsXml(const QByteArray& profiles, const QByteArray& flags = kFlagsXml)
{
    return "<?xml version=\"1.0\"?>\n<Settings>" + flags + "<Profiles>" + profiles + "</Profiles></Settings>";
}

// attributes is pasted right after the tag name, so it must begin with a space, as in "
// Default=\"True\"".
QByteArray ProfileXml(const QByteArray& name, const QByteArray& attributes = "", const QByteArray& hts = "<HTs/>",
                      const QByteArray& fisc = kEmptyFiscXml)
{
    return "<Profile" + attributes + "><Name>" + name +
           "</Name><BaseDir/><DiagDir/><LogosDir/><AuditsDir/>" + hts + fisc + "</Profile>";
}

// Everything the file holds, written in the exact form the workbench writes.
const char kRoundTripXml[] =
    "<?xml version=\"1.0\"?>\n"
    "<Settings>"
    "<LastProfileAsDefault>False</LastProfileAsDefault>"
    "<PrintFiscalCharsDoc>True</PrintFiscalCharsDoc>"
    "<PrintLogoInDocs>False</PrintLogoInDocs>"
    "<AddSerNumToAuditFiles>True</AddSerNumToAuditFiles>"
    "<AddPOSNumToAuditFiles>False</AddPOSNumToAuditFiles>"
    "<Profiles>"
    "<Profile>"
    "<Name>Taller</Name>"
    "<BaseDir>/datos/taller/</BaseDir>"
    "<DiagDir>/datos/taller/Diagnosticos/</DiagDir>"
    "<LogosDir>/otros/logos/</LogosDir>"
    "<AuditsDir>/datos/taller/Informes/</AuditsDir>"
    "<HTs>"
    "<Config Name=\"Mixta &amp; más\">"
    "<HTLine Index=\"0\">^s^sHola</HTLine>"
    "<HTLine Index=\"5\">^eNegrita^e</HTLine>"
    "<HTLine Index=\"12\">a&lt;b &amp; c></HTLine>"
    "<HTLine Index=\"29\">^s^s</HTLine>"
    "</Config>"
    "<Config Name=\"Vacia\"/>"
    "</HTs>"
    "<FiscData>"
    "<FiscName>Juan &amp; Cía</FiscName>"
    "<RUTNum>20-12345678-9</RUTNum>"
    "<PVNum>7</PVNum>"
    "<RespIVA>2</RespIVA>"
    "<TFMaxAmount>1000000</TFMaxAmount>"
    "<AddressStreet>^sCalle Falsa</AddressStreet>"
    "<AddressNumber>123</AddressNumber>"
    "<AddressFloor/>"
    "<AddressApt>B</AddressApt>"
    "<AddressCity>^s^sCórdoba</AddressCity>"
    "<AddressPostalCode>5000</AddressPostalCode>"
    "<AddressProv>-3</AddressProv>"
    "</FiscData>"
    "</Profile>"
    "<Profile Default=\"True\">"
    "<Name>Vacío</Name>"
    "<BaseDir/><DiagDir/><LogosDir/><AuditsDir/>"
    "<HTs/>"
    "<FiscData><FiscName/><RUTNum/><PVNum>0</PVNum><RespIVA>0</RespIVA><TFMaxAmount>2500000</TFMaxAmount>"
    "<AddressStreet/><AddressNumber/><AddressFloor/><AddressApt/><AddressCity/><AddressPostalCode/>"
    "<AddressProv>0</AddressProv></FiscData>"
    "</Profile>"
    "</Profiles>"
    "</Settings>";

// Each test gets its own scratch home, declared before settings so the redirected environment is
// set up first and restored last.
class SettingsFile : public ::testing::Test {
protected:
    ScratchHome home;
    TKELTSettings settings;

    // Reads a file without selecting a profile, so no folder is created.
    void LoadOnly(TKELTSettings& target, const QByteArray& xml)
    {
        ScratchHome::Write(home.SettingsPath(), xml);
        target.SettingsFile = home.SettingsPath();
        target.LoadSettings();
    }
};

// Builds settings in memory, checks the saved bytes against kRoundTripXml, loads that text back,
// then saves the loaded copy and compares again, so writing and reading are checked against each
// other.
TEST_F(SettingsFile, WritesEveryFieldInItsPlaceAndReadsItBack)
{
    // Only three flags are turned off; kRoundTripXml expects the other two as True.
    settings.SettingsFile = home.SettingsPath();
    settings.LastProfileAsDefault = false;
    settings.PrintLogoInDocs = false;
    settings.AddPOSNumToAuditFiles = false;

    auto taller = std::make_unique<TKELTProfile>("Taller");
    taller->BaseDir = "/datos/taller/";
    taller->DiagDir = "/datos/taller/Diagnosticos/";
    taller->LogosDir = "/otros/logos/";
    taller->AuditsDir = "/datos/taller/Informes/";
    auto mixed = std::make_unique<TKELTHTConfig>(QString::fromUtf8("Mixta & más"));
    // Leading spaces are saved as ^s each, so "  Hola" becomes ^s^sHola; the ^e markers are not
    // added by the writer and pass through as typed.
    mixed->SetLine(0, "  Hola");
    mixed->SetLine(5, "^eNegrita^e");
    // The writer escapes < and & but leaves > as it is, as kRoundTripXml shows.
    mixed->SetLine(12, "a<b & c>");
    mixed->SetLine(29, "  ");
    taller->HTs.push_back(std::move(mixed));
    // A configuration with no lines is written as an empty Config element.
    taller->HTs.push_back(std::make_unique<TKELTHTConfig>("Vacia"));
    taller->FiscName = QString::fromUtf8("Juan & Cía");
    taller->RUTNum = "20-12345678-9";
    taller->PVNum = 7;
    taller->RespIVA = 2;
    taller->TFMaxAmount = "1000000";
    taller->AddressStreet = " Calle Falsa";
    taller->AddressNumber = "123";
    taller->AddressApt = "B";
    taller->AddressCity = QString::fromUtf8("  Córdoba");
    taller->AddressPostalCode = "5000";
    // A negative province is written and read back unchanged.
    taller->AddressProv = -3;
    settings.Profiles.Add(std::move(taller));
    settings.Profiles.Add(std::make_unique<TKELTProfile>(QString::fromUtf8("Vacío")));
    // DefaultIndex puts Default="True" on the second profile; the first gets no attribute at all.
    settings.DefaultIndex = 1;

    ASSERT_TRUE(settings.SaveSettings());
    // The byte-for-byte comparison pins element order, self-closing empty elements and the newline
    // after the declaration.
    EXPECT_EQ(ScratchHome::Read(home.SettingsPath()), QByteArray(kRoundTripXml));

    TKELTSettings loaded;
    LoadOnly(loaded, kRoundTripXml);
    EXPECT_FALSE(loaded.LastProfileAsDefault);
    EXPECT_TRUE(loaded.PrintFiscalCharsDoc);
    EXPECT_FALSE(loaded.PrintLogoInDocs);
    EXPECT_FALSE(loaded.AddPOSNumToAuditFiles);
    ASSERT_EQ(loaded.Profiles.Count(), 2);
    EXPECT_EQ(loaded.DefaultIndex, 1);
    const TKELTProfile& p = loaded.Profiles[0];
    EXPECT_EQ(p.LogosDir, "/otros/logos/");
    ASSERT_EQ(p.HTs.size(), 2u);
    EXPECT_EQ(p.HTs[0]->Name, QString::fromUtf8("Mixta & más"));
    EXPECT_EQ(p.HTs[0]->GetLine(0), "  Hola");
    EXPECT_EQ(p.HTs[0]->GetLine(12), "a<b & c>");
    EXPECT_EQ(p.HTs[0]->GetLine(29), "  ");
    // Lines that were never set read back as empty strings.
    EXPECT_EQ(p.HTs[0]->GetLine(1), "");
    EXPECT_EQ(p.AddressStreet, " Calle Falsa");
    EXPECT_EQ(p.AddressCity, QString::fromUtf8("  Córdoba"));
    EXPECT_EQ(p.AddressProv, -3);
    // AuditsBinDir is not in the file, and loading alone does not derive it.
    EXPECT_EQ(p.AuditsBinDir, "");

    // The file is removed first, so the second save cannot pass by leaving the earlier file in
    // place.
    QFile::remove(home.SettingsPath());
    ASSERT_TRUE(loaded.SaveSettings());
    EXPECT_EQ(ScratchHome::Read(home.SettingsPath()), QByteArray(kRoundTripXml));
}

TEST_F(SettingsFile, FirstStartHasTheDefaultProfileWithItsFoldersAndConfigurations)
{
    settings.InitSettings(home.SettingsPath());

    EXPECT_TRUE(settings.LastProfileAsDefault && settings.PrintFiscalCharsDoc && settings.PrintLogoInDocs &&
                settings.AddSerNumToAuditFiles && settings.AddPOSNumToAuditFiles);
    ASSERT_EQ(settings.Profiles.Count(), 1);
    EXPECT_EQ(settings.CurrentIndex, 0);
    const TKELTProfile& p = settings.CurrentProfile();
    // The base folder must sit under the scratch home, so the first start never writes into the
    // real documents folder.
    const QString base = ScratchHome::Documents() + "ORVEX/KELT/Default/";
    ASSERT_TRUE(base.startsWith(home.Path("home")));
    EXPECT_EQ(p.Name, "Default");
    EXPECT_EQ(p.BaseDir, base);
    EXPECT_EQ(p.DiagDir, base + "Diagnosticos/");
    EXPECT_EQ(p.LogosDir, base + "Logos/");
    EXPECT_EQ(p.AuditsDir, base + "Informes/");
    EXPECT_EQ(p.AuditsBinDir, base + "Informes/Bin/");
    EXPECT_EQ(p.AuditsXmlDir, base + "Informes/XML/");
    // Each folder exists on disk after the first start, not just in the profile.
    for (const QString& folder : {p.DiagDir, p.LogosDir, p.AuditsBinDir, p.AuditsXmlDir})
        EXPECT_TRUE(QFileInfo(folder).isDir()) << folder.toStdString();
    EXPECT_EQ(p.TFMaxAmount, "2500000");
    EXPECT_EQ(p.StdVatRate, 2100);

    // The configurations come in the order Vacio, Lleno, Fantasia, and each of Vacio's LineCount
    // lines is empty.
    ASSERT_EQ(p.HTs.size(), 3u);
    EXPECT_EQ(p.HTs[0]->Name, "Vacio");
    EXPECT_EQ(p.HTs[1]->Name, "Lleno");
    EXPECT_EQ(p.HTs[2]->Name, "Fantasia");
    for (int i = 0; i < TKELTHTConfig::LineCount; ++i)
        EXPECT_EQ(p.HTs[0]->GetLine(i), "");
    const TKELTHTConfig& full = *p.HTs[1];
    // Lleno labels every line by its role and number, as the sampled indices show.
    EXPECT_EQ(full.GetLine(0), "Linea de encabezado #1");
    EXPECT_EQ(full.GetLine(9), "Linea de encabezado #10");
    EXPECT_EQ(full.GetLine(19), "Linea de cola #10");
    EXPECT_EQ(full.GetLine(22), "Domicilio Comercial #3");
    EXPECT_EQ(full.GetLine(23), "Domicilio Fiscal #1");
    EXPECT_EQ(full.GetLine(28), "Linea de Ingresos Brutos #3");
    EXPECT_EQ(full.GetLine(29), "Linea de Inicio de Actividades");
    const TKELTHTConfig& fancy = *p.HTs[2];
    EXPECT_EQ(fancy.GetLine(0), "Controladores Fiscales Orvex");
    EXPECT_EQ(fancy.GetLine(1), "           para su necesidad");
    // A line of only two spaces is kept as it is in memory.
    EXPECT_EQ(fancy.GetLine(2), "  ");
    EXPECT_EQ(fancy.GetLine(21), "Capital Federal");
    EXPECT_EQ(fancy.GetLine(4), "");

    // Nothing is written until the first save.
    EXPECT_FALSE(QFileInfo::exists(home.SettingsPath()));
}

TEST_F(SettingsFile, AnEmptyProfileListYieldsTheDefaultProfileAndKeepsTheFlags)
{
    // The flag in lower case, "false", is accepted and read as false.
    ScratchHome::Write(home.SettingsPath(),
                       SettingsXml("", "<LastProfileAsDefault>False</LastProfileAsDefault>"
                                       "<PrintFiscalCharsDoc>false</PrintFiscalCharsDoc>"
                                       "<PrintLogoInDocs>True</PrintLogoInDocs>"
                                       "<AddSerNumToAuditFiles>False</AddSerNumToAuditFiles>"
                                       "<AddPOSNumToAuditFiles>True</AddPOSNumToAuditFiles>"));
    // An empty Profiles element is not an error: the default profile is created, and the flags
    // from the file are kept.
    settings.InitSettings(home.SettingsPath());
    ASSERT_EQ(settings.Profiles.Count(), 1);
    EXPECT_EQ(settings.CurrentProfile().Name, "Default");
    EXPECT_FALSE(settings.LastProfileAsDefault);
    EXPECT_FALSE(settings.PrintFiscalCharsDoc);
    EXPECT_FALSE(settings.AddSerNumToAuditFiles);
}

TEST_F(SettingsFile, TheLastProfileMarkedDefaultWinsWhateverTheAttributeSays)
{
    // B and C both carry a Default attribute; C, the later one, becomes default even though its
    // value is False, so only the presence of the attribute counts.
    LoadOnly(settings, SettingsXml(ProfileXml("A") + ProfileXml("B", " Default=\"True\"") +
                                   ProfileXml("C", " Default=\"False\"") + ProfileXml("D")));
    EXPECT_EQ(settings.DefaultIndex, 2);
}

TEST_F(SettingsFile, AMissingMaximumAmountKeepsItsCreationValue)
{
    // This FiscData has no TFMaxAmount element, so the profile keeps 2500000, the value it was
    // created with.
    LoadOnly(settings, SettingsXml(ProfileXml("A", "", "<HTs/>", "<FiscData><FiscName>X</FiscName><RUTNum/>"
                                                                 "<PVNum>1</PVNum><RespIVA>0</RespIVA>"
                                                                 "<AddressStreet/><AddressNumber/><AddressFloor/>"
                                                                 "<AddressApt/><AddressCity/><AddressPostalCode/>"
                                                                 "<AddressProv>0</AddressProv></FiscData>")));
    EXPECT_EQ(settings.Profiles[0].TFMaxAmount, "2500000");
    EXPECT_EQ(settings.Profiles[0].FiscName, "X");
}

TEST_F(SettingsFile, EmptyNameFolderAndIntegerElementsLoadAsEmptyAndZero)
{
    // Empty elements, both as <X/> and <X></X>, load as empty text or 0; TFMaxAmount is text, so
    // an empty element gives an empty string, not 2500000.
    const QByteArray fisc =
        "<FiscData><FiscName></FiscName><RUTNum/><PVNum/><RespIVA></RespIVA><TFMaxAmount/>"
        "<AddressStreet/><AddressNumber/><AddressFloor/><AddressApt/><AddressCity/><AddressPostalCode/>"
        "<AddressProv/></FiscData>";
    const QByteArray xml = SettingsXml(ProfileXml("", " Default=\"True\"", "<HTs/>", fisc));
    LoadOnly(settings, xml);
    ASSERT_EQ(settings.Profiles.Count(), 1);
    const TKELTProfile& p = settings.Profiles[0];
    EXPECT_EQ(p.Name, "");
    EXPECT_EQ(p.BaseDir, "");
    EXPECT_EQ(p.PVNum, 0);
    EXPECT_EQ(p.RespIVA, 0);
    EXPECT_EQ(p.AddressProv, 0);
    EXPECT_EQ(p.TFMaxAmount, "");

    // Such a profile is written back with empty elements.
    ASSERT_TRUE(settings.SaveSettings());
    QByteArray expected = xml;
    // On saving, empty text is written as <X/> and numbers as their value, so only these five
    // elements differ from the input.
    expected.replace("<FiscName></FiscName>", "<FiscName/>")
        .replace("<Name></Name>", "<Name/>")
        .replace("<PVNum/>", "<PVNum>0</PVNum>")
        .replace("<RespIVA></RespIVA>", "<RespIVA>0</RespIVA>")
        .replace("<AddressProv/>", "<AddressProv>0</AddressProv>");
    EXPECT_EQ(ScratchHome::Read(home.SettingsPath()), expected);
}

TEST_F(SettingsFile, LinesWithAnIndexOutsideTheRangeAreDropped)
{
    // Indices -1 and 30 fall outside 0..29 and are skipped without error, while the valid lines
    // still load and ^s turns back into spaces.
    LoadOnly(settings, SettingsXml(ProfileXml("A", "", "<HTs><Config Name=\"C\">"
                                                       "<HTLine Index=\"-1\">antes</HTLine>"
                                                       "<HTLine Index=\"0\">primera</HTLine>"
                                                       "<HTLine Index=\"30\">despues</HTLine>"
                                                       "<HTLine Index=\"29\">^s^sultima</HTLine>"
                                                       "</Config></HTs>")));
    ASSERT_EQ(settings.Profiles.Count(), 1);
    const TKELTHTConfig& config = *settings.Profiles[0].HTs.at(0);
    EXPECT_EQ(config.GetLine(0), "primera");
    EXPECT_EQ(config.GetLine(29), "  ultima");
    for (int i = 1; i < 29; ++i)
        EXPECT_EQ(config.GetLine(i), "");
}

TEST_F(SettingsFile, ControlCharactersAreLeftOutSoTheFileStaysReadable)
{
    settings.InitSettings(home.SettingsPath());
    TKELTProfile& profile = settings.CurrentProfile();
    // ASCII control characters sit among accented letters and a character outside the Basic
    // Multilingual Plane.
    profile.FiscName = QString::fromUtf8("Raz\x01on\x1b Soci\u00e9t\u00e9 \U0001F600");
    profile.HTs[0]->Name = QString("Con\x02trol");
    profile.HTs[0]->SetLine(3, QString("\x07") + "  campana");
    ASSERT_TRUE(settings.SaveSettings());

    TKELTSettings reread;
    // Rereading must not throw: XML 1.0 cannot hold these control characters, and the save leaves
    // them out while keeping the other characters.
    ASSERT_NO_THROW(reread.InitSettings(home.SettingsPath()));
    EXPECT_EQ(reread.CurrentProfile().FiscName, QString::fromUtf8("Razon Soci\u00e9t\u00e9 \U0001F600"));
    EXPECT_EQ(reread.CurrentProfile().HTs[0]->Name, "Control");
    EXPECT_EQ(reread.CurrentProfile().HTs[0]->GetLine(3), "  campana");
}

// messagePart is text the error must contain, mostly the name of the element at fault.
struct BadFileCase {
    const char* name;
    QByteArray content;
    const char* messagePart;
};

class UnreadableSettings : public ::testing::TestWithParam<BadFileCase> {};

TEST_P(UnreadableSettings, StopTheStartWithAMessageAndKeepTheFile)
{
    ScratchHome home;
    ScratchHome::Write(home.SettingsPath(), GetParam().content);
    TKELTSettings settings;
    try {
        settings.InitSettings(home.SettingsPath());
        FAIL() << "the file was accepted";
    } catch (const ESettingsError& error) {
        EXPECT_TRUE(error.Text().contains(QString::fromUtf8(GetParam().messagePart)))
            << error.Text().toStdString();
        EXPECT_TRUE(error.Text().contains(home.SettingsPath())) << "the message names the file";
    }
    // The shell saves when the main window closes; that must not replace the file.
    EXPECT_FALSE(settings.SaveOnExit());
    // After a failed load SaveSettings refuses too, so defaults never overwrite the file the user
    // has.
    EXPECT_FALSE(settings.SaveSettings());
    EXPECT_EQ(ScratchHome::Read(home.SettingsPath()), GetParam().content);
    // Exactly one file is in the folder, hidden ones counted, so no temporary or backup file was
    // left beside it.
    EXPECT_EQ(QDir(QFileInfo(home.SettingsPath()).absolutePath()).entryList(QDir::Files | QDir::Hidden).size(), 1);
}

// Each case breaks the file in one way: not XML at all, a required element missing, or a value
// that does not parse; 2147483648 is one past the largest 32-bit int.
INSTANTIATE_TEST_SUITE_P(Files, UnreadableSettings, ::testing::Values(
    BadFileCase{"Empty", "", "XML"},
    BadFileCase{"Truncated", SettingsXml(ProfileXml("A")).left(120), "XML"},
    BadFileCase{"NotXml", "Hola, soy un archivo de texto", "XML"},
    BadFileCase{"NoProfiles", "<?xml version=\"1.0\"?>\n<Settings>" + QByteArray(kFlagsXml) + "</Settings>",
                "Profiles"},
    BadFileCase{"NoFlag", SettingsXml(ProfileXml("A"), "<LastProfileAsDefault>True</LastProfileAsDefault>"),
                "PrintFiscalCharsDoc"},
    BadFileCase{"BadFlag", SettingsXml(ProfileXml("A"), QByteArray(kFlagsXml).replace("<PrintLogoInDocs>True",
                                                                                       "<PrintLogoInDocs>Si")),
                "PrintLogoInDocs"},
    BadFileCase{"BadInteger", SettingsXml(ProfileXml("A", "", "<HTs/>",
                                                     QByteArray(kEmptyFiscXml).replace("<PVNum>0", "<PVNum>7a"))),
                "PVNum"},
    BadFileCase{"NoFiscData", SettingsXml(ProfileXml("A", "", "<HTs/>", "")), "FiscData"},
    BadFileCase{"NoHTs", SettingsXml(ProfileXml("A", "", "", kEmptyFiscXml)), "HTs"},
    BadFileCase{"BadLineIndex", SettingsXml(ProfileXml("A", "", "<HTs><Config Name=\"C\"><HTLine Index=\"dos\">x"
                                                               "</HTLine></Config></HTs>")),
                "Index"},
    BadFileCase{"HugeLineIndex", SettingsXml(ProfileXml("A", "", "<HTs><Config Name=\"C\"><HTLine "
                                                                "Index=\"2147483648\">x</HTLine></Config></HTs>")),
                "Index"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SettingsLocation, AFolderInPlaceOfTheFileIsReportedAsUnreadable)
{
    ScratchHome home;
    // A folder stands where the settings file should be; the load must fail and leave the folder
    // in place.
    QDir().mkpath(home.SettingsPath());
    TKELTSettings settings;
    try {
        settings.InitSettings(home.SettingsPath());
        FAIL() << "a folder was read as settings";
    } catch (const ESettingsError& error) {
        EXPECT_TRUE(error.Text().contains(home.SettingsPath())) << error.Text().toStdString();
    }
    EXPECT_FALSE(settings.SaveOnExit());
    EXPECT_TRUE(QFileInfo(home.SettingsPath()).isDir());
}

TEST_F(SettingsFile, ASaveIntoAFolderThatIsAFileIsReported)
{
    // A plain file named blocker stands where the settings folder would have to be created.
    ScratchHome::Write(home.Path("blocker"), "no soy una carpeta");
    // Loading a path that does not exist gives defaults without error; only the save fails.
    settings.InitSettings(home.Path("blocker/Settings.xml"));
    const SettingsResult result = settings.SaveSettings();
    EXPECT_FALSE(result);
    EXPECT_TRUE(result.ErrorText.contains("blocker/Settings.xml")) << result.ErrorText.toStdString();
    // The blocking file keeps its content after the failed save.
    EXPECT_EQ(ScratchHome::Read(home.Path("blocker")), "no soy una carpeta");
}

using test::FullDisk;

TEST_F(SettingsFile, AFailedSaveKeepsTheOldFileWhole)
{
    const QByteArray original = SettingsXml(ProfileXml("Viejo", " Default=\"True\""));
    ScratchHome::Write(home.SettingsPath(), original);
    settings.InitSettings(home.SettingsPath());
    settings.CurrentProfile().Name = "Nuevo";
    // A 4000-character FiscName makes the new content much larger than the old file.
    settings.CurrentProfile().FiscName = QString(4000, u'x');

    SettingsResult result;
    {
        // The scope limits the full-disk condition to this one save; it ends before the checks and
        // the retry.
        FullDisk disk(256);
        result = settings.SaveSettings();
    }
    EXPECT_FALSE(result);
    EXPECT_FALSE(result.ErrorText.isEmpty());
    // The original bytes are intact and no temporary file is left, so a save replaces the file
    // whole or not at all.
    EXPECT_EQ(ScratchHome::Read(home.SettingsPath()), original);
    EXPECT_EQ(QDir(QFileInfo(home.SettingsPath()).absolutePath()).entryList(QDir::Files | QDir::Hidden),
              QStringList{"Settings.xml"});

    // With room again the same settings are written.
    ASSERT_TRUE(settings.SaveSettings());
    // The retried save really holds the edit, not the old name.
    TKELTSettings reread;
    reread.InitSettings(home.SettingsPath());
    EXPECT_EQ(reread.CurrentProfile().Name, "Nuevo");
}

class SaveOnExit : public ::testing::TestWithParam<bool> {};

TEST_P(SaveOnExit, SavesProfileEditsAndMovesTheDefaultOnlyWhenAsked)
{
    // True means the profile selected at exit becomes the default; false keeps A as the default.
    const bool lastAsDefault = GetParam();
    ScratchHome home;
    ScratchHome::Write(home.SettingsPath(),
                       SettingsXml(ProfileXml("A", " Default=\"True\"") + ProfileXml("B"),
                                   QByteArray(kFlagsXml).replace("<LastProfileAsDefault>True",
                                                                 lastAsDefault ? "<LastProfileAsDefault>True"
                                                                               : "<LastProfileAsDefault>False")));
    {
        TKELTSettings settings;
        settings.InitSettings(home.SettingsPath());
        ASSERT_EQ(settings.CurrentIndex, 0);
        // Switching to B and editing it; SaveOnExit must write the edit in both cases.
        settings.SelectProfile(1);
        settings.CurrentProfile().FiscName = "Editado";
        ASSERT_TRUE(settings.SaveOnExit());
    }
    TKELTSettings reread;
    reread.InitSettings(home.SettingsPath());
    EXPECT_EQ(reread.Profiles[1].FiscName, "Editado");
    // With the flag on, B (index 1) is both the default and the profile selected on the next
    // start; with it off, both stay at A (index 0).
    EXPECT_EQ(reread.DefaultIndex, lastAsDefault ? 1 : 0);
    EXPECT_EQ(reread.CurrentIndex, lastAsDefault ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(LastProfileAsDefault, SaveOnExit, ::testing::Bool(),
    [](const auto& info) { return std::string(info.param ? "LastProfileAsDefault" : "DefaultKept"); });

TEST_F(SettingsFile, SelectingOutOfRangeSelectsTheDefaultProfileAndCreatesFolders)
{
    // Profile A gets real folders under the scratch home; B, the default, has none.
    const QByteArray folders = "<BaseDir>" + home.Path("b").toUtf8() + "</BaseDir><DiagDir>" +
                               home.Path("b/diag").toUtf8() + "</DiagDir><LogosDir/><AuditsDir>" +
                               home.Path("b/inf").toUtf8() + "</AuditsDir>";
    QByteArray a = ProfileXml("A");
    a.replace("<BaseDir/><DiagDir/><LogosDir/><AuditsDir/>", folders);
    ScratchHome::Write(home.SettingsPath(), SettingsXml(a + ProfileXml("B", " Default=\"True\"")));
    settings.InitSettings(home.SettingsPath());
    EXPECT_EQ(settings.CurrentIndex, 1);
    // InitSettings selected B, whose folders are empty, so A's base folder is not made yet.
    EXPECT_FALSE(QFileInfo::exists(home.Path("b")));

    // -1, 2 and 99 all lie outside the two profiles, and each falls back to the default, B at
    // index 1.
    for (int index : {-1, 2, 99}) {
        settings.SelectProfile(index);
        EXPECT_EQ(settings.CurrentIndex, 1) << index;
    }
    settings.SelectProfile(0);
    EXPECT_EQ(settings.CurrentIndex, 0);
    // Selecting A creates its folders, Bin and XML under AuditsDir included, and sets AuditsXmlDir
    // with a trailing separator.
    EXPECT_TRUE(QFileInfo(home.Path("b/diag")).isDir());
    EXPECT_TRUE(QFileInfo(home.Path("b/inf/Bin")).isDir());
    EXPECT_TRUE(QFileInfo(home.Path("b/inf/XML")).isDir());
    EXPECT_EQ(settings.CurrentProfile().AuditsXmlDir, home.Path("b/inf/XML/"));
}

TEST(SettingsLocation, APortableFileBesideTheProgramWins)
{
    ScratchHome home;
    QDir().mkpath(home.Path("bin"));
    // With no Settings.xml beside the program, the path lies in a kelt subfolder of the config
    // folder given.
    EXPECT_EQ(TKELTSettings::SettingsPathFor(home.Path("bin"), home.Path("cfg")),
              home.Path("cfg/kelt/Settings.xml"));
    // Even an empty file beside the program takes precedence.
    ScratchHome::Write(home.Path("bin/Settings.xml"), "");
    EXPECT_EQ(TKELTSettings::SettingsPathFor(home.Path("bin"), home.Path("cfg")), home.Path("bin/Settings.xml"));
    // DefaultSettingsPath follows XDG_CONFIG_HOME, which ScratchHome pointed at its own config
    // folder.
    EXPECT_EQ(TKELTSettings::DefaultSettingsPath(), home.Path("config/kelt/Settings.xml"));
}

} // namespace
} // namespace kelt
