// The frame receiver against the player's own hand-over client in the test process, and against
// raw calls for what a well-behaved player never sends.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>

#include "HandoverClient.h"
#include "PlayerTestSupport.h"
#include "shared/frameHandover/FrameHandover.h"
#include "shared/frameHandover/FrameReceiver.h"

namespace qvplayer::testing {
namespace {

// Writes what the receiver tells, in order, with the frame's first byte for renders.
class Journal : public handover::FrameReceiver::Target {
public:
    // Filled in by the fixture's constructor, since the receiver takes the journal's address and
    // so cannot exist before it. It must be set before the first frame, because receiverDidRender
    // uses it without a check.
    handover::FrameReceiver* receiver = nullptr;
    void receiverWillStart(const handover::RunFacts& facts) override {
        // Only BT709 leaves a mark in the entry; any other matrix adds nothing, so a plain "start
        // 4x2 run 1" also says that the run was not announced as BT709.
        add("start " + std::to_string(facts.width) + "x" + std::to_string(facts.height) + " run " +
            std::to_string(facts.run) + (facts.colourMatrix == handover::ColourMatrix::BT709 ? " bt709" : ""));
    }
    // Tries the copy inside the callback and keeps its outcome in `copied`. With readsInPlace off,
    // the value comes from that copy, and at(0) throws if it gave no bytes; with it on, the value
    // is read through renderingFrame(), so a failed copy does not matter.
    void receiverDidRender(const handover::RunFacts&, bool first) override {
        std::vector<std::uint8_t> bytes;
        handover::RunFacts facts;
        copied = receiver->copyLastFrame(bytes, facts);
        const std::uint8_t value = readsInPlace ? receiver->renderingFrame()[0] : bytes.at(0);
        add(std::string(first ? "first " : "frame ") + std::to_string(value));
    }
    // A plain bool that the render callback reads, so set it before the player starts. `copied`
    // goes the other way, from the callback to the test, and is atomic.
    bool readsInPlace = false;
    std::atomic<bool> copied{false};
    void receiverDidEnd(const handover::RunFacts&, handover::RunEnd how) override {
        // Any value besides the three named here is written as "restarted", so a newly added way
        // to end would appear under that word.
        add(how == handover::RunEnd::Stopped      ? "end"
            : how == handover::RunEnd::PlayerGone ? "gone"
            : how == handover::RunEnd::Refused    ? "refused"
                                                  : "restarted");
    }
    void receiverDidRefusePlayer(const std::string& reason) override { add("refused: " + reason); }
    // waitFor counts from the last clear, so a test that loops over cases must clear between them,
    // or the entries of an earlier case would satisfy the wait.
    void clear() {
        std::lock_guard lock(mutex_);
        entries_.clear();
    }

    // Gives a copy made under the lock, so a test can compare it while callbacks may still be
    // adding.
    std::vector<std::string> entries() {
        std::lock_guard lock(mutex_);
        return entries_;
    }
    // True once at least `count` entries exist, including those written before the call; false
    // after 5 seconds. More may have come by then, which is why the tests compare the whole list
    // afterwards.
    bool waitFor(std::size_t count) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, std::chrono::seconds(5), [&] { return entries_.size() >= count; });
    }

private:
    void add(const std::string& entry) {
        std::lock_guard lock(mutex_);
        entries_.push_back(entry);
        changed_.notify_all();
    }
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<std::string> entries_;
};

struct ReceiverFixture : ::testing::Test {
    // The order of these members matters: the receiver uses the name and the journal's address, so
    // it is built last and destroyed first, and the journal outlives every callback. Each test
    // gets a fresh fixture, so its runs count from 1.
    std::string name = uniqueHandoverName();
    Journal journal;
    handover::FrameReceiver receiver{name, &journal};
    ReceiverFixture() { journal.receiver = &receiver; }
};

using V = std::vector<std::string>;

TEST_F(ReceiverFixture, RunsReportStartFirstFrameOnceAndEndInOrder) {
    ASSERT_TRUE(receiver.isListening()) << receiver.error();
    std::string error;
    // Both runs go through one receiver, so the second shows that it is ready again after a stop
    // and that the run number goes up. Only run 2 passes true, which is where its "bt709" comes
    // from.
    for (int run = 1; run <= 2; ++run) {
        HandoverClient client;
        ASSERT_TRUE(client.start(name, 4, 2, 200, run == 2, error)) << error << " run " << run;
        EXPECT_EQ(client.pixelFormat(), handover::kPixelFormatYUVS);
        for (std::uint8_t value : {7, 8}) {
            // 4 x 2 pixels at 2 bytes each make the 16 bytes of a whole frame.
            std::memset(client.frame(), value, 16);
            client.render();
        }
        client.stop();
        EXPECT_FALSE(memoryExists(name));
    }
    // Two runs of four entries each: a start, two frames and an end.
    ASSERT_TRUE(journal.waitFor(8));
    EXPECT_EQ(journal.entries(), (V{"start 4x2 run 1", "first 7", "frame 8", "end", "start 4x2 run 2 bt709",
                                    "first 7", "frame 8", "end"}));
    std::vector<std::uint8_t> bytes;
    handover::RunFacts facts;
    EXPECT_FALSE(receiver.copyLastFrame(bytes, facts));  // nothing after the stop
}

TEST_F(ReceiverFixture, FramesAreReadInThePlayersMemoryWhenNotCopied) {
    // Set before the start, so that no frame of the run is copied; the journal must then read in
    // place, as its copy attempt yields no bytes.
    receiver.setCopiesFrames(false);
    journal.readsInPlace = true;
    HandoverClient client;
    std::string error;
    ASSERT_TRUE(client.start(name, 4, 2, 200, false, error)) << error;
    for (std::uint8_t value : {7, 8}) {
        std::memset(client.frame(), value, 16);
        client.render();
    }
    client.stop();
    ASSERT_TRUE(journal.waitFor(4));
    EXPECT_EQ(journal.entries(), (V{"start 4x2 run 1", "first 7", "frame 8", "end"}));
    // Nothing was copied, so there is nothing to give later.
    EXPECT_FALSE(journal.copied);
}

TEST_F(ReceiverFixture, StartAnswerCarriesTheAskedOrder) {
    // Set before the client connects, because the client learns the format from the answer to its
    // start.
    receiver.setPixFormat(handover::kPixelFormat2VUY);
    HandoverClient client;
    std::string error;
    ASSERT_TRUE(client.start(name, 2, 2, 100, false, error)) << error;
    EXPECT_EQ(client.pixelFormat(), handover::kPixelFormat2VUY);
}

// Raw calls on the socket: the answer's result.
std::int32_t rawCall(int socket, handover::Call call, std::initializer_list<std::int32_t> arguments = {}) {
    handover::CallMessage message;
    message.call = std::uint32_t(call);
    // Nothing checks the count here, so pass no more arguments than the message has room for; the
    // longest call in these tests has four.
    std::copy(arguments.begin(), arguments.end(), message.arguments);
    handover::AnswerMessage answer;
    // A failed write or read gives -99, which cannot be mistaken for the 0 and 1 that the tests
    // expect as answers.
    if (!handover::writeFully(socket, &message, sizeof(message)) || !handover::readFully(socket, &answer, sizeof(answer)))
        return -99;
    return answer.result;
}

// Memory of `bytes` under the hand-over's name, as a player makes it.
void makeMemory(const std::string& name, off_t bytes) {
    // Without O_EXCL or O_TRUNC an existing memory is opened as it is, so a second call with the
    // same name resizes it. Bytes that ftruncate adds are zero, hence the "first 0" in tests that
    // never write a frame.
    const int fd = ::shm_open(handover::memoryName(name).c_str(), O_CREAT | O_RDWR, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::ftruncate(fd, bytes), 0);
    ::close(fd);
}

// Whether the receiver has closed the socket; a generous wait only bounds a hang.
bool closedByReceiver(int socket) {
    const timeval wait{30, 0};
    ::setsockopt(socket, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof(wait));
    char byte;
    // Only an orderly close gives 0. A timeout gives -1 and a stray byte gives 1, and both count
    // as not closed.
    return ::recv(socket, &byte, 1, 0) == 0;
}

TEST_F(ReceiverFixture, StartsItCannotDrawAreRefusedWithAReasonAndTheConnectionClosed) {
    struct Case {
        std::initializer_list<std::int32_t> start;
        off_t memory;  // -1: none
        const char* reason;
    };
    // In the first three cases the memory fits the announced frame exactly, as in 4 x 2 x 1 = 8
    // bytes or 3 x 2 x 2 = 12, so its size cannot be the cause of the refusal. The last case has 8
    // bytes where 4 x 2 x 2 = 16 are needed.
    const Case cases[] = {
        {{4, 2, 1, 200}, 8, "1 bytes a pixel; only 2 can be shown"},
        {{4, 2, 4, 200}, 32, "4 bytes a pixel; only 2 can be shown"},
        {{3, 2, 2, 200}, 12, "3x2 pixels; their width must be even"},
        {{-4, 2, 2, 200}, 16, "which is no picture"},
        {{4, 20000, 2, 200}, 16, "which is no picture"},
        {{4, 2, 2, 200}, -1, "cannot be opened"},
        {{4, 2, 2, 200}, 8, "smaller than the frame it announced"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reason);
        if (c.memory >= 0) makeMemory(name, c.memory);
        std::string error;
        const int socket = handover::connectToReceiver(name, error);
        ASSERT_GE(socket, 0) << error;
        EXPECT_EQ(rawCall(socket, handover::Call::Render), 0);  // a stray one is harmless
        EXPECT_EQ(rawCall(socket, handover::Call::Start, c.start), 0);
        EXPECT_TRUE(closedByReceiver(socket));
        ::close(socket);
        ASSERT_TRUE(journal.waitFor(1));
        const V entries = journal.entries();
        // Exactly one entry: the refusal comes without a "start" before it, and the stray render
        // left no trace.
        ASSERT_EQ(entries.size(), 1u);
        EXPECT_NE(entries[0].find(c.reason), std::string::npos) << entries[0];
        // The receiver has to remove the memory of a refused player too; the next case uses the
        // same name.
        EXPECT_FALSE(memoryExists(name));
        journal.clear();
    }
}

TEST_F(ReceiverFixture, MemoryShrunkMidRunEndsTheRunAndRefusesThePlayer) {
    makeMemory(name, 16);
    std::string error;
    const int socket = handover::connectToReceiver(name, error);
    ASSERT_GE(socket, 0) << error;
    ASSERT_EQ(rawCall(socket, handover::Call::Start, {4, 2, 2, 200}), 1);
    EXPECT_EQ(rawCall(socket, handover::Call::Render), 1);
    // Cuts the memory that the receiver already has in use down to nothing, so the next render
    // finds no frame behind it.
    makeMemory(name, 0);
    EXPECT_EQ(rawCall(socket, handover::Call::Render), 0);
    EXPECT_TRUE(closedByReceiver(socket));
    ::close(socket);
    ASSERT_TRUE(journal.waitFor(4));
    // The refusal shows twice: first as the way the run ended, then as the reason told about the
    // player.
    EXPECT_EQ(journal.entries(), (V{"start 4x2 run 1", "first 0", "refused",
                                    "refused: The player's frame memory no longer holds its 4x2 frame."}));
}

TEST_F(ReceiverFixture, CopyingTurnedOnMidRunGivesTheWholeFrame) {
    receiver.setCopiesFrames(false);
    HandoverClient client;
    std::string error;
    ASSERT_TRUE(client.start(name, 64, 48, 133, false, error)) << error;
    // Switched on between the start and the first render, so the receiver has to make room for a
    // copy in a run that began without one.
    receiver.setCopiesFrames(true);
    std::memset(client.frame(), 9, 64 * 48 * 2);
    client.render();
    // The copy is fetched before the stop, since nothing can be copied once a run has ended.
    ASSERT_TRUE(journal.waitFor(2));
    std::vector<std::uint8_t> bytes;
    handover::RunFacts facts;
    ASSERT_TRUE(receiver.copyLastFrame(bytes, facts));
    EXPECT_EQ(bytes, std::vector<std::uint8_t>(64 * 48 * 2, 9));
    client.stop();
}

TEST_F(ReceiverFixture, KilledPlayerEndsTheRunOnceAndItsMemoryIsRemoved) {
    std::string error;
    const int socket = handover::connectToReceiver(name, error);
    ASSERT_GE(socket, 0) << error;
    const std::string memory = handover::memoryName(name);
    const int fd = ::shm_open(memory.c_str(), O_CREAT | O_RDWR, 0600);
    ASSERT_EQ(::ftruncate(fd, 16), 0);
    ::close(fd);
    EXPECT_EQ(rawCall(socket, handover::Call::Start, {4, 2, 2, 200}), 1);
    EXPECT_EQ(rawCall(socket, handover::Call::Render), 1);
    ::close(socket);  // as the kernel does for a killed player
    ASSERT_TRUE(journal.waitFor(3));
    // The wait above returns at the third entry; this pause gives a wrongly repeated end time to
    // appear before the lists are compared.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(journal.entries(), (V{"start 4x2 run 1", "first 0", "gone"}));
    EXPECT_FALSE(memoryExists(name));
}

TEST_F(ReceiverFixture, SecondPlayerIsTurnedAwayWhileOnePlays) {
    HandoverClient first, second;
    std::string error;
    ASSERT_TRUE(first.start(name, 2, 2, 100, false, error)) << error;
    // The refused start must leave the first player's run alone: it still renders and ends
    // normally, and the journal holds nothing about the second.
    EXPECT_FALSE(second.start(name, 2, 2, 100, false, error));
    first.render();
    first.stop();
    ASSERT_TRUE(journal.waitFor(3));
    EXPECT_EQ(journal.entries(), (V{"start 2x2 run 1", "first 0", "end"}));
}

TEST_F(ReceiverFixture, TerminateEndsAtOnceAndTellsNothingMore) {
    HandoverClient client;
    std::string error;
    ASSERT_TRUE(client.start(name, 2, 2, 100, false, error)) << error;
    client.render();
    // Both entries must be in before the connection is cut, or the final comparison would depend
    // on timing.
    ASSERT_TRUE(journal.waitFor(2));
    const auto before = Clock::now();
    receiver.terminateConnection();
    EXPECT_LT(std::chrono::duration<double>(Clock::now() - before).count(), 0.5);
    EXPECT_FALSE(receiver.isRendering());
    client.render();  // the receiver is gone: the client lets go
    client.stop();
    // No "end" follows, neither from terminateConnection() nor from the client's later render and
    // stop.
    EXPECT_EQ(journal.entries(), (V{"start 2x2 run 1", "first 0"}));
    EXPECT_FALSE(memoryExists(name));
}

}  // namespace
}  // namespace qvplayer::testing
