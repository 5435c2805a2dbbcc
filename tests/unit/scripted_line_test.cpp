// The scripted line is the line of most kit tests; these pin the behaviour they rely on.
#include "tests/support/scripted_line.h"

#include <poll.h>

#include <gtest/gtest.h>

#include "tests/support/pty_pair.h"

namespace hw {
namespace {

// The timeout of 0 asks for the state right now without waiting. A hang-up or error also makes
// poll return 1, not only waiting data.
bool Readable(int fd) {
    pollfd p{fd, POLLIN, 0};
    return ::poll(&p, 1, 0) == 1;
}

TEST(ScriptedLine, PollFdIsReadableExactlyWhileInputIsQueuedOrCarrierIsDown) {
    test::ScriptedLine line;
    int16_t word = 0;
    ASSERT_TRUE(line.Open(1, word, true));
    EXPECT_EQ(word, 0x1954);
    EXPECT_FALSE(Readable(line.PollFd()));
    line.Feed("2\r");
    EXPECT_TRUE(Readable(line.PollFd()));
    EXPECT_EQ(line.ReadByte(), '2');
    EXPECT_TRUE(Readable(line.PollFd()));
    EXPECT_EQ(line.ReadByte(), '\r');
    // An empty queue gives -1 at once instead of blocking.
    EXPECT_EQ(line.ReadByte(), -1);
    EXPECT_FALSE(Readable(line.PollFd()));
    line.DropCarrier();
    // Nothing is queued here, yet the descriptor turns readable, so a loop sleeping in poll wakes
    // up and can notice the loss.
    EXPECT_TRUE(Readable(line.PollFd()));
    EXPECT_TRUE(line.TakeCarrierNotice());
    // The notice is handed out once; the second call finds it already taken.
    EXPECT_FALSE(line.TakeCarrierNotice());
}

TEST(ScriptedLine, CarrierCutInsideAWriteDeliversOnlyTheBytesBeforeIt) {
    test::ScriptedLine line;
    int16_t word = 0;
    line.Open(1, word, false);
    line.CutCarrierAfter(5);
    line.Write("abc");
    line.Write("defgh");
    line.Write("ijk");
    // "abc" uses 3 of the 5 bytes, "defgh" is cut to "de", and "ijk" leaves no entry at all.
    EXPECT_EQ(line.writes(), (std::vector<std::string>{"abc", "de"}));
    EXPECT_TRUE(line.CarrierLost());
    EXPECT_TRUE(line.TakeCarrierNotice());
    EXPECT_FALSE(line.DataWaiting());
}

TEST(PtyPair, BytesCrossBothWaysAndClosingTheMasterHangsUpTheSlave) {
    test::PtyPair pty;
    ASSERT_EQ(::write(pty.slave(), "hi", 2), 2);
    EXPECT_EQ(pty.ReadMasterUntil("hi"), "hi");
    pty.CloseMaster();
    pollfd p{pty.slave(), POLLIN, 0};
    ASSERT_EQ(::poll(&p, 1, 1000), 1);
    // POLLHUP is reported although only POLLIN was asked for.
    EXPECT_TRUE(p.revents & POLLHUP);
}

}  // namespace
}  // namespace hw
