#pragma once
// What the host control asks of the printer: one or more commands, each
// answer judged before the next goes out.

#include <cstdint>
#include <string>

#include "link_types.h"

namespace kelt {

class TBaseOperation {
public:
    virtual ~TBaseOperation() = default;

    virtual bool HasNextCommand() = 0;
    virtual const TFieldList& GetNextCommand() = 0;
    virtual bool ProcessAnswer(uint16_t returnCode, uint16_t fiscalStatus, uint16_t printerStatus,
                               const TFieldList& extras) = 0;

    const TFieldList& Command() const { return command_; }

    // The n-th extra field counting from 1; empty when out of range.
    static std::string GetAnswerField(const TFieldList& extras, int n);
    static bool GetAnswerBoolField(const TFieldList& extras, int n);

protected:
    void AddCommand(uint16_t code, uint16_t extension);
    void AddField(const std::string& text);
    void AddIntField(int16_t value);
    void AddBinField(int16_t value);
    void ClearCommand() { command_.clear(); }

    TFieldList command_;
};

// Hex literal of a 16-bit word: x'0A01'.
std::string WordLiteral(uint16_t value);
// Hex literal with as many digits as the value needs, at least two; negative
// values as 32 bits: x'05', x'12C', x'FFFFFFFF'.
std::string BinLiteral(int32_t value);

class TCommandOperation : public TBaseOperation {
public:
    explicit TCommandOperation(const TFieldList& command);

    bool HasNextCommand() override { return pending_; }
    const TFieldList& GetNextCommand() override;
    bool ProcessAnswer(uint16_t, uint16_t, uint16_t, const TFieldList&) override { return true; }

private:
    bool pending_ = true;
};

} // namespace kelt
