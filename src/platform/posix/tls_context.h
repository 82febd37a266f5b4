#pragma once
// The TLS settings of a client connection made from the technician's files:
// the CA that signed the server's certificate (or the system's), and the
// technician's own certificate and key. Every file that cannot serve is
// named at once, with what is wrong with it, before any connection.

#include <memory>

#include "platform/line_failure.h"
#include "platform/tls_files.h"

typedef struct ssl_ctx_st SSL_CTX;

namespace kelt {

struct TSslContextFree {
    void operator()(SSL_CTX* context) const;
};
using TSslContextPtr = std::unique_ptr<SSL_CTX, TSslContextFree>;

// Nothing, with the reason in failure, when the files cannot be used.
TSslContextPtr MakeTlsClientContext(const TTlsFiles& files, TLineFailure& failure);

} // namespace kelt
