// kelt-cli send: one raw command, its answer fields printed.

#include <CLI/CLI.hpp>

#include <algorithm>
#include <cctype>
#include <optional>

#include "cli/cli_commands.h"
#include "cli/cli_errors.h"
#include "control/charset.h"
#include "control/mirra_host_control.h"
#include "procedures/host_text.h"
#include "procedures/printer_steps.h"
#include "traffic/field_text.h"
#include "traffic/status_flags.h"
#include "traffic/traffic_frame.h"

namespace kelt {

namespace {

// Filled by CLI11 while the command line is parsed; the default extension "0" reads as 0x0000 in
// HexWord.
struct TSendArgs {
    std::string code;
    std::string extension = "0";
    std::vector<std::string> fields;
};

// "0A01", "0x0A01" or "x'0A01'": a 16-bit value in hexadecimal.
std::optional<uint16_t> HexWord(std::string text)
{
    // Strips an x'..' wrapper or a 0x prefix: "x'0A01'" gives substr(2, 4) = "0A01", and "0x0A01"
    // gives "0A01".
    if (text.size() > 3 && (text[0] == 'x' || text[0] == 'X') && text[1] == '\'' && text.back() == '\'')
        text = text.substr(2, text.size() - 3);
    else if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X'))
        text = text.substr(2);
    // At most four digits, so the value always fits 16 bits. A bare "0x" is not stripped and then
    // fails on its 'x'.
    if (text.empty() || text.size() > 4)
        return std::nullopt;
    unsigned value = 0;
    for (unsigned char c : text) {
        if (!std::isxdigit(c))
            return std::nullopt;
        // Builds the value one digit at a time: "0A01" gives 0, then 10, 160, and 2561 = 0x0A01.
        value = value * 16 + static_cast<unsigned>(std::isdigit(c) ? c - '0' : std::toupper(c) - 'A' + 10);
    }
    return static_cast<uint16_t>(value);
}

// Does no checking of its own; callers pass only characters that have passed isxdigit.
int HexDigit(char c)
{
    return std::isdigit(static_cast<unsigned char>(c)) ? c - '0' : std::toupper(static_cast<unsigned char>(c)) - 'A' + 10;
}

// A field as typed: printable text in the printer's letters, and x'..' inside
// it raw bytes in hexadecimal (an odd digit count reads as if a 0 led). The
// whole field travels as one hex literal, so the port takes every byte as it
// is. Throws ECliError (usage) for a literal that is not closed or not hex.
std::string FieldLiteral(const std::string& typed)
{
    std::string bytes;
    std::string text;
    // Converts the pending plain text to host text and then to the printer's letters. Its output
    // is appended to bytes, so text keeps its place before any literal that follows it.
    auto flushText = [&] {
        bytes += ToPrinterCharset(Utf8ToHostText(text));
        text.clear();
    };
    for (size_t i = 0; i < typed.size(); ++i) {
        const char c = typed[i];
        // An x not followed by a quote is ordinary text. The closing quote is searched for only
        // after the opening one.
        if ((c == 'x' || c == 'X') && i + 1 < typed.size() && typed[i + 1] == '\'') {
            const size_t close = typed.find('\'', i + 2);
            if (close == std::string::npos)
                throw ECliError(kExitUsage, "literal hexadecimal sin cerrar en el campo «" + typed + "»");
            std::string digits = typed.substr(i + 2, close - i - 2);
            if (!std::all_of(digits.begin(), digits.end(), [](unsigned char d) { return std::isxdigit(d); }))
                throw ECliError(kExitUsage, "literal hexadecimal inválido en el campo «" + typed + "»");
            // For example, "ABC" becomes "0ABC", giving the bytes 0x0A and 0xBC.
            if (digits.size() % 2 != 0)
                digits.insert(digits.begin(), '0');
            flushText();
            for (size_t k = 0; k < digits.size(); k += 2)
                bytes.push_back(static_cast<char>(HexDigit(digits[k]) * 16 + HexDigit(digits[k + 1])));
            // Moving i to the closing quote lets the loop's ++i carry on with the character after
            // the literal.
            i = close;
        } else {
            text.push_back(c);
        }
    }
    // Converts any text that follows the last literal.
    flushText();
    static const char kHex[] = "0123456789ABCDEF";
    std::string literal = "x'";
    // Each byte becomes two uppercase digits, high nibble first: the bytes 0x0A and 0xBC give
    // x'0ABC'.
    for (unsigned char b : bytes) {
        literal.push_back(kHex[b >> 4]);
        literal.push_back(kHex[b & 0xF]);
    }
    return literal + "'";
}

void Send(TCliSession& session, const TSendArgs& args)
{
    // Both words are checked before any traffic, so a mistyped code ends in a usage error and
    // nothing reaches the printer.
    const auto code = HexWord(args.code);
    if (!code)
        throw ECliError(kExitUsage, "código de comando inválido: «" + args.code + "» (cuatro dígitos hexadecimales, p. ej. 0A01)");
    const auto extension = HexWord(args.extension);
    if (!extension)
        throw ECliError(kExitUsage, "extensión inválida: «" + args.extension + "» (cuatro dígitos hexadecimales, p. ej. 0000)");

    // Every field is converted before the printer is touched, so a bad literal in any field throws
    // before InitCommand.
    std::vector<std::string> literals;
    for (const std::string& field : args.fields)
        literals.push_back(FieldLiteral(field));

    TFPMirraHostControl& fp = session.FP();
    // The steps run in order and the first one that fails returns false at once: a field that
    // fails stops both the remaining fields and SendCommand.
    session.Steps().Run([&] {
        if (!fp.InitCommand(*code, *extension))
            return false;
        for (const std::string& literal : literals)
            if (!fp.AddDataField(literal))
                return false;
        return fp.SendCommand();
    });

    TCliOutput& out = session.Output();
    const std::string name = fp.GetLastCommandMsg();
    // Reads the answer the control kept from the last command: the command's name, its return code
    // with text, and then the two status words with their decoded flags.
    out.Text(WordText(*code) + " " + name + ": " + WordText(fp.ReturnCode()) + " " + fp.GetReturnCodeMsg());
    out.Text("Estado: " + WordText(fp.PrinterStatus()) + " " + WordText(fp.FiscalStatus()) + "  " +
             FlagsText(StatusFlags(fp.PrinterStatus(), fp.FiscalStatus())));
    nlohmann::json fields = nlohmann::json::array();
    // The answer's extra fields are numbered from 1 in the output but indexed from 0 in
    // ExtraFields.
    for (int i = 1; i <= fp.GetExtraFieldsCount(); ++i) {
        const TFieldText text = FieldText(fp.ExtraFields()[static_cast<size_t>(i - 1)]);
        out.Text("Campo " + std::to_string(i) + ": " + text.text);
        fields.push_back(text.text);
    }
    // The machine-readable result carries the same values as the printed lines, with the answer
    // fields as a JSON array.
    session.Result({{"command", "send"},
                {"code", WordText(*code)},
                {"extension", WordText(*extension)},
                {"name", name},
                {"return_code", WordText(fp.ReturnCode())},
                {"return_text", fp.GetReturnCodeMsg()},
                {"printer_status", WordText(fp.PrinterStatus())},
                {"fiscal_status", WordText(fp.FiscalStatus())},
                {"fields", fields}});
}

} // namespace

void AddSendCommand(CLI::App& app, TCliContext& context)
{
    // The parsed values live in a shared object that the callback holds, so they are still there
    // when the callback runs after parsing. The context is captured by reference, so it must
    // outlive the app.
    auto args = std::make_shared<TSendArgs>();
    CLI::App* send = app.add_subcommand("send", "Envía un comando crudo y muestra los campos de la respuesta");
    send->add_option("CODE", args->code, "Código del comando en hexadecimal (0A01)")->required();
    send->add_option("EXT", args->extension, "Palabra de extensión en hexadecimal (por omisión 0000)");
    // FIELD takes every positional word after CODE and EXT, in order.
    send->add_option("FIELD", args->fields,
                     "Campos del comando; x'..' dentro de un campo son bytes crudos en hexadecimal");
    send->callback([&context, args] { WithPrinter(context, [&](TCliSession& s) { Send(s, *args); }); });
}

} // namespace kelt
