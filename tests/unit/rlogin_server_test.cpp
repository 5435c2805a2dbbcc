// The door server's pieces on their own: the rlogin handshake, LHALL.SRV, the board a
// secret names, the caller record made from them, the node pool and the drop files
// written for an entry's child.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "app/node_pool.h"
#include "app/rlogin_handshake.h"
#include "app/rlogin_server.h"
#include "app/served_child.h"
#include "app/server_file.h"
#include "kit/core/hngwrk.h"
#include "kit/dropfiles/door_sys.h"
#include "kit/dropfiles/putsys.h"
#include "tests/support/door_rig.h"
#include "tests/support/drop_door.h"

namespace lhall {
namespace {

// Builds the bytes a client sends: one leading NUL, then each field closed by a NUL. Two fields
// "a" and "b" give five bytes. The first NUL is made by count, since a "\0" literal would
// construct an empty string.
std::string Fields(std::initializer_list<std::string> fields) {
    std::string out(1, '\0');
    for (const std::string& f : fields) out += f + '\0';
    return out;
}

TEST(RloginHandshake, ParsesFieldsAndRefusesWhatBreaksTheBounds) {
    using State = HandshakeParser::State;
    struct Case {
        std::string name, bytes;
        State want;
        HandshakeFault fault;
        RloginHandshake fields;
    };
    // The limit of 256 bytes applies to a field without its closing NUL. The third field is split
    // at its first slash, so "xtrn=3/38400/x" gives type "xtrn=3" and speed "38400/x". Input that
    // merely stops early is no fault: the parser asks for more.
    const Case kCases[] = {
        {"rfc handshake", Fields({"jane", "secret", "ansi-bbs/38400"}), State::Complete,
         HandshakeFault::None, {"jane", "secret", "ansi-bbs", "38400"}},
        {"no speed", Fields({"jane", "secret", "vt100"}), State::Complete, HandshakeFault::None,
         {"jane", "secret", "vt100", ""}},
        {"empty fields", Fields({"", "", ""}), State::Complete, HandshakeFault::None, {}},
        {"speed after the first slash", Fields({"a", "b", "xtrn=3/38400/x"}), State::Complete,
         HandshakeFault::None, {"a", "b", "xtrn=3", "38400/x"}},
        {"256 bytes is a field", Fields({std::string(256, 'n'), "s", "t"}), State::Complete,
         HandshakeFault::None, {std::string(256, 'n'), "s", "t", ""}},
        {"257 bytes is not", Fields({std::string(257, 'n'), "s", "t"}), State::Refused,
         HandshakeFault::FieldTooLong, {}},
        {"the terminal field too", Fields({"a", "b", std::string(257, 't')}), State::Refused,
         HandshakeFault::FieldTooLong, {}},
        {"no NUL first", "jane", State::Refused, HandshakeFault::NoLeadingNul, {}},
        {"cut short", Fields({"jane", "secret"}), State::More, HandshakeFault::None, {}},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        // Whole, and one byte at a time: the state survives every split.
        for (bool split : {false, true}) {
            HandshakeParser parser;
            State state = State::More;
            std::size_t taken = 0, consumed = 0;
            if (split) {
                // Feeding stops as soon as the parser has decided, so a refused handshake gets no
                // further bytes.
                for (std::size_t i = 0; i < c.bytes.size() && state == State::More; ++i) {
                    state = parser.Feed(std::string_view(c.bytes).substr(i, 1), consumed);
                    // Feed reports what it took in that one call, so the split run has to add the
                    // counts up to compare with the whole length.
                    taken += consumed;
                }
            } else {
                state = parser.Feed(c.bytes, taken);
            }
            EXPECT_EQ(state, c.want);
            EXPECT_EQ(parser.fault(), c.fault);
            // Fields are read from a completed handshake alone; the refused and unfinished rows
            // end here.
            if (state != State::Complete) continue;
            EXPECT_EQ(taken, c.bytes.size());
            const RloginHandshake h = parser.Result();
            EXPECT_EQ(h.clientUser, c.fields.clientUser);
            EXPECT_EQ(h.serverUser, c.fields.serverUser);
            EXPECT_EQ(h.terminalType, c.fields.terminalType);
            EXPECT_EQ(h.speed, c.fields.speed);
        }
    }
}

TEST(RloginHandshake, ReadingTakesNothingPastTheLastNul) {
    int sv[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, sv), 0);
    // The "1\r" stands for keys typed right behind the handshake. They belong to whoever reads the
    // socket next, so the reader must leave them in it.
    const std::string sent = Fields({"jane", "secret", "ansi/9600"}) + "1\r";
    ASSERT_EQ(::write(sv[1], sent.data(), sent.size()), static_cast<ssize_t>(sent.size()));
    // Starts at a value other than None, so the check below proves that success sets it.
    HandshakeFault fault = HandshakeFault::TimedOut;
    const std::optional<RloginHandshake> h = ReadHandshake(sv[0], kHandshakeMs, fault);
    ASSERT_TRUE(h);
    EXPECT_EQ(fault, HandshakeFault::None);
    EXPECT_EQ(h->terminalType, "ansi");
    char rest[8] = {};
    // Exactly the two bytes behind the last NUL are still in the socket.
    EXPECT_EQ(::read(sv[0], rest, sizeof rest), 2);
    EXPECT_EQ(std::string(rest, 2), "1\r");

    ::close(sv[1]);  // the client leaves before the end
    // With the peer's end closed and nothing left to read, the result is Closed, told apart from a
    // timeout.
    EXPECT_FALSE(ReadHandshake(sv[0], kHandshakeMs, fault));
    EXPECT_EQ(fault, HandshakeFault::Closed);
    ::close(sv[0]);
}

TEST(ServerFile, ReadsRangeBoardsAndAllowLines) {
    // The text mixes what the parser has to tolerate: CR LF ends, blanks around a secret, a quoted
    // tag containing a comma, and the words "allow" and "secret-first" in other letter cases.
    const ServerFile f = ParseServerFile(
        "100-119\r\n"
        "FB, s3cret ,60,50,rfc\r\n"
        "\"Game, Server\",key,30,20,Secret-First\r\n"
        "allow,192.0.2.7\r\n"
        "ALLOW,2001:db8::1\r\n");
    EXPECT_EQ(f.firstNode, 100);
    EXPECT_EQ(f.lastNode, 119);
    ASSERT_EQ(f.boards.size(), 2u);
    EXPECT_EQ(f.boards[0].tag, "FB");
    EXPECT_EQ(f.boards[0].secret, "s3cret");
    EXPECT_EQ(f.boards[0].minutes, 60);
    EXPECT_EQ(f.boards[0].level, 50);
    EXPECT_EQ(f.boards[0].order, SecretOrder::Rfc);
    EXPECT_EQ(f.boards[1].tag, "Game, Server");
    EXPECT_EQ(f.boards[1].order, SecretOrder::SecretFirst);
    EXPECT_EQ(f.allowed, (std::vector<std::string>{"192.0.2.7", "2001:db8::1"}));

    EXPECT_TRUE(PeerAllowed(f, "192.0.2.7"));
    // Addresses are compared by value rather than by spelling: an IPv4 address mapped into IPv6
    // matches its plain form, and "2001:db8:0::1" matches "2001:db8::1".
    EXPECT_TRUE(PeerAllowed(f, "::ffff:192.0.2.7"));
    EXPECT_TRUE(PeerAllowed(f, "2001:db8:0::1"));
    EXPECT_FALSE(PeerAllowed(f, "192.0.2.8"));
    EXPECT_FALSE(PeerAllowed(f, ""));
    // Without a single allow line any peer is let in; the first such line turns the list into a
    // restriction.
    EXPECT_TRUE(PeerAllowed(ParseServerFile("1-1\nA,b,1,1,rfc\n"), "203.0.113.9"));
}

TEST(ServerFile, RefusesABadFileSayingWhyWithoutItsSecrets) {
    struct Case {
        std::string_view name, text, why;
    };
    // These messages may end up where others read them, so none repeats a secret. An unquoted
    // comma splits "se,cret" and pushes "cret" into the minutes column, and the message therefore
    // names the item without quoting it. Where the range is missing, just the first item "A" is
    // quoted, not the row with its secret. A secret shared by two boards is refused because the
    // secret is what picks the board.
    const Case kCases[] = {
        {"no range", "A,b,1,1,rfc\n", "line 1 must be the node range first-last (say 100-119), not \"A\""},
        {"range backwards", "9-1\nA,b,1,1,rfc\n", "line 1 must be the node range first-last (say 100-119), not \"9-1\""},
        {"node 0", "0-3\nA,b,1,1,rfc\n", "line 1 must be the node range first-last (say 100-119), not \"0-3\""},
        {"no boards", "1-2\n", "no board is named"},
        {"short row", "1-2\nA,b,1,1\n", "a board row ends before its five items (tag,secret,minutes,level,order)"},
        {"empty secret", "1-2\nA,,1,1,rfc\n", "board \"A\": the secret is empty"},
        {"empty tag", "1-2\n,b,1,1,rfc\n", "a board row has an empty tag"},
        {"minutes", "1-2\nA,b,lots,1,rfc\n", "board \"A\": item 3, the minutes, must be a number 0-32767"},
        {"level", "1-2\nA,b,1,-5,rfc\n", "board \"A\": item 4, the level, must be a number"},
        {"order", "1-2\nA,b,1,1,telnet\n", "board \"A\": item 5, the order, must be rfc or secret-first"},
        {"a comma in a secret shows none of it", "1-2\nA,se,cret,1,1,rfc\n",
         "board \"A\": item 3, the minutes, must be a number 0-32767"},
        {"shared secret", "1-2\nA,same,1,1,rfc\nB,same,1,1,rfc\n", "board \"B\": its secret is board \"A\"'s too"},
        {"allow no address", "1-2\nA,b,1,1,rfc\nallow,example.org\n", "allow names no address: \"example.org\""},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        try {
            ParseServerFile(c.text);
            ADD_FAILURE() << "read";
        } catch (const ServerFileError& e) {
            // The whole text is compared, so a change of wording in the parser has to be made here
            // too.
            EXPECT_EQ(e.why, c.why);
        }
    }
}

// The handshake names no board; its secret does. An rfc board expects the secret in the second
// field and the caller's name in the first, a secret-first board the other way round. A secret
// found in the wrong field for its board's order does not count, and the match is on the whole
// text with letter case.
TEST(ServerFile, TheSecretInEachBoardsOrderNamesTheBoard) {
    const ServerFile f = ParseServerFile("1-2\nFB,fb-key,60,50,rfc\nGS,gs-key,30,20,secret-first\n");
    struct Case {
        std::string_view name;
        RloginHandshake h;
        std::string_view board, caller;
    };
    const Case kCases[] = {
        {"rfc", {"Jane", "fb-key", "ansi", ""}, "FB", "Jane"},
        {"secret first", {"gs-key", "Sam", "ansi", ""}, "GS", "Sam"},
        {"rfc secret in the first field", {"fb-key", "Jane", "ansi", ""}, "", ""},
        {"secret-first secret in the second", {"Sam", "gs-key", "ansi", ""}, "", ""},
        {"a prefix of the secret", {"Jane", "fb-ke", "ansi", ""}, "", ""},
        {"the secret and more", {"Jane", "fb-key!", "ansi", ""}, "", ""},
        {"letter case counts", {"Jane", "FB-KEY", "ansi", ""}, "", ""},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        const std::optional<ServedCallerName> found = FindBoard(f, c.h);
        // An empty board in the row means that no board may be found, so there is no name to
        // compare.
        if (c.board.empty()) {
            EXPECT_FALSE(found);
            continue;
        }
        ASSERT_TRUE(found);
        EXPECT_EQ(found->board->tag, c.board);
        EXPECT_EQ(found->name, c.caller);
    }
}

TEST(RloginServer, TerminalTypesThatMeanAnsiAndTheEntryAsked) {
    // Letter case is ignored and endings such as "-256color" are accepted, but a name that merely
    // begins like a known one is not: "linux" passes and "linuxish" fails. Of the vt family, vt100
    // and vt102 pass while vt52 and vt220 do not.
    for (std::string_view ansi : {"ansi", "ANSI-BBS", "xterm-256color", "vt100", "vt102", "linux",
                                  "screen.xterm", "tmux-256color", "syncterm", "PCANSI"})
        EXPECT_TRUE(AnsiTerminalType(ansi)) << ansi;
    for (std::string_view plain : {"", "dumb", "vt52", "vt220", "linuxish", "xtrn=1", "rxvt"})
        EXPECT_FALSE(AnsiTerminalType(plain)) << plain;
    // The terminal field can also carry the number of the entry to start. Zero means none was
    // asked for, and digits followed by other text, as in "2a", give zero rather than 2.
    EXPECT_EQ(EntryAsked("xtrn=1"), 1u);
    EXPECT_EQ(EntryAsked("XTRN=12"), 12u);
    EXPECT_EQ(EntryAsked("xtrn="), 0u);
    EXPECT_EQ(EntryAsked("xtrn=2a"), 0u);
    EXPECT_EQ(EntryAsked("ansi"), 0u);
}

TEST(RloginServer, TheCallerRecordComesFromTheHandshakeAndTheBoard) {
    hw::test::DoorRig<> rig;
    const BoardRow board{"FB", "k", 45, 70, SecretOrder::Rfc};
    // The name comes from outside and contains an escape byte that would start a screen sequence.
    // It is replaced by "?", and the board's tag is appended in brackets, which keeps callers of
    // the same name on different boards apart.
    FillServedCaller(rig.door, {&board, "Jane\x1b[2J Roe"}, {"", "", "xterm", "19200"}, 104);
    const hw::CallerRecord& rec = rig.rec();
    EXPECT_EQ(rec.userName, "Jane?[2J Roe [FB]");
    EXPECT_EQ(rec.minutesLeft, 45);
    EXPECT_EQ(rec.securityLevel, 70);
    EXPECT_EQ(rec.nodeNumber, 104);
    EXPECT_EQ(rec.terminalType, "xterm");
    EXPECT_EQ(rec.terminalColumns, 80);
    EXPECT_EQ(rec.terminalRows, 24);
    // -1 is the record's value for ANSI on and 0 for off, as the "dumb" terminal below shows.
    EXPECT_EQ(rec.ansiMode, -1);
    EXPECT_EQ(rec.baudText, "19200");
    EXPECT_EQ(rec.bbsName, "FB");
    EXPECT_EQ(rec.password, "");

    hw::test::DoorRig<> plain;
    FillServedCaller(plain.door, {&board, "Sam"}, {"", "", "dumb", "fast"}, 100);
    EXPECT_EQ(plain.rec().ansiMode, 0);
    // "fast" is not a number, so the record falls back to 38400, while "19200" above was taken
    // over as sent.
    EXPECT_EQ(plain.rec().baudText, "38400");
}

TEST(RloginServer, ACallerWithoutAHostHasNoDropFileToWriteBack) {
    for (bool hostless : {true, false}) {
        SCOPED_TRACE(hostless ? "without a host" : "kind 0 from a host");
        hw::test::DoorRig<> rig;
        // The callback does nothing; that it is set is enough to keep PutSys quiet. Without it,
        // the rig's unknown drop file kind produces the error on the screen.
        if (hostless) rig.door.hostlessCaller = [](hw::Door&) {};
        rig.Run([&] { hw::PutSys(rig.door); });
        EXPECT_EQ(rig.ScreenShows("Error writing System File!!"), !hostless);
    }
}

TEST(NodePool, TakesTheLowestFreeNodeAndGivesItBack) {
    hw::test::TempDir dir;
    const int dirFd = ::open(dir.path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(dirFd, 0);
    // A link planted for node 1 is passed over, never followed.
    ASSERT_EQ(::symlink(dir.File("elsewhere").c_str(), dir.File("node1.lock").c_str()), 0);
    // Node 1 is unusable because of the link, so the two calls get 2 and 3. Both locks are held by
    // this one process and must still exclude each other, which works for locks tied to an open
    // file, as flock's are, but not for locks owned by the process.
    std::optional<NodeLock> a = TakeNode(dirFd, 1, 3);
    std::optional<NodeLock> b = TakeNode(dirFd, 1, 3);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->node(), 2);
    EXPECT_EQ(b->node(), 3);
    // With 2 and 3 held and 1 passed over, the pool is exhausted, and that is an empty result
    // rather than an error.
    EXPECT_FALSE(TakeNode(dirFd, 1, 3));
    // Opening through the link with creation would have made this file.
    EXPECT_FALSE(std::filesystem::exists(dir.File("elsewhere")));
    // Destroying the NodeLock releases its node. Node 3 is still held by b, so the next call has
    // to come back with 2.
    a.reset();
    std::optional<NodeLock> c = TakeNode(dirFd, 1, 3);
    ASSERT_TRUE(c);
    EXPECT_EQ(c->node(), 2);
    ::close(dirFd);
}

TEST(ServedChild, DropFilesWrittenForTheChild) {
    hw::test::DoorRig<> rig;
    const BoardRow board{"FB", "k", 45, 70, SecretOrder::Rfc};
    FillServedCaller(rig.door, {&board, "Jane Roe"}, {"", "", "ansi", "38400"}, 104);
    // Set one below the board's 45 minutes to show which field is written: the files must carry
    // the time still remaining, 44, not the allowance at the start.
    rig.rec().minutesRemaining = 44;
    EXPECT_EQ(Door32SysForChild(rig.door, 5),
              "2\r\n5\r\n38400\r\nLanternhall v1.2\r\n0\r\nJane Roe [FB]\r\nJane Roe [FB]\r\n70\r\n"
              "44\r\n1\r\n104\r\n");
    // 2027-01-01 12:00:00 UTC, 44 minutes left.
    EXPECT_EQ(BbsdevDrpForChild(rig.door, 5, 1798804800),
              "1.0\r\nsocket\r\n5\r\nJane Roe [FB]\r\nFB:Jane Roe [FB]\r\n80\r\n24\r\nY\r\nN\r\n"
              "ansi\r\n2027-01-01T12:44:00Z\r\nIBM437\r\nen\r\nLanternhall v1.2\r\nFB\r\nSysop\r\n"
              "70\r\n104\r\nN\r\n");
}

// A round trip: the texts written for a child are read back by the kit's own drop file readers, so
// a writer and its reader cannot drift apart unnoticed.
TEST(ServedChild, TheKitsReadersReadWhatTheChildIsHanded) {
    hw::test::DoorRig<> server;
    const BoardRow board{"FB", "k", 45, 70, SecretOrder::Rfc};
    FillServedCaller(server.door, {&board, "Jane Roe"}, {"", "", "ansi", "38400"}, 104);
    server.rec().doorStartMinute = 600;  // the rig's clock reads 10:00
    // Brings the record's times up to date before the texts are made from it. With the door's
    // start equal to the clock, no minute has passed and the full 45 remain.
    hw::RefreshTimes(server.door);
    // 45 minutes in seconds, kept in agreement with the minutes by hand.
    server.rec().secondsLeftText = "2700";
    const std::string files[] = {Door32SysForChild(server.door, 9), hw::DoorSysText(server.door),
                                 BbsdevDrpForChild(server.door, 9, server.clock.UnixSeconds())};
    const std::string_view names[] = {"DOOR32.SYS", "DOOR.SYS", "BBSDEV.DRP"};
    for (int k = 0; k < 3; ++k) {
        SCOPED_TRACE(names[k]);
        // A fresh door with its own directory for each format, so that the reader finds just the
        // one file under test.
        hw::test::DropDoor child;
        child.Put(names[k], files[k]);
        ASSERT_EQ(child.Read(), hw::test::Returned());
        const hw::CallerRecord& rec = child.door.rec;
        EXPECT_EQ(rec.userName, "Jane Roe [FB]");
        EXPECT_EQ(rec.securityLevel, 70);
        EXPECT_EQ(rec.minutesLeft, 45);
        EXPECT_EQ(rec.nodeNumber, 104);
        EXPECT_EQ(rec.ansiMode, -1);
        EXPECT_EQ(rec.password, "");
        // DoorSysText is given no descriptor, unlike the other two writers, so there is no handle
        // to compare for DOOR.SYS.
        if (names[k] != "DOOR.SYS") {
            EXPECT_EQ(rec.commHandle, 9);
        }
    }
}

TEST(ServedChild, TakesTheChildsMinutesOnlyWhereFewer) {
    struct Case {
        std::string_view name;
        std::optional<std::string> line19;  // nullopt: no DOOR.SYS left
        int want;
    };
    // A child can use up the caller's time but not add to it: 12 replaces 45, while 90 is ignored.
    // An empty line or a missing file leaves the time as it was, instead of counting as zero
    // minutes.
    const Case kCases[] = {
        {"fewer", "12", 12}, {"more", "90", 45}, {"the same", "45", 45},
        {"empty line", "", 45}, {"no file", std::nullopt, 45},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        hw::test::DoorRig<> rig;
        rig.rec().minutesLeft = 45;
        // Start and logon both equal the clock's 600th minute, so no time has elapsed and any
        // difference in the result comes from the child's file.
        rig.rec().doorStartMinute = 600;  // the rig's clock starts at 10:00
        rig.rec().logonMinute = 600;
        std::string path = rig.dir.File("DOOR.SYS");
        if (c.line19) {
            std::string text;
            for (int i = 1; i <= 52; ++i) text += (i == 19 ? *c.line19 : "x") + "\r\n";
            rig.dir.Write("DOOR.SYS", text);
        }
        TakeChildMinutes(rig.door, path);
        // minutesRemaining is checked after this refresh, which must keep the child's lower figure
        // rather than work it back up to 45.
        hw::RefreshTimes(rig.door);
        EXPECT_EQ(rig.rec().minutesRemaining, c.want);
    }
}

}  // namespace
}  // namespace lhall
