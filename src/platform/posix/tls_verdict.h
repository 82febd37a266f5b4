#pragma once
// What OpenSSL's answers mean for the technician: the verification of the
// server's certificate and the errors and alerts of a TLS connection, in
// Spanish words with OpenSSL's own text beside them to search for.

#include <string>

namespace kelt {

// What is wrong with the server's certificate, from the result of verifying
// it (X509_V_ERR_...): the CA trusted being caFile's (empty: the system's)
// and host the name or address typed. Words to follow "the certificate".
std::string CertificateVerdict(long result, const std::string& caFile, const std::string& host);

// True for an alert by which the server refuses our certificate, or its absence.
bool RefusesClientCertificate(unsigned long error);
// The error that ended a handshake or a connection (ERR_peek_error's); for
// an alert about our certificate, words to follow "the server".
std::string TlsErrorWords(unsigned long error);

} // namespace kelt
