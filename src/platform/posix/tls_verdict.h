#pragma once
// What OpenSSL's answers mean for the technician: the verification of the
// server's certificate and the errors and alerts of a TLS connection, in
// Spanish words with OpenSSL's own text beside them to search for.

#include <string>

namespace kelt {

// The result of verifying the server's certificate (X509_V_ERR_...), the CA
// trusted being caFile's (empty: the system's).
std::string CertificateVerdict(long result, const std::string& caFile);

// True for an alert by which the server refuses our certificate, or its absence.
bool RefusesClientCertificate(unsigned long error);
// The error that ended a handshake or a connection (ERR_peek_error's).
std::string TlsErrorWords(unsigned long error);

} // namespace kelt
