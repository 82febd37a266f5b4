/*
 * Keeps the emulated printer's state behind one mutex and derives from it the values that commands
 * report: the fiscal status word, document totals, and dates in the printer's field formats. Time
 * flows through TPrinterData::Now, which adds an offset to a clock source; DateField and TimeField
 * then break the result down as UTC. The constructor and AdoptFiscalStatus decode the same
 * status-word layout that FiscalStatus encodes. Public accessors lock and return copies, while
 * Print and the TPrinterData methods expect the caller to hold the lock already, inside With or a
 * handler.
 */
#include "printer_state.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <fstream>

namespace kelt {

namespace {

std::tm Broken(TSimTimePoint t)
{
    std::time_t seconds = std::chrono::system_clock::to_time_t(t);
    std::tm tm{};
    // gmtime_r is the POSIX reentrant form, so calls from different threads do not share a static
    // result buffer.
    gmtime_r(&seconds, &tm);
    return tm;
}

std::string TwoDigits(int a, int b, int c)
{
    char text[16];
    // Modulo 100 keeps each field at two digits; tm_year counts from 1900, so 2024 gives 124,
    // which prints as "24".
    std::snprintf(text, sizeof text, "%02d%02d%02d", a % 100, b % 100, c % 100);
    return text;
}

// The printer shows local time; read as UTC, the offset makes it so.
std::chrono::seconds LocalOffset()
{
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // tm_gmtoff is in seconds east of UTC, for instance -10800 at UTC-3, and is taken for the
    // moment of the call.
    return std::chrono::seconds(local.tm_gmtoff);
}

} // namespace

std::string DateField(TSimTimePoint t)
{
    std::tm tm = Broken(t);
    // Months are 0-based in tm, hence the +1; 5 March 2024 yields "050324".
    return TwoDigits(tm.tm_mday, tm.tm_mon + 1, tm.tm_year);
}

std::string TimeField(TSimTimePoint t)
{
    std::tm tm = Broken(t);
    return TwoDigits(tm.tm_hour, tm.tm_min, tm.tm_sec);
}

int64_t TSimDocument::Total() const
{
    int64_t total = 0;
    for (const auto& item : items)
        total += item.amount;
    // Adjustments and perceptions are signed and add into the total just as items do; payments
    // stay apart in Paid.
    for (const auto& adjustment : adjustments)
        total += adjustment.amount;
    for (const auto& perception : perceptions)
        total += perception.amount;
    return total;
}

int64_t TSimDocument::Paid() const
{
    int64_t paid = 0;
    for (const auto& payment : payments)
        paid += payment.amount;
    return paid;
}

int64_t TSimDocument::Taxes(int32_t standardRate) const
{
    // Prices include VAT: the tax is the part of the amount above its net.
    int64_t taxes = 0;
    for (const auto& item : items) {
        // An item's own positive rate wins; otherwise the standard rate applies, and an unset
        // standard rate (below zero) counts as 0, which leaves no tax.
        const int64_t rate = item.vatRate > 0 ? item.vatRate : std::max(standardRate, 0);
        // The net is amount*10000/(10000+rate), truncated toward zero: 12100 at rate 2100 gives a
        // net of 10000 and a tax of 2100. A negative amount yields a negative tax.
        taxes += item.amount - item.amount * 10000 / (10000 + rate);
    }
    return taxes;
}

TSimTimePoint TPrinterData::Now() const
{
    // Without an injected clock the system clock is the source.
    TSimTimePoint source = clock ? clock() : std::chrono::system_clock::now();
    return source + offset;
}

uint16_t TPrinterData::FiscalStatus() const
{
    // Mode fills bits 15-14, technical mode bit 12, memory bits 11-10, the open day bit 7, the
    // sub-state bits 6-4 and the document kind bits 3-0; Fiscal mode with an open day and nothing
    // else gives 0xC080.
    uint16_t word = static_cast<uint16_t>(static_cast<unsigned>(mode) << 14);
    if (techMode)
        word |= 0x1000;
    word |= static_cast<uint16_t>(static_cast<unsigned>(memory) << 10);
    if (day.open)
        word |= 0x0080;
    word |= static_cast<uint16_t>((static_cast<unsigned>(subState) & 0x7) << 4);
    // An open document shows ahead of an audit in progress.
    const TSimDocKind shown = document.kind != TSimDocKind::None ? document.kind : audit;
    word |= static_cast<uint16_t>(static_cast<unsigned>(shown) & 0xF);
    return word;
}

TPrinterState::TPrinterState(uint16_t fiscalStatus, std::string paperPath)
{
    // The offset is set first because opening the day below stamps openedAt with Now().
    data_.offset = LocalOffset();
    data_.paperPath = std::move(paperPath);
    // These are bits 15-14. The default word 0xC000 is Fiscal with the day closed, so a
    // default-built printer gets the demonstration data.
    const auto mode = static_cast<TSimMode>(fiscalStatus >> 14);
    // A printer that leaves the factory in fiscal or training mode has been
    // set up; one still in manufacture mode waits for its data.
    if (mode == TSimMode::Fiscal || mode == TSimMode::Training || mode == TSimMode::Blockade)
        SeedDemonstrationData(data_);
    data_.tckPrefs = 0x0BE3;
    data_.tckInvPrefs = 0x0BC3;
    data_.crNtPrefs = 0x03C2;
    data_.tckAutoPay = "Efectivo";
    data_.tckInvAutoPay = "Efectivo";
    data_.modeBeforeBlock = TSimMode::Fiscal;
    data_.mode = mode;
    data_.techMode = (fiscalStatus & 0x1000) != 0;
    data_.memory = static_cast<TSimMemory>((fiscalStatus >> 10) & 0x3);
    data_.subState = static_cast<TSimSubState>((fiscalStatus >> 4) & 0x7);
    // A day already open at start begins with zero totals and opens at the current time.
    if (fiscalStatus & 0x0080) {
        data_.day.open = true;
        data_.day.openedAt = data_.Now();
    }
}

void SeedDemonstrationData(TPrinterData& d)
{
    // Texts are in the printer's code page; the header, trailer and shopInfo slots not assigned
    // here stay empty.
    d.serial = "EMK0000001";
    d.businessName = "EMULADOR KELT S.A.";
    d.cuit = "30712345671";
    d.pointOfSale = 1;
    d.vatResp = 'I';
    // Rates are in hundredths of a percent, so 2100 means 21.00%.
    d.standardVatRate = 2100;
    d.tckInvMax = 100000000;
    d.fiscalizedOn = "010124";
    d.address = {"Av. Siempreviva", "742", "", "", "Buenos Aires", "C1000AAA", 0, true};
    d.header[0] = "EMULADOR KELT";
    d.trailer[0] = "Gracias por su compra";
    d.shopInfo[0] = "Av. Siempreviva 742";
    d.shopInfo[1] = "Buenos Aires";
    d.shopInfo[3] = "Domicilio fiscal: Av. Siempreviva 742";
    d.shopInfo[6] = "Ingresos Brutos: 901-123456-7";
    d.shopInfo[9] = "Inicio de actividades: 01/01/2024";
    d.counters.fiscalizations = 1;
}

void TPrinterState::SetClock(TSimClock clock)
{
    std::lock_guard guard(lock_);
    data_.clock = std::move(clock);
    // An injected clock is the printer's own time.
    data_.offset = std::chrono::seconds(0);
}

TSimTimePoint TPrinterState::Now() const
{
    std::lock_guard guard(lock_);
    return data_.Now();
}

uint16_t TPrinterState::FiscalStatus() const
{
    std::lock_guard guard(lock_);
    return data_.FiscalStatus();
}

void TPrinterState::AdoptFiscalStatus(uint16_t status)
{
    std::lock_guard guard(lock_);
    TPrinterData& d = data_;
    const auto mode = static_cast<TSimMode>(status >> 14);
    // modeBeforeBlock is recorded only on entering blockade, so a repeated blockade word keeps the
    // mode the printer came from.
    if (mode == TSimMode::Blockade && d.mode != TSimMode::Blockade)
        d.modeBeforeBlock = d.mode;
    d.mode = mode;
    d.techMode = (status & 0x1000) != 0;
    d.memory = static_cast<TSimMemory>((status >> 10) & 0x3);
    d.subState = static_cast<TSimSubState>((status >> 4) & 0x7);
    const bool dayOpen = (status & 0x0080) != 0;
    // Opening the day clears the previous day's totals and journal; closing only drops the flag
    // and leaves the totals readable. A word that repeats the current day state changes nothing.
    if (dayOpen && !d.day.open) {
        d.day = TSimDay{};
        d.day.open = true;
        d.day.openedAt = d.Now();
    } else if (!dayOpen && d.day.open) {
        d.day.open = false;
    }
}

TSimDocKind TPrinterState::Document() const
{
    std::lock_guard guard(lock_);
    return data_.document.kind;
}

TSimPhase TPrinterState::Phase() const
{
    std::lock_guard guard(lock_);
    return data_.document.phase;
}

TSimMode TPrinterState::Mode() const
{
    std::lock_guard guard(lock_);
    return data_.mode;
}

bool TPrinterState::DayOpen() const
{
    std::lock_guard guard(lock_);
    return data_.day.open;
}

std::vector<std::string> TPrinterState::Printed() const
{
    std::lock_guard guard(lock_);
    // Returns a copy so nothing refers into data_ once the lock is released.
    return data_.printed;
}

std::string TPrinterState::LastPrinted() const
{
    std::lock_guard guard(lock_);
    // With nothing printed yet, the result is an empty string.
    return data_.printed.empty() ? std::string() : data_.printed.back();
}

std::vector<TSimZClosing> TPrinterState::ZClosings() const
{
    std::lock_guard guard(lock_);
    return data_.zClosings;
}

void TPrinterState::Print(TPrinterData& d, const std::string& rendering)
{
    // The in-memory copy is kept even when no paper file is set or writing fails.
    d.printed.push_back(rendering);
    if (d.paperPath.empty())
        return;
    // A paper file that cannot be written loses this rendering only; the
    // printer keeps working and the renderings stay in memory.
    std::ofstream paper(d.paperPath, std::ios::app | std::ios::binary);
    if (paper)
        paper << rendering << '\n';
    if (!paper)
        d.paperError = "cannot write the paper file " + d.paperPath;
}

} // namespace kelt
