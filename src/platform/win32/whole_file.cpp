/*
 * Reads a whole file into a string, and replaces a file by writing a temporary file beside it and
 * moving that file over the target. THandle closes its Win32 handle when it leaves scope, and it
 * also lets the writer close the handle early to learn whether the close succeeded. WriteAll
 * repeats WriteFile until every byte has gone.
 */
#include "platform/whole_file.h"

#include <windows.h>

#include <random>

#include "platform/win32/wide_text.h"

namespace kelt {

namespace {

class THandle {
public:
    explicit THandle(HANDLE handle) : handle_(handle) {}
    ~THandle() { Close(); }
    THandle(const THandle&) = delete;
    THandle& operator=(const THandle&) = delete;
    bool Valid() const { return handle_ != INVALID_HANDLE_VALUE; }
    HANDLE Get() const { return handle_; }
    // Can be called more than once: after the first close it marks the handle invalid, so a later
    // call, and the destructor, do nothing and report success.
    bool Close()
    {
        if (!Valid())
            return true;
        const bool ok = ::CloseHandle(handle_) != 0;
        handle_ = INVALID_HANDLE_VALUE;
        return ok;
    }

private:
    HANDLE handle_;
};

bool WriteAll(HANDLE file, const std::string& text)
{
    size_t done = 0;
    while (done < text.size()) {
        // Each call writes at most 1,048,576 bytes, so the count always fits the DWORD that
        // WriteFile takes.
        const DWORD chunk = static_cast<DWORD>(std::min<size_t>(text.size() - done, 1u << 20));
        DWORD written = 0;
        // A write that succeeds but moves zero bytes counts as a failure; otherwise the loop would
        // never end.
        if (!::WriteFile(file, text.data() + done, chunk, &written, nullptr) || written == 0)
            return false;
        done += written;
    }
    return true;
}

} // namespace

TFileReadResult ReadWholeFile(const std::string& path, std::string& text)
{
    // Other processes may go on reading, writing or deleting the file while it is read.
    THandle file(::CreateFileW(Widen(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                               nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.Valid()) {
        const DWORD error = ::GetLastError();
        return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? TFileReadResult::Missing
                                                                              : TFileReadResult::Failed;
    }
    text.clear();
    char chunk[65536];
    for (;;) {
        DWORD got = 0;
        if (!::ReadFile(file.Get(), chunk, sizeof chunk, &got, nullptr))
            return TFileReadResult::Failed;
        // A successful read of zero bytes is the end of the file; the text read so far is the
        // result.
        if (got == 0)
            return TFileReadResult::Ok;
        text.append(chunk, got);
    }
}

// The mode argument is ignored here.
bool WriteFileAtomically(const std::string& path, const std::string& text, unsigned /*newMode*/)
{
    // Beside the target, so that the move stays on one volume and is one step.
    std::random_device random;
    const std::wstring target = Widen(path);
    // The random suffix, together with CREATE_NEW, means an existing file of that name causes a
    // failure instead of being overwritten.
    const std::wstring temporary = target + L"." + std::to_wstring(random()) + L".tmp";
    THandle file(::CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                               FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.Valid())
        return false;
    bool ok = WriteAll(file.Get(), text) && ::FlushFileBuffers(file.Get());
    // The file is flushed and closed before the move, and a failed close counts as a failure, so
    // the target is only replaced by a file that was written completely.
    ok = file.Close() && ok;
    if (ok)
        ok = ::MoveFileExW(temporary.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
    // On any failure the temporary file is removed and the target keeps its previous content.
    if (!ok)
        ::DeleteFileW(temporary.c_str());
    return ok;
}

} // namespace kelt
