/*
 * Emulates the logo upload as a small state machine: TSimLogoStore holds the stored logo and the
 * one being received under one mutex, and the registered handlers check fields and printer state
 * before calling it. The host sends 0x0530, then any number of 0x0531 pieces, then 0x0532; 0x0533
 * drops an upload, and 0x0534 is refused while one runs. Each handler runs through StateCommand
 * with the printer data, setting the sub state and the printer's user logo size from the store's
 * result.
 */
#include "logo_commands.h"

#include "simulator.h"
#include "state_handler.h"

namespace kelt {

namespace {

constexpr uint16_t kCmdInitLogo = 0x0530;
constexpr uint16_t kCmdSendLogoData = 0x0531;
constexpr uint16_t kCmdEndLogoData = 0x0532;
constexpr uint16_t kCmdCancelLogoLoad = 0x0533;
constexpr uint16_t kCmdDelLogo = 0x0534;

constexpr uint16_t kLogoForState = 0x0101;
constexpr uint16_t kLogoExcessFields = 0x0203;
constexpr uint16_t kLogoMissingFields = 0x0204;
constexpr uint16_t kLogoBadNumber = 0x0208;
constexpr uint16_t kLogoBadExtension = 0x0211;
constexpr uint16_t kLogoResolution = 0x030C;
constexpr uint16_t kLogoInvalid = 0x0513;
constexpr uint16_t kLogoSequence = 0x0514;
constexpr uint16_t kLogoLength = 0x0525;
constexpr uint16_t kLogoTooBig = 0x0527;

// The widest raster the head prints and the tallest the memory keeps, in
// units of eight dots.
constexpr int32_t kMaxWidthUnits = 72;
constexpr int32_t kMaxHeightUnits = 288;

// Extension first, then too few, then too many fields; callers treat any nonzero result as the
// refusal to return.
uint16_t CheckFields(const TSimCommand& command, size_t count)
{
    if (command.extension != 0)
        return kLogoBadExtension;
    if (command.data.size() < count)
        return kLogoMissingFields;
    if (command.data.size() > count)
        return kLogoExcessFields;
    return kReturnOk;
}

// The document in progress or a blocked printer leave no room for a logo.
bool Busy(const TPrinterData& d)
{
    // A blockade or any open document makes 0x0530 and 0x0534 answer kLogoForState.
    return d.mode == TSimMode::Blockade || d.document.kind != TSimDocKind::None;
}

uint16_t InitLogo(TSimLogoStore& store, TPrinterData& d, const TSimCommand& command)
{
    if (uint16_t r = CheckFields(command, 3))
        return r;
    if (Busy(d))
        return kLogoForState;
    const int32_t width = BinaryField(command.data[0]);
    const int32_t height = BinaryField(command.data[1]);
    const std::string& quality = command.data[2];
    // The checks run in this order, so a width of 0 with a quality of 7 reports the resolution
    // rather than the invalid width.
    if (width < 0 || height < 0)
        return kLogoBadNumber;
    // Quality must be exactly one digit; "6" to "9" are readable digits but are refused with
    // kLogoResolution.
    if (quality.size() != 1 || quality[0] < '0' || quality[0] > '9')
        return kLogoBadNumber;
    if (quality[0] > '5')
        return kLogoResolution;
    if (width == 0)
        return kLogoInvalid;
    // The widest accepted raster is 72 units, 576 dots; the tallest is 288 units, 2304 dots.
    if (width > kMaxWidthUnits)
        return kLogoTooBig;
    if (height == 0 || height > kMaxHeightUnits)
        return kLogoLength;
    TSimLogo declared;
    declared.widthUnits = static_cast<uint16_t>(width);
    declared.heightUnits = static_cast<uint16_t>(height);
    declared.quality = static_cast<uint8_t>(quality[0] - '0');
    // Begin refuses a second upload with kLogoSequence; the sub state becomes LogoConfig only on
    // success.
    const uint16_t r = store.Begin(declared);
    if (r == kReturnOk)
        d.subState = TSimSubState::LogoConfig;
    return r;
}

uint16_t EndLogo(TSimLogoStore& store, TPrinterData& d, const TSimCommand& command)
{
    if (uint16_t r = CheckFields(command, 0))
        return r;
    TSimLogo stored;
    // Finish gives kLogoSequence when no upload runs, which is the only result that keeps the sub
    // state.
    const uint16_t r = store.Finish(stored);
    // A wrong size ends the sequence too: the printer drops what it received.
    if (r != kLogoSequence)
        d.subState = TSimSubState::Nothing;
    // The state takes the size in dots: 10 by 4 units become 80 by 32 dots.
    if (r == kReturnOk) {
        d.userLogo = true;
        d.logoWidth = static_cast<uint16_t>(stored.widthUnits * 8);
        d.logoHeight = static_cast<uint16_t>(stored.heightUnits * 8);
    }
    return r;
}

} // namespace

TSimLogo TSimLogoStore::Stored() const
{
    std::lock_guard guard(lock_);
    return stored_;
}

bool TSimLogoStore::Loading() const
{
    std::lock_guard guard(lock_);
    return loading_;
}

uint16_t TSimLogoStore::Begin(const TSimLogo& declared)
{
    std::lock_guard guard(lock_);
    if (loading_)
        return kLogoSequence;
    loading_ = true;
    incoming_ = declared;
    incoming_.raster.clear();
    return kReturnOk;
}

uint16_t TSimLogoStore::Append(const std::string& bytes)
{
    std::lock_guard guard(lock_);
    if (!loading_)
        return kLogoSequence;
    // Bytes a full raster needs: width in units times 8 columns times height bytes, so 2 by 3
    // units need 48. A piece that would overrun is refused whole, leaving the raster and the
    // upload as they were.
    const size_t expected = size_t{incoming_.widthUnits} * 8 * incoming_.heightUnits;
    if (incoming_.raster.size() + bytes.size() > expected)
        return kLogoTooBig;
    incoming_.raster += bytes;
    return kReturnOk;
}

uint16_t TSimLogoStore::Finish(TSimLogo& stored)
{
    std::lock_guard guard(lock_);
    if (!loading_)
        return kLogoSequence;
    // Cleared before the size check, so a short or long raster ends the upload just as a good one
    // does.
    loading_ = false;
    const size_t expected = size_t{incoming_.widthUnits} * 8 * incoming_.heightUnits;
    if (incoming_.raster.size() != expected) {
        incoming_ = {};
        return kLogoInvalid;
    }
    // The caller gets a copy; stored_ keeps the new logo until Delete or the next successful
    // upload.
    stored_ = std::move(incoming_);
    incoming_ = {};
    stored = stored_;
    return kReturnOk;
}

uint16_t TSimLogoStore::Cancel()
{
    std::lock_guard guard(lock_);
    if (!loading_)
        return kLogoSequence;
    loading_ = false;
    incoming_ = {};
    return kReturnOk;
}

uint16_t TSimLogoStore::Delete()
{
    std::lock_guard guard(lock_);
    // The stored logo cannot be deleted while an upload runs.
    if (loading_)
        return kLogoSequence;
    stored_ = {};
    return kReturnOk;
}

std::shared_ptr<TSimLogoStore> RegisterLogoCommands(TSimulator& sim, TPrinterState& printer)
{
    auto store = std::make_shared<TSimLogoStore>();
    // The helper captures sim and printer by reference and is used only inside this function; each
    // handler keeps its own reference to the shared store, and the answer fields are never filled.
    auto on = [&](uint16_t code, auto handler) {
        sim.Commands().Register(code, StateCommand(sim, printer,
            [store, handler](TPrinterData& d, const TSimCommand& command, TFieldList&) {
                return handler(*store, d, command);
            }));
    };
    on(kCmdInitLogo, InitLogo);
    // Whether an upload runs is left to Append, which answers kLogoSequence when none does.
    on(kCmdSendLogoData, [](TSimLogoStore& s, TPrinterData&, const TSimCommand& command) {
        if (uint16_t r = CheckFields(command, 1))
            return r;
        return s.Append(command.data[0]);
    });
    on(kCmdEndLogoData, EndLogo);
    on(kCmdCancelLogoLoad, [](TSimLogoStore& s, TPrinterData& d, const TSimCommand& command) {
        if (uint16_t r = CheckFields(command, 0))
            return r;
        const uint16_t r = s.Cancel();
        // Cancel returns the sub state to Nothing; without an upload it answers kLogoSequence and
        // changes nothing.
        if (r == kReturnOk)
            d.subState = TSimSubState::Nothing;
        return r;
    });
    on(kCmdDelLogo, [](TSimLogoStore& s, TPrinterData& d, const TSimCommand& command) {
        if (uint16_t r = CheckFields(command, 0))
            return r;
        // Busy is checked before the store, so an open document reports kLogoForState even while
        // an upload runs.
        if (Busy(d))
            return kLogoForState;
        const uint16_t r = s.Delete();
        if (r == kReturnOk) {
            d.userLogo = false;
            d.logoWidth = d.logoHeight = 0;
        }
        return r;
    });
    // Returned so tests can read the stored logo and the upload state from any thread.
    return store;
}

} // namespace kelt
