/*
 * Answers the commands every family shares from one TSimDiagnostics, which RegisterBaseCommands
 * creates, captures in each handler that reads it, and returns so tests can change the answers
 * while the emulator runs. Every accessor takes the object's mutex and returns a copy, so a
 * handler sees a field either before or after a test changes it, never halfway. Each handler
 * checks the extension first, then the count of data fields, then their content, and answers with
 * a return code alone or with data fields.
 */
#include "base_commands.h"

namespace kelt {

namespace {

constexpr uint16_t kCmdGetInitError = 0x0003;
constexpr uint16_t kCmdGetIntProcError = 0x0004;
constexpr uint16_t kCmdConfigBaudRate = 0x000A;
constexpr uint16_t kCmdPrtMechDiagDoc = 0x0201;
constexpr uint16_t kCmdRippleTest = 0x0204;
constexpr uint16_t kCmdGetFiscalChars = 0x020A;
constexpr uint16_t kCmdGetSystemEvents = 0x0220;
constexpr uint16_t kCmdGetDebugInfo = 0x0221;
constexpr uint16_t kCmdGetBlockInfo = 0x0230;

constexpr uint16_t kReturnExcessFields = 0x0203;
constexpr uint16_t kReturnMissingFields = 0x0204;
constexpr uint16_t kReturnInvalidNumber = 0x0208;
constexpr uint16_t kReturnInvalidExtension = 0x0211;

// High byte first: 0x1234 gives the bytes 0x12, 0x34; the block information and the dip switches
// use this order.
std::string BigEndian16(uint16_t value)
{
    return {static_cast<char>(value >> 8), static_cast<char>(value & 0xFF)};
}

// Low byte first, the order of the words inside an event record.
std::string LittleEndian16(uint16_t value)
{
    return {static_cast<char>(value & 0xFF), static_cast<char>(value >> 8)};
}

// An answer with a return code and no data fields; also used to pass a stored error code through
// as the return code.
TSimAnswer Refused(uint16_t code)
{
    TSimAnswer answer;
    answer.returnCode = code;
    return answer;
}

TSimAnswer Data(TFieldList data)
{
    TSimAnswer answer;
    answer.data = std::move(data);
    return answer;
}

// Accepts an optional leading minus and then one or more digits only: "-12" passes, while "", "-"
// and "+5" fail. No length limit is applied, so passing says nothing about the number's range.
bool IsDecimal(const std::string& text)
{
    size_t i = !text.empty() && text[0] == '-' ? 1 : 0;
    if (i == text.size())
        return false;
    for (; i < text.size(); ++i)
        if (text[i] < '0' || text[i] > '9')
            return false;
    return true;
}

// Commands without data fields and without options.
TCommandHandler Plain(std::function<TSimAnswer()> answer)
{
    // The extension is checked before the fields, so a command wrong in both is refused for its
    // extension.
    return [answer = std::move(answer)](const TSimCommand& command) {
        if (command.extension != 0)
            return Refused(kReturnInvalidExtension);
        if (!command.data.empty())
            return Refused(kReturnExcessFields);
        return answer();
    };
}

// The mechanism tests run on the roll (0) or the slip (1).
bool StationExtension(uint16_t extension)
{
    return extension == 0 || extension == 1;
}

} // namespace

std::string EncodeSystemEvent(const TSimSystemEvent& e)
{
    // Day in bits 0-4, month in 5-8, years since 2000 in 9-15: 2024-03-14 gives 14 | 3<<5 | 24<<9
    // = 0x306E, sent as 0x6E 0x30. The masks drop out-of-range bits instead of refusing them.
    const uint16_t date = static_cast<uint16_t>((e.day & 0x1F) | (e.month & 0x0F) << 5 |
                                                ((e.year - 2000) & 0x7F) << 9);
    // Type in bits 0-4, minute in 5-10, hour in 11-15: 09:30 with type 1 gives 1 | 30<<5 | 9<<11 =
    // 0x4BC1.
    const uint16_t time = static_cast<uint16_t>((e.type & 0x1F) | (e.minute & 0x3F) << 5 |
                                                (e.hour & 0x1F) << 11);
    // The source is cut or padded with spaces to exactly four characters, so every record is ten
    // bytes long.
    std::string source = e.source.substr(0, 4);
    source.resize(4, ' ');
    return LittleEndian16(date) + LittleEndian16(time) + source + LittleEndian16(e.line);
}

TSimDiagnostics::TSimDiagnostics()
{
    // A fiscalized printer of the family, as it leaves the factory.
    fiscalChars_ = {"MIRRA FP-2100", "54", "2", "1", "37", "3", "MK-80T", "1024", "8192", "512",
                    "N", std::string("\x00\x05", 2)};
    // Three sample events, so 0x0220 answers with a count of 3 and 30 bytes of records until a
    // test replaces them.
    events_ = {
        {2024, 3, 14, 9, 30, 1, "INIT", 120},
        {2024, 3, 14, 18, 5, 4, "FMEM", 2210},
        {2024, 5, 2, 7, 45, 2, "PRTR", 87},
    };
    debugInfo_ = {"12", "15", "14", "1", "0", "0", "0"};
    // No block: source "NONE" with zero line, reason and command, each as two big-endian bytes.
    blockInfo_ = {"NONE", BigEndian16(0), BigEndian16(0), BigEndian16(0)};
}

void TSimDiagnostics::SetInitError(uint16_t code) { std::lock_guard g(lock_); initError_ = code; }
void TSimDiagnostics::SetProcessError(uint16_t code) { std::lock_guard g(lock_); processError_ = code; }
void TSimDiagnostics::SetFiscalChars(TFieldList fields) { std::lock_guard g(lock_); fiscalChars_ = std::move(fields); }
void TSimDiagnostics::SetDipSwitches(uint16_t switches)
{
    std::lock_guard g(lock_);
    // Resizing first makes index 11 exist when the list set by SetFiscalChars is shorter, padding
    // it with empty fields; a longer list loses everything past the twelfth field.
    fiscalChars_.resize(12);
    fiscalChars_[11] = BigEndian16(switches);
}

void TSimDiagnostics::SetSystemEvents(std::vector<TSimSystemEvent> events) { std::lock_guard g(lock_); events_ = std::move(events); }
void TSimDiagnostics::SetDebugInfo(TFieldList fields) { std::lock_guard g(lock_); debugInfo_ = std::move(fields); }

void TSimDiagnostics::SetBlockInfo(const std::string& source, uint16_t line, uint16_t reason, uint16_t command)
{
    std::lock_guard g(lock_);
    blockInfo_ = {source, BigEndian16(line), BigEndian16(reason), BigEndian16(command)};
}

uint16_t TSimDiagnostics::InitError() const { std::lock_guard g(lock_); return initError_; }
uint16_t TSimDiagnostics::ProcessError() const { std::lock_guard g(lock_); return processError_; }
TFieldList TSimDiagnostics::FiscalChars() const { std::lock_guard g(lock_); return fiscalChars_; }
std::vector<TSimSystemEvent> TSimDiagnostics::SystemEvents() const { std::lock_guard g(lock_); return events_; }
TFieldList TSimDiagnostics::DebugInfo() const { std::lock_guard g(lock_); return debugInfo_; }
TFieldList TSimDiagnostics::BlockInfo() const { std::lock_guard g(lock_); return blockInfo_; }

std::shared_ptr<TSimDiagnostics> RegisterBaseCommands(TCommandTable& table)
{
    auto data = std::make_shared<TSimDiagnostics>();

    // The printer reports these two errors in the return code itself.
    table.Register(kCmdGetInitError, Plain([data] { return Refused(data->InitError()); }));
    table.Register(kCmdGetIntProcError, Plain([data] { return Refused(data->ProcessError()); }));

    // 38400, 19200, 9600, 57600, 115200; the new speed applies after a restart.
    table.Register(kCmdConfigBaudRate, [](const TSimCommand& command) {
        // Extensions 0 to 4 pick one of the five speeds listed above; the handler only validates
        // and changes nothing in the emulator.
        if (command.extension > 4)
            return Refused(kReturnInvalidExtension);
        if (!command.data.empty())
            return Refused(kReturnExcessFields);
        return TSimAnswer{};
    });

    table.Register(kCmdPrtMechDiagDoc, [](const TSimCommand& command) {
        if (!StationExtension(command.extension))
            return Refused(kReturnInvalidExtension);
        if (!command.data.empty())
            return Refused(kReturnExcessFields);
        return TSimAnswer{};
    });

    // The ripple test takes exactly one field, which must pass IsDecimal; the checks run
    // extension, missing, excess, then number.
    table.Register(kCmdRippleTest, [](const TSimCommand& command) {
        if (!StationExtension(command.extension))
            return Refused(kReturnInvalidExtension);
        if (command.data.empty())
            return Refused(kReturnMissingFields);
        if (command.data.size() > 1)
            return Refused(kReturnExcessFields);
        if (!IsDecimal(command.data[0]))
            return Refused(kReturnInvalidNumber);
        return TSimAnswer{};
    });

    // Bit 0 asks for a printed report as well; the answer is the same.
    table.Register(kCmdGetFiscalChars, [data](const TSimCommand& command) {
        // Only bit 0 may be set: extension 1 is accepted, while 2 or 3 are refused.
        if ((command.extension & ~uint16_t{1}) != 0)
            return Refused(kReturnInvalidExtension);
        if (!command.data.empty())
            return Refused(kReturnExcessFields);
        return Data(data->FiscalChars());
    });

    table.Register(kCmdGetSystemEvents, Plain([data] {
        // The list is copied once under the lock, so the count and the records come from the same
        // list.
        const auto events = data->SystemEvents();
        std::string records;
        for (const auto& event : events)
            records += EncodeSystemEvent(event);
        // Two fields: the event count as decimal text, then all records back to back, such as "3"
        // and 30 bytes.
        return Data({std::to_string(events.size()), records});
    }));

    table.Register(kCmdGetDebugInfo, Plain([data] { return Data(data->DebugInfo()); }));
    table.Register(kCmdGetBlockInfo, Plain([data] { return Data(data->BlockInfo()); }));
    // The handlers hold their own references to the shared object, so it outlives this function
    // whether or not the caller keeps it.
    return data;
}

} // namespace kelt
