#pragma once
// Wraps an operation so that the host control knows which command the
// operation thread handed to the port last (its code for LastCommand, its
// fields to tell why the port refused it).

#include <memory>
#include <mutex>

#include "link/operation.h"

namespace kelt {

class TSentCommandRecord {
public:
    void Set(const TFieldList& fields);
    TFieldList Get() const;
    void Clear();

private:
    mutable std::mutex mutex_;
    TFieldList fields_;
};

class TTrackedOperation final : public TBaseOperation {
public:
    TTrackedOperation(std::unique_ptr<TBaseOperation> inner, std::shared_ptr<TSentCommandRecord> record);

    bool HasNextCommand() override { return inner_->HasNextCommand(); }
    const TFieldList& GetNextCommand() override;
    bool ProcessAnswer(uint16_t returnCode, uint16_t fiscalStatus, uint16_t printerStatus,
                       const TFieldList& extras) override
    {
        return inner_->ProcessAnswer(returnCode, fiscalStatus, printerStatus, extras);
    }

private:
    std::unique_ptr<TBaseOperation> inner_;
    std::shared_ptr<TSentCommandRecord> record_;
};

} // namespace kelt
