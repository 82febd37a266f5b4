#pragma once
// Downloading a detailed audit of the fiscal journal into a file: the start
// command for a range of dates or Z numbers, continue commands while the
// printer has more, the end command. Every record is written as it arrives,
// as a comma-separated line (format 0) or as a section of an INI-style file
// (format 1) that is brought up to date on disk after each record.

#include <cstdint>
#include <memory>
#include <string>

#include "control/mirra_types.h"
#include "control/operation_step.h"
#include "link/link_types.h"
#include "link/operation.h"
#include "platform/ini_file.h"
#include "platform/output_file.h"

namespace kelt {

class TAuditOperation : public TBaseOperation {
public:
    ~TAuditOperation() override;

    // counterSet picks the 0x0822 set instead of the 0x0812 one; flag sets bit
    // 0x0001 of the start command's extension. An output that cannot be
    // opened, or an unknown format: EFP_E_OpenFileError.
    TErrorType PrepareDateAudit(bool counterSet, TAuditFormat format, const std::string& fromDate,
                                const std::string& toDate, bool flag, const std::string& fileName);
    TErrorType PrepareZAudit(bool counterSet, TAuditFormat format, int16_t fromZ, int16_t toZ,
                             bool flag, const std::string& fileName);

    bool HasNextCommand() override;
    const TFieldList& GetNextCommand() override;
    bool ProcessAnswer(uint16_t returnCode, uint16_t fiscalStatus, uint16_t printerStatus,
                       const TFieldList& extras) override;

    TOperationStep State() const { return state_; }

private:
    void ChooseCommandSet(bool counterSet, bool byDate, bool flag);

    bool OpenOutput(const std::string& fileName);
    void BeginRecord(const std::string& name, const std::string& suffix);
    bool WriteValue(const std::string& name, const std::string& text);
    bool WriteText(const std::string& text);
    bool EndRecord();
    void CloseOutput();

    TOperationStep state_ = TOperationStep::SendStart;
    bool byDate_ = false;
    uint16_t startCode_ = 0;
    uint16_t startExtension_ = 0;
    uint16_t continueCode_ = 0;
    uint16_t endCode_ = 0;
    std::string fromDate_;
    std::string toDate_;
    int16_t fromZ_ = 0;
    int16_t toZ_ = 0;
    TAuditFormat format_ = 0;
    TOutputFile output_;
    bool firstValuePending_ = false;
    std::unique_ptr<TIniFile> sections_;
    std::string currentSection_;
};

} // namespace kelt
