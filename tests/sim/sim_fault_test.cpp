// The --fault text form and how armed faults count commands.

#include <gtest/gtest.h>

#include "case_name.h"

#include "sim/fault_plan.h"
#include "sim/sim_fault.h"

namespace kelt {
namespace {

struct FaultTextCase {
    const char* text;
    std::vector<TSimFault> faults;
};

class FaultTextTest : public ::testing::TestWithParam<FaultTextCase> {};

TEST_P(FaultTextTest, Reads)
{
    std::string error;
    auto faults = ParseFaults(GetParam().text, error);
    ASSERT_TRUE(faults) << error;
    EXPECT_EQ(*faults, GetParam().faults);
}

INSTANTIATE_TEST_SUITE_P(Lists, FaultTextTest, ::testing::Values(
    FaultTextCase{"badsum", {{TFaultKind::BadChecksum, 1, 0, 0}}},
    FaultTextCase{"nak=3", {{TFaultKind::Nak, 3, 0, 0}}},
    FaultTextCase{"silent=*", {{TFaultKind::Silent, kUntilCleared, 0, 0}}},
    FaultTextCase{"acksilent,stale=2", {{TFaultKind::AckSilent, 1, 0, 0}, {TFaultKind::Stale, 2, 0, 0}}},
    FaultTextCase{"chunk=1:5", {{TFaultKind::Chunk, 1, 1, 5}}},
    FaultTextCase{"dc2=4000:500:*", {{TFaultKind::Dc2, kUntilCleared, 4000, 500}}},
    FaultTextCase{"badsum=1,nak=1,silent,stale,chunk=1:5,dc2=4000:500,intermediate=7000:3000",
                  {{TFaultKind::BadChecksum, 1, 0, 0}, {TFaultKind::Nak, 1, 0, 0},
                   {TFaultKind::Silent, 1, 0, 0}, {TFaultKind::Stale, 1, 0, 0},
                   {TFaultKind::Chunk, 1, 1, 5}, {TFaultKind::Dc2, 1, 4000, 500},
                   {TFaultKind::Intermediate, 1, 7000, 3000}}},
    FaultTextCase{"garbled=2,noise=2000:200", {{TFaultKind::Garbled, 2, 0, 0}, {TFaultKind::Noise, 1, 2000, 200}}}),
    kelt::testing::NamedBy([](const FaultTextCase& c) { return c.text; }));

TEST(FaultText, WritesWhatItReads)
{
    std::string error;
    for (const char* text : {"badsum=2", "chunk=4:10:*", "intermediate=6000:3000:1"}) {
        auto faults = ParseFaults(text, error);
        ASSERT_TRUE(faults && faults->size() == 1) << text;
        EXPECT_EQ(FaultText(faults->front()), text);
    }
}

class BadFaultTextTest : public ::testing::TestWithParam<const char*> {};

TEST_P(BadFaultTextTest, IsRefusedWithAMessage)
{
    std::string error;
    EXPECT_FALSE(ParseFaults(GetParam(), error));
    EXPECT_FALSE(error.empty());
}

INSTANTIATE_TEST_SUITE_P(Texts, BadFaultTextTest, ::testing::Values(
    "", "nak,", "loud", "nak=0", "nak=-1", "nak=x", "nak=1:2", "chunk", "chunk=1",
    "chunk=0:5", "chunk=a:5", "dc2=100:0", "dc2=100:10:0", "intermediate=1:2:3:4", "garbled=1:2",
    "noise=100:0"),
    kelt::testing::NamedBy([](const char* text) { return text; }));

TEST(FaultPlan, CountedFaultsClearAndStandingOnesStay)
{
    TFaultPlan plan;
    plan.Arm({TFaultKind::Nak, 2, 0, 0});
    plan.Arm({TFaultKind::Chunk, kUntilCleared, 4, 10});
    for (int i = 0; i < 2; ++i) {
        auto faults = plan.TakeForCommand();
        EXPECT_TRUE(faults.nak) << i;
        EXPECT_EQ(faults.chunkBytes, 4);
    }
    auto third = plan.TakeForCommand();
    EXPECT_FALSE(third.nak);
    EXPECT_EQ(third.chunkBytes, 4);
    plan.Clear(TFaultKind::Chunk);
    EXPECT_EQ(plan.TakeForCommand().chunkBytes, 0);
}

TEST(FaultPlan, ArmingAKindAgainReplacesIt)
{
    TFaultPlan plan;
    plan.Arm({TFaultKind::Dc2, kUntilCleared, 4000, 500});
    plan.Arm({TFaultKind::Dc2, 1, 100, 50});
    auto faults = plan.TakeForCommand();
    ASSERT_TRUE(faults.work);
    EXPECT_EQ(faults.work->totalMs, 100);
    EXPECT_FALSE(plan.TakeForCommand().work);
}

} // namespace
} // namespace kelt
