#include "app/block_password.h"

#include <stdexcept>

#include <sodium.h>

namespace kelt {

// Made once from the factory block password; the password itself is in no
// file of the program.
const char* const kDefaultBlockPasswordHash =
    "$argon2id$v=19$m=65536,t=2,p=1$OzEfDWk7wdjzY7xYnc2s9w$ppygxTfBYW/8e54G/8/SkAkANk/wtIVyVGcWlZnndeI";

namespace {

void InitSodium()
{
    // Safe to call again and from any thread.
    if (sodium_init() < 0)
        throw std::runtime_error("libsodium no se pudo iniciar");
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
    if (sodium_init() < 0)
        return false;
    // The encoded form is a C string of bounded length.
    if (hash.empty() || hash.size() >= crypto_pwhash_STRBYTES || hash.find('\0') != std::string::npos)
        return false;
    char encoded[crypto_pwhash_STRBYTES] = {};
    hash.copy(encoded, hash.size());
    return crypto_pwhash_str_verify(encoded, password.data(), password.size()) == 0;
}

} // namespace kelt
