/*
 * Posts messages through TChannel and checks what its reader finds, how long a blocked post or
 * wait lasts, and when a message is refused. A channel holds one message at a time: a post fills
 * the fields and sets the event, and the next post has to wait until the event is reset. Two
 * channel objects opened with the same mutex and event names share that one slot. The timing
 * checks use a steady clock and leave some slack on both sides.
 */
#include <gtest/gtest.h>

#include <future>
#include <thread>

#include "suite/Channel.h"
#include "tests/platform/ProcessTestKit.h"
#include "suite/WideText.h"

using namespace suite;
using testing_support::ElapsedMs;
using testing_support::ForkChild;
using testing_support::TPrivateRuntimeFolder;
using testing_support::TSleepers;
using Clock = std::chrono::steady_clock;

namespace {

// The thread is detached and keeps a reference, so the channel has to outlive the delay. The
// callers see to this by following up with a post or a WaitRead that lasts until the reset.
void ClearLater(TChannel& channel, int ms) {
  std::thread([&channel, ms] {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    channel.ResetEvent();
  }).detach();
}

}  // namespace

TEST(Channel, APostRetriesEveryFiftyMillisecondsAHundredTimesThenGivesUp) {
  TPrivateRuntimeFolder folder;
  const int32_t self = platform::CurrentProcessId();
  TChannel tools(nullptr, kToolsChannelMutex, kToolsChannelEvent, true);
  auto start = Clock::now();
  ASSERT_TRUE(tools.PostTo(ccCommand, self));
  EXPECT_LT(ElapsedMs(start), 50);
  EXPECT_TRUE(tools.IsSet());

  // Freed after 300 ms: the waiting post goes through then.
  ClearLater(tools, 300);
  // With a try every 50 ms, a slot freed at 300 ms is taken after about six tries.
  start = Clock::now();
  ASSERT_TRUE(tools.PostTo(ccHide, self));
  EXPECT_GE(ElapsedMs(start), 290);
  EXPECT_LT(ElapsedMs(start), 1500);
  EXPECT_EQ(tools.GetCode(), ccHide);

  // Never freed: the post gives up after 100 tries (about 5 s) and so does
  // a sender waiting for the message to be read.
  auto waitRead = std::async(std::launch::async, [&] {
    // A second object on the same names waits for the message that was posted through the first
    // one.
    TChannel other(nullptr, kToolsChannelMutex, kToolsChannelEvent, true);
    const auto begin = Clock::now();
    const bool read = other.WaitRead();
    return std::make_pair(read, ElapsedMs(begin));
  });
  start = Clock::now();
  EXPECT_FALSE(tools.PostParam(1, ccCommand, self));
  const int64_t postMs = ElapsedMs(start);
  EXPECT_GE(postMs, 4900);
  EXPECT_LT(postMs, 8000);
  EXPECT_EQ(tools.GetCode(), ccHide) << "the slot keeps the unread message";
  // The other waiter is joined before the slot is cleared below, otherwise that reset could let
  // its WaitRead succeed.
  const auto [read, waitMs] = waitRead.get();
  EXPECT_FALSE(read);
  EXPECT_GE(waitMs, 4900);

  ClearLater(tools, 200);
  EXPECT_TRUE(tools.WaitRead());
}

TEST(Channel, NothingIsPostedToAnEndedProgramAndItsUnreadMessageIsCleared) {
  TPrivateRuntimeFolder folder;
  TSleepers live(2);
  live.End(1);
  const int32_t target = live[0], gone = live[1];
  TChannel tools(nullptr, kToolsChannelMutex, kToolsChannelEvent, true);

  auto start = Clock::now();
  EXPECT_FALSE(tools.PostTo(ccCommand, 0));
  EXPECT_FALSE(tools.PostTo(ccCommand, gone));
  EXPECT_LT(ElapsedMs(start), 50);
  EXPECT_FALSE(tools.IsSet());

  // A message for a program that ended before reading it.
  tools.SetToolID(gone);
  // The fields are set by hand because PostTo refuses an ended program.
  tools.SetCode(ccCommand);
  tools.SetEvent();
  start = Clock::now();
  EXPECT_TRUE(tools.PostText(ccCommand, target, "Open(a.pbs)"));
  EXPECT_LT(ElapsedMs(start), 50);
  EXPECT_EQ(tools.GetToolID(), target);
  EXPECT_EQ(tools.GetText(), "Open(a.pbs)");

  // On the browser channel the reader is the main browser.
  TChannel browser(nullptr, kBrowserChannelMutex, kBrowserChannelEvent, true);
  int32_t molvo = 0;
  // The lookup captures by reference, so assigning molvo changes the reader at once; 0 stands for
  // no reader, even though target itself is still running.
  browser.SetReaderLookup([&] { return molvo; });
  EXPECT_FALSE(browser.PostParam(caAccepted, ccAnswer, target));
  molvo = target;
  EXPECT_TRUE(browser.PostParam(caAccepted, ccAnswer, target));
  molvo = 0;
  EXPECT_TRUE(browser.ClearIfReaderGone());
  EXPECT_FALSE(browser.IsSet());
}

TEST(Channel, FieldsAndTexts) {
  TPrivateRuntimeFolder folder;
  const int32_t self = platform::CurrentProcessId();
  TChannel browser(nullptr, kBrowserChannelMutex, kBrowserChannelEvent, true);
  browser.SetReaderLookup([self] { return self; });
  browser.SetOwnID(self);

  // Code 9 after an answer: the parameter keeps the answer's value.
  ASSERT_TRUE(browser.PostParam(caBusy, ccAnswer, self));
  // A reset frees the slot but leaves the fields, which is why caBusy is still there after a Post
  // without a parameter.
  browser.ResetEvent();
  ASSERT_TRUE(browser.Post(ccToolActivated));
  EXPECT_EQ(browser.GetCode(), ccToolActivated);
  EXPECT_EQ(browser.GetToolID(), self);
  EXPECT_EQ(browser.GetParam(), caBusy);
  browser.ResetEvent();

  const std::string longText = "Open(" + std::string(300, 'x') + ")";
  ASSERT_TRUE(browser.PostSenderText(ccTextMessage, 77, self, longText));
  EXPECT_EQ(browser.GetSenderID(), 77);
  // The text has 5 + 300 + 1 = 306 characters, of which a post keeps 260.
  EXPECT_EQ(browser.GetText(), longText.substr(0, 260));
  browser.ResetEvent();

  // A text field without any zero is read as its first 313 characters.
  for (char16_t& unit : browser.Block()->Text) unit = u'y';
  EXPECT_EQ(browser.GetText(), std::string(313, 'y'));
}
