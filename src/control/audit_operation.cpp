/*
 * Drives a detailed audit download as a state machine. A Prepare call chooses the start, continue
 * and end codes and opens the output; until then every code is 0. A caller then loops on
 * HasNextCommand, GetNextCommand and ProcessAnswer: SendStart goes to StartSent, then SendData
 * repeats while the printer reports more, then SendEnd, EndSent and Finished. Each answer's
 * records go out through BeginRecord, WriteValue and EndRecord as they arrive, and a nonzero
 * return code or any failed write jumps straight to Finished. The output is closed in the
 * destructor.
 */
#include "audit_operation.h"

#include "control/audit_records.h"

namespace kelt {

namespace {

struct TAuditCommandSet {
    uint16_t startByDate;
    uint16_t startByZ;
    uint16_t continueCode;
    uint16_t endCode;
};

constexpr TAuditCommandSet kNormalSet = {0x0812, 0x0813, 0x0814, 0x0815};
constexpr TAuditCommandSet kCounterSet = {0x0822, 0x0823, 0x0824, 0x0825};

// These match the TAuditFormat numbers accepted by the Prepare calls.
constexpr TAuditFormat kCommaSeparated = 0;
constexpr TAuditFormat kSections = 1;

} // namespace

TAuditOperation::~TAuditOperation()
{
    // Closing also writes the INI-style sections to disk one last time.
    CloseOutput();
}

void TAuditOperation::ChooseCommandSet(bool counterSet, bool byDate, bool flag)
{
    const TAuditCommandSet& set = counterSet ? kCounterSet : kNormalSet;
    startCode_ = byDate ? set.startByDate : set.startByZ;
    continueCode_ = set.continueCode;
    endCode_ = set.endCode;
    // The bit is only ever set here, so it stays set through any later Prepare call on the same
    // object.
    if (flag)
        startExtension_ |= 0x0001;
    byDate_ = byDate;
}

TErrorType TAuditOperation::PrepareDateAudit(bool counterSet, TAuditFormat format,
                                             const std::string& fromDate, const std::string& toDate,
                                             bool flag, const std::string& fileName)
{
    // Any exception while the output is opened is reported as EFP_E_OpenFileError. The codes and
    // the range have been stored by then.
    try {
        ChooseCommandSet(counterSet, true, flag);
        fromDate_ = fromDate;
        toDate_ = toDate;
        format_ = format;
        return OpenOutput(fileName) ? EFP_Success : EFP_E_OpenFileError;
    } catch (...) {
        return EFP_E_OpenFileError;
    }
}

TErrorType TAuditOperation::PrepareZAudit(bool counterSet, TAuditFormat format, int16_t fromZ,
                                          int16_t toZ, bool flag, const std::string& fileName)
{
    try {
        ChooseCommandSet(counterSet, false, flag);
        fromZ_ = fromZ;
        toZ_ = toZ;
        format_ = format;
        return OpenOutput(fileName) ? EFP_Success : EFP_E_OpenFileError;
    } catch (...) {
        return EFP_E_OpenFileError;
    }
}

bool TAuditOperation::HasNextCommand()
{
    return state_ != TOperationStep::Finished;
}

const TFieldList& TAuditOperation::GetNextCommand()
{
    // The command is rebuilt into command_ on every call, and the reference returned stays valid
    // only until the next call.
    ClearCommand();
    switch (state_) {
    case TOperationStep::SendStart:
        AddCommand(startCode_, startExtension_);
        if (byDate_) {
            AddField(fromDate_);
            AddField(toDate_);
        } else {
            AddIntField(fromZ_);
            AddIntField(toZ_);
        }
        state_ = TOperationStep::StartSent;
        break;
    // The state does not change here: continue commands keep going out until an answer's second
    // field says there is no more.
    case TOperationStep::SendData:
        AddCommand(continueCode_, 0);
        break;
    case TOperationStep::SendEnd:
        AddCommand(endCode_, 0);
        state_ = TOperationStep::EndSent;
        break;
    // In StartSent, EndSent and Finished the cleared command is returned with nothing added.
    default:
        break;
    }
    return command_;
}

bool TAuditOperation::ProcessAnswer(uint16_t returnCode, uint16_t, uint16_t, const TFieldList& extras)
{
    // A nonzero return code in any state ends the operation, and no end command is sent after it.
    if (returnCode != 0) {
        state_ = TOperationStep::Finished;
        return false;
    }
    switch (state_) {
    case TOperationStep::StartSent:
        state_ = TOperationStep::SendData;
        return true;
    case TOperationStep::EndSent:
        state_ = TOperationStep::Finished;
        return true;
    case TOperationStep::SendData:
        // The first answer field holds the records. Because written && ... short-circuits, the
        // values after the first failed write are skipped, and the record then ends the audit.
        for (const TAuditRecord& record : ParseAuditRecords(GetAnswerField(extras, 1))) {
            BeginRecord(record.section, record.suffix);
            bool written = true;
            for (const auto& [name, text] : record.values)
                written = written && WriteValue(name, text);
            if (!written || !EndRecord()) {
                state_ = TOperationStep::Finished;
                return false;
            }
        }
        // A false second field means the printer has no more data, so the end command goes next.
        if (!GetAnswerBoolField(extras, 2))
            state_ = TOperationStep::SendEnd;
        return true;
    default:
        return true;
    }
}

bool TAuditOperation::OpenOutput(const std::string& fileName)
{
    switch (format_) {
    case kCommaSeparated:
        return output_.Replace(fileName);
    case kSections:
        sections_ = std::make_unique<TIniFile>(fileName);
        // A file that is there but cannot be read would lose its sections at
        // the first record; one that cannot be written would stop the audit
        // there, with the printer left in the middle of it.
        if (!sections_->Load() || !sections_->UpdateFile()) {
            sections_.reset();
            return false;
        }
        return true;
    default:
        return false;
    }
}

void TAuditOperation::BeginRecord(const std::string& name, const std::string& suffix)
{
    // In the comma format only the first value of a record has no leading comma, so the values "A"
    // and "B" give the line "A,B".
    if (format_ == kCommaSeparated)
        firstValuePending_ = true;
    else
        currentSection_ = suffix.empty() ? name : name + "_" + suffix;
}

bool TAuditOperation::WriteValue(const std::string& name, const std::string& text)
{
    if (format_ == kSections) {
        if (!sections_)
            return false;
        sections_->WriteString(currentSection_, name, text);
        return true;
    }
    const bool first = firstValuePending_;
    firstValuePending_ = false;
    return WriteText(first ? text : "," + text);
}

bool TAuditOperation::WriteText(const std::string& text)
{
    return output_.Write(text);
}

bool TAuditOperation::EndRecord()
{
    // Sections are written to disk after every record, so a write that fails stops the audit at
    // that record.
    if (format_ == kSections)
        return sections_ && sections_->UpdateFile();
    return WriteText("\n");
}

void TAuditOperation::CloseOutput()
{
    output_.Close();
    if (sections_) {
        sections_->UpdateFile();
        sections_.reset();
    }
}

} // namespace kelt
