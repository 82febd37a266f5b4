/*
 * Reads and writes the values of one key below HKEY_CURRENT_USER, for a location that is
 * HKEY_CURRENT_USER itself or a key beneath it. Values travel as text with an integer flag. DWORDs
 * become decimal text, strings have their environment variables expanded, and any other type reads
 * as "?". Writing opens or creates the key, deletes the removed names, then sets each value as
 * REG_DWORD or REG_SZ. TRegKey closes the key on every return path.
 */
#include "platform/registry_access.h"

#include <windows.h>

#include <cstring>

#include "platform/win32/wide_text.h"

namespace kelt {

namespace {

constexpr const char kRoot[] = "HKEY_CURRENT_USER";

// Owns one open key handle and closes it when destroyed; Out gives the open or create call the
// slot to fill.
class TRegKey {
public:
    TRegKey() = default;
    ~TRegKey()
    {
        if (key_)
            ::RegCloseKey(key_);
    }
    TRegKey(const TRegKey&) = delete;
    TRegKey& operator=(const TRegKey&) = delete;
    HKEY* Out() { return &key_; }
    HKEY Get() const { return key_; }

private:
    HKEY key_ = nullptr;
};

// The key's path below HKEY_CURRENT_USER: the location's own part, then the key.
std::wstring SubKey(const std::string& location, const std::string& key)
{
    // sizeof kRoot is 18 because it counts the terminator, so the root and its backslash are
    // skipped: "HKEY_CURRENT_USER\\Software\\X" with key "K" gives "Software\\X\\K", while the
    // bare root gives just the key.
    std::string path = location.size() > sizeof kRoot ? location.substr(sizeof kRoot) : std::string();
    if (!path.empty() && !key.empty())
        path += '\\';
    return Widen(path + key);
}

// A REG_EXPAND_SZ value names its environment variables (%USERPROFILE%\...)
// instead of their values; the value is what they stand for now.
std::wstring Expanded(const std::wstring& text)
{
    // The first call only reports the size needed, terminator included; zero leaves the text
    // unexpanded.
    const DWORD size = ::ExpandEnvironmentStringsW(text.c_str(), nullptr, 0);
    if (size == 0)
        return text;
    std::wstring expanded(size, L'\0');
    if (::ExpandEnvironmentStringsW(text.c_str(), expanded.data(), size) == 0)
        return text;
    while (!expanded.empty() && expanded.back() == L'\0')
        expanded.pop_back();
    return expanded;
}

} // namespace

bool IsRegistryLocation(const std::string& location)
{
    // n is 17, the root without its terminator. The root compares without regard to case, and
    // anything after it must be a backslash plus at least one character: "hkey_current_user"
    // passes, "HKEY_CURRENT_USER\\" and "HKEY_CURRENT_USERX" do not.
    const size_t n = sizeof kRoot - 1;
    return location.size() >= n && ::CompareStringOrdinal(Widen(location.substr(0, n)).c_str(), -1, L"HKEY_CURRENT_USER",
                                                          -1, TRUE) == CSTR_EQUAL &&
           (location.size() == n || (location[n] == '\\' && location.size() > n + 1));
}

// False when the key cannot be opened, a missing key included; values is cleared only after the
// open succeeds.
bool ReadRegistryKey(const std::string& location, const std::string& key, std::vector<TRegistryValue>& values)
{
    TRegKey opened;
    if (::RegOpenKeyExW(HKEY_CURRENT_USER, SubKey(location, key).c_str(), 0, KEY_READ, opened.Out()) != ERROR_SUCCESS)
        return false;
    values.clear();
    for (DWORD index = 0;; ++index) {
        wchar_t name[16384];
        DWORD nameLength = 16384;
        DWORD type = 0;
        DWORD size = 0;
        // With no data buffer, this first call only learns the data size in bytes.
        LONG result = ::RegEnumValueW(opened.Get(), index, name, &nameLength, nullptr, &type, nullptr, &size);
        if (result == ERROR_NO_MORE_ITEMS)
            break;
        if (result != ERROR_SUCCESS)
            return false;
        // One wide character more than the data needs leaves room for a terminator: a size of 10
        // bytes gives a 6-character buffer of 12 bytes.
        std::wstring data(size / sizeof(wchar_t) + 1, L'\0');
        DWORD dataSize = static_cast<DWORD>(data.size() * sizeof(wchar_t));
        // RegEnumValueW overwrote nameLength with the name's length, so the buffer size is given
        // again.
        nameLength = 16384;
        result = ::RegEnumValueW(opened.Get(), index, name, &nameLength, nullptr, &type,
                                 reinterpret_cast<BYTE*>(data.data()), &dataSize);
        // A value whose data cannot be read on this second call is left out instead of failing the
        // key.
        if (result != ERROR_SUCCESS)
            continue;
        TRegistryValue value;
        value.name = Narrow(std::wstring(name, nameLength));
        // The DWORD reads as signed, so 0xFFFFFFFF comes back as "-1".
        if (type == REG_DWORD && dataSize == sizeof(DWORD)) {
            DWORD number = 0;
            std::memcpy(&number, data.data(), sizeof number);
            value.text = std::to_string(static_cast<int>(number));
            value.integer = true;
        } else if (type == REG_SZ || type == REG_EXPAND_SZ) {
            std::wstring text(data.data(), dataSize / sizeof(wchar_t));
            // Terminating nulls stored with the string are dropped.
            while (!text.empty() && text.back() == L'\0')
                text.pop_back();
            if (type == REG_EXPAND_SZ)
                text = Expanded(text);
            value.text = Narrow(text);
        } else {
            // A kind of value the component never writes reads as no integer.
            value.text.assign(1, '?');
        }
        values.push_back(std::move(value));
    }
    return true;
}

bool WriteRegistryKey(const std::string& location, const std::string& key, const std::vector<TRegistryValue>& values,
                      const std::vector<std::string>& removed)
{
    TRegKey opened;
    if (::RegCreateKeyExW(HKEY_CURRENT_USER, SubKey(location, key).c_str(), 0, nullptr, 0, KEY_READ | KEY_WRITE,
                          nullptr, opened.Out(), nullptr) != ERROR_SUCCESS)
        return false;
    bool ok = true;
    // Removals run before writes and their results are ignored, so a name both removed and written
    // ends up set, and a name already gone is no failure.
    for (const std::string& name : removed)
        ::RegDeleteValueW(opened.Get(), Widen(name).c_str());
    for (const TRegistryValue& value : values) {
        const std::wstring name = Widen(value.name);
        LONG result;
        if (value.integer) {
            // A negative text such as "-1" is stored as 0xFFFFFFFF, the bits ReadRegistryKey turns
            // back into -1.
            const DWORD number = static_cast<DWORD>(std::stoi(value.text));
            result = ::RegSetValueExW(opened.Get(), name.c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&number),
                                      sizeof number);
        } else {
            const std::wstring text = Widen(value.text);
            // The size counts the terminating null as part of the REG_SZ data.
            result = ::RegSetValueExW(opened.Get(), name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                                      static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t)));
        }
        // A failed value does not stop the others; the result is false if any one failed.
        ok = result == ERROR_SUCCESS && ok;
    }
    return ok;
}

} // namespace kelt
