#include "platform/byte_stream.h"

namespace kelt {

// Network serial servers are reached from Linux only for now: on Windows a
// network port's name names no device, as a COM port with nothing behind it.
std::unique_ptr<TByteStream> MakeNetworkStream(bool, const TTlsFiles&)
{
    return nullptr;
}

} // namespace kelt
