/*
 * Builds the OpenSSL client context for a TLS line from the technician's CA, certificate and key
 * files. Each given file is first checked with stat, access and a plain PEM scan, and every
 * problem found is joined into one message; an encrypted key is reported only when nothing else is
 * wrong. Only then is the SSL_CTX made: TLS 1.2 at least, the peer verified against the CA file or
 * the system's roots, and the certificate and key loaded, with OpenSSL's error reasons sorted into
 * line faults.
 */
#include "platform/posix/tls_context.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>

namespace kelt {

namespace {

// Giving no passphrase makes loading an encrypted key fail with a password error, which
// MakeTlsClientContext reports as TlsKeyEncrypted.
int PasswordRefused(char*, int, int, void*)
{
    // A key behind a passphrase cannot be asked for here: refusing it beats
    // OpenSSL prompting on a terminal nobody watches.
    return 0;
}

// What keeps a file from being read at all; empty when it can be read.
std::string Unreadable(const std::string& path)
{
    struct stat info {};
    // Checks run in order and the first that fails is the answer: existence, folder, regular file,
    // then read permission for the real user.
    if (::stat(path.c_str(), &info) != 0)
        return errno == ENOENT || errno == ENOTDIR ? "no existe" : "no se puede consultar (" + std::string(std::strerror(errno)) + ")";
    if (S_ISDIR(info.st_mode))
        return "es una carpeta, no un archivo";
    if (!S_ISREG(info.st_mode))
        return "no es un archivo común";
    if (::access(path.c_str(), R_OK) != 0)
        return "no se puede leer: revise sus permisos";
    return {};
}

struct TFileCloser {
    void operator()(FILE* file) const { std::fclose(file); }
};

// How many PEM blocks of each kind the file holds, read without keys'
// passphrases (an encrypted key still counts as a key).
struct TPemContents {
    int certificates = 0;
    int keys = 0;
    bool encryptedKey = false;
};

TPemContents ReadPem(const std::string& path)
{
    TPemContents contents;
    std::unique_ptr<FILE, TFileCloser> file(std::fopen(path.c_str(), "r"));
    if (!file)
        return contents;
    for (;;) {
        char* name = nullptr;
        char* header = nullptr;
        unsigned char* data = nullptr;
        long length = 0;
        // Reading stops at the end of the file or at the first block PEM_read cannot parse, so
        // blocks after a damaged one are not counted; the error that ending leaves on OpenSSL's
        // queue is cleared after the loop so later calls do not take it as theirs.
        if (::PEM_read(file.get(), &name, &header, &data, &length) != 1)
            break;
        const std::string kind = name;
        if (kind == "CERTIFICATE" || kind == "TRUSTED CERTIFICATE" || kind == "X509 CERTIFICATE")
            ++contents.certificates;
        // Any label ending in PRIVATE KEY counts, such as "RSA PRIVATE KEY" or "ENCRYPTED PRIVATE
        // KEY"; an older encrypted key is known instead by ENCRYPTED in its Proc-Type header.
        if (kind.size() >= 11 && kind.compare(kind.size() - 11, 11, "PRIVATE KEY") == 0) {
            ++contents.keys;
            const std::string headers = header ? header : "";
            if (kind == "ENCRYPTED PRIVATE KEY" || headers.find("ENCRYPTED") != std::string::npos)
                contents.encryptedKey = true;
        }
        ::OPENSSL_free(name);
        ::OPENSSL_free(header);
        ::OPENSSL_free(data);
    }
    ::ERR_clear_error();
    return contents;
}

std::string Line(const char* what, const std::string& path, const std::string& problem)
{
    return std::string(what) + " «" + path + "»: " + problem;
}

void Join(std::string& text, const std::string& line)
{
    if (!text.empty())
        text += "; ";
    text += line;
}

std::string Pair(const std::string& certificate, const std::string& key)
{
    return "certificado «" + certificate + "», clave «" + key + "»";
}

} // namespace

void TSslContextFree::operator()(SSL_CTX* context) const
{
    ::SSL_CTX_free(context);
}

TSslContextPtr MakeTlsClientContext(const TTlsFiles& files, TLineFailure& failure)
{
    failure = {};
    // With no key file, the key is looked for in the certificate's file.
    const std::string& keyPath = files.keyFile.empty() ? files.certFile : files.keyFile;

    // Every file that cannot serve, before any is used: the technician mends
    // them all in one go instead of learning of one per attempt.
    std::string problems;
    bool keyEncrypted = false;
    if (!files.caFile.empty()) {
        std::string problem = Unreadable(files.caFile);
        if (problem.empty() && ReadPem(files.caFile).certificates == 0)
            problem = "no contiene ningún certificado PEM";
        if (!problem.empty())
            Join(problems, Line("CA", files.caFile, problem));
    }
    if (!files.certFile.empty()) {
        std::string problem = Unreadable(files.certFile);
        // Remembered so that, when the key shares an unreadable certificate file, that file is
        // named once, under the certificate, and not again as the key.
        const bool certificateReadable = problem.empty();
        if (problem.empty() && ReadPem(files.certFile).certificates == 0)
            problem = "no contiene ningún certificado PEM";
        if (!problem.empty())
            Join(problems, Line("Certificado", files.certFile, problem));

        // The key: a file of its own, or the certificate's file.
        const bool ownFile = !files.keyFile.empty();
        problem = ownFile ? Unreadable(keyPath) : std::string();
        // Example: certFile "a.pem" is readable but holds only a certificate, and keyFile is
        // empty: no key is found, and the line asks for the key's own file.
        if (problem.empty() && (ownFile || certificateReadable)) {
            const TPemContents key = ReadPem(keyPath);
            if (key.keys == 0)
                problem = ownFile ? "no contiene ninguna clave privada PEM"
                                  : "no contiene la clave privada: indique el archivo de la clave";
            keyEncrypted = key.encryptedKey;
        }
        if (!problem.empty())
            Join(problems, Line("Clave", keyPath, problem));
    } else if (!files.keyFile.empty()) {
        Join(problems, Line("Clave", files.keyFile, "falta el certificado que la acompaña"));
    }
    if (!problems.empty()) {
        failure = {TLineFault::TlsFilesUnusable, problems};
        return nullptr;
    }
    // The encrypted key is named only after every other file is fine, and it has a fault of its
    // own.
    if (keyEncrypted) {
        failure = {TLineFault::TlsKeyEncrypted, "«" + keyPath + "»"};
        return nullptr;
    }

    TSslContextPtr context(::SSL_CTX_new(TLS_client_method()));
    if (!context) {
        failure = {TLineFault::TlsHandshakeFailed, "OpenSSL no pudo preparar la conexión TLS"};
        return nullptr;
    }
    ::SSL_CTX_set_min_proto_version(context.get(), TLS1_2_VERSION);
    ::SSL_CTX_set_default_passwd_cb(context.get(), PasswordRefused);
    ::SSL_CTX_set_verify(context.get(), SSL_VERIFY_PEER, nullptr);
    ::ERR_clear_error();
    // The queue was cleared just above, so the ERR_peek_last_error below sees only what this
    // function's loads left.
    if (files.caFile.empty()) {
        if (::SSL_CTX_set_default_verify_paths(context.get()) != 1) {
            failure = {TLineFault::TlsFilesUnusable, "no se pudieron leer las CA de confianza del sistema"};
            return nullptr;
        }
    } else if (::SSL_CTX_load_verify_locations(context.get(), files.caFile.c_str(), nullptr) != 1) {
        failure = {TLineFault::TlsFilesUnusable, Line("CA", files.caFile, "OpenSSL no puede usarlo")};
        return nullptr;
    }
    if (!files.certFile.empty()) {
        if (::SSL_CTX_use_certificate_chain_file(context.get(), files.certFile.c_str()) != 1) {
            failure = {TLineFault::TlsFilesUnusable, Line("Certificado", files.certFile, "OpenSSL no puede usarlo")};
            return nullptr;
        }
        // Loaded after the chain so OpenSSL can compare the key with the certificate; a mismatch
        // may be reported here or by the check below, and both give TlsKeyMismatch.
        if (::SSL_CTX_use_PrivateKey_file(context.get(), keyPath.c_str(), SSL_FILETYPE_PEM) != 1) {
            const unsigned long error = ::ERR_peek_last_error();
            if (ERR_GET_REASON(error) == PEM_R_BAD_PASSWORD_READ || ERR_GET_REASON(error) == PEM_R_BAD_DECRYPT)
                failure = {TLineFault::TlsKeyEncrypted, "«" + keyPath + "»"};
            else if (ERR_GET_REASON(error) == X509_R_KEY_VALUES_MISMATCH)
                failure = {TLineFault::TlsKeyMismatch, Pair(files.certFile, keyPath)};
            else
                failure = {TLineFault::TlsFilesUnusable, Line("Clave", keyPath, "OpenSSL no puede usarla")};
            ::ERR_clear_error();
            return nullptr;
        }
        if (::SSL_CTX_check_private_key(context.get()) != 1) {
            failure = {TLineFault::TlsKeyMismatch, Pair(files.certFile, keyPath)};
            ::ERR_clear_error();
            return nullptr;
        }
    }
    ::ERR_clear_error();
    return context;
}

} // namespace kelt
