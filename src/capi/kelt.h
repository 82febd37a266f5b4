/*
 * kelt.h: the Mirra fiscal printer component for programs in any language.
 *
 * A plain C interface over the printer-control component: one opaque handle
 * per printer, made by kelt_open and freed by kelt_close. Every function but
 * the few that say otherwise returns a status code: KELT_OK (0), KELT_REFUSED
 * when the printer answered with a non-zero return code, or a KELT_E_* error.
 * kelt_errmsg gives the message behind the last status, in Spanish, naming the
 * true cause and what to check.
 *
 * Text: every string in and out is UTF-8; strings passed in end with a NUL
 * byte (NULL counts as the empty text). The library turns text into the
 * printer's code page and back: characters the printer lacks are replaced (a
 * letter by the same letter without its accent, a few signs by their ASCII
 * spelling, anything else by '?'), or refused with KELT_E_UNPRINTABLE when
 * KELT_OPTION_STRICT_TEXT is set. Texts come out into a buffer of the
 * caller's: the function writes at most size - 1 bytes and a NUL, and sets
 * *length to the text's full length in bytes, so a call with size 0 asks for
 * the length; a text that did not fit returns KELT_E_TRUNCATED. Nothing the
 * library allocates is freed by the caller, nor the other way round.
 *
 * Numbers are C ints (32 bits), lengths included; amounts are 64-bit integers
 * in ten-thousandths (the layout of a Visual Basic or COM Currency).
 *
 * Calling convention: KELT_CALL, which is __stdcall on 32-bit Windows (what
 * Visual Basic 6, Delphi's stdcall, .NET's default P/Invoke, Python's
 * ctypes.WinDLL and Java's JNA StdCallLibrary expect) and the platform's one
 * convention on 64-bit Windows and elsewhere. Callbacks use it too. The DLL
 * exports the names as written here, without decoration.
 *
 * Threads: a handle may be used from any thread, one call at a time. While a
 * call runs, another call on the same handle returns KELT_E_BUSY, except
 * kelt_cancel, which any thread may call at any time. Callbacks run on the
 * thread that made the call they belong to, inside that call, never on a
 * thread of the library's own; from a callback only kelt_cancel may be called.
 * Different handles are independent and may be used from different threads
 * at once.
 *
 * The printer's own commands, one function each, are declared in
 * kelt_commands.h, included at the end of this file.
 */
#ifndef KELT_H
#define KELT_H

#ifdef __cplusplus
extern "C" {
#endif

#if defined(_WIN32)
#  define KELT_CALL __stdcall
#  if defined(KELT_BUILDING_LIBRARY)
#    define KELT_EXPORT __declspec(dllexport)
#  elif defined(KELT_STATIC)
#    define KELT_EXPORT
#  else
#    define KELT_EXPORT __declspec(dllimport)
#  endif
#else
#  define KELT_CALL
#  if defined(KELT_BUILDING_LIBRARY) && defined(__GNUC__)
#    define KELT_EXPORT __attribute__((visibility("default")))
#  else
#    define KELT_EXPORT
#  endif
#endif

/* The one macro every function is declared with: exported, and called with
   the interface's calling convention. */
#define KELT_API(type) KELT_EXPORT type KELT_CALL

#define KELT_VERSION_MAJOR 0
#define KELT_VERSION_MINOR 1
#define KELT_VERSION_PATCH 0

/* ---- Status codes ------------------------------------------------------- */

#define KELT_OK 0
/* The component's own errors, with the numbers of its last-error codes. */
#define KELT_E_COM_IN_USE 1            /* another program holds the port */
#define KELT_E_INVALID_COM 2           /* no such port, or no device behind it */
#define KELT_E_COM_ALREADY_OPEN 3
#define KELT_E_COM_ALREADY_CLOSED 4
#define KELT_E_BAD_INITIALIZATION 5
#define KELT_E_COM_CLOSED 6            /* the port is not open */
#define KELT_E_MAX_DATA_LENGTH 7       /* the command's fields exceed 2048 bytes */
#define KELT_E_INVALID_DATA 8          /* an argument the command does not take */
#define KELT_E_OPERATION_IN_PROGRESS 9
#define KELT_E_WRITE 10                /* the command could not be written */
#define KELT_E_READ_TIMEOUT 11         /* the printer did not answer */
#define KELT_E_NACK 12                 /* the printer refused the frame */
#define KELT_E_INVALID_INDEX 13        /* no such answer field */
#define KELT_E_INTERNAL 14
#define KELT_E_OPEN_FILE 15            /* a file could not be read or written */
#define KELT_E_PROCESS 16              /* a multi-step operation failed */
/* The printer answered the command with a non-zero return code:
   kelt_get_status_words gives it, kelt_errmsg says what it means. */
#define KELT_REFUSED 100
#define KELT_E_CANCELLED 101           /* kelt_cancel or a progress callback stopped it */
#define KELT_E_MISUSE 102              /* a null handle, an unknown port name or speed, ... */
#define KELT_E_UNPRINTABLE 103         /* strict text: a character the printer lacks */
#define KELT_E_TRUNCATED 104           /* the buffer was too small; *length says how much is needed */
#define KELT_E_BUSY 105                /* another call on this handle is running */
#define KELT_E_NOMEM 106

/* ---- Link settings -------------------------------------------------------- */

#define KELT_PROTOCOL_COMPATIBLE 0
#define KELT_PROTOCOL_EXTENDED 1

/* ---- The handle -------------------------------------------------------------- */

typedef struct kelt_printer kelt_printer;

/* ---- Version ------------------------------------------------------------------- */

/* The library's version as text, "0.1.0". Static; any thread. */
KELT_API(const char *) kelt_version(void);
/* The same as a number: major * 10000 + minor * 100 + patch. Any thread. */
KELT_API(int) kelt_version_number(void);

/* ---- Printer and port ------------------------------------------------------------ */

/* Makes a printer handle and, unless port is NULL, opens its port.
   port: on Windows "COM1".."COM256", "\\.\COMn" or "USB" (the printer's USB
   device interface); on Linux also "Com1".."Com16" (/dev/ttyS0..), a device
   path ("/dev/ttyUSB0") or a network serial server ("rfc2217://host:2001",
   "tcp://host:port", "rfc2217+tls://...", "tls://...").
   baud: 1200, 2400, 4800, 9600, 19200, 38400, 57600 or 115200 bit/s, as the
   printer is set. protocol: KELT_PROTOCOL_EXTENDED or KELT_PROTOCOL_COMPATIBLE.
   The user's stored link settings are neither read nor changed.
   *printer is set whenever a handle was made, also when the port failed to
   open (kelt_errmsg(*printer) then says why); such a handle is freed with
   kelt_close all the same. *printer is NULL only with KELT_E_NOMEM or
   KELT_E_MISUSE for a null printer argument. The thread that calls it is
   free to use the handle, as any other thread is, one call at a time. */
KELT_API(int) kelt_open(kelt_printer **printer, const char *port, int baud, int protocol);

/* Closes the port if it is open, stops the handle's threads and frees it.
   Waits for a command on the line to end (at most the read time-out). NULL is
   accepted. Call it once, when no other call on the handle runs. */
KELT_API(int) kelt_close(kelt_printer *printer);

/* Opens the handle's port, with the arguments of kelt_open. */
KELT_API(int) kelt_open_port(kelt_printer *printer, const char *port, int baud, int protocol);

/* Closes the port; the handle stays, to be opened again. */
KELT_API(int) kelt_close_port(kelt_printer *printer);

/* The files of a TLS port (rfc2217+tls://, tls://), in PEM, each path in
   UTF-8 or NULL: the authority that signed the server's certificate (NULL:
   the system's authorities), and a certificate of the program's own with its
   key (NULL: in the certificate's file) when the server asks for one. They apply from the next kelt_open_port.
   Windows has no network ports. */
KELT_API(int) kelt_set_tls_files(kelt_printer *printer, const char *ca_file, const char *cert_file,
                                 const char *key_file);

/* Options, each 0 (off) or 1 (on). */
#define KELT_OPTION_CUT_PAPER 1         /* cut after each document; on by default */
#define KELT_OPTION_HEADERS_TRAILERS 2  /* reports and non-fiscal documents print header
                                           and trailer lines; on by default */
#define KELT_OPTION_SHOP_LINES 3        /* reports print the establishment lines; on by default */
#define KELT_OPTION_STRICT_TEXT 4       /* refuse text the printer cannot print
                                           (KELT_E_UNPRINTABLE) instead of replacing it; off */
KELT_API(int) kelt_set_option(kelt_printer *printer, int option, int value);
KELT_API(int) kelt_get_option(kelt_printer *printer, int option, int *value);

/* ---- Errors and messages ---------------------------------------------------------- */

/* The message of the handle's last status, in Spanish: for a refusal the
   command and the printer's return code with its text, for a link failure
   the port, the cause and what to check. The functions that only read
   (kelt_get_*, kelt_copy_errmsg) leave it, and kelt_errcode, as they were
   when they succeed, so the answer of a refused command can be read before
   the message is shown. The text belongs to the handle and stays valid
   until the next call on it. Call it from the thread that made
   the call it explains. A null handle gives a message saying so. */
KELT_API(const char *) kelt_errmsg(kelt_printer *printer);
/* The same message copied into a buffer of the caller's. */
KELT_API(int) kelt_copy_errmsg(kelt_printer *printer, char *buffer, int size, int *length);
/* The handle's last status code (what the last call returned). */
KELT_API(int) kelt_errcode(kelt_printer *printer);
/* A short Spanish text for a status code, without the details of one call.
   Static; any thread. */
KELT_API(const char *) kelt_errstr(int status);

/* ---- The last answer ------------------------------------------------------------------ */

/* The printer status word, the fiscal status word and the return code of
   the last answer (16 bits each, 0..65535). Any pointer may be NULL. */
KELT_API(int) kelt_get_status_words(kelt_printer *printer, int *printer_status, int *fiscal_status,
                                    int *return_code);
/* The printer's Spanish text for the last return code ("Falta de papel"). */
KELT_API(int) kelt_get_return_text(kelt_printer *printer, char *buffer, int size, int *length);
/* The code and the Spanish name of the last command sent ("Abrir tique"). */
KELT_API(int) kelt_get_last_command(kelt_printer *printer, int *code, char *buffer, int size, int *length);

/* The data fields of the last answer, numbered from 1; KELT_E_INVALID_INDEX
   for a number past the last. */
KELT_API(int) kelt_get_answer_count(kelt_printer *printer, int *count);
/* A field as text, from the printer's code page to UTF-8. */
KELT_API(int) kelt_get_answer_text(kelt_printer *printer, int field, char *buffer, int size, int *length);
/* A field's bytes as the printer sent them. */
KELT_API(int) kelt_get_answer_bytes(kelt_printer *printer, int field, unsigned char *buffer, int size,
                                    int *length);
/* A field as a decimal number; KELT_E_INVALID_DATA when it is none. */
KELT_API(int) kelt_get_answer_int(kelt_printer *printer, int field, int *value);
/* A field as a flag: 1 exactly when it is "S". */
KELT_API(int) kelt_get_answer_bool(kelt_printer *printer, int field, int *value);
/* A field's bytes as one unsigned big-endian number (its last four bytes). */
KELT_API(int) kelt_get_answer_bin(kelt_printer *printer, int field, unsigned int *value);
/* A date field (DDMMYYYY); 0, 0, 0 for an empty or impossible date. */
KELT_API(int) kelt_get_answer_date(kelt_printer *printer, int field, int *year, int *month, int *day);
/* A decimal field with the given number of decimals, in ten-thousandths:
   "12345" with 2 decimals gives 1234500 (123.45). */
KELT_API(int) kelt_get_answer_amount(kelt_printer *printer, int field, int decimals, long long *amount);

/* ---- States decoded from the status words -------------------------------------------------- */

#define KELT_STATE_ONLINE 1             /* 1 when the printer is online */
#define KELT_STATE_PRINTER_ERROR 2      /* 1 on a printer error */
#define KELT_STATE_COVER_OPEN 3
#define KELT_STATE_CASH_DRAWER_OPEN 4
#define KELT_STATE_STATION 5            /* 0 roll, 1 slip, 2 validation, 4 check reader (MICR) */
#define KELT_STATE_SLIP 6               /* 0 normal, 1 waiting for a slip, 2 waiting for its removal */
#define KELT_STATE_SLIP_LOAD_SENSOR 7
#define KELT_STATE_SLIP_REMOVE_SENSOR 8
#define KELT_STATE_SLIP_VALIDATION_SENSOR 9
#define KELT_STATE_JOURNAL_PAPER 10     /* 0 normal, 1 near its end, 2 none */
#define KELT_STATE_RECEIPT_PAPER 11     /* 0 normal, 1 near its end, 2 none */
#define KELT_STATE_FISCAL_MODE 12       /* 0 blocked, 1 manufacture, 2 training, 3 fiscal */
#define KELT_STATE_TECH_MODE 13         /* 1 in technical mode */
#define KELT_STATE_FISCAL_MEMORY 14     /* 0 good, 1 almost full, 2 full, 3 failed */
#define KELT_STATE_SALES_PERIOD 15      /* 1 while the fiscal day is open */
#define KELT_STATE_DOCUMENT 16          /* 0 none, 1 ticket, 2 ticket-invoice, 3 credit note,
                                           4 audit, 5 homologated non-fiscal document,
                                           6 non-fiscal on roll, 7 on slip, 8 reserved,
                                           13 debit note */
#define KELT_STATE_FISCAL_SUBSTATE 17   /* 0 none, 1 audit port selection, 2 scanner setup,
                                           3 logo setup, 4 audit in progress, 5 reserved */
#define KELT_STATE_ANSWERED 18          /* 1 once an answer has brought status words since
                                           the port opened; before that the states mean nothing */
/* One state of the last answer's status words, as listed above. */
KELT_API(int) kelt_get_state(kelt_printer *printer, int state, int *value);

/* ---- Operations of many commands ------------------------------------------------------------ */

/* Called after each data command of an operation is answered: step of
   steps, or of 0 steps when the printer decides how many follow (audits).
   Return 0 to go on, anything else to cancel as kelt_cancel does. Runs on
   the thread that called the operation, inside that call. */
typedef int(KELT_CALL *kelt_progress_fn)(void *context, int step, int steps);

/* Uploads a user logo from a .bmp file (path in UTF-8). quality: 0 "180 x
   180 dpi", 1 "180 x 90", 2 "90 x 180", 3 "90 x 90", 4 "72 x 160", 5 "72 x
   80". progress may be NULL. Cancelled, it tells the printer to drop the
   upload and returns KELT_E_CANCELLED. */
KELT_API(int) kelt_upload_logo(kelt_printer *printer, const char *bmp_path, int quality,
                               kelt_progress_fn progress, void *context);

#define KELT_AUDIT_CSV 0     /* comma-separated values, one record a line */
#define KELT_AUDIT_INI 1     /* sections "Encabezado", "CierreZ_<n>", "Resumen" */

/* A detailed audit of the fiscal journal into a file (path in UTF-8), by
   dates ("ddmmyy") or by daily closing (Z) numbers. counters: 1 for the
   counters' set of audit commands. flag: the audit commands' option bit.
   Cancelled, it tells the printer to end the audit and returns
   KELT_E_CANCELLED; what was written stays in the file. */
KELT_API(int) kelt_audit_by_dates(kelt_printer *printer, int counters, int format, const char *path, int flag,
                                  const char *from, const char *to, kelt_progress_fn progress,
                                  void *context);
KELT_API(int) kelt_audit_by_z(kelt_printer *printer, int counters, int format, const char *path, int flag,
                              int from, int to, kelt_progress_fn progress, void *context);

/* Scans an image into a new file (path in UTF-8; an existing file is left
   alone and KELT_E_OPEN_FILE returned). */
KELT_API(int) kelt_scan_image(kelt_printer *printer, int format, const char *path, int value,
                              kelt_progress_fn progress, void *context);

/* Asks the running call on the handle to stop: an operation ends after the
   command on the line is answered and the printer is told to drop it; a
   single command ends as soon as its answer is in. A call made afterwards
   runs normally. Any thread, any time while the handle exists, also from a
   callback. */
KELT_API(int) kelt_cancel(kelt_printer *printer);

/* ---- Traffic ------------------------------------------------------------------------------------- */

/* Writes the traffic log (every frame with its time, as the workbench's
   KELT_FP.log) to a file (path in UTF-8); append 1 keeps what it holds.
   A NULL path stops the log. */
KELT_API(int) kelt_set_log_file(kelt_printer *printer, const char *path, int append);

#define KELT_TRAFFIC_SENT 0
#define KELT_TRAFFIC_RECEIVED 1
/* Called with each frame or handshake byte the line carries: bytes as they
   went, length of them. Runs on the thread of the call that is talking to
   the printer, inside that call. */
typedef void(KELT_CALL *kelt_traffic_fn)(void *context, int direction, const unsigned char *bytes, int length);
/* NULL stops the calls. */
KELT_API(int) kelt_set_traffic_callback(kelt_printer *printer, kelt_traffic_fn traffic, void *context);

#ifdef __cplusplus
}
#endif

#include "kelt_commands.h"

#endif /* KELT_H */
