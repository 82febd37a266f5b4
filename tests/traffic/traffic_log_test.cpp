// Traffic logs read back into rows: each command with its answer and time,
// NAKs, time-outs and intermediate answers on rows of their own.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "link/frame_format.h"
#include "traffic/traffic_columns.h"
#include "traffic/traffic_pairer.h"

namespace kelt::testing {
namespace {

// Splits the value into two bytes, high byte first, so 0x0A06 becomes the bytes 0x0A then 0x06.
std::string Word(uint16_t value)
{
    return {static_cast<char>(value >> 8), static_cast<char>(value & 0xFF)};
}

// Builds a command frame whose fields are the command code, a zero word and then any data fields
// in order. Those data fields are what the CSV test sees joined as "1 | Hola, ...".
std::string Command(uint8_t sequence, uint16_t code, TFieldList data = {})
{
    TFieldList fields{Word(code), Word(0)};
    fields.insert(fields.end(), data.begin(), data.end());
    return BuildExtendedFrame(sequence, fields);
}

// The command code and the result code are the third and fourth fields. They come back as the
// row's name and result, so a result code of 0x0101 shows as "0101" followed by its text.
std::string Answer(uint8_t sequence, uint16_t code, uint16_t rc)
{
    return BuildExtendedFrame(sequence, {Word(0), Word(0xC000), Word(code), Word(rc), Word(0)});
}

// Out and In print a frame as hex after its direction tag. At carries free text such as "[IN]
// ACK", "[OUT] NACK" or an event message.
std::string Out(const char* time, const std::string& frame) { return std::string(time) + " : [OUT] " + HexBytes(frame); }
std::string In(const char* time, const std::string& frame) { return std::string(time) + " : [IN] " + HexBytes(frame); }
std::string At(const char* time, const char* text) { return std::string(time) + " : " + text; }

// kind|name|result|duration of every row.
std::vector<std::string> Summary(const std::vector<TTrafficRecord>& rows)
{
    // Reduces each row to kind|name|result|duration so one string compare checks all four columns.
    // Empty columns stay as empty text between the bars.
    std::vector<std::string> out;
    for (const TTrafficRecord& row : rows) {
        const TTrafficColumns c = RecordColumns(row);
        out.push_back(std::string(KindId(row.kind)) + "|" + c.name + "|" + c.result + "|" + c.duration);
    }
    return out;
}

// The lines are a whole log, one entry per log line. The rows are the expected Summary strings, in
// the order DecodeTrafficLog returns them.
struct LogCase {
    const char* name;
    std::vector<std::string> lines;
    std::vector<std::string> rows;
};

// Lets gtest print a case by its name instead of dumping its vectors.
void PrintTo(const LogCase& c, std::ostream* os) { *os << c.name; }

// The durations are second differences between command and answer. In the midnight case, 23:59:59
// to 00:00:02 gives 3 s, not a negative value. A command with no answer at the end of the log has
// an empty duration, and so does an answer whose command never appears. A newer command closes a
// waiting one: 09:00:00 to 09:00:02 gives 2 s. The lone date line "24/05/2024" produces no row. In
// the refusal case the sequence 0x20 + 0x70 is 0x90, which matches its answer.
const LogCase kLogs[] = {
    {"SpanishExchangeWithIntermediateAnswers",
     {"24/05/2024", At("10:00:00", "Comienzo log"), At("10:00:00", "Abrir puerto"),
      Out("10:00:01", Command(0x81, 0x0A06)), At("10:00:01", "[IN] ACK"),
      At("10:00:02", "[IN] Respuesta Intermedia"), At("10:00:03", "[IN] Respuesta Intermedia"),
      In("10:00:04", Answer(0x81, 0x0A06, 0)), At("10:00:04", "[OUT] ACK"), At("10:00:05", "Puerto cerrado"),
      At("10:00:05", "Fin log")},
     {"event|Start log||", "event|Open port||", "exchange|Cerrar tique|0000 Resultado exitoso|3 s",
      "intermediate|Intermediate answer||", "intermediate|Intermediate answer||", "event|Close port||",
      "event|End log||"}},
    {"EnglishLogWithARefusal",
     {At("08:30:00", "Start log"), Out("08:30:10", Command(0x20 + 0x70, 0x0A02)), At("08:30:10", "[IN] ACK"),
      In("08:30:10", Answer(0x90, 0x0A02, 0x0101)), At("08:30:10", "[OUT] ACK"), At("08:30:11", "End log")},
     {"event|Start log||", "exchange|Item tique|0101 Comando inválido para el estado actual|0 s",
      "event|End log||"}},
    {"NakThenTimeOut",
     {Out("12:00:00", Command(0x82, 0x0001)), At("12:00:00", "[IN] NACK"), At("12:00:04", "Error de lectura")},
     {"no_answer|Obtener estado|Read error|4 s", "nak|NACK received||"}},
    {"AnswerWithBadChecksumRefusedThenRepeated",
     {Out("12:00:00", Command(0x83, 0x0502)), At("12:00:00", "[IN] ACK"), At("12:00:00", "[OUT] NACK"),
      In("12:00:01", Answer(0x83, 0x0502, 0)), At("12:00:01", "[OUT] ACK")},
     {"exchange|Obtener Fecha y Hora|0000 Resultado exitoso|1 s",
      "nak_sent|Answer with a bad checksum, NACK sent||"}},
    {"ExchangePastMidnight",
     {Out("23:59:59", Command(0x84, 0x0801)), In("00:00:02", Answer(0x84, 0x0801, 0))},
     {"exchange|Reporte Z|0000 Resultado exitoso|3 s"}},
    {"CommandStillWaitingAtTheEnd", {Out("09:00:00", Command(0x85, 0x0A01))},
     {"no_answer|Abrir tique|No answer|"}},
    {"NextCommandWithoutAnAnswer",
     {Out("09:00:00", Command(0x86, 0x0A01)), Out("09:00:02", Command(0x87, 0x0A07)),
      In("09:00:02", Answer(0x87, 0x0A07, 0))},
     {"no_answer|Abrir tique|No answer|2 s", "exchange|Cancelar tique|0000 Resultado exitoso|0 s"}},
    {"WriteErrorAndUnreadableLines",
     {At("09:00:00", "Error de escritura"), "garbage that is no log line", At("09:00:01", "[OUT] 02 8Z"),
      At("09:00:01", "Puerto cerrado")},
     {"write_error|Write error||", "bad_line|garbage that is no log line||", "bad_line|[OUT] 02 8Z||",
      "event|Close port||"}},
    {"AnswerWithoutItsCommand", {In("09:00:00", Answer(0x88, 0x0001, 0))},
     {"exchange|Obtener estado|0000 Resultado exitoso|"}},
    {"WhyThePortWouldNotOpenAndWhyTheLineFailed",
     {At("09:00:00", "No se pudo abrir el puerto: ConnectionRefused (caja1:3001)"),
      At("09:00:05", "Abrir puerto"), Out("09:00:05", Command(0x89, 0x0001)), At("09:00:06", "Error de lectura"),
      At("09:00:06", "Falla de la línea: ConnectionLost (caja1:3001)")},
     {"error|No se pudo abrir el puerto: ConnectionRefused (caja1:3001)||", "event|Open port||",
      "no_answer|Obtener estado|Read error|1 s", "error|Falla de la línea: ConnectionLost (caja1:3001)||"}},
};

class TrafficLogRows : public ::testing::TestWithParam<LogCase> {};

TEST_P(TrafficLogRows, PairsCommandsWithWhatBecameOfThem)
{
    // Every line, the last one included, ends in CR LF before the whole text is decoded.
    std::string log;
    for (const std::string& line : GetParam().lines)
        log += line + "\r\n";
    EXPECT_EQ(Summary(DecodeTrafficLog(log)), GetParam().rows);
}

// gtest only accepts test names made of letters, digits and underscores, and they must be unique,
// so each case name must meet both rules.
INSTANTIATE_TEST_SUITE_P(Logs, TrafficLogRows, ::testing::ValuesIn(kLogs),
                         [](const auto& info) { return std::string(info.param.name); });

// The component names the frame it could not write; the log cannot.
TEST(TrafficRows, AWriteErrorNamesTheCommandWhenTheFrameIsKnown)
{
    // Feeds one event straight to the pairer, skipping log parsing. Feed appends any finished rows
    // to the vector passed in.
    TTrafficPairer pairer;
    std::vector<TTrafficRecord> rows;
    TTrafficEvent failed;
    failed.kind = TTrafficEventKind::WriteError;
    failed.text = "Error de escritura";
    // The command bytes travel with the failed write, so the row can name the command even though
    // no answer came back.
    failed.bytes = Command(0x81, 0x0A01);
    pairer.Feed(failed, rows);
    ASSERT_EQ(rows.size(), 1u);
    const TTrafficColumns c = RecordColumns(rows[0]);
    EXPECT_EQ(c.name, "Abrir tique");
    EXPECT_EQ(c.result, "Error de escritura");
    EXPECT_TRUE(rows[0].Highlighted());
}

TEST(TrafficRows, RefusalsAndFailuresStandOut)
{
    // Three commands are sent. The first is refused with 0x0101, the second succeeds, and the
    // third is left waiting when a read error arrives at 10:00:05. The English text "Read error"
    // is read as the same event as the Spanish "Error de lectura".
    const std::string log = Out("10:00:00", Command(0x81, 0x0A01)) + "\r\n" + In("10:00:00", Answer(0x81, 0x0A01, 0x0101)) +
                            "\r\n" + Out("10:00:01", Command(0x82, 0x0001)) + "\r\n" +
                            In("10:00:01", Answer(0x82, 0x0001, 0)) + "\r\n" + Out("10:00:02", Command(0x83, 0x0001)) +
                            "\r\n" + At("10:00:05", "Read error") + "\r\n";
    const auto rows = DecodeTrafficLog(log);
    ASSERT_EQ(rows.size(), 3u);
    // The refusal and the missing answer are highlighted; the plain success is not.
    EXPECT_TRUE(rows[0].Highlighted());
    EXPECT_FALSE(rows[1].Highlighted());
    EXPECT_TRUE(rows[2].Highlighted());
}

// An answer damaged on the line (its checksum no longer adds up, its
// sequence byte perhaps hit as well) is still the answer to the command
// waiting: one row with both, marked as untrustworthy.
struct DamageCase {
    const char* name;
    // Receives a good answer frame and returns a damaged copy of it.
    std::function<std::string(std::string)> damage;
};

void PrintTo(const DamageCase& c, std::ostream* os) { *os << c.name; }

class DamagedAnswer : public ::testing::TestWithParam<DamageCase> {};

TEST_P(DamagedAnswer, StaysWithItsCommand)
{
    const std::string answer = GetParam().damage(Answer(0x89, 0x0A02, 0));
    // A second, good exchange follows. The damaged answer must close the first command and must
    // not move the pairing, so the second command still gets its own answer.
    const std::string log = Out("10:00:00", Command(0x89, 0x0A02)) + "\r\n" + In("10:00:01", answer) + "\r\n" +
                            Out("10:00:02", Command(0x8A, 0x0001)) + "\r\n" +
                            In("10:00:02", Answer(0x8A, 0x0001, 0)) + "\r\n";
    const auto rows = DecodeTrafficLog(log);
    // On failure, prints every row's summary to show how the pairing went wrong.
    ASSERT_EQ(rows.size(), 2u) << ::testing::PrintToString(Summary(rows));
    EXPECT_EQ(rows[0].kind, TTrafficRowKind::Exchange);
    ASSERT_TRUE(rows[0].command && rows[0].answer);
    EXPECT_EQ(RecordColumns(rows[0]).name, "Item tique");
    EXPECT_FALSE(rows[0].answer->Good());
    // The 1000 ms runs from 10:00:00 to 10:00:01 and comes from the damaged answer's time.
    EXPECT_EQ(rows[0].durationMs, 1000);
    EXPECT_TRUE(rows[0].Highlighted());
    EXPECT_EQ(Summary({rows[1]}), (std::vector<std::string>{"exchange|Obtener estado|0000 Resultado exitoso|0 s"}));
}

// The first case flips the frame's last character between '0' and '1'. The second sets byte 1 to
// 0xC9, which differs from the sent 0x89 only in bit 0x40. The third toggles bit 0x10 of byte 4.
INSTANTIATE_TEST_SUITE_P(Damage, DamagedAnswer, ::testing::Values(
    DamageCase{"ChecksumDigit", [](std::string f) { f.back() = f.back() == '0' ? '1' : '0'; return f; }},
    DamageCase{"SequenceByte", [](std::string f) { f[1] = static_cast<char>(0xC9); return f; }},
    DamageCase{"DataByte", [](std::string f) { f[4] = static_cast<char>(f[4] ^ 0x10); return f; }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TrafficCsv, QuotesWhatWouldBreakTheLine)
{
    // The second data field holds a comma and double quotes, both of which would break a CSV line
    // if left bare.
    const std::string log = Out("10:00:00", Command(0x81, 0x0508, {"1", "Hola, \"mundo\""})) + "\r\n" +
                            In("10:00:01", Answer(0x81, 0x0508, 0)) + "\r\n";
    const auto rows = DecodeTrafficLog(log);
    ASSERT_EQ(rows.size(), 1u);
    // The data column is wrapped in quotes and each inner quote is doubled. The fields inside are
    // joined with " | ". The duration column reads 1000, in milliseconds, for 10:00:00 to
    // 10:00:01.
    EXPECT_EQ(CsvLine(rows[0]),
              "10:00:00,exchange,0508,0000,Config. líneas de encabezado,\"1 | Hola, \"\"mundo\"\"\",0000,"
              "Resultado exitoso,,0000,C000,Mode: Fiscalized,1000,");
}

} // namespace
} // namespace kelt::testing
