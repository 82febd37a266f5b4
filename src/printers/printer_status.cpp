/*
 * Reads one printer's status and clock on its worker's thread and turns the result into the cells
 * of the bench's status table. ReadPrinterStatus runs the status query through the session's
 * steps, copies the decoded words out of the host control and computes the icon state. A procedure
 * error keeps the last error and a described failure, and returns without asking for the clock.
 * The clock query runs afterwards, and its failure only leaves the printer clock empty. StatusCell
 * builds each column from the entry and that status, with headings and JSON keys taken from a
 * table indexed by the column's numeric value.
 */
#include "printers/printer_status.h"

#include <cstdio>
#include <cstdlib>

#include "control/icon_state.h"
#include "control/mirra_host_control.h"
#include "platform/message_catalog.h"
#include "printers/printer_failure.h"
#include "printers/printer_worker.h"
#include "procedures/printer_steps.h"
#include "procedures/procedure_error.h"

namespace kelt {

namespace {

struct TColumnDef {
    TStatusColumn column;
    const char* key;
    const char* title;
};

// Looked up by position, not by the column field: a row out of enum order would give another
// column's key and heading.
constexpr TColumnDef kColumns[kStatusColumns] = {
    {TStatusColumn::Name, "name", "Impresora"},
    {TStatusColumn::Port, "port", "Puerto"},
    {TStatusColumn::State, "state", "Estado"},
    {TStatusColumn::Mode, "mode", "Modo"},
    {TStatusColumn::FiscalMemory, "fiscal_memory", "Memoria fiscal"},
    {TStatusColumn::Document, "document", "Doc. en progreso"},
    {TStatusColumn::Receipt, "receipt", "Rollo"},
    {TStatusColumn::Cover, "cover", "Tapa"},
    {TStatusColumn::Online, "online", "En línea"},
    {TStatusColumn::ReturnCode, "return_code", "Último código"},
    {TStatusColumn::Clock, "clock", "Reloj"},
    {TStatusColumn::ReadAt, "read_at", "Leída"},
};

// A clock more than this far from the computer's is worth a look.
constexpr long long kClockCautionSeconds = 60;

TStatusCell Look(TRowLook look)
{
    // An empty key gives empty text instead of a translation, and the tone is kept either way.
    return {look.key[0] ? Tr(look.key) : std::string(), look.tone};
}

// Days since 1970-01-01 of a civil date (proleptic Gregorian).
long long DaysFromCivil(int y, int m, int d)
{
    // January and February count as months 10 and 11 of the previous year, so a leap day falls at
    // the end of the counted year. For 2000-03-01: era 5, yoe 0, doy 0, doe 0, and 5 * 146097 -
    // 719468 = 11017.
    y -= m <= 2;
    // Subtracting 399 before dividing rounds toward minus infinity for years before 0.
    const long long era = (y >= 0 ? y : y - 399) / 400;
    const long long yoe = y - era * 400;
    const long long doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const long long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // For 1970-01-01 the sum before the subtraction is exactly 719468, so that date gives day 0.
    return era * 146097 + doe - 719468;
}

long long Seconds(const TFPDateTime& t)
{
    // No time zone is applied, so the difference of two counts is a wall-clock difference:
    // 23:59:59 and 00:00:05 on the next day are 6 s apart.
    return DaysFromCivil(t.year, t.month, t.day) * 86400 + t.hour * 3600 + t.minute * 60 + t.second;
}

std::string DateTimeText(const TFPDateTime& t)
{
    char text[32];
    std::snprintf(text, sizeof text, "%02d/%02d/%04d %02d:%02d:%02d", t.day, t.month, t.year, t.hour, t.minute,
                  t.second);
    return text;
}

std::string TimeText(const TFPDateTime& t)
{
    char text[16];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d", t.hour, t.minute, t.second);
    return text;
}

// "+5 s", "-3 min", "+2 h", "+4 días"; within a second or so, "en hora".
std::string OffsetText(long long seconds)
{
    // Offsets of -1, 0 and 1 read as in time. Each unit is used only from two of the next one up,
    // with truncating division: 150 gives "+2 min" and -7300 gives "-2 h".
    const long long size = std::llabs(seconds);
    if (size < 2)
        return "en hora";
    const char sign = seconds > 0 ? '+' : '-';
    char text[40];
    if (size < 120)
        std::snprintf(text, sizeof text, "%c%lld s", sign, size);
    else if (size < 2 * 3600)
        std::snprintf(text, sizeof text, "%c%lld min", sign, size / 60);
    else if (size < 2 * 86400)
        std::snprintf(text, sizeof text, "%c%lld h", sign, size / 3600);
    else
        std::snprintf(text, sizeof text, "%c%lld días", sign, size / 86400);
    return text;
}

std::string Hex(uint16_t value)
{
    char text[8];
    // Four uppercase hex digits, zero-padded: 0x1A gives "001A".
    std::snprintf(text, sizeof text, "%04X", value);
    return text;
}

// Reads the host control's state as the last status query left it, so it is called only after
// CmdGetStatus has returned.
void TakeWords(TPrinterStatus& status, const TFPMirraHostControl& fp)
{
    status.answered = fp.StatusAnswered();
    status.printerStatus = fp.PrinterStatus();
    status.fiscalStatus = fp.FiscalStatus();
    status.returnCode = fp.ReturnCode();
    status.returnText = fp.GetReturnCodeMsg();
    status.fiscalMode = fp.FiscalMode();
    status.techMode = fp.TechMode();
    status.fiscalMemory = fp.FiscalMemoryStatus();
    status.document = fp.Document();
    status.online = fp.PrtOnline();
    status.printerError = fp.PrtError();
    status.coverOpen = fp.PrtCoverOpen();
    status.receipt = fp.PrtReceiptState();
}

} // namespace

TPrinterStatus ReadPrinterStatus(TPrinterSession& session)
{
    TPrinterStatus status;
    // Taken before the query, so this is when the read began.
    status.readAt = LocalDateTimeNow();
    TFPMirraHostControl& fp = session.FP();
    try {
        session.Steps().RunQuiet([&] { return fp.CmdGetStatus(); });
        TakeWords(status, fp);
        // The icon state is computed on both paths, so the State column has a picture even when
        // the read fails.
        status.iconState = ComputeIconState(IconStateInputsOf(fp));
    } catch (const EProcedureError& e) {
        status.lastError = fp.LastError();
        status.failure = DescribeFailure(session, e.what()).message;
        status.iconState = ComputeIconState(IconStateInputsOf(fp));
        return status;
    }
    // The clock is worth having, not worth losing the status for.
    try {
        // Only EProcedureError is caught here. EJobCancelled derives from std::exception alone, so
        // a stop request reaches the caller.
        status.printerClock = GetDateTime(session.Steps());
        // Taken right after the printer answers, so the offset compares two readings of nearly the
        // same moment.
        status.computerClock = LocalDateTimeNow();
    } catch (const EProcedureError&) {
        status.printerClock.reset();
    }
    return status;
}

std::optional<long long> ClockOffsetSeconds(const TPrinterStatus& status)
{
    if (!status.printerClock)
        return std::nullopt;
    // Positive when the printer runs ahead: a printer at 10:00:30 read against a computer at
    // 10:00:00 gives +30.
    return Seconds(*status.printerClock) - Seconds(status.computerClock);
}

std::string StatusColumnTitle(TStatusColumn column)
{
    return kColumns[static_cast<int>(column)].title;
}

const char* StatusColumnKey(TStatusColumn column)
{
    return kColumns[static_cast<int>(column)].key;
}

std::string PortText(const TPrinterEntry& printer)
{
    // A port "/dev/ttyUSB0" at 9600 gives "/dev/ttyUSB0, 9600 bit/s".
    return printer.port + ", " + std::to_string(BitsPerSecond(printer.baud)) + " bit/s";
}

TStatusCell StatusCell(const TPrinterEntry& printer, const TPrinterStatus* status, TStatusColumn column)
{
    switch (column) {
    // Name and port need no status, so a row that was never read still shows them.
    case TStatusColumn::Name: return {printer.name, TRowTone::Plain};
    case TStatusColumn::Port: return {PortText(printer), TRowTone::Plain};
    default: break;
    }
    if (!status)
        return {column == TStatusColumn::State ? "sin leer" : "", TRowTone::Plain};
    // Without an answer the columns made from the status words stay blank, while State,
    // ReturnCode, Clock and ReadAt still show.
    const bool words = status->answered;
    switch (column) {
    case TStatusColumn::State: {
        const int state = status->iconState;
        TRowTone tone = TRowTone::Plain;
        if (state == 4 || state == 10 || state == 11)
            tone = TRowTone::Alarm;
        else if (state == 3 || state == 5 || state == 9)
            tone = TRowTone::Caution;
        return {Tr(IconStateText(state)), tone};
    }
    case TStatusColumn::Mode: {
        if (!words)
            return {};
        TStatusCell cell = Look(FiscalModeLook(status->fiscalMode));
        // Tech mode is added to the mode's text, and its tone replaces the mode's.
        if (status->techMode) {
            cell.text += ", " + Tr("Tech Mode");
            cell.tone = TechModeLook(true).tone;
        }
        return cell;
    }
    case TStatusColumn::FiscalMemory:
        return words ? Look(FiscalMemoryLook(status->fiscalMemory)) : TStatusCell{};
    case TStatusColumn::Document:
        return words ? Look(DocumentLook(status->document)) : TStatusCell{};
    case TStatusColumn::Receipt:
        return words ? Look(RollLook(status->receipt)) : TStatusCell{};
    case TStatusColumn::Cover:
        if (!words)
            return {};
        // A closed cover is written out plainly instead of taking its look.
        return status->coverOpen ? Look(CoverLook(true)) : TStatusCell{"cerrada", TRowTone::Plain};
    case TStatusColumn::Online: {
        if (!words)
            return {};
        TStatusCell cell = Look(OnlineLook(status->online));
        // A printer error adds its text, and its tone overrides the online tone.
        if (status->printerError) {
            const TStatusCell error = Look(PrinterErrorLook(true));
            cell.text += " " + error.text;
            cell.tone = error.tone;
        }
        return cell;
    }
    case TStatusColumn::ReturnCode:
        // A failed read shows its reason in alarm tone instead of the return code.
        if (!status->failure.empty())
            return {status->failure, TRowTone::Alarm};
        // Return code 0 gives "0000 - " and the code's text in plain tone; any other code is an
        // alarm.
        return {Hex(status->returnCode) + " - " + status->returnText,
                status->returnCode != 0 ? TRowTone::Alarm : TRowTone::Plain};
    case TStatusColumn::Clock: {
        const std::optional<long long> offset = ClockOffsetSeconds(*status);
        if (!offset)
            return {};
        // The date only when it is not this computer's.
        const TFPDateTime& clock = *status->printerClock;
        const TFPDateTime& here = status->computerClock;
        // The date is shown only when the printer's calendar day differs from the computer's.
        const bool today = clock.year == here.year && clock.month == here.month && clock.day == here.day;
        // An offset of 90 s on the same day gives "10:01:30 (+90 s)" in caution tone, because 90
        // is over the 60-second limit.
        return {(today ? TimeText(clock) : DateTimeText(clock)) + " (" + OffsetText(*offset) + ")",
                std::llabs(*offset) > kClockCautionSeconds ? TRowTone::Caution : TRowTone::Plain};
    }
    case TStatusColumn::ReadAt: return {TimeText(status->readAt), TRowTone::Plain};
    default: return {};
    }
}

} // namespace kelt
