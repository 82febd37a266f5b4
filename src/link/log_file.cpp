/*
 * Writes the traffic log through a stdio file opened from a UTF-8 name. Open appends to an
 * existing file or replaces it, then writes the date and a start line. The Log methods add
 * time-stamped lines only while the log is open. Each write is flushed at once. The first write,
 * flush or close failure is kept with its translated reason, later writes are still tried, and
 * Close writes an end line before closing the file.
 */
#include "log_file.h"

#include <cctype>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <filesystem>

#include "frame_format.h"
#include "platform/local_clock.h"
#include "platform/message_catalog.h"
#include "platform/utf8_path.h"

namespace kelt {

namespace {

std::tm LocalNow()
{
    return LocalTime(std::time(nullptr));
}

std::string TwoDigits(int value)
{
    // Only the last two digits are kept, and a zero is added in front when needed: 7 gives "07",
    // and 2024 would give "24".
    return {static_cast<char>('0' + value / 10 % 10), static_cast<char>('0' + value % 10)};
}

} // namespace

TLogFile::~TLogFile()
{
    Close();
}

void TLogFile::SetFileName(const std::string& name, bool append)
{
    if (open_)
        Close();
    append_ = append;
    fileName_ = name;
}

void TLogFile::Open()
{
    if (open_)
        return;
    std::error_code ec;
    const bool exists = std::filesystem::exists(Utf8Path(fileName_), ec);
    // The file is appended to only when it exists and append was asked for. Otherwise any existing
    // file is deleted and a new one is created.
    if (exists && append_) {
        file_ = OpenFileUtf8(fileName_, "ab");
        if (!file_)
            throw TLogFileError(Tr("Can't open file"));
    } else {
        if (exists && !std::filesystem::remove(Utf8Path(fileName_), ec))
            throw TLogFileError(Tr("Can't delete file"));
        file_ = OpenFileUtf8(fileName_, "wb");
        if (!file_)
            throw TLogFileError(Tr("Can't create file"));
    }
    open_ = true;
    // A failure left from an earlier file must not be reported for this one.
    ClearWriteFailure();
    WriteDate();
    Write("\r\n");
    WriteLine(Tr("Start log"));
}

void TLogFile::Close()
{
    if (!open_)
        return;
    // open_ is cleared first, so a second Close returns at once. The end line is still written,
    // because Write checks only file_.
    open_ = false;
    WriteLine(Tr("End log"));
    if (file_) {
        // The reason of an earlier failed write is kept; a close failure is recorded only when
        // nothing failed before it.
        if (std::fclose(file_) != 0 && !writeFailed_) {
            writeFailed_ = true;
            writeError_ = Tr("Can't write file");
        }
        file_ = nullptr;
    }
}

void TLogFile::Write(const std::string& text)
{
    if (!file_)
        return;
    // Each line goes out at once, so the log survives a crash of the program.
    if (std::fwrite(text.data(), 1, text.size(), file_) != text.size() || std::fflush(file_) != 0) {
        if (!writeFailed_) {
            writeFailed_ = true;
            writeError_ = Tr("Can't write file");
        }
        // The error flag is cleared so that the next line is still attempted.
        std::clearerr(file_);
    }
}

// Day, month and year, and hours, minutes and seconds, always in that order;
// only the separators follow the locale's formats.
void TLogFile::WriteDate()
{
    const std::tm now = LocalNow();
    const char s = LocaleDateSeparator();
    // tm_mon counts from 0 and tm_year from 1900, so 5 March 2024 with a '/' separator gives
    // "05/03/2024".
    Write(TwoDigits(now.tm_mday) + s + TwoDigits(now.tm_mon + 1) + s + std::to_string(now.tm_year + 1900));
}

void TLogFile::WriteTime()
{
    const std::tm now = LocalNow();
    const char s = LocaleTimeSeparator();
    // The trailing " : " separates the stamp from the content that WriteLine appends.
    Write(TwoDigits(now.tm_hour) + s + TwoDigits(now.tm_min) + s + TwoDigits(now.tm_sec) + " : ");
}

void TLogFile::WriteLine(const std::string& content)
{
    WriteTime();
    Write(content + "\r\n");
}

void TLogFile::LogOutFrame(const std::string& frame)
{
    // Nothing is logged while the log is closed, even if a file name is set.
    if (open_)
        WriteLine("[OUT] " + HexBytes(frame));
}

void TLogFile::LogInFrame(const std::string& frame)
{
    if (open_)
        WriteLine("[IN] " + HexBytes(frame));
}

void TLogFile::LogHandshake(bool incoming, bool ack)
{
    if (open_)
        WriteLine(std::string(incoming ? "[IN] " : "[OUT] ") + (ack ? "ACK" : "NACK"));
}

void TLogFile::LogIntermediate()
{
    if (open_)
        WriteLine(Tr("[IN] Intermediate Answer"));
}

void TLogFile::LogText(const std::string& text)
{
    if (open_)
        WriteLine(text);
}

} // namespace kelt
