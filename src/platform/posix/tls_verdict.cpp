/*
 * Turns OpenSSL's numeric results into Spanish phrases for the technician, each with OpenSSL's own
 * text beside it in parentheses. Certificate verification results are looked up in one table, and
 * their {ca} and {host} marks are filled from the caller's CA file and host. Handshake and
 * connection errors are matched by library and reason code against a second table. A separate list
 * of reasons decides whether an error means the server turned down our client certificate. Codes
 * in no table fall back to a general phrase or to OpenSSL's text alone.
 */
#include "platform/posix/tls_verdict.h"

#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509_vfy.h>

namespace kelt {

namespace {

// Pairs an X509_V_ERR_ result with its phrase; CertificateVerdict fills the first {ca} and the
// first {host} in the phrase.
struct TWords {
    long code;
    const char* words;
};

// The results a technician meets; any other is given in OpenSSL's words only.
constexpr TWords kVerdicts[] = {
    {X509_V_ERR_CERT_HAS_EXPIRED, "venció"},
    {X509_V_ERR_CERT_NOT_YET_VALID, "todavía no es válido: revise también la fecha y la hora de esta PC"},
    {X509_V_ERR_HOSTNAME_MISMATCH, "no nombra a «{host}»"},
    {X509_V_ERR_IP_ADDRESS_MISMATCH, "no nombra a «{host}»"},
    {X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT_LOCALLY, "no está firmado por {ca}"},
    {X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT, "no está firmado por {ca}"},
    {X509_V_ERR_UNABLE_TO_VERIFY_LEAF_SIGNATURE, "no está firmado por {ca}"},
    {X509_V_ERR_DEPTH_ZERO_SELF_SIGNED_CERT, "es autofirmado y no es {ca}"},
    {X509_V_ERR_SELF_SIGNED_CERT_IN_CHAIN, "viene de una CA que no es {ca}"},
    {X509_V_ERR_CERT_SIGNATURE_FAILURE, "tiene una firma que no es válida"},
    {X509_V_ERR_CERT_REVOKED, "fue revocado"},
    {X509_V_ERR_INVALID_PURPOSE, "no es un certificado de servidor"},
    {X509_V_ERR_CA_KEY_TOO_SMALL, "viene de una CA con una clave demasiado corta"},
    {X509_V_ERR_EE_KEY_TOO_SMALL, "tiene una clave demasiado corta"},
    {X509_V_ERR_CA_MD_TOO_WEAK, "usa una firma demasiado débil"},
};

// Pairs a reason code taken with ERR_GET_REASON from an SSL-library error with its phrase; no
// marks are filled in these.
struct TReasonWords {
    int reason;
    const char* words;
};

// The reasons RefusesClientCertificate looks for. UNSUPPORTED_CERTIFICATE, NO_CERTIFICATE and
// DECRYPT_ERROR have no row in kErrors, so TlsErrorWords gives OpenSSL's text alone for them.
constexpr int kClientRefusals[] = {
    SSL_R_TLSV13_ALERT_CERTIFICATE_REQUIRED, SSL_R_SSLV3_ALERT_BAD_CERTIFICATE,
    SSL_R_SSLV3_ALERT_CERTIFICATE_UNKNOWN,   SSL_R_SSLV3_ALERT_CERTIFICATE_EXPIRED,
    SSL_R_SSLV3_ALERT_CERTIFICATE_REVOKED,   SSL_R_SSLV3_ALERT_UNSUPPORTED_CERTIFICATE,
    SSL_R_SSLV3_ALERT_NO_CERTIFICATE,        SSL_R_TLSV1_ALERT_UNKNOWN_CA,
    SSL_R_TLSV1_ALERT_ACCESS_DENIED,         SSL_R_TLSV1_ALERT_DECRYPT_ERROR,
};

// Searched in order and the first match wins. The seven certificate alerts read as words after
// "the server"; the later rows are whole phrases.
constexpr TReasonWords kErrors[] = {
    {SSL_R_TLSV13_ALERT_CERTIFICATE_REQUIRED, "exige un certificado de cliente"},
    {SSL_R_SSLV3_ALERT_BAD_CERTIFICATE, "lo rechazó"},
    {SSL_R_SSLV3_ALERT_CERTIFICATE_UNKNOWN, "no lo reconoce"},
    {SSL_R_SSLV3_ALERT_CERTIFICATE_EXPIRED, "dice que venció"},
    {SSL_R_SSLV3_ALERT_CERTIFICATE_REVOKED, "dice que fue revocado"},
    {SSL_R_TLSV1_ALERT_UNKNOWN_CA, "no confía en la CA que lo firmó"},
    {SSL_R_TLSV1_ALERT_ACCESS_DENIED, "le negó el acceso"},
    {SSL_R_WRONG_VERSION_NUMBER, "el servidor no habla TLS en ese puerto"},
    {SSL_R_UNSUPPORTED_PROTOCOL, "el servidor sólo ofrece versiones de TLS anteriores a 1.2"},
    {SSL_R_TLSV1_ALERT_PROTOCOL_VERSION, "el servidor no acepta TLS 1.2 ni posterior"},
    {SSL_R_SSLV3_ALERT_HANDSHAKE_FAILURE, "el servidor y esta PC no tienen cifrados en común"},
    {SSL_R_NO_PROTOCOLS_AVAILABLE, "no hay versiones de TLS en común"},
};

// With words "venció" and OpenSSL text T the result is "venció (T)". A null or empty T gives the
// words alone, and empty words give T alone.
std::string WithOpenSslText(const std::string& words, const char* openssl)
{
    if (!openssl || !*openssl)
        return words;
    if (words.empty())
        return openssl;
    return words + " (" + openssl + ")";
}

} // namespace

std::string CertificateVerdict(long result, const std::string& caFile, const std::string& host)
{
    // Fetched before the lookup so that both the matched and the fallback phrase carry it;
    // WithOpenSslText copes with a null or empty text.
    const char* openssl = ::X509_verify_cert_error_string(result);
    for (const TWords& row : kVerdicts) {
        if (row.code != result)
            continue;
        std::string words = row.words;
        size_t mark = words.find("{ca}");
        // 4 and 6 are the lengths of "{ca}" and "{host}". With caFile "ca.pem", "no está firmado
        // por {ca}" becomes "no está firmado por la CA «ca.pem»".
        if (mark != std::string::npos)
            words.replace(mark, 4, caFile.empty() ? "una CA de confianza del sistema" : "la CA «" + caFile + "»");
        mark = words.find("{host}");
        if (mark != std::string::npos)
            words.replace(mark, 6, host);
        return WithOpenSslText(words, openssl);
    }
    // A result with no row still says the certificate is not trusted, and OpenSSL's text gives the
    // specific reason.
    return WithOpenSslText("no es de confianza", openssl);
}

bool RefusesClientCertificate(unsigned long error)
{
    // Reasons are compared only inside the SSL library, because another library may use the same
    // reason number for something else.
    if (ERR_GET_LIB(error) != ERR_LIB_SSL)
        return false;
    const int reason = ERR_GET_REASON(error);
    for (int refusal : kClientRefusals)
        if (refusal == reason)
            return true;
    return false;
}

std::string TlsErrorWords(unsigned long error)
{
    // Zero means the error queue held nothing, so OpenSSL recorded no reason; that case is worded
    // as the server cutting the handshake.
    if (error == 0)
        return "el servidor cortó la negociación TLS";
    const char* openssl = ::ERR_reason_error_string(error);
    if (ERR_GET_LIB(error) == ERR_LIB_SSL)
        for (const TReasonWords& row : kErrors)
            if (row.reason == ERR_GET_REASON(error))
                return WithOpenSslText(row.words, openssl);
    // Empty words make WithOpenSslText return OpenSSL's reason text alone, or the general phrase
    // when OpenSSL has no text for the code.
    return WithOpenSslText("", openssl ? openssl : "error de TLS");
}

} // namespace kelt
