// The printer from C# through kelt.dll (libkelt.so on Linux with Mono): the
// status, an accented header line read back, a ticket and a logo upload with
// its progress. Texts cross as UTF-8 byte arrays, which every .NET and Mono
// marshals the same way.
//
//   csc KeltTicket.cs            (Windows; or mcs on Linux)
//   KeltTicket.exe COM3 9600 logo.bmp

using System;
using System.Runtime.InteropServices;
using System.Text;

static class Kelt
{
    // kelt.dll's functions are __stdcall on 32-bit Windows, the platform's own
    // convention elsewhere; StdCall means just that on every platform .NET runs.
    const string Library = "kelt";
    const CallingConvention Call = CallingConvention.StdCall;

    public const int OK = 0, REFUSED = 100, E_CANCELLED = 101;
    public const int PROTOCOL_EXTENDED = 1;

    [UnmanagedFunctionPointer(Call)]
    public delegate int ProgressFn(IntPtr context, int step, int steps);

    [DllImport(Library, CallingConvention = Call)] public static extern int kelt_open(out IntPtr printer, byte[] port, int baud, int protocol);
    [DllImport(Library, CallingConvention = Call)] public static extern int kelt_close(IntPtr printer);
    [DllImport(Library, CallingConvention = Call)] public static extern int kelt_copy_errmsg(IntPtr printer, byte[] buffer, int size, out int length);
    [DllImport(Library, CallingConvention = Call)] public static extern int kelt_cmd_get_status(IntPtr printer);
    [DllImport(Library, CallingConvention = Call)] public static extern int kelt_get_status_words(IntPtr printer, out int printerStatus, out int fiscalStatus, out int returnCode);
    [DllImport(Library, CallingConvention = Call)] public static extern int kelt_cmd_set_header_line(IntPtr printer, int line, byte[] text);
    [DllImport(Library, CallingConvention = Call)] public static extern int kelt_cmd_get_header_line(IntPtr printer, int line);
    [DllImport(Library, CallingConvention = Call)] public static extern int kelt_get_answer_text(IntPtr printer, int field, byte[] buffer, int size, out int length);
    [DllImport(Library, CallingConvention = Call)] public static extern int kelt_cmd_tck_open(IntPtr printer, int first, int second);
    [DllImport(Library, CallingConvention = Call)] public static extern int kelt_cmd_tck_item(IntPtr printer, int type, int flag, byte[] extra1, byte[] extra2, byte[] extra3, byte[] extra4, byte[] description, byte[] quantity, byte[] unitPrice, byte[] third, byte[] fourth, byte[] fifth);
    [DllImport(Library, CallingConvention = Call)] public static extern int kelt_cmd_tck_close(IntPtr printer, int first, int second);
    [DllImport(Library, CallingConvention = Call)] public static extern int kelt_upload_logo(IntPtr printer, byte[] bmpPath, int quality, ProgressFn progress, IntPtr context);

    // A string as kelt.h takes it: UTF-8 ending in a NUL byte.
    public static byte[] Utf8(string text)
    {
        return Encoding.UTF8.GetBytes(text + "\0");
    }

    public static string Message(IntPtr printer)
    {
        var buffer = new byte[1024];
        int length;
        kelt_copy_errmsg(printer, buffer, buffer.Length, out length);
        return Encoding.UTF8.GetString(buffer, 0, Math.Min(length, buffer.Length - 1));
    }

    public static string AnswerText(IntPtr printer, int field)
    {
        var buffer = new byte[512];
        int length;
        if (kelt_get_answer_text(printer, field, buffer, buffer.Length, out length) != OK)
            throw new InvalidOperationException(Message(printer));
        return Encoding.UTF8.GetString(buffer, 0, length);
    }
}

static class KeltTicket
{
    static void Check(IntPtr printer, string what, int status)
    {
        if (status != Kelt.OK)
            throw new InvalidOperationException(what + ": " + Kelt.Message(printer));
    }

    static int Main(string[] args)
    {
        if (args.Length != 3) {
            Console.Error.WriteLine("uso: KeltTicket PUERTO VELOCIDAD LOGO.bmp");
            return 2;
        }
        Console.OutputEncoding = new UTF8Encoding(false);
        IntPtr printer;
        int status = Kelt.kelt_open(out printer, Kelt.Utf8(args[0]), int.Parse(args[1]), Kelt.PROTOCOL_EXTENDED);
        try {
            Check(printer, "abrir " + args[0], status);
            Check(printer, "estado", Kelt.kelt_cmd_get_status(printer));
            int printerStatus, fiscalStatus, returnCode;
            Kelt.kelt_get_status_words(printer, out printerStatus, out fiscalStatus, out returnCode);
            Console.WriteLine("estado: {0:X4} {1:X4}", printerStatus, fiscalStatus);

            const string header = "Panadería Ñandú";
            Check(printer, "encabezado", Kelt.kelt_cmd_set_header_line(printer, 5, Kelt.Utf8(header)));
            Check(printer, "leer encabezado", Kelt.kelt_cmd_get_header_line(printer, 5));
            string readBack = Kelt.AnswerText(printer, 1);
            Console.WriteLine("encabezado: " + readBack);
            if (readBack != header)
                throw new InvalidOperationException("el encabezado no volvió igual");

            byte[] empty = Kelt.Utf8("");
            Check(printer, "abrir tique", Kelt.kelt_cmd_tck_open(printer, 1, 1));
            Check(printer, "ítem", Kelt.kelt_cmd_tck_item(printer, 0, 0, empty, empty, empty, empty,
                Kelt.Utf8("Medialunas de manteca"), Kelt.Utf8("20000"), Kelt.Utf8("350"), Kelt.Utf8("0"), empty, empty));
            Check(printer, "cerrar tique", Kelt.kelt_cmd_tck_close(printer, 0, 0));
            Console.WriteLine("tique: " + Kelt.AnswerText(printer, 1));

            int calls = 0;
            // Called on this thread, inside kelt_upload_logo; kept alive by the local.
            Kelt.ProgressFn progress = (context, step, steps) => { calls = step; return 0; };
            Check(printer, "logo", Kelt.kelt_upload_logo(printer, Kelt.Utf8(args[2]), 0, progress, IntPtr.Zero));
            GC.KeepAlive(progress);
            Console.WriteLine("logo: {0} bloques", calls);
            return 0;
        } catch (InvalidOperationException e) {
            Console.Error.WriteLine(e.Message);
            return 1;
        } finally {
            Kelt.kelt_close(printer);
        }
    }
}
