/* A ticket from a program in C through kelt.h: the status, one item, the
   ticket's number, and what the printer said when something failed.

     kelt_ticket PUERTO VELOCIDAD "Descripción" CANTIDAD PRECIO

   On Windows with MinGW (x86_64-w64-mingw32-gcc or i686-w64-mingw32-gcc):
     gcc -I include kelt_ticket.c -L lib -lkelt -o kelt_ticket.exe
   With Visual C++:
     cl /I include kelt_ticket.c lib\kelt.lib
   On Linux:
     cc kelt_ticket.c $(pkg-config --cflags --libs kelt) -o kelt_ticket */

#include <stdio.h>
#include <stdlib.h>

#include "kelt.h"

#ifdef _WIN32
#include <windows.h>
#include <shellapi.h>

/* kelt.h takes UTF-8: the arguments as Windows gives them, in UTF-16, made
   UTF-8, whatever the console's code page. */
static char **utf8_arguments(int *count)
{
    LPWSTR *wide = CommandLineToArgvW(GetCommandLineW(), count);
    char **args = (char **)calloc((size_t)*count + 1, sizeof *args);
    int i;
    for (i = 0; i < *count; ++i) {
        int size = WideCharToMultiByte(CP_UTF8, 0, wide[i], -1, NULL, 0, NULL, NULL);
        args[i] = (char *)malloc((size_t)size);
        WideCharToMultiByte(CP_UTF8, 0, wide[i], -1, args[i], size, NULL, NULL);
    }
    LocalFree(wide);
    SetConsoleOutputCP(CP_UTF8);
    return args;
}
#endif

/* Prints why the call failed and says whether it did. */
static int failed(kelt_printer *printer, const char *what, int status)
{
    if (status == KELT_OK)
        return 0;
    fprintf(stderr, "%s: %s\n", what, kelt_errmsg(printer));
    return 1;
}

int main(int argc, char **argv)
{
    kelt_printer *printer = NULL;
    int number = 0, status;

#ifdef _WIN32
    argv = utf8_arguments(&argc);
#endif
    if (argc != 6) {
        fprintf(stderr, "uso: kelt_ticket PUERTO VELOCIDAD DESCRIPCION CANTIDAD PRECIO\n");
        return 64;
    }
    status = kelt_open(&printer, argv[1], atoi(argv[2]), KELT_PROTOCOL_EXTENDED);
    if (failed(printer, argv[1], status)) {
        kelt_close(printer);
        return 2;
    }
    if (failed(printer, "estado", kelt_cmd_get_status(printer)) ||
        failed(printer, "abrir tique", kelt_cmd_tck_open(printer, 1, 1)) ||
        failed(printer, "item", kelt_cmd_tck_item(printer, 0, 0, "", "", "", "", argv[3], argv[4], argv[5], "0",
                                                  "", "")) ||
        failed(printer, "cerrar tique", kelt_cmd_tck_close(printer, 0, 0))) {
        /* Nothing stays open in the printer. */
        kelt_cmd_tck_cancel(printer);
        kelt_close(printer);
        return 1;
    }
    kelt_get_answer_int(printer, 1, &number);
    printf("Tique %d impreso\n", number);
    kelt_close(printer);
    return 0;
}
