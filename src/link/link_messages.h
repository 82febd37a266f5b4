#pragma once
// What the worker threads post to the host control's window.

#include "platform/message_queue.h"

namespace kelt {

enum : uint32_t {
    WM_FP_ACK = WM_USER + 0,
    WM_FP_NACK = WM_USER + 1,
    WM_FP_INTERMEDIATE = WM_USER + 2,
    WM_FP_COMMAND_END = WM_USER + 3,
    WM_FP_WRITE = WM_USER + 4,
    WM_FP_WRITE_ERROR = WM_USER + 5,
    WM_FP_READ = WM_USER + 6,
    WM_FP_READ_ERROR = WM_USER + 7,
    WM_FP_ACK_SENT = WM_USER + 8,
    WM_FP_NACK_SENT = WM_USER + 9,
    WM_FP_THREAD_END = WM_USER + 10,
    WM_FP_SEND_COMMAND = WM_USER + 11,
    WM_FP_OPERATION_END = WM_USER + 12,
    WM_FP_PROCESS_ERROR = WM_USER + 13,
    WM_FP_OPERATION_ABORTED = WM_USER + 14,
    WM_FP_PORT_CLOSED = WM_USER + 15,
    WM_FP_SEND_ERROR = WM_USER + 16,
};

// "WM_FP_ACK" for WM_FP_ACK and so on; the number for anything else.
const char* LinkMessageName(uint32_t message);

} // namespace kelt
