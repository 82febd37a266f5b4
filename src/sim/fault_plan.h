#pragma once
// The faults armed for the next commands. One slot per kind: arming a kind
// again replaces what it held. Every armed fault counts each command that
// arrives with a good checksum, whether or not another fault hid its effect.

#include <array>
#include <mutex>
#include <optional>

#include "sim_fault.h"
#include "work_time.h"

namespace kelt {

// What the faults do to one command.
struct TCommandFaults {
    bool nak = false;
    bool silent = false;
    bool ackSilent = false;
    bool stale = false;
    bool badChecksum = false;
    bool garbled = false;
    int chunkBytes = 0;          // 0: whole writes
    int chunkGapMs = 0;
    std::optional<TWorkTime> work;
};

class TFaultPlan {
public:
    void Arm(const TSimFault& fault);
    void Clear();
    void Clear(TFaultKind kind);
    // The faults that apply to the command just received; counts it.
    TCommandFaults TakeForCommand();

private:
    std::mutex lock_;
    std::array<std::optional<TSimFault>, kFaultKinds> slots_;
};

} // namespace kelt
