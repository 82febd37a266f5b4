// What the technician is told to check under a failure of the line: the
// device tried, the port and speed, and the causes that fit the error.

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "procedures/line_advice.h"
#include "procedures/line_failure_texts.h"
#include "scoped_settings.h"
#include "temp_dir.h"

namespace kelt {
namespace {

// Missing leaves nothing at the device path; PlainFile creates an empty regular file, which exists
// but is no serial port.
enum class Device { Missing, PlainFile };

struct AdviceCase {
    const char* name;
    TErrorType error;
    Device device;
    std::vector<const char*> mentions;  // besides the device path
};

// Gives each parameter its case name in gtest output instead of a byte dump.
void PrintTo(const AdviceCase& c, std::ostream* os) { *os << c.name; }

class LineAdvice : public ::testing::TestWithParam<AdviceCase> {
protected:
    TTempDir dir;
    // Each test gets its own XDG_CONFIG_HOME inside its temporary folder, scoped to the fixture.
    testing::TEnvScope config{"XDG_CONFIG_HOME", dir.File("config")};
};

TEST_P(LineAdvice, NamesTheDeviceAndTheLikelyCauses)
{
    const AdviceCase& c = GetParam();
    const std::string path = dir.File("printer");
    if (c.device == Device::PlainFile)
        std::ofstream(path) << "";
    // KELT_DEVICE_COM2 maps COM 2 to the test path, which the advice then names as the device.
    testing::TEnvScope device("KELT_DEVICE_COM2", path);

    const std::string advice = LineFailureAdvice(c.error, Com2, br2400);
    // A serial line shows its number and speed: Com2 at br2400 reads "(COM 2, 2400 bit/s)".
    EXPECT_NE(advice.find("Dispositivo: " + path + " (COM 2, 2400 bit/s)"), std::string::npos) << advice;
    EXPECT_NE(advice.find("Causas probables:"), std::string::npos) << advice;
    for (const char* mention : c.mentions)
        EXPECT_NE(advice.find(mention), std::string::npos) << mention << "\n" << advice;
}

INSTANTIATE_TEST_SUITE_P(Errors, LineAdvice, ::testing::Values(
    AdviceCase{"MissingDevice", EFP_E_InvalidCom, Device::Missing, {"no existe", "página Puertos"}},
    AdviceCase{"NoPortBehindTheDevice", EFP_E_InvalidCom, Device::PlainFile, {"no hay un puerto serie"}},
    AdviceCase{"PortHeldByAnother", EFP_E_ComInUse, Device::PlainFile, {"otro programa"}},
    AdviceCase{"Silence", EFP_E_ReadTimeOut, Device::PlainFile,
               {"apagada", "cable", "velocidad", "Autoconfigurar IF", "otro puerto"}},
    AdviceCase{"WriteHeld", EFP_E_WriteError, Device::PlainFile, {"apagada", "cable"}},
    AdviceCase{"Nak", EFP_E_NackReceived, Device::PlainFile, {"ruido", "protocolo"}},
    AdviceCase{"PortLostMidCommand", EFP_E_ComClose, Device::PlainFile, {"desenchufado"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(LineAdviceElse, UsbNoPermissionAndErrorsTheLineDoesNotExplain)
{
    TTempDir dir;
    testing::TEnvScope config("XDG_CONFIG_HOME", dir.File("config"));

    // The USB interface has no line speed.
    testing::TEnvScope usb("KELT_DEVICE_USB", dir.File("acm"));
    // Although br9600 is passed, the USB line is shown as "(USB)" with no speed.
    const std::string usbAdvice = LineFailureAdvice(EFP_E_InvalidCom, USB, br9600);
    EXPECT_NE(usbAdvice.find("Dispositivo: " + dir.File("acm") + " (USB)"), std::string::npos) << usbAdvice;

    // A device the user may not open (root may open anything).
    if (::geteuid() != 0) {
        // With mode 0 the file exists but cannot be opened by this user, and the advice points to
        // the dialout group.
        const std::string path = dir.File("locked");
        std::ofstream(path) << "";
        ::chmod(path.c_str(), 0);
        testing::TEnvScope device("KELT_DEVICE_COM1", path);
        EXPECT_NE(LineFailureAdvice(EFP_E_ComInUse, Com1, br9600).find("dialout"), std::string::npos);
    }

    // Success and errors that are not about the line give an empty advice.
    for (TErrorType error : {EFP_Success, EFP_E_InvalidDataInField, EFP_E_ProcessError, EFP_E_OpenFileError})
        EXPECT_EQ(LineFailureAdvice(error, Com1, br9600), "") << error;
}

// Every cause a device can report reaches the technician in words of its own,
// with the device and what the device knew filled in.
TEST(LineFailureTexts, EveryKnownFaultHasAHeadlineAndCauses)
{
    // The loop takes the faults from just after None through NotReady as consecutive enum values,
    // so any fault placed after NotReady goes unchecked.
    for (int f = static_cast<int>(TLineFault::None) + 1; f <= static_cast<int>(TLineFault::NotReady); ++f) {
        const auto fault = static_cast<TLineFault>(f);
        const TLineFailureText text = LineFailureText({fault, "caja1:3001"}, "/dev/ttyUSB7");
        SCOPED_TRACE(LineFaultName(fault));
        EXPECT_FALSE(text.headline.empty());
        EXPECT_FALSE(text.causes.empty());
        // A '{' left in the headline would be a placeholder that was never filled.
        EXPECT_EQ(text.headline.find('{'), std::string::npos) << text.headline;
    }
    // A default fault gives no headline.
    EXPECT_TRUE(LineFailureText({}, "/dev/ttyS0").headline.empty());
    EXPECT_EQ(LineFailureText({TLineFault::ConnectionRefused, "caja1:3001"}, "rfc2217://caja1:3001").headline,
              "El servidor caja1:3001 rechazó la conexión: nada atiende en ese puerto");
}

TEST(LineFailureTexts, AKnownCauseReplacesTheErrorsGenericCauses)
{
    // With the device and a known fault given, the fault's own causes replace those generic to
    // EFP_E_ComInUse, so "otro programa" must be absent.
    const std::string advice = LineFailureAdvice(EFP_E_ComInUse, Com3, br9600, "rfc2217://caja1:3001",
                                                 {TLineFault::ConnectionRefused, "caja1:3001"});
    EXPECT_NE(advice.find("ser2net no está en marcha"), std::string::npos) << advice;
    EXPECT_EQ(advice.find("otro programa"), std::string::npos) << advice;
}

} // namespace
} // namespace kelt
