/*
 * Runs a logo upload as a small state machine. Prepare converts the bitmap into hex raster text.
 * Each GetNextCommand then builds the command for the current step, and ProcessAnswer moves to the
 * next step once the printer accepts it. The steps go init, then as many data pieces as the raster
 * needs, then end. A non-zero return code finishes the operation at any step.
 */
#include "logo_operation.h"

#include <cstdio>

#include "control/logo.h"

namespace kelt {

namespace {

constexpr uint16_t kCmdInitLogo = 0x0530;
constexpr uint16_t kCmdSendLogoData = 0x0531;
constexpr uint16_t kCmdEndLogoData = 0x0532;

// The printer takes the size in units of eight dots, as a hex literal of four digits.
std::string EighthsLiteral(int dots)
{
    char text[24];
    // Sizes are cut to whole eighths: a width of 100 dots gives 12, sent as x'000C'.
    std::snprintf(text, sizeof text, "x'%04X'", static_cast<unsigned>(dots / 8));
    return text;
}

} // namespace

TErrorType TLogoOperation::Prepare(const std::string& fileName, TLogoQlty quality)
{
    if (quality > 5)
        return EFP_E_InvalidDataInField;
    quality_ = quality;
    try {
        TLogo logo;
        logo.LoadFromFile(fileName);
        logoData_ = logo.GetLogoData();
        width_ = logo.Width();
        height_ = logo.Height();
    } catch (...) {
        // Any exception from loading or converting becomes an open-file error, not just a missing
        // file.
        return EFP_E_OpenFileError;
    }
    // The counters restart, so data pieces are cut from the start of the new raster.
    total_ = logoData_.size();
    sent_ = 0;
    return EFP_Success;
}

bool TLogoOperation::HasNextCommand()
{
    return state_ != TOperationStep::Finished;
}

const TFieldList& TLogoOperation::GetNextCommand()
{
    ClearCommand();
    switch (state_) {
    case TOperationStep::SendStart:
        AddCommand(kCmdInitLogo, 0);
        AddField(EighthsLiteral(width_));
        AddField(EighthsLiteral(height_));
        AddIntField(quality_);
        state_ = TOperationStep::StartSent;
        break;
    case TOperationStep::SendData: {
        // Each piece is up to PieceLength characters starting at sent_. For example, 4000
        // characters go as 1536, 1536 and 928, and the third piece moves the state to
        // LastDataSent.
        const std::string piece = logoData_.substr(sent_, PieceLength);
        sent_ += piece.size();
        if (sent_ >= total_)
            state_ = TOperationStep::LastDataSent;
        AddCommand(kCmdSendLogoData, 0);
        AddField("x'" + piece + "'");
        break;
    }
    case TOperationStep::SendEnd:
        AddCommand(kCmdEndLogoData, 0);
        state_ = TOperationStep::EndSent;
        break;
    default:
        break;
    }
    return command_;
}

bool TLogoOperation::ProcessAnswer(uint16_t returnCode, uint16_t, uint16_t, const TFieldList&)
{
    // A rejected step ends the operation, so HasNextCommand turns false.
    if (returnCode != 0) {
        state_ = TOperationStep::Finished;
        return false;
    }
    switch (state_) {
    case TOperationStep::StartSent: state_ = TOperationStep::SendData; break;
    case TOperationStep::LastDataSent: state_ = TOperationStep::SendEnd; break;
    case TOperationStep::EndSent: state_ = TOperationStep::Finished; break;
    // While in SendData the state stays put, so the next call cuts the next piece.
    default: break;  // more pieces follow
    }
    return true;
}

} // namespace kelt
