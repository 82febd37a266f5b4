#include "app/block_password.h"

#include <stdexcept>

#include <sodium.h>

namespace kelt {

// Made once from the factory block password; the password itself is in no
// file of the program.
const char* const kDefaultBlockPasswordHash =
    "$argon2id$v=19$m=65536,t=2,p=1$OzEfDWk7wdjzY7xYnc2s9w$ppygxTfBYW/8e54G/8/SkAkANk/wtIVyVGcWlZnndeI";

const char* const kDamagedBlockPasswordText =
    "La contraseña de bloqueo guardada en Settings.xml está dañada: ninguna contraseña puede coincidir con ella.\n"
    "Quite el elemento BlockPasswordHash del archivo para volver a la contraseña de fábrica.";

namespace {

void InitSodium()
{
    // Safe to call again and from any thread.
    if (sodium_init() < 0)
        throw std::runtime_error("libsodium no se pudo iniciar");
}

// The encoded form is a C string of bounded length; false when the text
// cannot be one.
bool Encoded(const std::string& hash, char (&encoded)[crypto_pwhash_STRBYTES])
{
    if (hash.empty() || hash.size() >= crypto_pwhash_STRBYTES || hash.find('\0') != std::string::npos)
        return false;
    hash.copy(encoded, hash.size());
    encoded[hash.size()] = '\0';
    return true;
}

} // namespace

std::string HashBlockPassword(const std::string& password)
{
    InitSodium();
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(out, password.data(), password.size(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                          crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
        throw std::runtime_error("No hay memoria suficiente para cifrar la contraseña");
    return out;
}

bool VerifyBlockPassword(const std::string& hash, const std::string& password)
{
    char encoded[crypto_pwhash_STRBYTES] = {};
    if (sodium_init() < 0 || !Encoded(hash, encoded))
        return false;
    return crypto_pwhash_str_verify(encoded, password.data(), password.size()) == 0;
}

bool IsBlockPasswordHash(const std::string& hash)
{
    char encoded[crypto_pwhash_STRBYTES] = {};
    if (sodium_init() < 0 || !Encoded(hash, encoded))
        return false;
    // -1 only for a text that is no password hash at all; 1 for a sound hash
    // made with other costs.
    return crypto_pwhash_str_needs_rehash(encoded, crypto_pwhash_OPSLIMIT_INTERACTIVE,
                                          crypto_pwhash_MEMLIMIT_INTERACTIVE) >= 0;
}

} // namespace kelt
