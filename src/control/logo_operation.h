#pragma once
// Uploading a user logo: the init command with the size and quality, the
// raster in pieces, the end command.

#include <cstddef>
#include <string>

#include "control/mirra_types.h"
#include "control/operation_step.h"
#include "link/link_types.h"
#include "link/operation.h"

namespace kelt {

class TLogoOperation : public TBaseOperation {
public:
    // Characters of raster text (768 bytes) in one data command.
    static constexpr size_t PieceLength = 1536;

    // Quality above 5: EFP_E_InvalidDataInField. A file that cannot be loaded
    // or converted: EFP_E_OpenFileError.
    TErrorType Prepare(const std::string& fileName, TLogoQlty quality);

    bool HasNextCommand() override;
    const TFieldList& GetNextCommand() override;
    bool ProcessAnswer(uint16_t returnCode, uint16_t fiscalStatus, uint16_t printerStatus,
                       const TFieldList& extras) override;

    const std::string& LogoData() const { return logoData_; }
    int Width() const { return width_; }
    int Height() const { return height_; }
    TOperationStep State() const { return state_; }
    size_t Sent() const { return sent_; }
    size_t Total() const { return total_; }

private:
    std::string logoData_;
    int width_ = 0;
    int height_ = 0;
    TLogoQlty quality_ = 0;
    TOperationStep state_ = TOperationStep::SendStart;
    size_t sent_ = 0;
    size_t total_ = 0;
};

} // namespace kelt
