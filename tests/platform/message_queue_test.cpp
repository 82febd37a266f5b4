/*
 * Drives TMessageWindow, a queue of uint32_t messages handed one at a time to a procedure on the
 * thread that dispatches. Posts may come from any thread. DispatchOne waits up to a timeout for
 * one message, while DispatchPending handles what is queued when it starts and returns how many it
 * ran. The tests cover order across threads, dispatch nested inside a handler, handler exceptions
 * routed to an error reporter, and a notifier that Post calls.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <thread>
#include <vector>

#include "platform/message_queue.h"

using namespace kelt;
using namespace std::chrono_literals;

TEST(MessageWindow, DispatchesInPostingOrderOneAtATime)
{
    std::vector<uint32_t> seen;
    // Only the dispatching main thread touches seen, so it needs no lock even though another
    // thread posts.
    TMessageWindow window([&](uint32_t m) { seen.push_back(m); });
    std::thread poster([&] {
        for (uint32_t m = 0; m < 1000; ++m)
            window.Post(m);
    });
    // Each DispatchOne call may wait up to 2 s for the poster, and returns false only if nothing
    // arrives in that time.
    while (seen.size() < 1000)
        ASSERT_TRUE(window.DispatchOne(2s));
    poster.join();
    for (uint32_t m = 0; m < 1000; ++m)
        ASSERT_EQ(seen[m], m);
    // Once all 1000 are handled, a short wait must find the queue empty.
    EXPECT_FALSE(window.DispatchOne(10ms)) << "nothing left";
}

TEST(MessageWindow, NestedDispatchInsideAHandlerKeepsTheOrder)
{
    std::vector<uint32_t> seen;
    TMessageWindow window;
    window.SetProcedure([&](uint32_t m) {
        seen.push_back(m);
        if (m == 1)
            window.DispatchPending();  // a synchronous wait inside a handler
    });
    for (uint32_t m : {1u, 2u, 3u})
        window.Post(m);
    // The outer call counts only message 1: messages 2 and 3 were run by the nested call inside
    // its handler, still in posting order.
    EXPECT_EQ(window.DispatchPending(), 1);
    EXPECT_EQ(seen, (std::vector<uint32_t>{1, 2, 3}));
}

TEST(MessageWindow, HandlerExceptionIsReportedAndTheQueueGoesOn)
{
    std::vector<std::string> reports;
    std::vector<uint32_t> seen;
    TMessageWindow window([&](uint32_t m) {
        seen.push_back(m);
        if (m == 7)
            throw std::runtime_error("No se pudo escribir archivo");
    });
    window.SetErrorReporter([&](const std::string& what) { reports.push_back(what); });
    window.Post(7);
    window.Post(8);
    // The message whose handler threw still counts. Its what() text goes to the reporter instead
    // of escaping from DispatchPending.
    EXPECT_EQ(window.DispatchPending(), 2);
    EXPECT_EQ(seen, (std::vector<uint32_t>{7, 8}));
    EXPECT_EQ(reports, (std::vector<std::string>{"No se pudo escribir archivo"}));
}

TEST(MessageWindow, PostNotifierRunsOnThePostingThread)
{
    TMessageWindow window([](uint32_t) {});
    std::thread::id notifiedOn;
    // The notifier runs inside Post, so it records the poster thread's id, not the test thread's.
    window.SetPostNotifier([&] { notifiedOn = std::this_thread::get_id(); });
    std::thread poster([&] { window.Post(1); });
    const auto posterId = poster.get_id();
    poster.join();
    EXPECT_EQ(notifiedOn, posterId);
    // No one dispatched, so the posted message is still queued.
    EXPECT_EQ(window.Pending(), 1u);
}

// What a handler's work causes to be posted waits for the next turn, so an
// owner whose peers answer as fast as it dispatches still gets back to its
// own event loop.
TEST(MessageWindow, DispatchPendingLeavesWhatIsPostedMeanwhile)
{
    std::vector<uint32_t> seen;
    TMessageWindow window;
    window.SetProcedure([&](uint32_t m) {
        seen.push_back(m);
        window.Post(m + 1);
    });
    window.Post(1);
    window.Post(10);
    // Only 1 and 10 were queued when the call began, so only they are run.
    EXPECT_EQ(window.DispatchPending(), 2);
    EXPECT_EQ(seen, (std::vector<uint32_t>{1, 10}));
    // Messages 2 and 11, posted by the handlers, stay queued for the next call.
    EXPECT_EQ(window.Pending(), 2u);
}
