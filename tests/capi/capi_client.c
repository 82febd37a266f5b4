/* A program in C that drives a printer through kelt.h alone, as a point-of-
   sale program would: the status, an accented header line read back, a
   ticket, a refusal, a logo upload with its progress, and one cancelled.
   It prints one line a step ("name: result") for the test that runs it.

     capi_client PORT BAUD LOGO.bmp */

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "kelt.h"

#ifdef _WIN32
#include <windows.h>
#include <shellapi.h>

/* The arguments as UTF-8, whatever the console's or the system's code page:
   kelt.h takes UTF-8 paths. */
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
    return args;
}
#endif

static int failures = 0;

static void expect(const char *step, int status, int wanted, kelt_printer *printer)
{
    printf("%s: %d %s\n", step, status, status == KELT_OK ? "" : kelt_errmsg(printer));
    if (status != wanted) {
        printf("%s: FAILED (wanted %d)\n", step, wanted);
        ++failures;
    }
}

struct progress_log {
    int calls;
    int last_step;
    int last_steps;
    int cancel_at;
};

static int KELT_CALL on_progress(void *context, int step, int steps)
{
    struct progress_log *log = (struct progress_log *)context;
    ++log->calls;
    log->last_step = step;
    log->last_steps = steps;
    return log->cancel_at != 0 && step >= log->cancel_at;
}

int main(int argc, char **argv)
{
    kelt_printer *printer = NULL;
    char text[256];
    int length = 0;
    int printer_status = 0, fiscal_status = 0, return_code = 0, online = 0, number = 0;
    struct progress_log log = {0, 0, 0, 0};
    int status;
    /* UTF-8, as every text of kelt.h: "Panadería Ñandú". */
    const char *header = "Panader\xC3\xAD" "a \xC3\x91" "and\xC3\xBA";

#ifdef _WIN32
    argv = utf8_arguments(&argc);
#endif
    if (argc != 4) {
        fprintf(stderr, "use: capi_client PORT BAUD LOGO.bmp\n");
        return 2;
    }
    printf("version: %s %d\n", kelt_version(), kelt_version_number());

    status = kelt_open(&printer, argv[1], atoi(argv[2]), KELT_PROTOCOL_EXTENDED);
    expect("open", status, KELT_OK, printer);
    if (status != KELT_OK) {
        kelt_close(printer);
        return 1;
    }

    expect("status", kelt_cmd_get_status(printer), KELT_OK, printer);
    kelt_get_status_words(printer, &printer_status, &fiscal_status, &return_code);
    kelt_get_state(printer, KELT_STATE_ONLINE, &online);
    printf("words: %04X %04X %04X online %d\n", printer_status, fiscal_status, return_code, online);

    expect("set header", kelt_cmd_set_header_line(printer, 5, header), KELT_OK, printer);
    expect("get header", kelt_cmd_get_header_line(printer, 5), KELT_OK, printer);
    expect("header text", kelt_get_answer_text(printer, 1, text, sizeof text, &length), KELT_OK, printer);
    printf("header: %s\n", text);
    if (strcmp(text, header) != 0 || length != (int)strlen(header)) {
        printf("header: FAILED (read back differs)\n");
        ++failures;
    }

    expect("ticket open", kelt_cmd_tck_open(printer, 1, 1), KELT_OK, printer);
    expect("ticket item", kelt_cmd_tck_item(printer, 0, 0, "", "", "", "", "Caf\xC3\xA9 con leche", "10000", "100",
                                            "0", "", ""), KELT_OK, printer);
    expect("ticket close", kelt_cmd_tck_close(printer, 0, 0), KELT_OK, printer);
    if (kelt_get_answer_int(printer, 1, &number) == KELT_OK)
        printf("ticket number: %d\n", number);

    /* An item with no ticket open: the printer refuses it. */
    status = kelt_cmd_tck_item(printer, 0, 0, "", "", "", "", "Sin tique", "10000", "100", "0", "", "");
    expect("refusal", status, KELT_REFUSED, printer);
    kelt_get_status_words(printer, NULL, NULL, &return_code);
    printf("refusal code: %04X\n", return_code);

    expect("logo", kelt_upload_logo(printer, argv[3], 0, on_progress, &log), KELT_OK, printer);
    printf("logo progress: %d calls, last %d of %d\n", log.calls, log.last_step, log.last_steps);

    log.calls = 0;
    log.cancel_at = 3;
    expect("logo cancelled", kelt_upload_logo(printer, argv[3], 0, on_progress, &log), KELT_E_CANCELLED, printer);
    printf("cancelled after: %d calls\n", log.calls);

    expect("status after", kelt_cmd_get_status(printer), KELT_OK, printer);
    expect("close", kelt_close(printer), KELT_OK, NULL);
    printf("failures: %d\n", failures);
    return failures == 0 ? 0 : 1;
}
