/*
 * Windows side of TOutputFile, keeping a HANDLE in an integer field. CreateNew makes a file only
 * where none exists. Replace deletes an existing plain file and then goes through CreateNew. Write
 * sends bytes in bounded chunks. Close releases the handle, and each opening call runs Close
 * first.
 */
#include "platform/output_file.h"

#include <windows.h>

#include "platform/win32/wide_text.h"

namespace kelt {

namespace {

HANDLE AsHandle(std::intptr_t handle)
{
    return reinterpret_cast<HANDLE>(handle);
}

} // namespace

TCreateResult TOutputFile::CreateNew(const std::string& path)
{
    Close();
    // CREATE_NEW fails when the name already exists, so no file is overwritten here;
    // FILE_SHARE_READ lets others read the file while it is written.
    HANDLE file = ::CreateFileW(Widen(path).c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_NEW,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE) {
        handle_ = reinterpret_cast<std::intptr_t>(file);
        return TCreateResult::Created;
    }
    const DWORD error = ::GetLastError();
    return error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS ? TCreateResult::Exists
                                                                       : TCreateResult::Failed;
}

bool TOutputFile::Replace(const std::string& path)
{
    Close();
    const std::wstring wide = Widen(path);
    const DWORD attributes = ::GetFileAttributesW(wide.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES) {
        // A directory or device at the path is refused, not deleted.
        if (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE))
            return false;
        if (!::DeleteFileW(wide.c_str()))
            return false;
    } else {
        const DWORD error = ::GetLastError();
        if (error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND)
            return false;
    }
    return CreateNew(path) == TCreateResult::Created;
}

bool TOutputFile::Write(std::string_view bytes)
{
    if (handle_ == kNoFile)
        return false;
    size_t done = 0;
    while (done < bytes.size()) {
        DWORD written = 0;
        // WriteFile takes a DWORD count, so each call carries at most 1 MiB: 3 MiB goes out in at
        // least three calls, more when a call writes less.
        const DWORD chunk = static_cast<DWORD>(std::min<size_t>(bytes.size() - done, 1u << 20));
        // A call that writes nothing counts as failure, so the loop cannot spin without progress.
        if (!::WriteFile(AsHandle(handle_), bytes.data() + done, chunk, &written, nullptr) || written == 0)
            return false;
        done += written;
    }
    return true;
}

bool TOutputFile::Close()
{
    if (handle_ == kNoFile)
        return true;
    const bool ok = ::CloseHandle(AsHandle(handle_)) != 0;
    // The handle is cleared even when CloseHandle fails, so a second Close returns true.
    handle_ = kNoFile;
    return ok;
}

} // namespace kelt
