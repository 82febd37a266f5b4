#include "line_device.h"

#include "serial_device.h"

namespace kelt {

std::unique_ptr<TLineDevice> MakeLineDevice(const std::string& /*name*/)
{
    return std::make_unique<TSerialDevice>();
}

} // namespace kelt
