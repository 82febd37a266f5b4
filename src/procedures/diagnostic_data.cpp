/*
 * Decodes the answers of the printer's diagnostic commands into the fields of TKELTDiagnosticData.
 * Each Read method copies fields of the component's last answer through HostControl and sets its
 * own bit in PartsRead, so a caller can tell which parts were filled. System events arrive as
 * packed 10-byte records; DecodeSystemEvents unpacks each into a date, time, type, source and
 * line, checks the date with TDiagDateTime::Valid, and throws EProcedureError at the first bad
 * one. The text helpers format versions, mechanisms, event lines and hex codes.
 */
#include "procedures/diagnostic_data.h"

#include <charconv>
#include <cstdio>
#include <ctime>

#include "control/custom_control.h"
#include "platform/local_clock.h"
#include "procedures/procedure_error.h"

namespace kelt {

namespace {

// Each record holds two bytes of packed date, two of packed time and type, four of source text and
// two of line number.
constexpr size_t kEventRecordSize = 10;

uint16_t LittleEndian16(const std::string& bytes, size_t at)
{
    // The low byte comes first: bytes 0x34, 0x12 give 0x1234.
    return static_cast<uint16_t>(static_cast<uint8_t>(bytes[at]) | static_cast<uint8_t>(bytes[at + 1]) << 8);
}

// A decimal number, else 0 (the printer's size fields may hold anything).
int32_t DecimalOrZero(const std::string& text)
{
    const char* first = text.data();
    const char* last = first + text.size();
    // A leading '+' is skipped because from_chars alone refuses it, while '-' already parses; "+"
    // alone, "12 " and "" all give 0.
    if (first != last && *first == '+')
        ++first;
    int32_t value = 0;
    const auto [end, error] = std::from_chars(first, last, value);
    return error == std::errc() && end == last && first != last ? value : 0;
}

bool LeapYear(int year)
{
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int DaysInMonth(int year, int month)
{
    static constexpr int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // month must be 1..12; Valid checks that before calling here.
    return month == 2 && LeapYear(year) ? 29 : days[month - 1];
}

} // namespace

// ---- Date and time --------------------------------------------------------------------------

TDiagDateTime TDiagDateTime::Now()
{
    const std::time_t now = std::time(nullptr);
    const std::tm local = LocalTime(now);
    // std::tm counts years from 1900 and months from 0.
    return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min};
}

bool TDiagDateTime::Valid() const
{
    // The month range is tested before DaysInMonth, whose table lookup needs it; && stops at the
    // first false test.
    return Year >= 1 && Year <= 9999 && Month >= 1 && Month <= 12 && Day >= 1 && Day <= DaysInMonth(Year, Month) &&
           Hour >= 0 && Hour <= 23 && Minute >= 0 && Minute <= 59;
}

// ---- System events --------------------------------------------------------------------------

std::string TKELTDiagSysEvent::EventText() const
{
    char stamp[40];
    std::snprintf(stamp, sizeof stamp, "%04d/%02d/%02d - %02d:%02d - ", DateTime.Year, DateTime.Month, DateTime.Day,
                  DateTime.Hour, DateTime.Minute);
    return stamp + std::to_string(EventType) + " - " + IDSource + " - " + std::to_string(IDLine);
}

void DecodeSystemEvents(const std::string& records, std::vector<TKELTDiagSysEvent>& events)
{
    // Bytes past the last whole record are ignored.
    const size_t count = records.size() / kEventRecordSize;
    for (size_t i = 0; i < count; ++i) {
        const size_t at = i * kEventRecordSize;
        const uint16_t date = LittleEndian16(records, at);
        const uint16_t time = LittleEndian16(records, at + 2);
        TKELTDiagSysEvent event;
        // Date bits: day in the low 5, month in the next 4, and years after 2000 in the top 7, so
        // the year always falls in 2000..2127.
        event.DateTime.Day = date & 0x1F;
        event.DateTime.Month = (date >> 5) & 0x0F;
        event.DateTime.Year = 2000 + (date >> 9);
        // Time bits: type in the low 5, minute in the next 6, hour in the top 5; 0x0C45 gives type
        // 5 at 01:34. Values such as minute 60..63 or hour 24..31 fail Valid below.
        event.EventType = time & 0x1F;
        event.DateTime.Minute = (time >> 5) & 0x3F;
        event.DateTime.Hour = time >> 11;
        event.IDSource = records.substr(at + 4, 4);
        event.IDLine = LittleEndian16(records, at + 8);
        if (!event.DateTime.Valid()) {
            char text[120];
            std::snprintf(text, sizeof text,
                          "El evento del sistema %zu tiene una fecha u hora inválida (día %d, mes %d, %02d:%02d)",
                          i + 1, event.DateTime.Day, event.DateTime.Month, event.DateTime.Hour,
                          event.DateTime.Minute);
            throw EProcedureError(text);
        }
        events.push_back(std::move(event));
    }
}

std::string HexCode(int32_t value)
{
    char digits[12];
    // A negative value prints as eight hex digits and only the last four are kept, so -1 gives
    // "FFFF"; 26 gives "001A".
    std::snprintf(digits, sizeof digits, "%04X", static_cast<uint32_t>(value));
    const std::string text = digits;
    return text.size() > 4 ? text.substr(4, 4) : text;
}

// ---- Reading the answers ----------------------------------------------------------------------

void TKELTDiagnosticData::ReadInitError()
{
    InitError = HostControl->ReturnCode();
    PartsRead |= dpInitError;
}

void TKELTDiagnosticData::ReadIntProcError()
{
    IntProcessError = HostControl->ReturnCode();
    PartsRead |= dpIntProcError;
}

void TKELTDiagnosticData::ReadFiscalChars()
{
    TFPCustomControl& fp = *HostControl;
    VerName = fp.GetExtraPrintField(1);
    // 16-bit values, negative ones kept negative.
    CountryID = fp.GetExtraIntField(2);
    VerMayor = fp.GetExtraIntField(3);
    VerMinor = fp.GetExtraIntField(4);
    VerBuild = fp.GetExtraIntField(5);
    PrtMechID = fp.GetExtraIntField(6);
    PrtMechName = fp.GetExtraField(7);
    FMSize = DecimalOrZero(fp.GetExtraField(8));
    EJSize = DecimalOrZero(fp.GetExtraField(9));
    RAMSize = DecimalOrZero(fp.GetExtraField(10));
    JumperOn = fp.GetExtraBoolField(11);
    DipSW = static_cast<int32_t>(fp.GetExtraBinField(12));
    PartsRead |= dpFiscalChars;
}

void TKELTDiagnosticData::ReadDebugInfo()
{
    TFPCustomControl& fp = *HostControl;
    InstSysOFF = fp.GetExtraField(1);
    InstSysON = fp.GetExtraField(2);
    SysONNorm = fp.GetExtraField(3);
    SysONTech = fp.GetExtraField(4);
    WatchDog = fp.GetExtraField(5);
    CrtSecWD = fp.GetExtraField(6);
    OffSeqError = fp.GetExtraField(7);
    PartsRead |= dpDebugInfo;
}

void TKELTDiagnosticData::ReadBlockInfo()
{
    TFPCustomControl& fp = *HostControl;
    IDSource = fp.GetExtraField(1);
    IDLine = static_cast<int32_t>(fp.GetExtraBinField(2));
    Reason = static_cast<int32_t>(fp.GetExtraBinField(3));
    Command = static_cast<int32_t>(fp.GetExtraBinField(4));
    PartsRead |= dpBlockInfo;
}

void TKELTDiagnosticData::ReadSystemEvents()
{
    SysEvents.clear();
    // The events before a bad record were read, and stay.
    PartsRead |= dpSysEvents;
    DecodeSystemEvents(HostControl->GetExtraField(2), SysEvents);
}

std::string TKELTDiagnosticData::FirmwareVersionText() const
{
    return std::to_string(VerMayor) + "-" + std::to_string(VerMinor) + "-" + std::to_string(VerBuild);
}

std::string TKELTDiagnosticData::MechanismText() const
{
    return std::to_string(PrtMechID) + " - " + PrtMechName;
}

} // namespace kelt
