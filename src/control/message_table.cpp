/*
 * Finds a code's text in a table of code and text pairs and translates it. Also holds the table of
 * the component's own last-error texts.
 */
#include "message_table.h"

#include "platform/message_catalog.h"

namespace kelt {

namespace {

constexpr TMessageEntry kLastErrors[] = {
    {EFP_Success, "Success"},
    {EFP_E_ComInUse, "COM port in use"},
    {EFP_E_InvalidCom, "Invalid COM port"},
    {EFP_E_ComAlreadyOpen, "COM port already open"},
    {EFP_E_ComAlreadyClose, "COM port already closed"},
    {EFP_E_BadInitialization, "Bad initialization"},
    {EFP_E_ComClose, "COM port is closed"},
    {EFP_E_MaxDataLengthReached, "Max data length reached"},
    {EFP_E_InvalidDataInField, "Invalid data in field"},
    {EFP_E_OperationInProgress, "Operation in progress"},
    {EFP_E_WriteError, "Write error"},
    {EFP_E_ReadTimeOut, "Read time out"},
    {EFP_E_NackReceived, "NACK received"},
    {EFP_E_InvalidIndex, "Invalid index"},
    {EFP_E_InternalError, "Internal error"},
    {EFP_E_OpenFileError, "Open file error"},
    {EFP_E_ProcessError, "Process error"},
};

} // namespace

std::string LookupMessage(uint16_t code, TMessageTable table, const char* fallback)
{
    // A linear search where the first matching entry wins, so order matters only for duplicate
    // codes. An empty table goes straight to the translated fallback.
    for (const TMessageEntry& entry : table)
        if (entry.code == code)
            return Tr(entry.text);
    return Tr(fallback);
}

TMessageTable LastErrorTable()
{
    // The span views a static array, so it stays valid for the whole run.
    return kLastErrors;
}

} // namespace kelt
