#include "platform/line_device.h"

#include "platform/network_address.h"
#include "platform/serial_device.h"

namespace kelt {

namespace {

// Network serial servers are reached from Linux only for now: on Windows
// such a port name names no device, as a COM port with nothing behind it.
class TAbsentDevice : public TLineDevice {
public:
    TDeviceOpenResult Open(const std::string&, bool, int) override { return TDeviceOpenResult::NotFound; }
    void Close() override {}
    bool IsOpen() const override { return false; }
    TReadResult Read(uint8_t*, size_t, int, size_t& count) override
    {
        count = 0;
        return TReadResult::Failed;
    }
    bool Write(const uint8_t*, size_t, int) override { return false; }
    void DiscardInput() override {}
    void DiscardBoth() override {}
    void DrainOutput(int) override {}
    void Abort() override {}
    void ClearAbort() override {}
};

} // namespace

std::unique_ptr<TLineDevice> MakeLineDevice(const std::string& name, const TTlsFiles&)
{
    if (IsNetworkName(name))
        return std::make_unique<TAbsentDevice>();
    return std::make_unique<TSerialDevice>();
}

} // namespace kelt
