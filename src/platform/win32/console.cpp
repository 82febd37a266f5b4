#include "platform/console.h"

#include <windows.h>
#include <shellapi.h>

#include <fcntl.h>
#include <io.h>
#include <cstdio>
#include <cstdlib>

#include "platform/win32/wide_text.h"

namespace kelt {

std::vector<std::string> Utf8Arguments(int argc, char** argv)
{
    int count = 0;
    wchar_t** wide = ::CommandLineToArgvW(::GetCommandLineW(), &count);
    if (!wide)
        return std::vector<std::string>(argv, argv + argc);
    std::vector<std::string> arguments;
    for (int n = 0; n < count; ++n)
        arguments.push_back(Narrow(wide[n]));
    ::LocalFree(wide);
    return arguments;
}

namespace {

// The console is the user's, shared with the programs that run after this
// one: its code pages go back as they were when the program ends.
UINT gOutputCodePage = 0;
UINT gInputCodePage = 0;

} // namespace

void RestoreConsole()
{
    if (gOutputCodePage)
        ::SetConsoleOutputCP(gOutputCodePage);
    if (gInputCodePage)
        ::SetConsoleCP(gInputCodePage);
}

void UseUtf8Console()
{
    if (!gOutputCodePage) {
        gOutputCodePage = ::GetConsoleOutputCP();
        gInputCodePage = ::GetConsoleCP();
        std::atexit(RestoreConsole);
    }
    ::SetConsoleOutputCP(CP_UTF8);
    ::SetConsoleCP(CP_UTF8);
    // The program's output is the same bytes on every platform: JSON lines and
    // texts that scripts read, not text for the C library to turn LF into CR LF.
    ::_setmode(::_fileno(stdout), _O_BINARY);
    ::_setmode(::_fileno(stderr), _O_BINARY);
}

bool StandardErrorIsTerminal()
{
    DWORD mode = 0;
    return ::GetConsoleMode(::GetStdHandle(STD_ERROR_HANDLE), &mode) != 0;
}

} // namespace kelt
