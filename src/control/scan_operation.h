#pragma once
// Retrieving a scanned image: the start command, data requests until the
// printer says no more follows, the end command; every data block goes to
// the output file as it arrives.

#include <cstdint>
#include <string>

#include "control/mirra_types.h"
#include "control/operation_step.h"
#include "link/link_types.h"
#include "link/operation.h"
#include "platform/output_file.h"

namespace kelt {

class TScanOperation : public TBaseOperation {
public:
    // Format above 2: EFP_E_InvalidDataInField. An existing file:
    // EFP_E_OpenFileError, and the file is left alone. A file that cannot be
    // created shows when the first block cannot be written.
    TErrorType Prepare(TScanFormat format, const std::string& fileName, int16_t value);

    bool HasNextCommand() override;
    const TFieldList& GetNextCommand() override;
    bool ProcessAnswer(uint16_t returnCode, uint16_t fiscalStatus, uint16_t printerStatus,
                       const TFieldList& extras) override;

    TOperationStep State() const { return state_; }
    uint16_t StartExtension() const { return startExtension_; }

private:
    TOperationStep state_ = TOperationStep::SendStart;
    int16_t value_ = 0;
    TOutputFile output_;
    uint16_t startExtension_ = 0;
};

} // namespace kelt
