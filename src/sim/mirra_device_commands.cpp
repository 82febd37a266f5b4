// Paper per station, cash drawers, the check reader, the scanner and the
// customer display.

#include <algorithm>

#include "mirra_command_set.h"
#include "mirra_printing.h"
#include "mirra_return_codes.h"

namespace kelt {

namespace {

// Selected-station bits of the printer status word.
constexpr uint16_t kStationSlip = 0x0200;
constexpr uint16_t kStationValidation = 0x0400;
// Set in the printer status while a slip load is awaited; PaperCancelLoadWait clears it along with
// the waiting flag.
constexpr uint16_t kSlipLoadWait = 0x0080;

// The scanned image the emulated scanner returns, in blocks of this size.
constexpr size_t kScanImageBytes = 600;
// A 600-byte image in 256-byte blocks comes out as three answers of 256, 256 and 88 bytes.
constexpr size_t kScanBlockBytes = 256;

// The text every LoadReadCheck places in the check reader as its MICR data.
const std::string kCheckLine = "T012345678T 0001234567O 00012345";

// Clears the station, slip-state and load-sensor bits, then sets the slip or validation station
// with the load sensor for station 0 or 1; any other value, such as the -1 the eject commands
// pass, leaves them all cleared.
void SelectStation(TMirraContext& ctx, int station)
{
    ctx.printerStatus &= static_cast<uint16_t>(~(kPrinterStationMask | kPrinterSlipStateMask | kPrinterSlipLoadSensor));
    if (station == 0)
        ctx.printerStatus |= kStationSlip | kPrinterSlipLoadSensor;
    else if (station == 1)
        ctx.printerStatus |= kStationValidation | kPrinterSlipLoadSensor;
}

// Reads the field's bytes as a big-endian number and keeps the low 16 bits: "\x01\x02" gives
// 0x0102, a three-byte field keeps its last two bytes, and an empty field gives 0.
uint16_t BinaryValue(const std::string& field)
{
    uint32_t value = 0;
    for (unsigned char byte : field)
        value = (value << 8) | byte;
    return static_cast<uint16_t>(value);
}

// The reverse for answers: two bytes, high first, so 0x0102 becomes "\x01\x02".
std::string BinaryWord(uint16_t value)
{
    return {static_cast<char>(value >> 8), static_cast<char>(value & 0xFF)};
}

// ---- paper and drawers ----

uint16_t PaperForward(TMirraContext& ctx)
{
    // Extension 0 is the receipt roll, 1 the slip and 2 the validation station; nothing is
    // printed, and the command only checks that the feed could happen.
    const uint16_t station = ctx.Extension();
    if (station > 2)
        return kReturnUnsupported;
    auto lines = Number(ctx.Field(0));
    if (!lines)
        return kReturnInvalidNumeric;
    // The slip and validation stations feed only the paper that is in them.
    if (station > 0 && ctx.d.slipStation != static_cast<int>(station) - 1)
        return kReturnPaperLoadError;
    return kReturnOk;
}

uint16_t PaperCut(TMirraContext& ctx)
{
    TPrinterState::Print(ctx.d, "- - - - - - - - - - - - - - - - - - - - -\n");
    return kReturnOk;
}

uint16_t PaperLoad(TMirraContext& ctx)
{
    const uint16_t station = ctx.Extension();
    if (station > 1)
        return kReturnUnsupported;
    // Loading is refused while paper is already in a station or a check sits in the reader, so
    // only one can be loaded at a time.
    if (ctx.printerStatus & kPrinterOffline)
        return kReturnOffline;
    if (ctx.d.slipStation >= 0 || ctx.d.checkReader.loaded)
        return kReturnPaperLoadError;
    // Station 0 or 1 is remembered as the loaded one; PaperForward, PaperEject, PreScan and
    // NonFiscalStation compare against it, and -1 means empty.
    ctx.d.slipStation = station;
    ctx.d.slipWaiting = false;
    SelectStation(ctx, station);
    return kReturnOk;
}

uint16_t PaperEject(TMirraContext& ctx)
{
    // Only the low byte of the extension names the station.
    const uint16_t station = ctx.Extension() & 0x00FF;
    if (station > 1)
        return kReturnUnsupported;
    if (ctx.d.slipStation != static_cast<int>(station))
        return kReturnPaperLoadError;
    ctx.d.slipStation = -1;
    SelectStation(ctx, -1);
    return kReturnOk;
}

uint16_t PaperCancelLoadWait(TMirraContext& ctx)
{
    ctx.d.slipWaiting = false;
    ctx.printerStatus &= static_cast<uint16_t>(~kSlipLoadWait);
    return kReturnOk;
}

uint16_t OpenCashDrawer(TMirraContext& ctx)
{
    const uint16_t drawer = ctx.Extension();
    if (drawer > 1)
        return kReturnUnsupported;
    // Drawers 0 and 1 each keep their own count of openings.
    ++ctx.d.drawerOpenings[drawer];
    // Run clears the drawer-open bit again at the start of the next command.
    ctx.d.drawerJustOpened = true;
    ctx.printerStatus |= kPrinterDrawerOpen;
    return kReturnOk;
}

// ---- check reader ----

uint16_t LoadReadCheck(TMirraContext& ctx)
{
    // Field 0 is the MICR font, 0 or 1; fields 1 and 2 must each be S or N and are not stored.
    auto font = Number(ctx.Field(0));
    if (!font)
        return kReturnInvalidNumeric;
    if (*font > 1)
        return kReturnInvalidMicrFont;
    for (size_t i = 1; i <= 2; ++i)
        if (ctx.Field(i) != "S" && ctx.Field(i) != "N")
            return kReturnInvalidBool;
    // A slip already in its station blocks reading a check.
    if (ctx.d.slipStation >= 0)
        return kReturnPaperLoadError;
    // Loading fills the reader with kCheckLine, marks it loaded and selects the slip station.
    ctx.d.checkReader = {true, static_cast<int16_t>(*font), kCheckLine};
    SelectStation(ctx, 0);
    return kReturnOk;
}

uint16_t EjectCheck(TMirraContext& ctx)
{
    if (!ctx.d.checkReader.loaded)
        return kReturnPaperLoadError;
    ctx.d.checkReader.loaded = false;
    SelectStation(ctx, -1);
    return kReturnOk;
}

uint16_t SetSlipMicr(TMirraContext& ctx)
{
    // Only the station bits change: the slip station is selected without touching the load sensor
    // or slip state.
    ctx.printerStatus = static_cast<uint16_t>((ctx.printerStatus & ~kPrinterStationMask) | kStationSlip);
    return kReturnOk;
}

uint16_t GetMicrData(TMirraContext& ctx)
{
    // Answers the stored MICR text whether or not a check is loaded; after ClearMicr the answer is
    // an empty field.
    ctx.Answer(ctx.d.checkReader.data);
    return kReturnOk;
}

uint16_t ClearMicr(TMirraContext& ctx)
{
    ctx.d.checkReader.data.clear();
    return kReturnOk;
}

uint16_t MoveCheckToStart(TMirraContext& ctx)
{
    // Only confirms that a check is loaded; nothing moves in the state.
    return ctx.d.checkReader.loaded ? kReturnOk : kReturnPaperLoadError;
}

// ---- scanner ----

uint16_t SetScanArea(TMirraContext& ctx)
{
    // Four fields, each read by BinaryValue into the scan area.
    for (size_t i = 0; i < 4; ++i)
        ctx.d.scanner.area[i] = BinaryValue(ctx.Field(i));
    return kReturnOk;
}

uint16_t GetScanArea(TMirraContext& ctx)
{
    for (uint16_t value : ctx.d.scanner.area)
        ctx.Answer(BinaryWord(value));
    return kReturnOk;
}

uint16_t SetCropArea(TMirraContext& ctx)
{
    const uint16_t number = BinaryValue(ctx.Field(0));
    // Areas are numbered 1 to 4, and setting an existing number replaces its area.
    if (number < 1 || number > 4)
        return kReturnCropArea;
    std::array<uint16_t, 4> area{};
    for (size_t i = 0; i < 4; ++i)
        area[i] = BinaryValue(ctx.Field(i + 1));
    ctx.d.scanner.cropAreas[number] = area;
    return kReturnOk;
}

uint16_t GetCropArea(TMirraContext& ctx)
{
    // Answers the count of areas, then for each area its number and four values as two-byte words.
    ctx.AnswerNumber(static_cast<int64_t>(ctx.d.scanner.cropAreas.size()));
    for (const auto& [number, area] : ctx.d.scanner.cropAreas) {
        ctx.Answer(BinaryWord(number));
        for (uint16_t value : area)
            ctx.Answer(BinaryWord(value));
    }
    return kReturnOk;
}

uint16_t DeleteCropArea(TMirraContext& ctx)
{
    // erase returns how many areas went away, so an unknown number is refused.
    if (ctx.d.scanner.cropAreas.erase(BinaryValue(ctx.Field(0))) == 0)
        return kReturnCropArea;
    return kReturnOk;
}

uint16_t PreScan(TMirraContext& ctx)
{
    // A pre-scan needs a check in the reader or paper in a station.
    if (!ctx.d.checkReader.loaded && ctx.d.slipStation < 0)
        return kReturnScannerNotReady;
    ctx.d.scanner.preScanned = true;
    return kReturnOk;
}

uint16_t StartScan(TMirraContext& ctx)
{
    if (ctx.Extension() > 2)
        return kReturnUnsupported;
    // Scanning runs PreScan, StartScan, GetScanData until it answers N, then EndScan; a start
    // without a pre-scan, or while a scan is under way, is refused.
    if (!ctx.d.scanner.preScanned || ctx.d.scanner.stage != 0)
        return kReturnScanSequence;
    ctx.d.scanner.stage = 1;
    ctx.d.scanner.sent = 0;
    ctx.Answer("P");
    return kReturnOk;
}

uint16_t GetScanData(TMirraContext& ctx)
{
    TSimScanner& scanner = ctx.d.scanner;
    if (scanner.stage != 1)
        return kReturnScanSequence;
    // Each call sends up to 256 more bytes of a 600-byte image whose byte at offset k is (k * 7) &
    // 0xFF; once all are sent, further calls answer an empty block and N until EndScan resets the
    // stage.
    const size_t count = std::min(kScanBlockBytes, kScanImageBytes - scanner.sent);
    std::string block;
    for (size_t i = 0; i < count; ++i)
        block += static_cast<char>(((scanner.sent + i) * 7) & 0xFF);
    scanner.sent += count;
    ctx.Answer(block);
    // S while bytes remain, so the three blocks answer S, S, then N.
    ctx.AnswerBool(scanner.sent < kScanImageBytes);
    return kReturnOk;
}

uint16_t EndScan(TMirraContext& ctx)
{
    // EndScan needs a started scan, while CancelScan resets the same state in any case.
    if (ctx.d.scanner.stage == 0)
        return kReturnScanSequence;
    ctx.d.scanner.stage = 0;
    ctx.d.scanner.preScanned = false;
    return kReturnOk;
}

uint16_t CancelScan(TMirraContext& ctx)
{
    ctx.d.scanner.stage = 0;
    ctx.d.scanner.preScanned = false;
    return kReturnOk;
}

// ---- customer display ----

uint16_t DisplayShowLine(TMirraContext& ctx)
{
    auto& lines = ctx.d.display.lines;
    const std::string text = StripAttributes(ctx.Field(0));
    // The two lines fill from the top; a third scrolls the display up.
    if (lines[0].empty()) {
        lines[0] = text;
    } else if (lines[1].empty()) {
        lines[1] = text;
    } else {
        // With "A" on top and "B" below, showing "C" leaves "B" on top and "C" below.
        lines[0] = lines[1];
        lines[1] = text;
    }
    return kReturnOk;
}

uint16_t DisplayDeleteLine(TMirraContext& ctx)
{
    auto& lines = ctx.d.display.lines;
    // Extension bit 0 clears both lines; otherwise the lower non-empty line is cleared first.
    if (ctx.Bit(0x0001))
        lines = {};
    else if (!lines[1].empty())
        lines[1].clear();
    else
        lines[0].clear();
    return kReturnOk;
}

uint16_t DisplayCursor(TMirraContext& ctx)
{
    // Cursor commands 0 to 10; both values must be plain digits and are stored as 16-bit values.
    if (ctx.Extension() > 10)
        return kReturnInvalidDisplaySetup;
    auto a = Number(ctx.Field(0));
    auto b = Number(ctx.Field(1));
    if (!a || !b)
        return kReturnInvalidNumeric;
    ctx.d.display.cursorCommand = ctx.Extension();
    ctx.d.display.cursorA = static_cast<int16_t>(*a);
    ctx.d.display.cursorB = static_cast<int16_t>(*b);
    return kReturnOk;
}

uint16_t DisplaySetPref(TMirraContext& ctx)
{
    // Preference modes 0 to 2; the value must be plain digits.
    if (ctx.Extension() > 2)
        return kReturnInvalidDisplaySetup;
    auto value = Number(ctx.Field(0));
    if (!value)
        return kReturnInvalidNumeric;
    ctx.d.display.prefMode = ctx.Extension();
    ctx.d.display.prefValue = static_cast<int16_t>(*value);
    return kReturnOk;
}

// Answers a fixed connected flag and display type, then the two lines currently shown.
uint16_t DisplayDiagInfo(TMirraContext& ctx)
{
    ctx.AnswerBool(true);                 // connected
    ctx.Answer("VFD 2x20");
    ctx.Answer(ctx.d.display.lines[0]);
    ctx.Answer(ctx.d.display.lines[1]);
    return kReturnOk;
}

} // namespace

// One row per device command: code, minimum and maximum field count, conditions and handler. Run
// checks the counts before the handler, so handlers may read any field up to the maximum. Only the
// two paper-feed rows need a ready mechanism, and only the check load refuses an open document.
std::vector<TMirraCommandDef> MirraDeviceCommands()
{
    return {
        {0x0701, 1, 1, kPrints, PaperForward},
        {0x0702, 0, 0, kPrints, PaperCut},
        {0x0703, 0, 0, 0, PaperLoad},
        {0x0704, 0, 0, 0, PaperEject},
        {0x0705, 0, 0, 0, PaperCancelLoadWait},
        {0x0707, 0, 0, 0, OpenCashDrawer},
        {0x0721, 3, 3, kNoDocument, LoadReadCheck},
        {0x0722, 0, 0, 0, EjectCheck},
        {0x0723, 0, 0, 0, SetSlipMicr},
        {0x0724, 0, 0, 0, GetMicrData},
        {0x0725, 0, 0, 0, ClearMicr},
        {0x0727, 0, 0, 0, MoveCheckToStart},
        {0x0741, 4, 4, 0, SetScanArea},
        {0x0742, 0, 0, 0, GetScanArea},
        {0x0743, 5, 5, 0, SetCropArea},
        {0x0744, 0, 0, 0, GetCropArea},
        {0x0745, 1, 1, 0, DeleteCropArea},
        {0x0746, 0, 0, 0, PreScan},
        {0x0747, 1, 1, 0, StartScan},
        {0x0748, 0, 0, 0, GetScanData},
        {0x0749, 0, 0, 0, EndScan},
        {0x074A, 0, 0, 0, CancelScan},
        {0xDD02, 1, 1, 0, DisplayShowLine},
        {0xDD03, 0, 0, 0, DisplayDeleteLine},
        {0xDD10, 2, 2, 0, DisplayCursor},
        {0xDD20, 1, 1, 0, DisplaySetPref},
        {0xDD40, 0, 0, 0, DisplayDiagInfo},
    };
}

} // namespace kelt
