/*
 * Converts between UTF-8 and UTF-16, each with two calls: the first measures the result and the
 * second fills a string of that size. SystemErrorText gets the system's message for an error code
 * and returns it trimmed, in UTF-8.
 */
#include "platform/win32/wide_text.h"

#include <windows.h>

namespace kelt {

std::wstring Widen(const std::string& utf8)
{
    if (utf8.empty())
        return {};
    // Because the length is given explicitly, the result has no terminating null; an empty input
    // returns early, before this call.
    const int size = ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring wide(static_cast<size_t>(size), L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(), size);
    return wide;
}

std::string Narrow(const std::wstring& wide)
{
    if (wide.empty())
        return {};
    const int size = ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0,
                                           nullptr, nullptr);
    std::string utf8(static_cast<size_t>(size), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), utf8.data(), size, nullptr,
                          nullptr);
    return utf8;
}

std::string SystemErrorText(unsigned long code)
{
    wchar_t* text = nullptr;
    const DWORD length = ::FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code,
        0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    // When FormatMessageW fails, the length is 0 and the text is empty.
    std::wstring message(text ? text : L"", length);
    ::LocalFree(text);
    // Strips the trailing CR, LF and spaces that system messages end with.
    while (!message.empty() && (message.back() == L'\n' || message.back() == L'\r' || message.back() == L' '))
        message.pop_back();
    return Narrow(message);
}

} // namespace kelt
