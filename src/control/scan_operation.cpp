/*
 * Retrieves a scan as a step machine that the operation thread walks: GetNextCommand builds the
 * command for the current step, and ProcessAnswer moves the step on from the printer's answer.
 * Prepare must run first. It sets the start command's extension bits from the format, keeps the
 * value sent with the start, and creates the output file. After the start, data requests repeat
 * while answer field 2 reads true, and each block (answer field 1) is written to the file; then
 * the end command is sent. A nonzero return code, a start answer not beginning with kScanReady, or
 * a failed write goes straight to Finished.
 */
#include "scan_operation.h"

namespace kelt {

namespace {

constexpr uint16_t kCmdStartScan = 0x0747;
constexpr uint16_t kCmdGetScanData = 0x0748;
constexpr uint16_t kCmdEndScan = 0x0749;

// The start answer's first field begins with this when the scan is ready.
constexpr char kScanReady = 'P';

} // namespace

TErrorType TScanOperation::Prepare(TScanFormat format, const std::string& fileName, int16_t value)
{
    // Format 0 leaves the extension bits as they are; formats 1 and 2 each OR in their own bit.
    switch (format) {
    case 0: break;
    case 1: startExtension_ |= 0x0001; break;
    case 2: startExtension_ |= 0x0010; break;
    default: return EFP_E_InvalidDataInField;
    }
    value_ = value;
    // Only an existing file is reported here; any other creation result returns success.
    if (output_.CreateNew(fileName) == TCreateResult::Exists)
        return EFP_E_OpenFileError;
    return EFP_Success;
}

bool TScanOperation::HasNextCommand()
{
    return state_ != TOperationStep::Finished;
}

const TFieldList& TScanOperation::GetNextCommand()
{
    ClearCommand();
    switch (state_) {
    case TOperationStep::SendStart:
        AddCommand(kCmdStartScan, startExtension_);
        AddBinField(value_);
        state_ = TOperationStep::StartSent;
        break;
    case TOperationStep::SendData:
        // The state stays SendData, so this same request repeats until ProcessAnswer moves on to
        // SendEnd.
        AddCommand(kCmdGetScanData, 0);
        break;
    case TOperationStep::SendEnd:
        AddCommand(kCmdEndScan, 0);
        state_ = TOperationStep::EndSent;
        break;
    default:
        break;
    }
    return command_;
}

bool TScanOperation::ProcessAnswer(uint16_t returnCode, uint16_t, uint16_t, const TFieldList& extras)
{
    if (returnCode != 0) {
        state_ = TOperationStep::Finished;
        return false;
    }
    switch (state_) {
    case TOperationStep::StartSent: {
        const std::string first = GetAnswerField(extras, 1);
        if (first.empty() || first.front() != kScanReady) {
            state_ = TOperationStep::Finished;
            return false;
        }
        state_ = TOperationStep::SendData;
        return true;
    }
    case TOperationStep::SendData:
        if (!output_.Write(GetAnswerField(extras, 1))) {
            state_ = TOperationStep::Finished;
            return false;
        }
        // A false "more follows" field moves on to the end command after this block is written;
        // true asks for another block.
        if (!GetAnswerBoolField(extras, 2))
            state_ = TOperationStep::SendEnd;
        return true;
    case TOperationStep::EndSent:
        state_ = TOperationStep::Finished;
        return true;
    default:
        return true;
    }
}

} // namespace kelt
