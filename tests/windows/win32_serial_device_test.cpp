// The Win32 device's overlapped reads and writes, its time-outs and its abort,
// on the one kind of Windows device a test can make: a named pipe, opened as
// the USB interface is (no line settings). The COM port itself is driven end
// to end from Linux (tests/wine).

#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <random>
#include <string>
#include <thread>

#include "platform/serial_device.h"

namespace kelt {
namespace {

using Clock = std::chrono::steady_clock;

class PipeDevice : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::random_device random;
        name_ = "\\\\.\\pipe\\kelt-test-" + std::to_string(random());
        server_ = ::CreateNamedPipeA(name_.c_str(), PIPE_ACCESS_DUPLEX, PIPE_TYPE_BYTE | PIPE_WAIT, 1, 4096, 4096, 0,
                                     nullptr);
        ASSERT_NE(server_, INVALID_HANDLE_VALUE);
        ASSERT_EQ(device_.Open(name_, false, 9600), TDeviceOpenResult::Ok);
        ::ConnectNamedPipe(server_, nullptr);
    }
    void TearDown() override
    {
        device_.Close();
        if (server_ != INVALID_HANDLE_VALUE)
            ::CloseHandle(server_);
    }

    void Send(const std::string& bytes)
    {
        DWORD written = 0;
        ASSERT_TRUE(::WriteFile(server_, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr));
    }

    std::string name_;
    HANDLE server_ = INVALID_HANDLE_VALUE;
    TSerialDevice device_;
};

TEST(Win32Device, AMissingPortIsNotFound)
{
    TSerialDevice device;
    EXPECT_EQ(device.Open("\\\\.\\COM77", true, 9600), TDeviceOpenResult::NotFound);
    // The cause goes up to the messages: the device is not there.
    EXPECT_EQ(device.LastFailure().fault, TLineFault::DeviceMissing);
    EXPECT_FALSE(device.IsOpen());
    uint8_t byte = 0;
    size_t count = 0;
    EXPECT_EQ(device.Read(&byte, 1, 10, count), TReadResult::Failed);
    EXPECT_FALSE(device.Write(&byte, 1, 10));
}

TEST_F(PipeDevice, ReadsWhatArrivesAndWritesWhatItIsGiven)
{
    Send("\x02\x81" "ab\x03");
    uint8_t buffer[64];
    size_t count = 0;
    ASSERT_EQ(device_.Read(buffer, sizeof buffer, 1000, count), TReadResult::Data);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), count), "\x02\x81" "ab\x03");

    const uint8_t ack = 0x06;
    ASSERT_TRUE(device_.Write(&ack, 1, 1000));
    char got = 0;
    DWORD read = 0;
    ASSERT_TRUE(::ReadFile(server_, &got, 1, &read, nullptr));
    EXPECT_EQ(got, 0x06);
}

TEST_F(PipeDevice, ASilentLineTimesOutAfterTheTimeGiven)
{
    uint8_t buffer[8];
    size_t count = 0;
    const auto start = Clock::now();
    EXPECT_EQ(device_.Read(buffer, sizeof buffer, 200, count), TReadResult::TimedOut);
    const auto waited = Clock::now() - start;
    EXPECT_GE(waited, std::chrono::milliseconds(190));
    EXPECT_LT(waited, std::chrono::seconds(3));
    EXPECT_EQ(count, 0u);
}

TEST_F(PipeDevice, AnAbortFromAnotherThreadEndsAWaitingReadAndStaysUntilCleared)
{
    std::thread aborter([this] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        device_.Abort();
    });
    uint8_t buffer[8];
    size_t count = 0;
    const auto start = Clock::now();
    EXPECT_EQ(device_.Read(buffer, sizeof buffer, 5000, count), TReadResult::Aborted);
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(3));
    aborter.join();

    EXPECT_EQ(device_.Read(buffer, sizeof buffer, 5000, count), TReadResult::Aborted);
    device_.ClearAbort();
    Send("x");
    EXPECT_EQ(device_.Read(buffer, sizeof buffer, 1000, count), TReadResult::Data);
}

TEST_F(PipeDevice, AWriteTakesTheBytesTimeOnTheWire)
{
    // 96 bytes at 9600 bit/s are 100 ms on a line.
    const std::string frame(96, 'x');
    const auto start = Clock::now();
    ASSERT_TRUE(device_.Write(reinterpret_cast<const uint8_t*>(frame.data()), frame.size(), 2000));
    EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(95));
}

} // namespace
} // namespace kelt
