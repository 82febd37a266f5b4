/*
 * Gives the name of a link message code; the table's order must match the codes WM_FP_ACK through
 * WM_FP_SEND_ERROR, which are indexed as consecutive values.
 */
#include "link_messages.h"

namespace kelt {

const char* LinkMessageName(uint32_t message)
{
    static const char* names[] = {
        "WM_FP_ACK", "WM_FP_NACK", "WM_FP_INTERMEDIATE", "WM_FP_COMMAND_END",
        "WM_FP_WRITE", "WM_FP_WRITE_ERROR", "WM_FP_READ", "WM_FP_READ_ERROR",
        "WM_FP_ACK_SENT", "WM_FP_NACK_SENT", "WM_FP_THREAD_END", "WM_FP_SEND_COMMAND",
        "WM_FP_OPERATION_END", "WM_FP_PROCESS_ERROR", "WM_FP_OPERATION_ABORTED",
        "WM_FP_PORT_CLOSED", "WM_FP_SEND_ERROR"};
    // Any code outside that range gives "?".
    if (message >= WM_FP_ACK && message <= WM_FP_SEND_ERROR)
        return names[message - WM_FP_ACK];
    return "?";
}

} // namespace kelt
