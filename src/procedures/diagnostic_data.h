#pragma once
// What the diagnostic commands tell about a printer, kept for a whole
// session: each query overwrites only its own part, the rest keeps what
// earlier queries stored. Texts are the printer's (Windows-1252).

#include <cstdint>
#include <string>
#include <vector>

namespace kelt {

class TFPCustomControl;

// A calendar date and time to the minute, as the printer and the file keep
// it; the default is the zero date (30/12/1899 00:00).
struct TDiagDateTime {
    int Year = 1899;
    int Month = 12;
    int Day = 30;
    int Hour = 0;
    int Minute = 0;

    // The local time now.
    static TDiagDateTime Now();
    // A real day of the calendar and a time of day.
    bool Valid() const;
    bool operator==(const TDiagDateTime&) const = default;
};

// One entry of the printer's system-event log.
class TKELTDiagSysEvent {
public:
    TDiagDateTime DateTime;
    int32_t EventType = 0;   // 0 to 31
    std::string IDSource;    // four characters
    int32_t IDLine = 0;      // 0 to 65535

    // "2014/04/05 - 10:29 - 3 - MAIN - 4660".
    std::string EventText() const;
};

// The events of an answer field: ten bytes per record, a shorter remainder
// ignored. Appends each record to events in turn; a record whose day, month,
// hour or minute is out of range throws EProcedureError, and the events
// before it stay.
void DecodeSystemEvents(const std::string& records, std::vector<TKELTDiagSysEvent>& events);

// At least four upper-case hexadecimal digits; of a longer form (a negative
// value's eight) the digits from the fifth on.
std::string HexCode(int32_t value);

class TKELTDiagnosticData {
public:
    explicit TKELTDiagnosticData(TFPCustomControl& hostControl) : HostControl(&hostControl) {}

    // Each reads the answer of the command just answered and accepted.
    void ReadInitError();     // after CmdGetInitError
    void ReadIntProcError();  // after CmdGetIntProcError
    void ReadFiscalChars();   // after CmdGetFiscalChars
    void ReadDebugInfo();     // after CmdGetDebugInfo
    void ReadBlockInfo();     // after CmdGetBlockInfo
    // After CmdGetSystemEvents; on a bad record the events before it stay and
    // EProcedureError is thrown.
    void ReadSystemEvents();

    // "2-1-37".
    std::string FirmwareVersionText() const;
    // "3 - MK-80T".
    std::string MechanismText() const;

    // The whole object as an XML file, written through a temporary file and a
    // rename; texts are escaped and control characters left out, so the file
    // always parses. Throws EProcedureError when it cannot be written.
    void SaveDiagnosticXml(const std::string& path) const;
    // The document itself.
    std::string DiagnosticXml() const;

    std::string SerialNumber;
    TDiagDateTime DateTime;
    uint8_t FiscalMode = 0;
    bool TechMode = false;
    uint8_t FiscalMemoryStatus = 0;
    int32_t InitError = 0;
    int32_t IntProcessError = 0;
    std::string VerName;
    int32_t CountryID = 0;
    int32_t VerMayor = 0;
    int32_t VerMinor = 0;
    int32_t VerBuild = 0;
    int32_t PrtMechID = 0;
    std::string PrtMechName;
    int32_t FMSize = 0;
    int32_t EJSize = 0;
    int32_t RAMSize = 0;
    bool JumperOn = false;
    int32_t DipSW = 0;
    std::string InstSysOFF;
    std::string InstSysON;
    std::string SysONNorm;
    std::string SysONTech;
    std::string WatchDog;
    std::string CrtSecWD;
    std::string OffSeqError;
    std::string IDSource;
    int32_t IDLine = 0;
    int32_t Reason = 0;
    int32_t Command = 0;
    std::vector<TKELTDiagSysEvent> SysEvents;
    TFPCustomControl* HostControl;

    // The parts that some query has filled; a part never read holds only its
    // defaults, which no printer said.
    enum TPart : unsigned {
        dpInitError = 1u << 0,
        dpIntProcError = 1u << 1,
        dpFiscalChars = 1u << 2,
        dpDebugInfo = 1u << 3,
        dpBlockInfo = 1u << 4,
        dpSysEvents = 1u << 5,
    };
    unsigned PartsRead = 0;
    bool Has(TPart part) const { return (PartsRead & part) != 0; }
};

} // namespace kelt
