#pragma once
// What an emulated Mirra printer keeps between commands: fiscal mode, fiscal
// day, lines, fiscal data, preferences, the document being printed, the
// counters and the journal of daily closings, and what it has printed.
//
// The emulator thread changes it inside command handlers; tests and later
// command sets read and change it from any thread through With().

#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace kelt {

using TSimTimePoint = std::chrono::system_clock::time_point;
// Where the printer's clock comes from; tests inject their own.
using TSimClock = std::function<TSimTimePoint()>;

// Fiscal status word bits 15 and 14.
enum class TSimMode : uint8_t { Blockade = 0, Manufacture = 1, Training = 2, Fiscal = 3 };

// Fiscal status word bits 0 to 3: the document in progress.
enum class TSimDocKind : uint8_t {
    None = 0, Ticket = 1, TckInv = 2, CredNote = 3, DebitNote = 4,
    Audit = 6, NFH = 7, NFRoll = 8, NFSlip = 9
};

// Fiscal status word bits 4 to 6.
enum class TSimSubState : uint8_t { Nothing = 0, AuditPortSel = 1, ScannerConfig = 2, LogoConfig = 3, AuditInProg = 4 };

// The phase a sales document is in, as the information commands report it.
enum class TSimPhase : uint8_t { Initial = 0, Sale = 1, Adjust = 2, Payment = 3, Final = 4 };

// Fiscal memory, bits 11 and 10.
enum class TSimMemory : uint8_t { Ok = 0, AlmostFull = 1, Full = 2, Failure = 3 };

// Amounts are in hundredths of the currency, quantities in ten-thousandths,
// rates in hundredths of a percent.
struct TSimItem {
    std::array<std::string, 4> extras;
    std::string description;
    int64_t quantity = 0;
    int64_t unitPrice = 0;
    int64_t amount = 0;      // signed: returns and bonuses subtract
    int32_t vatRate = 0;
    uint16_t type = 0;       // extension bits 0x0001 and 0x0004
};

struct TSimAdjustment {
    std::string description;
    int64_t amount = 0;      // negative for a discount
};

struct TSimPayment {
    std::string extra;
    std::string description;
    int64_t amount = 0;
};

struct TSimPerception {
    std::string description;
    uint16_t type = 0;
    int64_t amount = 0;
};

struct TSimBuyer {
    std::array<std::string, 2> name;
    std::array<std::string, 3> address;
    char docType = 0;
    std::string docNumber;
    char vatResp = 0;
    std::array<std::string, 3> lines;   // delivery notes and the third line
};

struct TSimDocument {
    TSimDocKind kind = TSimDocKind::None;
    TSimPhase phase = TSimPhase::Initial;
    uint16_t openExtension = 0;
    char letter = 0;                 // A, B or C for invoices and notes
    uint32_t number = 0;
    TSimBuyer buyer;
    std::vector<TSimItem> items;
    std::vector<TSimAdjustment> adjustments;
    std::vector<TSimPayment> payments;
    std::vector<TSimPerception> perceptions;
    std::vector<std::string> body;   // printer lines already printed, in order
    uint32_t nfLines = 0;            // non-fiscal: lines printed
    bool printHeader = true;         // non-fiscal: header lines on top

    int64_t Total() const;
    int64_t Paid() const;
    int64_t Taxes(int32_t standardRate) const;
};

// One daily closing as the fiscal memory keeps it (the audit records read it).
struct TSimZClosing {
    uint16_t number = 0;
    std::string date;                 // ddmmyy
    int64_t totalSales = 0;
    int64_t totalTaxes = 0;
    uint32_t lastTckInvBC = 0;
    uint32_t lastTckInvA = 0;
    int64_t totalCreditNotes = 0;
    int64_t totalCreditTaxes = 0;
    uint32_t lastCredNoteBC = 0;
    uint32_t lastCredNoteA = 0;
    uint32_t lastRemito = 0;
    uint32_t countDF = 0;
    uint32_t countDNFH = 0;
    uint32_t countDNF = 0;
    uint32_t countCreditNotes = 0;
    uint32_t countDFCancelled = 0;
    uint32_t countBlocks = 0;
};

// The running totals of the open fiscal day.
struct TSimDay {
    bool open = false;
    TSimTimePoint openedAt{};
    int64_t totalSales = 0;
    int64_t totalTaxes = 0;
    int64_t totalCreditNotes = 0;
    int64_t totalCreditTaxes = 0;
    uint32_t countDF = 0;
    uint32_t countDNFH = 0;
    uint32_t countDNF = 0;
    uint32_t countCreditNotes = 0;
    uint32_t countDFCancelled = 0;
    uint32_t countBlocks = 0;
    uint32_t firstTicket = 0;
    std::vector<std::string> journal;   // one line per document of the day
};

struct TSimAddress {
    std::string street, number, floor, apartment, city, postalCode;
    int16_t province = 0;
    bool set = false;
};

struct TSimCounters {
    uint32_t ticket = 0;
    uint32_t tckInvA = 0, tckInvBC = 0;
    uint32_t debitA = 0, debitBC = 0;
    uint32_t credNoteA = 0, credNoteBC = 0;
    uint32_t nonFiscal = 0;
    uint32_t homologated = 0;
    uint32_t xReports = 0;
    uint16_t zReports = 0;
    uint32_t fiscalizations = 0;
    uint32_t fiscalDataChanges = 0;
    uint32_t vatChanges = 0;
};

struct TSimDisplay {
    std::array<std::string, 2> lines;
    int cursorCommand = -1;
    int16_t cursorA = 0, cursorB = 0;
    int prefMode = -1;
    int16_t prefValue = 0;
};

struct TSimCheckReader {
    bool loaded = false;
    int16_t font = 0;
    std::string data;
};

struct TSimScanner {
    std::array<uint16_t, 4> area{0, 0, 0, 0};
    std::map<uint16_t, std::array<uint16_t, 4>> cropAreas;
    bool preScanned = false;
    int stage = 0;                    // 0 idle, 1 started, 2 data sent out, 3 ended
    size_t sent = 0;
};

struct TPrinterData {
    // Mode and conditions.
    TSimMode mode = TSimMode::Fiscal;
    TSimMode modeBeforeBlock = TSimMode::Fiscal;
    bool techMode = false;
    TSimMemory memory = TSimMemory::Ok;
    TSimSubState subState = TSimSubState::Nothing;

    // Clock: the printer's time is the source's time plus its own offset.
    TSimClock clock;
    std::chrono::seconds offset{0};

    // Identity and fiscal data (texts in the printer's code page).
    std::string serial;
    std::string serialExtra;
    std::string businessName;
    std::string cuit;
    int16_t pointOfSale = 0;
    char vatResp = 0;
    int32_t standardVatRate = -1;    // unset below zero
    int64_t tckInvMax = -1;          // unset below zero
    std::string fiscalizedOn;        // ddmmyy
    TSimAddress address;
    bool signKeys = false;
    int16_t signAlgorithm = 0, signSize = 0;

    // Lines: header 1 to 10, trailer 1 to 10, establishment 0 to 9.
    std::array<std::string, 10> header;
    std::array<std::string, 10> trailer;
    std::array<std::string, 10> shopInfo;

    // Preferences: one extension bit each, as the set commands send them.
    uint16_t tckPrefs = 0;
    uint16_t tckInvPrefs = 0;
    uint16_t crNtPrefs = 0;
    std::string tckAutoPay;
    std::string tckInvAutoPay;
    bool nfLogo = false;
    bool nfShopLines = true;

    // The user logo (loaded by the logo commands).
    bool userLogo = false;
    uint16_t logoWidth = 0, logoHeight = 0;

    TSimDocument document;
    // A detailed audit in progress shows in the status as a document kind.
    TSimDocKind audit = TSimDocKind::None;
    TSimDocument lastDocument;       // what the information commands report once closed
    TSimDay day;
    TSimCounters counters;
    std::vector<TSimZClosing> zClosings;   // the fiscal memory's journal

    // Devices.
    int slipStation = -1;            // -1 none loaded, 0 slip, 1 validation
    bool slipWaiting = false;
    uint32_t drawerOpenings[2] = {0, 0};
    bool drawerJustOpened = false;
    TSimDisplay display;
    TSimCheckReader checkReader;
    TSimScanner scanner;

    // What was printed: one rendering (UTF-8 text) per document.
    std::string paperPath;
    std::vector<std::string> printed;
    std::string paperError;

    TSimTimePoint Now() const;
    uint16_t FiscalStatus() const;
};

class TPrinterState {
public:
    // The fiscal status word the emulator starts with gives mode, technical
    // mode, fiscal memory, fiscal day and sub-state.
    explicit TPrinterState(uint16_t fiscalStatus = 0xC000, std::string paperPath = {});

    TPrinterState(const TPrinterState&) = delete;
    TPrinterState& operator=(const TPrinterState&) = delete;

    // Locked access to everything, for tests and for command sets that extend
    // the printer (logo upload, audits). Do not call back into this object.
    template <class F>
    decltype(auto) With(F&& f)
    {
        std::lock_guard guard(lock_);
        return f(data_);
    }
    template <class F>
    decltype(auto) With(F&& f) const
    {
        std::lock_guard guard(lock_);
        return f(static_cast<const TPrinterData&>(data_));
    }

    void SetClock(TSimClock clock);
    TSimTimePoint Now() const;

    uint16_t FiscalStatus() const;
    // Takes on mode, technical mode, fiscal memory, fiscal day and sub-state
    // from a status word set from outside (a test or a start option).
    void AdoptFiscalStatus(uint16_t status);

    TSimDocKind Document() const;
    TSimPhase Phase() const;
    TSimMode Mode() const;
    bool DayOpen() const;

    std::vector<std::string> Printed() const;
    std::string LastPrinted() const;
    std::vector<TSimZClosing> ZClosings() const;

    // Appends one rendering to the paper and to the paper file. Caller holds
    // the data (inside With or a handler).
    static void Print(TPrinterData& data, const std::string& rendering);

private:
    mutable std::mutex lock_;
    TPrinterData data_;
};

// Seeds a printer that leaves the factory fiscalized: fiscal data, address,
// lines and preferences a technician would find on a demonstration unit.
void SeedDemonstrationData(TPrinterData& data);

// Dates and times as the printer writes them in fields.
std::string DateField(TSimTimePoint t);   // ddmmyy
std::string TimeField(TSimTimePoint t);   // hhnnss

} // namespace kelt
