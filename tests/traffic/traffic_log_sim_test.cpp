// A traffic log written by the link against the printer emulator, decoded
// back to the commands that were sent and what became of each.

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "file_text.h"
#include "control/mirra_host_control.h"
#include "scoped_settings.h"
#include "sim/sim_command.h"
#include "sim_harness.h"
#include "temp_dir.h"
#include "traffic/traffic_columns.h"
#include "traffic/traffic_pairer.h"

namespace kelt::testing {
namespace {

// Each test gets its own temporary folder, an emulator started at the default test speed, and a
// control in sync mode at 9600 whose port resolves to the emulator's slave path.
class TrafficLogOfTheLink : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(sim_.Start());
        control_ = std::make_unique<TFPMirraHostControl>(dir_.File("registry.ini"));
        // The resolver ignores the port it is asked about, so any port the control opens is the
        // emulator's.
        control_->Port().SetDeviceResolver([path = sim_.SlavePath()](TCommPort) { return path; });
        control_->SetBaudRate(br9600);
        control_->SetSyncMode(true);
    }
    void TearDown() override
    {
        // The control goes first, so its port is closed while the emulator still holds the other
        // end.
        control_.reset();
        sim_.Stop();
    }

    TTempDir dir_;
    TSimHarness sim_;
    std::unique_ptr<TFPMirraHostControl> control_;
};

TEST_F(TrafficLogOfTheLink, DecodesBackToTheCommandsSent)
{
    TLanguageScope spanish("es");
    // A short read timeout keeps the no-answer step below from slowing the test.
    TTimeoutScope shortRead(400);
    TFPMirraHostControl& fp = *control_;
    const std::string log = dir_.File("KELT_FP.log");
    ASSERT_TRUE(fp.SetLogFile(log, false));
    fp.SetLogHostPort(true);
    ASSERT_TRUE(fp.OpenPort());

    ASSERT_TRUE(fp.CmdGetStatus());
    // Opening a ticket is made to take time and send intermediate answers, which give the three
    // intermediate rows. The setting is cleared before the item is sent.
    sim_->SetCommandWorkTime(0x0A01, TWorkTime{250, 100, TKeepAlive::Intermediate});
    ASSERT_TRUE(fp.CmdTckOpen(true, true));
    ASSERT_EQ(fp.ReturnCode(), 0);
    sim_->SetCommandWorkTime(0x0A01, std::nullopt);
    ASSERT_TRUE(fp.CmdTckItem(0, false, "", "", "", "", "Caf\xE9 \xF1" "and\xFA", "10000", "100", "0", "", ""));
    // A second open while a ticket is open is refused. The call still succeeds, and the refusal
    // shows only in ReturnCode.
    ASSERT_TRUE(fp.CmdTckOpen(true, true));   // a ticket is already open
    const uint16_t refusal = fp.ReturnCode();
    ASSERT_NE(refusal, 0);
    // One answer with a bad checksum makes the link send a NAK, yet the info request still
    // completes, as the rows show: the exchange row comes before the nak_sent row.
    sim_->InjectFault({TFaultKind::BadChecksum, 1});
    ASSERT_TRUE(fp.CmdTckGetInfo());
    // A NAK from the emulator makes the status request fail; it shows as no_answer with a read
    // error, followed by the NAK row.
    sim_->InjectFault({TFaultKind::Nak, 1});
    EXPECT_FALSE(fp.CmdGetStatus());
    ASSERT_TRUE(fp.CmdTckCancel());
    ASSERT_TRUE(fp.ClosePort());
    fp.SetLogHostPort(false);

    const std::vector<TTrafficRecord> rows = DecodeTrafficLog(ReadFileText(log));

    // Every frame the emulator took is a command row, in order, with its fields.
    const std::vector<TReceivedFrame> received = sim_->Record().Frames();
    std::vector<const TTrafficRecord*> commands;
    for (const TTrafficRecord& row : rows)
        if (row.command)
            commands.push_back(&row);
    // The command rows must match the frames the emulator received, one for one and in the same
    // order, with raw fields equal to the emulator's own decoding.
    ASSERT_EQ(commands.size(), received.size());
    for (size_t i = 0; i < received.size(); ++i) {
        const TDecodedFrame& command = *commands[i]->command;
        ASSERT_TRUE(command.Good()) << command.error;
        const auto sent = DecodeCommand(received[i]);
        ASSERT_TRUE(sent);
        EXPECT_EQ(command.code, sent->code) << i;
        EXPECT_EQ(command.extension, sent->extension) << i;
        ASSERT_EQ(command.fields.size(), sent->data.size()) << i;
        for (size_t f = 0; f < sent->data.size(); ++f)
            EXPECT_EQ(command.fields[f].raw, sent->data[f]) << i << "/" << f;
    }

    std::vector<std::string> shown;
    for (const TTrafficRecord& row : rows) {
        const TTrafficColumns c = RecordColumns(row);
        shown.push_back(std::string(KindId(row.kind)) + "|" + c.name + "|" + c.result);
    }
    // commands[3] is the second Abrir tique, the refused one (status, open, item, open). Its text
    // is read from the decoded answer because the test does not fix the exact code.
    const std::string refusalText = "|" + WordText(refusal) + " " + commands[3]->answer->returnText;
    EXPECT_EQ(shown, (std::vector<std::string>{
        "event|Comienzo log|",
        "event|Abrir puerto|",
        "exchange|Obtener estado|0000 Resultado exitoso",
        "exchange|Abrir tique|0000 Resultado exitoso",
        "intermediate|Respuesta intermedia|",
        "intermediate|Respuesta intermedia|",
        "intermediate|Respuesta intermedia|",
        "exchange|Item tique|0000 Resultado exitoso",
        "exchange|Abrir tique" + refusalText,
        "exchange|Inf. tique|0000 Resultado exitoso",
        "nak_sent|Respuesta con checksum erróneo, NACK enviado|",
        "no_answer|Obtener estado|Error de lectura",
        "nak|NACK recibido|",
        "exchange|Cancelar tique|0000 Resultado exitoso",
        "event|Puerto cerrado|",
        "event|Fin log|",
    }));
    // The host's Windows-1252 item text comes back as UTF-8 in the fifth decoded field.
    EXPECT_EQ(commands[2]->command->fields[4].text, "Café ñandú");
    // The refused exchange is highlighted, and the accepted item is not.
    EXPECT_TRUE(commands[3]->Highlighted());
    EXPECT_FALSE(commands[2]->Highlighted());
}

} // namespace
} // namespace kelt::testing
