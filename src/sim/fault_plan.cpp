/*
 * Keeps at most one armed fault per kind and turns the armed set into the effects applied to one
 * command. Arm and both Clear overloads edit the slots, and TakeForCommand reads every occupied
 * slot, merges it into a TCommandFaults and counts the command against it. All three take the same
 * mutex, so a test may arm faults while commands are handled.
 */
#include "fault_plan.h"

namespace kelt {

void TFaultPlan::Arm(const TSimFault& fault)
{
    std::lock_guard guard(lock_);
    // The kind indexes the slot, so arming a kind again overwrites its fault and its remaining
    // count.
    slots_[static_cast<size_t>(fault.kind)] = fault;
}

void TFaultPlan::Clear()
{
    std::lock_guard guard(lock_);
    for (auto& slot : slots_)
        slot.reset();
}

void TFaultPlan::Clear(TFaultKind kind)
{
    std::lock_guard guard(lock_);
    slots_[static_cast<size_t>(kind)].reset();
}

TCommandFaults TFaultPlan::TakeForCommand()
{
    TCommandFaults out;
    std::lock_guard guard(lock_);
    // Slots are visited in kind order, and each keep-alive kind assigns work, so among Dc2,
    // Intermediate and Noise the one latest in that order decides the work time.
    for (auto& slot : slots_) {
        if (!slot)
            continue;
        const TSimFault& f = *slot;
        switch (f.kind) {
        case TFaultKind::BadChecksum: out.badChecksum = true; break;
        case TFaultKind::Nak: out.nak = true; break;
        case TFaultKind::Silent: out.silent = true; break;
        case TFaultKind::AckSilent: out.ackSilent = true; break;
        case TFaultKind::Stale: out.stale = true; break;
        case TFaultKind::Chunk:
            out.chunkBytes = f.first;
            out.chunkGapMs = f.second;
            break;
        case TFaultKind::Dc2:
            out.work = TWorkTime{f.first, f.second, TKeepAlive::Dc2};
            break;
        case TFaultKind::Intermediate:
            // Intermediate answers win over DC2s when both are armed.
            out.work = TWorkTime{f.first, f.second, TKeepAlive::Intermediate};
            break;
        case TFaultKind::Garbled: out.garbled = true; break;
        case TFaultKind::Noise:
            // Noise wins over any keep-alive: it is what the host hears.
            out.work = TWorkTime{f.first, f.second, TKeepAlive::Noise};
            break;
        }
        // A fault armed for N commands is counted here even when another fault masks it, and its
        // slot is freed after the Nth command; kUntilCleared never counts down.
        if (f.commands != kUntilCleared && --slot->commands == 0)
            slot.reset();
    }
    return out;
}

} // namespace kelt
