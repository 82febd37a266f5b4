/*
 * Makes a TTlsStream from the given TLS files when tls is set, otherwise a plain TTcpStream, which
 * ignores files.
 */
#include "platform/byte_stream.h"

#include "platform/posix/tcp_stream.h"
#include "platform/posix/tls_stream.h"

namespace kelt {

std::unique_ptr<TByteStream> MakeNetworkStream(bool tls, const TTlsFiles& files)
{
    if (tls)
        return std::make_unique<TTlsStream>(files);
    return std::make_unique<TTcpStream>();
}

} // namespace kelt
