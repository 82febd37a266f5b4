/*
 * Tests TSerialDevice against a pseudo-terminal whose master side, PtyPeer, plays the printer
 * while the device opens the slave path. The fixtures open the device in SetUp, then check reads,
 * writes, aborts, hang-ups, close and reopen, flock-based port sharing, and the termios settings
 * Open leaves. They also check the wait for a frame's time on the line at a given speed. DsrHold
 * swaps in a subclass whose ModemLines and DsrChanges report a DSR line the test sets, because a
 * pseudo-terminal has none. An Abort stays pending, failing reads and writes, until ClearAbort or
 * a fresh Open.
 */
#include "platform/serial_device.h"

#include "scratch_environment.h"

#include <gtest/gtest.h>

#include "case_name.h"

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace kelt {
namespace {

using namespace std::chrono_literals;

// The printer's side of a pseudo-terminal: the device under test opens the slave.
class PtyPeer {
public:
    PtyPeer()
    {
        // O_NOCTTY keeps the pty from becoming the test process's controlling terminal; the slave
        // cannot be opened until grantpt and unlockpt succeed.
        master_ = ::posix_openpt(O_RDWR | O_NOCTTY);
        if (master_ < 0 || ::grantpt(master_) != 0 || ::unlockpt(master_) != 0)
            return;
        ::fcntl(master_, F_SETFD, FD_CLOEXEC);
        // If any step fails, slave_ stays empty and Ready() reports false, which every fixture
        // asserts before use.
        if (const char* name = ::ptsname(master_))
            slave_ = name;
    }
    ~PtyPeer() { CloseMaster(); }
    PtyPeer(const PtyPeer&) = delete;
    PtyPeer& operator=(const PtyPeer&) = delete;

    bool Ready() const { return master_ >= 0 && !slave_.empty(); }
    const std::string& SlavePath() const { return slave_; }
    int Master() const { return master_; }

    void CloseMaster()
    {
        if (master_ >= 0)
            ::close(master_);
        // Resetting to -1 lets the destructor and repeated calls skip the close; later Send or
        // Receive then fail on the invalid descriptor.
        master_ = -1;
    }

    bool Send(const std::string& bytes)
    {
        size_t done = 0;
        while (done < bytes.size()) {
            ssize_t n = ::write(master_, bytes.data() + done, bytes.size() - done);
            // A failed or zero-byte write ends the loop, for example after CloseMaster, instead of
            // spinning.
            if (n <= 0)
                return false;
            done += static_cast<size_t>(n);
        }
        return true;
    }

    // Collects up to `wanted` bytes, giving up after `patience` without any.
    std::string Receive(size_t wanted, std::chrono::milliseconds patience = 2000ms)
    {
        std::string got;
        char chunk[4096];
        while (got.size() < wanted) {
            pollfd p{master_, POLLIN, 0};
            // The patience applies to each poll, so it bounds the gap between arrivals, not the
            // total time; a poll time-out or error returns whatever has come so far.
            if (::poll(&p, 1, static_cast<int>(patience.count())) <= 0)
                break;
            // The read size is capped at the bytes still wanted, so the result never exceeds
            // `wanted`.
            ssize_t n = ::read(master_, chunk, std::min(sizeof chunk, wanted - got.size()));
            if (n <= 0)
                break;
            got.append(chunk, static_cast<size_t>(n));
        }
        return got;
    }

    termios LineSettings() const
    {
        termios t{};
        ::tcgetattr(master_, &t);  // on a master this reads the slave's settings
        return t;
    }

private:
    int master_ = -1;
    std::string slave_;
};

class SerialDeviceOnPty : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(peer.Ready());
        // The second argument true opens it as a serial line, the kind that gets line settings;
        // false is the USB device kind, as the WriteOnTheWire names show.
        ASSERT_EQ(device.Open(peer.SlavePath(), true, 9600), TDeviceOpenResult::Ok);
    }

    // Reads until `wanted` bytes are in or a read ends without data.
    std::string ReadUpTo(size_t wanted, int timeoutMs = 2000)
    {
        std::string got;
        uint8_t buffer[512];
        while (got.size() < wanted) {
            size_t count = 0;
            // TimedOut, Aborted or Failed all end the loop, returning the bytes gathered so far.
            if (device.Read(buffer, sizeof buffer, timeoutMs, count) != TReadResult::Data)
                break;
            got.append(reinterpret_cast<const char*>(buffer), count);
        }
        return got;
    }

    bool WriteText(const std::string& text, int timeoutMs = 2000)
    {
        return device.Write(reinterpret_cast<const uint8_t*>(text.data()), text.size(), timeoutMs);
    }

    PtyPeer peer;
    TSerialDevice device;
};

// The 256 values 0 to 255 include NUL, CR and the XON/XOFF characters, which a tty not in raw mode
// would alter or act on.
std::string EveryByteValue()
{
    std::string all;
    for (int b = 0; b < 256; ++b)
        all += static_cast<char>(b);
    return all;
}

TEST_F(SerialDeviceOnPty, ReadReturnsWhatHasArrivedWhileThePeerKeepsTalking)
{
    std::atomic<bool> stop{false};
    std::atomic<bool> peerFinished{false};
    // The talker sends one byte every 5 ms for up to about 2 s, so a read that waited for silence
    // would still be waiting when it finishes.
    std::thread talker([&] {
        // Bounded: a reader that waited for silence would see this end.
        for (int i = 0; i < 400 && !stop; ++i) {
            peer.Send("A");
            std::this_thread::sleep_for(5ms);
        }
        peerFinished = true;
    });

    uint8_t buffer[4096];
    size_t count = 0;
    TReadResult result = device.Read(buffer, sizeof buffer, 10000, count);
    // This is sampled before `stop` is set, so it tells whether Read returned while the peer was
    // still talking.
    bool talkerStillRunning = !peerFinished;
    stop = true;
    talker.join();

    EXPECT_EQ(result, TReadResult::Data);
    EXPECT_GE(count, 1u);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), count), std::string(count, 'A'));
    EXPECT_TRUE(talkerStillRunning) << "the read waited for the line to fall silent";
}

TEST_F(SerialDeviceOnPty, ReadTimesOutWhenNothingArrives)
{
    uint8_t buffer[16];
    // Starting at 99 shows that a time-out sets count to zero rather than leaving it alone.
    size_t count = 99;
    EXPECT_EQ(device.Read(buffer, sizeof buffer, 30, count), TReadResult::TimedOut);
    EXPECT_EQ(count, 0u);
}

TEST_F(SerialDeviceOnPty, EveryByteValuePassesUnchangedBothWays)
{
    const std::string all = EveryByteValue();

    ASSERT_TRUE(peer.Send(all));
    EXPECT_EQ(ReadUpTo(all.size()), all);
    // Nothing echoed back to the printer.
    EXPECT_EQ(peer.Receive(1, 50ms), "");

    ASSERT_TRUE(WriteText(all));
    // The bytes are drained out before the peer reads, so the receive below does not race the
    // write.
    device.DrainOutput(1000);
    EXPECT_EQ(peer.Receive(all.size()), all);
}

TEST_F(SerialDeviceOnPty, LongWriteCompletesAcrossShortWrites)
{
    // No line speed to wait for: the kernel taking the bytes piecemeal is the point.
    ASSERT_EQ(device.Open(peer.SlavePath(), true, 0), TDeviceOpenResult::Ok);
    std::string frame(200000, '\0');
    for (size_t i = 0; i < frame.size(); ++i)
        frame[i] = static_cast<char>(i * 7 + i / 251);

    std::string received;
    // The reader empties the master while the write runs; without it the pty buffer fills and the
    // write cannot finish.
    std::thread reader([&] { received = peer.Receive(frame.size()); });
    bool written = WriteText(frame, 20000);
    reader.join();

    EXPECT_TRUE(written);
    EXPECT_EQ(received.size(), frame.size());
    // EXPECT_TRUE on the comparison keeps a failure from printing both 200000-byte strings.
    EXPECT_TRUE(received == frame);
}

TEST_F(SerialDeviceOnPty, WriteFailsWhenThePeerNeverTakesTheBytes)
{
    // Nobody reads the master, so 4 MiB cannot all be taken and the write must give up at its 100
    // ms time-out.
    std::string flood(4 * 1024 * 1024, 'x');
    EXPECT_FALSE(WriteText(flood, 100));
}

TEST_F(SerialDeviceOnPty, AbortWakesABlockedWrite)
{
    std::string flood(4 * 1024 * 1024, 'x');
    std::atomic<bool> result{true};
    std::thread writer([&] { result = WriteText(flood, 60000); });
    // The sleep gives the writer time to block on the full pty before the abort lands.
    std::this_thread::sleep_for(50ms);
    device.Abort();
    writer.join();
    EXPECT_FALSE(result);
}

TEST_F(SerialDeviceOnPty, AbortWakesABlockedReadAndStaysUntilCleared)
{
    std::atomic<TReadResult> first{TReadResult::Data};
    std::thread reader([&] {
        uint8_t buffer[16];
        size_t count = 0;
        first = device.Read(buffer, sizeof buffer, 60000, count);
    });
    std::this_thread::sleep_for(50ms);
    device.Abort();
    reader.join();
    EXPECT_EQ(first.load(), TReadResult::Aborted);

    uint8_t buffer[16];
    size_t count = 0;
    ASSERT_TRUE(peer.Send("Z"));
    // The Z is waiting on the line, yet the pending abort still ends this read, and the write
    // after it as well.
    EXPECT_EQ(device.Read(buffer, sizeof buffer, 1000, count), TReadResult::Aborted)
        << "the wake-up must stay pending until the reader clears it";
    EXPECT_FALSE(WriteText("q"));

    device.ClearAbort();
    // The Z sent during the abort was kept, not discarded.
    ASSERT_EQ(device.Read(buffer, sizeof buffer, 2000, count), TReadResult::Data);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), count), "Z");
    EXPECT_TRUE(WriteText("q"));
}

TEST_F(SerialDeviceOnPty, ReopeningStartsWithoutTheOldAbort)
{
    // The abort is left pending across Close, and the reopened device must read normally.
    device.Abort();
    device.Close();
    ASSERT_EQ(device.Open(peer.SlavePath(), true, 9600), TDeviceOpenResult::Ok);
    ASSERT_TRUE(peer.Send("k"));
    EXPECT_EQ(ReadUpTo(1), "k");
}

TEST_F(SerialDeviceOnPty, DiscardInputDropsWhatHasArrived)
{
    ASSERT_TRUE(peer.Send("stale answer"));
    // Let the bytes cross the pseudo-terminal before they are dropped.
    std::this_thread::sleep_for(100ms);
    device.DiscardInput();

    uint8_t buffer[64];
    size_t count = 0;
    // A 50 ms read that times out shows nothing stale remained after DiscardInput.
    EXPECT_EQ(device.Read(buffer, sizeof buffer, 50, count), TReadResult::TimedOut);
    ASSERT_TRUE(peer.Send("fresh"));
    EXPECT_EQ(ReadUpTo(5), "fresh");
}

TEST_F(SerialDeviceOnPty, PeerHangingUpFailsReadsAndWritesAtOnce)
{
    // Closing the master is a hang-up as seen from the slave the device has open.
    peer.CloseMaster();
    uint8_t buffer[16];
    size_t count = 0;
    // Each read must end by itself, not spin until its time-out or forever.
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(device.Read(buffer, sizeof buffer, 60000, count), TReadResult::Failed);
        EXPECT_EQ(device.LastFailure().fault, TLineFault::DeviceUnplugged);
    }
    EXPECT_FALSE(WriteText("x", 60000));
    EXPECT_EQ(device.LastFailure().fault, TLineFault::DeviceUnplugged);
}

// A frame's bytes are with the driver and the write waits for their time on
// the line when the device goes (an adapter pulled out): the wait ends then,
// not when the bytes would have arrived.
TEST(SerialDevice, ADeviceGoneWhileTheFrameIsOnTheLineEndsTheWriteAtOnce)
{
    PtyPeer peer;
    ASSERT_TRUE(peer.Ready());
    TSerialDevice device;
    ASSERT_EQ(device.Open(peer.SlavePath(), true, 1200), TDeviceOpenResult::Ok);
    const std::string frame(240, 'x');  // 2 s at 1200 bit/s
    std::thread puller([&] {
        std::this_thread::sleep_for(200ms);
        peer.CloseMaster();
    });
    const auto begun = std::chrono::steady_clock::now();
    const bool written = device.Write(reinterpret_cast<const uint8_t*>(frame.data()), frame.size(), 10000);
    const auto took = std::chrono::steady_clock::now() - begun;
    puller.join();
    EXPECT_FALSE(written);
    EXPECT_EQ(device.LastFailure().fault, TLineFault::DeviceUnplugged);
    // One second is far below the 2 s the frame needs on the line but above the 200 ms before the
    // pull.
    EXPECT_LT(took, 1000ms);
}

TEST_F(SerialDeviceOnPty, CloseIsIdempotentAndEndsReads)
{
    device.Close();
    device.Close();
    EXPECT_FALSE(device.IsOpen());
    uint8_t buffer[4];
    size_t count = 0;
    EXPECT_EQ(device.Read(buffer, sizeof buffer, 10, count), TReadResult::Failed);
    EXPECT_FALSE(WriteText("x"));
}

TEST_F(SerialDeviceOnPty, CloseAndReopenRepeatedlyReleasesTheDevice)
{
    // Twenty rounds alternate between the serial-line kind on even rounds and the USB kind on odd
    // ones; each round writes a distinct letter, so a byte left from an earlier round would show.
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE(round);
        ASSERT_TRUE(WriteText(std::string(1, static_cast<char>('a' + round))));
        EXPECT_EQ(peer.Receive(1), std::string(1, static_cast<char>('a' + round)));
        device.Close();

        // Another program can take the port now.
        int other = ::open(peer.SlavePath().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        ASSERT_GE(other, 0);
        // LOCK_NB fails at once if the closed device still held its lock, so a success shows Close
        // released it.
        EXPECT_EQ(::flock(other, LOCK_EX | LOCK_NB), 0);
        ::close(other);

        ASSERT_EQ(device.Open(peer.SlavePath(), round % 2 == 0, 9600), TDeviceOpenResult::Ok);
    }
}

TEST_F(SerialDeviceOnPty, PortHeldByAnotherProgramIsInUse)
{
    device.Close();
    int holder = ::open(peer.SlavePath().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(holder, 0);
    ASSERT_EQ(::flock(holder, LOCK_EX | LOCK_NB), 0);

    TSerialDevice second;
    // Open sees the other holder's flock and reports InUse without leaving the device open.
    EXPECT_EQ(second.Open(peer.SlavePath(), true, 9600), TDeviceOpenResult::InUse);
    EXPECT_FALSE(second.IsOpen());

    ::close(holder);
    // Once the holder is closed, the same object opens normally.
    EXPECT_EQ(second.Open(peer.SlavePath(), true, 9600), TDeviceOpenResult::Ok);
}

TEST_F(SerialDeviceOnPty, SecondDeviceOnTheSamePortIsInUse)
{
    TSerialDevice second;
    // The fixture's device already holds the port, so a second object on it is refused.
    EXPECT_EQ(second.Open(peer.SlavePath(), true, 9600), TDeviceOpenResult::InUse);
}

// A printer's ready line that the test sets: a pseudo-terminal has no modem
// lines, a real port's driver reports them.
class ModemLinesDevice : public TSerialDevice {
public:
    std::atomic<bool> dsr{true};
    // The driver's count of DSR changes; -1: it keeps none.
    std::atomic<int> changes{-1};
    mutable std::atomic<int> reads{0};

protected:
    // CTS and CD are always reported on, so only DSR changes; every query counts in `reads`.
    bool ModemLines(int, int& lines) const override
    {
        ++reads;
        lines = dsr ? TIOCM_DSR | TIOCM_CTS | TIOCM_CD : TIOCM_CTS | TIOCM_CD;
        return true;
    }
    // This hands back whatever the test stored, -1 by default.
    int DsrChanges(int) const override { return changes; }
};

class DsrHold : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(peer.Ready());
        ASSERT_EQ(device.Open(peer.SlavePath(), true, 9600), TDeviceOpenResult::Ok);
    }

    // The write in a thread of its own: a hold that ignores its time-out is
    // ended by an abort after `patience`, and the test fails instead of hanging.
    bool TimedWrite(const std::string& bytes, int timeoutMs, std::chrono::milliseconds& took, bool& ended,
                    std::chrono::milliseconds patience = 5000ms)
    {
        std::atomic<bool> done{false};
        bool written = false;
        const auto begun = std::chrono::steady_clock::now();
        std::thread writer([&] {
            written = device.Write(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), timeoutMs);
            done = true;
        });
        // The test polls every 5 ms until the write returns or `patience` runs out.
        while (!done && std::chrono::steady_clock::now() - begun < patience)
            std::this_thread::sleep_for(5ms);
        ended = done.load();
        // The abort is only sent for a write stuck past `patience`, so that join returns; `ended`
        // records whether that happened.
        if (!ended)
            device.Abort();
        writer.join();
        // The time is measured after join, so it includes any abort wait.
        took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - begun);
        return written;
    }

    bool WriteText(const std::string& text)
    {
        return device.Write(reinterpret_cast<const uint8_t*>(text.data()), text.size(), 2000);
    }

    PtyPeer peer;
    ModemLinesDevice device;
};

TEST_F(DsrHold, ADsrThatStaysOffEndsTheWriteAtItsTimeOutWithNothingSent)
{
    device.dsr = false;
    std::chrono::milliseconds took{};
    bool ended = false;
    const bool written = TimedWrite("\x02\x81status\x03", 300, took, ended);
    ASSERT_TRUE(ended) << "the write held past its time-out of 300 ms";
    EXPECT_FALSE(written);
    EXPECT_EQ(device.LastFailure().fault, TLineFault::NotReady);
    // The 10 ms below 300 allows for clock and scheduling slack.
    EXPECT_GE(took, 290ms);
    EXPECT_LT(took, 2000ms);
    // An empty peer shows the held frame was never sent, not sent late.
    EXPECT_EQ(peer.Receive(1, 200ms), "");
}

// The printer took the command, then dropped its ready line: its silence has
// that cause.
TEST_F(DsrHold, SilenceWithDsrOffIsNotReady)
{
    uint8_t buffer[16];
    size_t count = 0;
    ASSERT_EQ(device.Read(buffer, sizeof buffer, 50, count), TReadResult::TimedOut);
    // With DSR on, a read time-out carries no known cause.
    EXPECT_FALSE(device.LastFailure().Known());
    device.dsr = false;
    ASSERT_EQ(device.Read(buffer, sizeof buffer, 50, count), TReadResult::TimedOut);
    EXPECT_EQ(device.LastFailure().fault, TLineFault::NotReady);
}

// Asking an FTDI adapter for its modem lines is a request across USB: a DSR
// seen on is not asked for again at every write while the driver's count of
// DSR changes stands still; a change, or a DSR seen off, is always asked.
TEST_F(DsrHold, ADsrSeenOnIsAskedAgainOnlyWhenTheDriverCountsAChange)
{
    device.changes = 0;
    // Any queries made during Open are counted first, so only those from the writes are compared.
    const int atOpen = device.reads;
    for (int i = 0; i < 5; ++i)
        EXPECT_TRUE(WriteText("x"));
    // With the change count standing still, five writes on a DSR seen on make one query between
    // them.
    EXPECT_EQ(device.reads - atOpen, 1);

    device.dsr = false;
    device.changes = 1;
    std::chrono::milliseconds took{};
    bool ended = false;
    EXPECT_FALSE(TimedWrite("y", 100, took, ended));
    ASSERT_TRUE(ended);
    const int whileOff = device.reads;
    // More than three queries during a 100 ms hold show that a DSR seen off is asked for
    // repeatedly.
    EXPECT_GT(whileOff - atOpen, 3);

    device.dsr = true;
    device.changes = 2;
    EXPECT_TRUE(WriteText("z"));
    // The y of the failed write never went out, so the peer sees five x then the z.
    EXPECT_EQ(peer.Receive(6, 500ms), "xxxxxz");
}

TEST_F(DsrHold, DsrComingOnReleasesTheHeldFrame)
{
    device.dsr = false;
    std::thread printer([&] {
        std::this_thread::sleep_for(200ms);
        device.dsr = true;
    });
    std::chrono::milliseconds took{};
    bool ended = false;
    const std::string frame = "\x02\x81status\x03";
    const bool written = TimedWrite(frame, 3000, took, ended);
    printer.join();
    ASSERT_TRUE(ended);
    EXPECT_TRUE(written);
    // 190 ms leaves slack below the 200 ms the printer thread sleeps before raising DSR.
    EXPECT_GE(took, 190ms);
    EXPECT_EQ(peer.Receive(frame.size()), frame);
}

// A pseudo-terminal, like a USB adapter, takes the bytes at once and reports
// its queue empty; the line still needs ten bits a byte, and the answer's
// time may only start once they are out. Serial line or USB device alike.
class WriteOnTheWire : public ::testing::TestWithParam<bool> {};

TEST_P(WriteOnTheWire, LastsTheBytesTimeOnTheLine)
{
    PtyPeer peer;
    ASSERT_TRUE(peer.Ready());
    TSerialDevice device;
    ASSERT_EQ(device.Open(peer.SlavePath(), GetParam(), 1200), TDeviceOpenResult::Ok);
    const std::string frame(72, 'x');   // 600 ms at 1200 bit/s
    std::string received;
    std::thread reader([&] { received = peer.Receive(frame.size()); });
    const auto begun = std::chrono::steady_clock::now();
    const bool written = device.Write(reinterpret_cast<const uint8_t*>(frame.data()), frame.size(), 5000);
    const auto took = std::chrono::steady_clock::now() - begun;
    reader.join();
    EXPECT_TRUE(written);
    EXPECT_EQ(received, frame);
    // At least 600 ms means the write waited out the 72 bytes at ten bits each, 720 bits at 1200
    // bit/s.
    EXPECT_GE(took, 600ms);
}

// A handshake byte is done once the device has it; a frame written after it
// waits for its time on the line as well, so an answer's time still starts
// only once the frame is out.
TEST_P(WriteOnTheWire, AHandshakeGoesAheadAndTheNextFrameWaitsBehindIt)
{
    PtyPeer peer;
    ASSERT_TRUE(peer.Ready());
    TSerialDevice device;
    ASSERT_EQ(device.Open(peer.SlavePath(), GetParam(), 1200), TDeviceOpenResult::Ok);
    const std::string handshake(12, '\x06');  // 100 ms at 1200 bit/s
    const std::string frame(12, 'x');           // 100 ms more
    std::string received;
    std::thread reader([&] { received = peer.Receive(handshake.size() + frame.size()); });
    const auto begun = std::chrono::steady_clock::now();
    EXPECT_TRUE(device.WriteAhead(reinterpret_cast<const uint8_t*>(handshake.data()), handshake.size(), 5000));
    // WriteAhead returns well before its handshake's 100 ms on the line.
    EXPECT_LT(std::chrono::steady_clock::now() - begun, 60ms);
    EXPECT_TRUE(device.Write(reinterpret_cast<const uint8_t*>(frame.data()), frame.size(), 5000));
    // 200 ms covers the handshake plus the frame, so the frame's wait started behind the
    // handshake's.
    EXPECT_GE(std::chrono::steady_clock::now() - begun, 200ms);
    reader.join();
    EXPECT_EQ(received, handshake + frame);
}

TEST_P(WriteOnTheWire, AbortEndsTheWaitForTheLine)
{
    PtyPeer peer;
    ASSERT_TRUE(peer.Ready());
    TSerialDevice device;
    ASSERT_EQ(device.Open(peer.SlavePath(), GetParam(), 1200), TDeviceOpenResult::Ok);
    const std::string frame(613, 'x');   // 5.1 s at 1200 bit/s
    std::thread reader([&] { peer.Receive(frame.size()); });
    std::thread aborter([&] {
        std::this_thread::sleep_for(100ms);
        device.Abort();
    });
    const auto begun = std::chrono::steady_clock::now();
    const bool written = device.Write(reinterpret_cast<const uint8_t*>(frame.data()), frame.size(), 20000);
    const auto took = std::chrono::steady_clock::now() - begun;
    aborter.join();
    reader.join();
    EXPECT_FALSE(written);
    // 5000 ms is under the 5.1 s the frame needs, so the abort must have cut the wait short.
    EXPECT_LT(took, 5000ms);
}

// Parameter true runs as the serial-line kind and false as the USB kind; the names reflect that.
INSTANTIATE_TEST_SUITE_P(Devices, WriteOnTheWire, ::testing::Values(true, false),
                         [](const auto& info) { return std::string(info.param ? "SerialLine" : "UsbDevice"); });

TEST(SerialDevice, UsbDeviceGetsRawModeButNoLineSettings)
{
    PtyPeer peer;
    ASSERT_TRUE(peer.Ready());
    termios before = peer.LineSettings();
    cfsetispeed(&before, B4800);
    cfsetospeed(&before, B4800);
    // The slave is set to 4800 first, so a speed change by Open would be visible.
    ASSERT_EQ(::tcsetattr(peer.Master(), TCSANOW, &before), 0);

    TSerialDevice device;
    ASSERT_EQ(device.Open(peer.SlavePath(), false, 115200), TDeviceOpenResult::Ok);
    termios t = peer.LineSettings();
    // It is still 4800 although 115200 was asked for, so the USB kind leaves the speed alone.
    EXPECT_EQ(cfgetospeed(&t), static_cast<speed_t>(B4800));
    EXPECT_FALSE(t.c_lflag & (ICANON | ECHO | ISIG | IEXTEN));
    EXPECT_FALSE(t.c_iflag & (IXON | IXOFF | ICRNL | ISTRIP));
    EXPECT_FALSE(t.c_oflag & OPOST);
}

// An ordinal passed to BitsPerSecondFor, with the rate and termios speed constant expected from
// it.
struct BaudCase {
    int ordinal;
    int bitsPerSecond;
    speed_t speed;
};

class SerialLineSettings : public ::testing::TestWithParam<BaudCase> {};

TEST_P(SerialLineSettings, OpenPutsTheLineInRaw8N1AtTheSpeed)
{
    const BaudCase& c = GetParam();
    EXPECT_EQ(BitsPerSecondFor(c.ordinal), c.bitsPerSecond);

    PtyPeer peer;
    ASSERT_TRUE(peer.Ready());
    termios dirty = peer.LineSettings();
    // Parity, two stop bits, hardware and software flow control, CR translation, canonical mode
    // and echo are turned on, so Open must clear each one.
    dirty.c_cflag |= PARENB | CSTOPB | CRTSCTS;
    dirty.c_iflag |= IXON | IXOFF | ICRNL;
    dirty.c_lflag |= ICANON | ECHO;
    ASSERT_EQ(::tcsetattr(peer.Master(), TCSANOW, &dirty), 0);

    TSerialDevice device;
    ASSERT_EQ(device.Open(peer.SlavePath(), true, BitsPerSecondFor(c.ordinal)), TDeviceOpenResult::Ok);
    termios t = peer.LineSettings();
    EXPECT_EQ(cfgetospeed(&t), c.speed);
    EXPECT_EQ(cfgetispeed(&t), c.speed);
    EXPECT_EQ(t.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
    EXPECT_FALSE(t.c_cflag & (PARENB | CSTOPB | CRTSCTS));
    EXPECT_TRUE(t.c_cflag & CLOCAL);
    EXPECT_TRUE(t.c_cflag & CREAD);
    EXPECT_FALSE(t.c_iflag & (IXON | IXOFF | ICRNL));
    EXPECT_FALSE(t.c_lflag & (ICANON | ECHO));
    // With VMIN and VTIME both 0, a non-canonical read returns at once with whatever is there.
    EXPECT_EQ(t.c_cc[VMIN], 0);
    EXPECT_EQ(t.c_cc[VTIME], 0);
}

// Ordinals 0 to 7 map to the rates in ascending order; 8, -1 and 99 all fall back to 19200.
INSTANTIATE_TEST_SUITE_P(BaudRates, SerialLineSettings, ::testing::Values(
    BaudCase{0, 1200, B1200},
    BaudCase{1, 2400, B2400},
    BaudCase{2, 4800, B4800},
    BaudCase{3, 9600, B9600},
    BaudCase{4, 19200, B19200},
    BaudCase{5, 38400, B38400},
    BaudCase{6, 57600, B57600},
    BaudCase{7, 115200, B115200},
    BaudCase{8, 19200, B19200},
    BaudCase{-1, 19200, B19200},
    BaudCase{99, 19200, B19200}),
    kelt::testing::NamedBy([](const BaudCase& c) { return c.bitsPerSecond; }));

class MissingDevice : public ::testing::TestWithParam<std::string> {};

// A path starting with "@/" is rebased into the temp folder. The cases are an empty path, a
// missing node, and a path that runs through a regular file.
TEST_P(MissingDevice, IsNotFound)
{
    test::TempFolder folder;
    // The plain file makes "@/plain/ttyS0" pass through something that is not a directory.
    std::ofstream(folder / "plain") << "not a device";
    std::string path = GetParam();
    if (path.rfind("@/", 0) == 0)
        path = folder / path.substr(2);

    TSerialDevice device;
    EXPECT_EQ(device.Open(path, true, 9600), TDeviceOpenResult::NotFound);
    EXPECT_FALSE(device.IsOpen());
}

INSTANTIATE_TEST_SUITE_P(Paths, MissingDevice, ::testing::Values(
    std::string(""),
    std::string("@/ttyS99"),
    std::string("@/plain/ttyS0")),
    kelt::testing::NamedBy([](const std::string& path) { return path; }));

} // namespace
} // namespace kelt
