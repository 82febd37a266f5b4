// The host's parser of the printer's answers fed arbitrary bytes in arbitrary
// cuts, the way the comm thread feeds it: one buffer, restarted between
// frames, a frame moved to the front when the buffer is full. The first bytes
// of the input choose the cuts and which handshake writes fail.

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "link/answer_parser.h"
#include "link/frame_format.h"

namespace {

class TLine : public kelt::TAnswerParser::Listener {
public:
    explicit TLine(uint8_t writeFailures) : writeFailures_(writeFailures) {}
    void Notify(uint32_t) override {}
    bool WriteHandshake(uint8_t) override
    {
        const bool ok = (writeFailures_ & 1) == 0;
        writeFailures_ = static_cast<uint8_t>(writeFailures_ >> 1 | writeFailures_ << 7);
        return ok;
    }

private:
    uint8_t writeFailures_;
};

void Check(bool condition)
{
    if (!condition)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 4)
        return 0;
    const uint8_t sentSequence = data[0];
    const uint8_t cutSeed = data[1];
    TLine line(data[2]);
    data += 3;
    size -= 3;

    kelt::TAnswerParser parser(line);
    parser.SetSentSequence(sentSequence);
    std::array<uint8_t, 8192> buffer{};
    size_t fill = 0;
    size_t offset = 0;
    unsigned cut = cutSeed;
    while (offset < size) {
        cut = cut * 1103515245u + 12345u;
        size_t n = std::min<size_t>(1 + (cut >> 16) % 97, size - offset);
        if (fill == buffer.size()) {
            const size_t start = parser.FrameStart();
            if (start == 0)
                return 0;  // one frame longer than the buffer: the comm thread gives up too
            std::memmove(buffer.data(), buffer.data() + start, fill - start);
            fill -= start;
            parser.FrameMovedToFront();
        }
        n = std::min(n, buffer.size() - fill);
        std::memcpy(buffer.data() + fill, data + offset, n);
        const size_t from = fill;
        fill += n;
        offset += n;
        switch (parser.Parse(buffer.data(), from, n)) {
        case kelt::TAnswerParser::Result::Finished: {
            // A finished answer is a whole frame of ours with a good checksum.
            Check(parser.FrameStart() < parser.FrameEnd() && parser.FrameEnd() <= fill);
            const std::string frame(reinterpret_cast<const char*>(buffer.data()) + parser.FrameStart(),
                                    parser.FrameEnd() - parser.FrameStart());
            Check(frame.size() >= 8 && static_cast<uint8_t>(frame[0]) == kelt::STX);
            Check(static_cast<uint8_t>(frame[1]) == sentSequence);
            Check(kelt::ParseChecksumDigits(frame.substr(frame.size() - 4)) ==
                  kelt::FrameChecksum(frame.substr(0, frame.size() - 4)));
            Check(!parser.Fields().empty());
            return 0;
        }
        case kelt::TAnswerParser::Result::GaveUp:
            Check(parser.RefusedAnswers() == kelt::TAnswerParser::kDefaultRefusalLimit);
            return 0;
        case kelt::TAnswerParser::Result::Continue:
            break;
        }
        parser.TakeLife();
        if (parser.BetweenFrames())
            fill = 0;
    }
    return 0;
}
