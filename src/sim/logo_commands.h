#pragma once
// The user logo commands of the emulated printer: the upload in three steps
// (0x0530 size and quality, 0x0531 raster pieces, 0x0532 end), its cancel
// (0x0533) and the deletion of the stored logo (0x0534).

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

namespace kelt {

class TSimulator;
class TPrinterState;

struct TSimLogo {
    uint16_t widthUnits = 0;    // eight dots each, as the init command declares them
    uint16_t heightUnits = 0;
    uint8_t quality = 0;
    std::string raster;         // widthUnits * 8 columns of heightUnits bytes
};

// The logo the printer keeps and the one it is receiving; read from any thread.
class TSimLogoStore {
public:
    // The stored logo; none: zero units and an empty raster.
    TSimLogo Stored() const;
    bool Loading() const;

    // The commands' side; each gives the return code.
    uint16_t Begin(const TSimLogo& declared);
    uint16_t Append(const std::string& bytes);
    uint16_t Finish(TSimLogo& stored);
    uint16_t Cancel();
    uint16_t Delete();

private:
    mutable std::mutex lock_;
    bool loading_ = false;
    TSimLogo incoming_;
    TSimLogo stored_;
};

// Registers 0x0530 to 0x0534. The stored logo's size in dots becomes the
// printer state's user logo, which documents print when their logo
// preference is on.
std::shared_ptr<TSimLogoStore> RegisterLogoCommands(TSimulator& sim, TPrinterState& printer);

} // namespace kelt
