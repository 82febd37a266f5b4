// The diagnostic file: every value of the diagnostic data in a fixed order.

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "link/log_file.h"
#include "platform/local_clock.h"
#include "platform/whole_file.h"
#include "procedures/diagnostic_data.h"
#include "procedures/procedure_error.h"
#include "procedures/host_text.h"
#include "procedures/xml_writer.h"

namespace kelt {

namespace {

// "dd/mm/yyyy hh:mm" with the separators of the user's locale.
std::string FileDateTime(const TDiagDateTime& t)
{
    // Read from the locale on each call, so the same data may give "05/04/2014 10:29" or
    // "05.04.2014 10.29".
    const char date = LocaleDateSeparator();
    const char time = LocaleTimeSeparator();
    // In-range fields give 16 characters; snprintf truncates anything longer than the buffer.
    char text[32];
    std::snprintf(text, sizeof text, "%02d%c%02d%c%04d %02d%c%02d", t.Day, date, t.Month, date, t.Year, t.Hour, time,
                  t.Minute);
    return text;
}

const char* Flag(bool value)
{
    // Capitalized "True" and "False", not the lowercase XML schema booleans.
    return value ? "True" : "False";
}

} // namespace

std::string TKELTDiagnosticData::DiagnosticXml() const
{
    TXmlWriter xml;
    // Printer texts are Windows-1252 bytes and are converted to UTF-8 before the writer takes
    // them; numbers need no conversion.
    auto text = [&](const char* name, const std::string& printerText) { xml.Element(name, HostTextToUtf8(printerText)); };
    auto number = [&](const char* name, int32_t value) { xml.Element(name, std::to_string(value)); };

    xml.Open("Diagnostic");
    text("SerialNumber", SerialNumber);
    xml.Element("DateTime", FileDateTime(DateTime));
    // The uint8_t widens to int32_t through number, so it is written as decimal digits, not as a
    // character.
    number("FiscalMode", FiscalMode);
    xml.Element("TechMode", Flag(TechMode));
    number("FiscalMemoryStatus", FiscalMemoryStatus);
    number("InitError", InitError);
    number("IntProcessError", IntProcessError);
    text("VerName", VerName);
    number("CountryID", CountryID);
    number("VerMayor", VerMayor);
    number("VerMinor", VerMinor);
    number("VerBuild", VerBuild);
    number("PrtMechID", PrtMechID);
    text("PrtMechName", PrtMechName);
    number("FMSize", FMSize);
    number("EJSize", EJSize);
    number("RAMSize", RAMSize);
    xml.Element("JumperOn", Flag(JumperOn));
    number("DipSW", DipSW);
    text("InstSysOFF", InstSysOFF);
    text("InstSysON", InstSysON);
    text("SysONNorm", SysONNorm);
    text("SysONTech", SysONTech);
    text("WatchDog", WatchDog);
    text("CrtSecWD", CrtSecWD);
    text("OffSeqError", OffSeqError);
    text("IDSource", IDSource);
    number("IDLine", IDLine);
    number("Reason", Reason);
    number("Command", Command);
    // Each event becomes its own SysEvent element after all the single values; with no events, no
    // SysEvent element appears.
    for (const TKELTDiagSysEvent& event : SysEvents) {
        xml.Open("SysEvent");
        xml.Element("DateTime", FileDateTime(event.DateTime));
        number("EventType", event.EventType);
        text("IDSource", event.IDSource);
        number("IDLine", event.IDLine);
        xml.Close();
    }
    // Closes Diagnostic; every Open needs its Close for the document to be well formed.
    xml.Close();
    return xml.Document();
}

void TKELTDiagnosticData::SaveDiagnosticXml(const std::string& path) const
{
    // The whole document is built in memory before anything is written. errno is copied at once,
    // because building the message could change it.
    if (!WriteFileAtomically(path, DiagnosticXml(), 0644)) {
        const int error = errno;
        throw EProcedureError("No se pudo escribir el archivo de diagnóstico \"" + path + "\": " +
                              std::strerror(error));
    }
}

} // namespace kelt
