#pragma once
// UTF-8 to the UTF-16 of the wide Win32 calls and back.

#include <string>

namespace kelt {

std::wstring Widen(const std::string& utf8);
std::string Narrow(const std::wstring& wide);
// The text of a Win32 error code, in UTF-8, without its trailing line break.
std::string SystemErrorText(unsigned long code);

} // namespace kelt
