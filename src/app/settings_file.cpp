// Reading and writing Settings.xml.
#include "app/settings.h"

#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QXmlStreamReader>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "app/block_password.h"
#include "app/parser_messages.h"
#include "app/profile_folders.h"
#include "app/stored_text.h"

namespace kelt {

namespace {

// Message used when the document has no root element.
const QString kNoNode = QStringLiteral("No se encontro nodo en el archivo XML");

struct FlagField {
    const char* name;
    bool TKELTSettings::*flag;
};

// LoadSettings and SaveSettings both walk this table, reading and writing each flag as a
// root-level element under its name.
constexpr FlagField kFlags[] = {
    {"LastProfileAsDefault", &TKELTSettings::LastProfileAsDefault},
    {"PrintFiscalCharsDoc", &TKELTSettings::PrintFiscalCharsDoc},
    {"PrintLogoInDocs", &TKELTSettings::PrintLogoInDocs},
    {"AddSerNumToAuditFiles", &TKELTSettings::AddSerNumToAuditFiles},
    {"AddPOSNumToAuditFiles", &TKELTSettings::AddPOSNumToAuditFiles},
};

constexpr const char* kBlockPasswordHash = "BlockPasswordHash";

// The two arrays run in parallel: kFolderNames[i] is the element name for the member kFolders[i].
constexpr const char* kFolderNames[] = {"BaseDir", "DiagDir", "LogosDir", "AuditsDir"};
constexpr QString TKELTProfile::*kFolders[] = {
    &TKELTProfile::BaseDir, &TKELTProfile::DiagDir, &TKELTProfile::LogosDir, &TKELTProfile::AuditsDir};

// Text is copied as is, StoredText goes through FromStoredText/ToStoredText, Integer is decimal
// text.
enum class FiscKind { Text, Integer, StoredText };

struct FiscField {
    const char* name;
    FiscKind kind;
    QString TKELTProfile::*text;
    int32_t TKELTProfile::*number;
    bool optional;   // a missing element keeps the creation value
};

// Read and written in this order inside FiscData. When a required field is missing the read fails;
// only TFMaxAmount may be absent.
constexpr FiscField kFiscFields[] = {
    {"FiscName", FiscKind::Text, &TKELTProfile::FiscName, nullptr, false},
    {"RUTNum", FiscKind::Text, &TKELTProfile::RUTNum, nullptr, false},
    {"PVNum", FiscKind::Integer, nullptr, &TKELTProfile::PVNum, false},
    {"RespIVA", FiscKind::Integer, nullptr, &TKELTProfile::RespIVA, false},
    {"TFMaxAmount", FiscKind::Text, &TKELTProfile::TFMaxAmount, nullptr, true},
    {"AddressStreet", FiscKind::StoredText, &TKELTProfile::AddressStreet, nullptr, false},
    {"AddressNumber", FiscKind::Text, &TKELTProfile::AddressNumber, nullptr, false},
    {"AddressFloor", FiscKind::Text, &TKELTProfile::AddressFloor, nullptr, false},
    {"AddressApt", FiscKind::Text, &TKELTProfile::AddressApt, nullptr, false},
    {"AddressCity", FiscKind::StoredText, &TKELTProfile::AddressCity, nullptr, false},
    {"AddressPostalCode", FiscKind::Text, &TKELTProfile::AddressPostalCode, nullptr, false},
    {"AddressProv", FiscKind::Integer, nullptr, &TKELTProfile::AddressProv, false},
};

// --- reading -------------------------------------------------------------

QDomElement Child(const QDomElement& parent, const char* name)
{
    // Every required element goes through here, so a missing one stops the read with its name in
    // the message.
    const QDomElement element = parent.firstChildElement(QString::fromLatin1(name));
    if (element.isNull())
        throw ESettingsError(QStringLiteral("falta el elemento \"%1\"").arg(QLatin1String(name)));
    return element;
}

bool ReadFlag(const QDomElement& parent, const char* name)
{
    // Case is ignored and spaces are trimmed, so " TRUE " counts as true, while "1" or "yes"
    // throws.
    const QString text = Child(parent, name).text().trimmed();
    if (text.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0)
        return true;
    if (text.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0)
        return false;
    throw ESettingsError(
        QStringLiteral("\"%1\" no es un valor lógico válido para \"%2\"").arg(text, QLatin1String(name)));
}

int32_t ToInteger(const QString& raw, const QString& what)
{
    const QString text = raw.trimmed();
    // A profile whose field the user cleared is saved with an empty element.
    if (text.isEmpty())
        return 0;
    bool ok = false;
    // Base-10 conversion with an ok flag: " 42 " gives 42, while "12a" or a value outside int
    // range fails and throws.
    const int value = text.toInt(&ok, 10);
    if (!ok)
        throw ESettingsError(QStringLiteral("\"%1\" no es un valor entero válido para \"%2\"").arg(text, what));
    return value;
}

int32_t ReadInteger(const QDomElement& parent, const char* name)
{
    return ToInteger(Child(parent, name).text(), QLatin1String(name));
}

std::unique_ptr<TKELTHTConfig> ReadConfig(const QDomElement& element)
{
    // A missing Name attribute gives an empty config name.
    auto config = std::make_unique<TKELTHTConfig>(element.attribute(QStringLiteral("Name")));
    // Every child element counts as a line, whatever its tag. A missing or non-numeric Index
    // attribute fails the conversion and throws.
    for (QDomElement line = element.firstChildElement(); !line.isNull(); line = line.nextSiblingElement()) {
        const QString index = line.attribute(QStringLiteral("Index"));
        bool ok = false;
        const int value = index.trimmed().toInt(&ok, 10);
        if (!ok)
            throw ESettingsError(QStringLiteral("\"%1\" no es un valor entero válido para \"Index\"").arg(index));
        // The workbench never writes other indexes; a stray one is dropped.
        if (TKELTHTConfig::ValidIndex(value))
            config->SetStoredLine(value, line.text());
    }
    return config;
}

std::unique_ptr<TKELTProfile> ReadProfile(const QDomElement& element)
{
    // Name and all four folder elements are required, and each folder gets a trailing backslash.
    auto profile = std::make_unique<TKELTProfile>(Child(element, "Name").text());
    for (size_t i = 0; i < std::size(kFolders); ++i)
        (*profile).*kFolders[i] = WithTrailingBackslash(Child(element, kFolderNames[i]).text());

    const QDomElement hts = Child(element, "HTs");
    // Every child element of HTs becomes a config, whatever its tag.
    for (QDomElement config = hts.firstChildElement(); !config.isNull(); config = config.nextSiblingElement())
        profile->HTs.push_back(ReadConfig(config));

    const QDomElement fisc = Child(element, "FiscData");
    for (const auto& field : kFiscFields) {
        // An optional field that is absent is skipped, so the profile keeps the value it got when
        // created.
        if (field.optional && fisc.firstChildElement(QString::fromLatin1(field.name)).isNull())
            continue;
        switch (field.kind) {
        case FiscKind::Text:
            (*profile).*field.text = Child(fisc, field.name).text();
            break;
        case FiscKind::StoredText:
            (*profile).*field.text = FromStoredText(Child(fisc, field.name).text());
            break;
        case FiscKind::Integer:
            (*profile).*field.number = ReadInteger(fisc, field.name);
            break;
        }
    }
    return profile;
}

// Only a regular file is read: a FIFO would block the start-up for ever and a
// device such as /dev/zero would never end. Opened without blocking, and
// looked at through the open descriptor, so nothing can be swapped in between.
template <class Fail>
QByteArray ReadRegularFile(const QString& path, const Fail& fail)
{
    // O_NONBLOCK makes opening a FIFO with no writer return at once instead of waiting; O_CLOEXEC
    // keeps the descriptor out of child processes.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        throw fail(QStringLiteral("no se pudo leer (%1)").arg(QString::fromLocal8Bit(std::strerror(errno))));
    struct stat info{};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        throw fail(QStringLiteral("no es un archivo común"));
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    QFile file;
    // With AutoCloseHandle the QFile owns the descriptor once open succeeds, so the later throw
    // needs no close; only a failed open closes it by hand.
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        throw fail(QStringLiteral("no se pudo leer (%1)").arg(file.errorString()));
    }
    const QByteArray data = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw fail(QStringLiteral("no se pudo leer (%1)").arg(file.errorString()));
    return data;
}

// The workbench writes six levels of elements. A file nested thousands deep
// would keep the document parser busy for many seconds; a streaming pass
// over it, which costs next to nothing, refuses it first. Malformed XML is
// left for the parser, whose message says where.
constexpr int kMaxNesting = 64;

template <class Fail>
void CheckNesting(const QByteArray& data, const Fail& fail)
{
    QXmlStreamReader reader(data);
    int depth = 0;
    while (!reader.atEnd()) {
        // depth counts open elements: the 65th nested start element throws. On malformed input the
        // reader stops with an error and atEnd ends the loop.
        switch (reader.readNext()) {
        case QXmlStreamReader::StartElement:
            if (++depth > kMaxNesting)
                throw fail(QStringLiteral("tiene más de %1 niveles de elementos anidados").arg(kMaxNesting));
            break;
        case QXmlStreamReader::EndElement:
            --depth;
            break;
        default:
            break;
        }
    }
}

// --- writing -------------------------------------------------------------

// XML 1.0 cannot hold most control characters, not even as references; one of
// them (say, from a text the printer sent) would leave a file that no longer
// reads, and the workbench could not start. They are left out.
QString XmlText(const QString& text)
{
    QString result;
    result.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        // A valid surrogate pair is copied whole; a lone surrogate fails the check below and is
        // dropped.
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            result += c;
            result += text[++i];
            continue;
        }
        const char16_t u = c.unicode();
        // Kept: tab, LF, CR and everything from U+0020 up, except lone surrogates, U+FFFE and
        // U+FFFF. Example: "A", U+0001, "B" becomes "AB".
        const bool allowed = (u >= 0x20 || u == 0x09 || u == 0x0A || u == 0x0D) && !c.isSurrogate() &&
                             u != 0xFFFE && u != 0xFFFF;
        if (allowed)
            result += c;
    }
    return result;
}

QDomElement AddElement(QDomDocument& doc, QDomElement& parent, const QString& name, const QString& text = QString())
{
    QDomElement element = doc.createElement(name);
    const QString safe = XmlText(text);
    // Empty text gives an element with no text node; reading it back yields an empty string, which
    // ToInteger maps to 0.
    if (!safe.isEmpty())
        element.appendChild(doc.createTextNode(safe));
    parent.appendChild(element);
    return element;
}

QString FlagText(bool value)
{
    return value ? QStringLiteral("True") : QStringLiteral("False");
}

void WriteProfile(QDomDocument& doc, QDomElement& parent, const TKELTProfile& profile, bool isDefault)
{
    QDomElement element = AddElement(doc, parent, QStringLiteral("Profile"));
    // Only the default profile carries this attribute; on reading, its presence alone counts,
    // whatever its value.
    if (isDefault)
        element.setAttribute(QStringLiteral("Default"), QStringLiteral("True"));
    AddElement(doc, element, QStringLiteral("Name"), profile.Name);
    for (size_t i = 0; i < std::size(kFolders); ++i)
        AddElement(doc, element, QString::fromLatin1(kFolderNames[i]), profile.*kFolders[i]);

    QDomElement hts = AddElement(doc, element, QStringLiteral("HTs"));
    for (const auto& config : profile.HTs) {
        QDomElement configElement = AddElement(doc, hts, QStringLiteral("Config"));
        configElement.setAttribute(QStringLiteral("Name"), XmlText(config->Name));
        for (int i = 0; i < TKELTHTConfig::LineCount; ++i) {
            const QString line = config->GetStoredLine(i);
            // Empty lines are not written, so only the non-empty ones appear, each tagged with its
            // Index.
            if (line.isEmpty())
                continue;
            QDomElement lineElement = AddElement(doc, configElement, QStringLiteral("HTLine"), line);
            lineElement.setAttribute(QStringLiteral("Index"), i);
        }
    }

    QDomElement fisc = AddElement(doc, element, QStringLiteral("FiscData"));
    for (const auto& field : kFiscFields) {
        QString text;
        switch (field.kind) {
        case FiscKind::Text: text = profile.*field.text; break;
        case FiscKind::StoredText: text = ToStoredText(profile.*field.text); break;
        case FiscKind::Integer: text = QString::number(profile.*field.number); break;
        }
        AddElement(doc, fisc, QString::fromLatin1(field.name), text);
    }
}

} // namespace

void TKELTSettings::LoadSettings()
{
    // Details name what is wrong; the message names the file, since the
    // start-up ends with it.
    const QString where = QDir::toNativeSeparators(SettingsFile);
    // Wraps a detail into a message that names the file; passed to the helpers so their failures
    // read the same way.
    const auto fail = [&where](const QString& detail) {
        return ESettingsError(QStringLiteral("Error en el archivo \"%1\": %2").arg(where, detail));
    };
    try {
        // A folder is refused before any attempt to open it.
        if (QFileInfo(SettingsFile).isDir())
            throw fail(QStringLiteral("es una carpeta"));
        const QByteArray data = ReadRegularFile(SettingsFile, fail);
        CheckNesting(data, fail);

        QDomDocument doc;
        QString message;
        int line = 0;
        int column = 0;
        if (!doc.setContent(data, &message, &line, &column))
            throw fail(QStringLiteral("XML no válido en la línea %1, columna %2: %3").arg(line).arg(column).arg(ParserMessageInSpanish(message)));
        const QDomElement root = doc.documentElement();
        if (root.isNull())
            throw ESettingsError(kNoNode);

        // Errors from Child, ReadFlag and ReadInteger name only the element, so they are rethrown
        // here with the file's name added.
        try {
            for (const auto& flag : kFlags)
                this->*flag.flag = ReadFlag(root, flag.name);
            // Only a changed block password has its hash in the file.
            const QDomElement hash = root.firstChildElement(QString::fromLatin1(kBlockPasswordHash));
            if (!hash.isNull())
                BlockPasswordHash = hash.text().trimmed();

            const QDomElement profiles = Child(root, "Profiles");
            for (QDomElement element = profiles.firstChildElement(); !element.isNull();
                 element = element.nextSiblingElement()) {
                // Add returns the new profile's index; with several Default attributes, the last
                // one wins.
                const int index = Profiles.Add(ReadProfile(element));
                if (element.hasAttribute(QStringLiteral("Default")))
                    DefaultIndex = index;
            }
        } catch (const ESettingsError& error) {
            throw fail(error.Text());
        }
    } catch (const ESettingsError&) {
        // Every failure marks the settings as unsaveable and is rethrown unchanged for
        // InitSettings' caller.
        LoadFailed = true;
        throw;
    }
}

SettingsResult TKELTSettings::SaveSettings()
{
    // Refuses before building anything, so an unreadable file is never replaced.
    if (LoadFailed)
        return SettingsResult::Failure(
            QStringLiteral("No se guardó la configuración: el archivo \"%1\" no se pudo leer")
                .arg(QDir::toNativeSeparators(SettingsFile)));

    QDomDocument doc;
    doc.appendChild(doc.createProcessingInstruction(QStringLiteral("xml"), QStringLiteral("version=\"1.0\"")));
    QDomElement root = doc.createElement(QStringLiteral("Settings"));
    doc.appendChild(root);
    if (doc.documentElement().isNull())
        return SettingsResult::Failure(kNoNode);

    for (const auto& flag : kFlags)
        AddElement(doc, root, QString::fromLatin1(flag.name), FlagText(this->*flag.flag));
    // The default hash is not written. On reading, the missing element leaves the default in
    // place.
    if (BlockPasswordHash != QLatin1String(kDefaultBlockPasswordHash))
        AddElement(doc, root, QString::fromLatin1(kBlockPasswordHash), BlockPasswordHash);
    QDomElement profiles = AddElement(doc, root, QStringLiteral("Profiles"));
    for (int i = 0; i < Profiles.Count(); ++i)
        WriteProfile(doc, profiles, Profiles[i], i == DefaultIndex);

    // An indent of -1 writes the document with no added whitespace.
    const QByteArray data = doc.toByteArray(-1);
    const auto failure = [this](const QString& reason) {
        return SettingsResult::Failure(QStringLiteral("No se pudo guardar el archivo \"%1\": %2")
                                           .arg(QDir::toNativeSeparators(SettingsFile), reason));
    };
    const QString folder = QFileInfo(SettingsFile).absolutePath();
    // mkpath also creates missing parent folders and succeeds when the folder already exists.
    if (!QDir().mkpath(folder))
        return failure(QStringLiteral("no se pudo crear la carpeta \"%1\"").arg(QDir::toNativeSeparators(folder)));
    // The old file stays in place until the new one is complete. Unbuffered,
    // so a short write (full disk) shows here: a buffered QSaveFile loses the
    // failure of its final flush and would commit a truncated file.
    QSaveFile file(SettingsFile);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return failure(file.errorString());
    // Writes the rest until all bytes are out. A zero or negative count is a failure, and
    // cancelWriting discards the temporary file so the old one stays.
    for (qsizetype written = 0; written < data.size();) {
        const qint64 count = file.write(data.constData() + written, data.size() - written);
        if (count <= 0) {
            const QString reason = file.error() != QFileDevice::NoError
                                       ? file.errorString()
                                       : QStringLiteral("no se pudo escribir el archivo completo");
            file.cancelWriting();
            return failure(reason);
        }
        written += count;
    }
    // commit replaces the old file with the complete new one.
    if (!file.commit())
        return failure(file.errorString());
    // A default SettingsResult is Ok with no text.
    return {};
}

} // namespace kelt
