#pragma once
// The traffic log: every frame and handshake of the link, stamped with the
// time of day, lines ended by CR LF.

#include <cstdio>
#include <stdexcept>
#include <string>

#include "platform/local_clock.h"

namespace kelt {


class TLogFileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class TLogFile {
public:
    TLogFile() = default;
    ~TLogFile();
    TLogFile(const TLogFile&) = delete;
    TLogFile& operator=(const TLogFile&) = delete;

    void SetFileName(const std::string& name, bool append);
    // Throws TLogFileError with the translated reason.
    void Open();
    void Close();
    bool IsOpen() const { return open_; }
    const std::string& FileName() const { return fileName_; }

    void LogOutFrame(const std::string& frame);
    void LogInFrame(const std::string& frame);
    void LogHandshake(bool incoming, bool ack);
    void LogIntermediate();
    void LogText(const std::string& text);

    void Write(const std::string& text);
    void WriteDate();
    void WriteTime();

    // A failed write does not stop the caller: it is remembered here once, and
    // further lines are still attempted.
    bool WriteFailed() const { return writeFailed_; }
    const std::string& WriteError() const { return writeError_; }
    void ClearWriteFailure() { writeFailed_ = false; writeError_.clear(); }

private:
    void WriteLine(const std::string& content);

    std::FILE* file_ = nullptr;
    bool open_ = false;
    bool append_ = false;
    std::string fileName_;
    bool writeFailed_ = false;
    std::string writeError_;
};

} // namespace kelt
