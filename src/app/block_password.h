#pragma once
// The password that guards blocking the printer. Only a salted, slow hash of
// it is ever kept (Argon2id in the standard encoded form, so the hash carries
// its own salt and cost); what the user types is checked against that hash.

#include <string>

namespace kelt {

// The hash the settings start with.
extern const char* const kDefaultBlockPasswordHash;
// What the user reads when the stored hash is damaged (UTF-8).
extern const char* const kDamagedBlockPasswordText;

// The encoded hash of a password; throws std::runtime_error when the
// hashing cannot get its memory.
std::string HashBlockPassword(const std::string& password);
// True when the password is the one the encoded hash was made from; false
// for any other password and for a hash that is not one.
bool VerifyBlockPassword(const std::string& hash, const std::string& password);
// True when the text is an encoded password hash that a password can be
// checked against (a damaged setting is not, and no password would match it).
bool IsBlockPasswordHash(const std::string& hash);

} // namespace kelt
