/*
 * Wraps an inner operation and copies each command it produces into a shared record guarded by a
 * mutex, so another thread can read the last command's fields. The has-next test and answers pass
 * straight through.
 */
#include "tracked_operation.h"

namespace kelt {

void TSentCommandRecord::Set(const TFieldList& fields)
{
    std::lock_guard lock(mutex_);
    fields_ = fields;
}

TFieldList TSentCommandRecord::Get() const
{
    std::lock_guard lock(mutex_);
    return fields_;
}

void TSentCommandRecord::Clear()
{
    std::lock_guard lock(mutex_);
    fields_.clear();
}

TTrackedOperation::TTrackedOperation(std::unique_ptr<TBaseOperation> inner,
                                     std::shared_ptr<TSentCommandRecord> record)
    : inner_(std::move(inner)), record_(std::move(record))
{
}

const TFieldList& TTrackedOperation::GetNextCommand()
{
    const TFieldList& fields = inner_->GetNextCommand();
    // The record is set before the fields are returned to the caller.
    record_->Set(fields);
    return fields;
}

} // namespace kelt
