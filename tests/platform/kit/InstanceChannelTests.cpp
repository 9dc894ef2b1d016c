// One running copy per user: later launches reach the running copy's delegate through the user's
// local socket. A launch blocks until the running copy confirms, so the tests keep the two ends on
// different threads.
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLocalSocket>
#include <QThread>

#include <chrono>
#include <filesystem>
#include <future>
#include <thread>

#include "platform/kit/Application.h"
#include "platform/kit/InstanceChannel.h"
#include "support/TestEnvironment.h"

using namespace platform;

namespace {

// The main thread's events are handled while `work` runs on another thread, and until `done`.
template <typename T>
T whileServing(
    std::function<T()> work, const std::function<bool()>& done = [] { return true; }) {
    // The async policy forces a thread of its own; deferred work would run only inside get(), with
    // nobody handling events meanwhile.
    auto result = std::async(std::launch::async, std::move(work));
    QElapsedTimer timer;
    timer.start();
    // Waits for both conditions, since the launch may be confirmed before the delegate has heard
    // of the files. The zero timeout only looks and does not block.
    while (result.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready || !done()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        // After ten seconds the loop gives up, so that a missing event fails the test's checks.
        // The get() below still waits for work that has not ended.
        if (timer.elapsed() > 10000) break;
    }
    return result.get();
}

// Plays a later launch: a channel on the same socket name, with no handler of its own because it
// is expected to hand over and not to listen.
InstanceChannel::Outcome launch(const std::string& name, const std::vector<std::string>& files) {
    return InstanceChannel(InstanceChannel::socketPathFor(name), {}).start(files);
}

class FilesDelegate : public ApplicationDelegate {
public:
    std::vector<std::string> calls;
    std::vector<std::vector<std::string>> opened;
    std::vector<std::thread::id> threads;
    void applicationWillFinishLaunching(Application&) override { calls.push_back("will finish"); }
    void applicationDidFinishLaunching(Application&) override { calls.push_back("did finish"); }
    void openFiles(Application&, const std::vector<std::string>& files) override {
        calls.push_back("open");
        opened.push_back(files);
        // Kept so that a test can check on which thread the delegate was called.
        threads.push_back(std::this_thread::get_id());
    }
};

// Builds argc and argv for an Application. The pointers lead into this object's own strings, so it
// must outlive their use and must not be copied.
struct Arguments {
    explicit Arguments(std::vector<std::string> files) : strings(std::move(files)) {
        strings.insert(strings.begin(), "vantrel");
        // Taken only after the program name has been inserted, since inserting can move the
        // strings and would leave earlier pointers dangling.
        for (std::string& s : strings) pointers.push_back(s.data());
        // argv ends with a null pointer by convention; argc does not count it.
        pointers.push_back(nullptr);
        argc = static_cast<int>(strings.size());
    }
    std::vector<std::string> strings;
    std::vector<char*> pointers;
    int argc;
};

TEST(KitSingleInstance, LaterLaunchesHandTheirFilesToTheRunningCopyInOrderOnItsMainThread) {
    const std::string folder = vantrel::testing::makeTempFolder("instance");
    const std::string plain = vantrel::testing::writeFile(folder + "/plain.mov", "x");
    // A line break and non-ASCII letters in the name show that paths are neither split at newlines
    // nor changed on the way.
    const std::string odd =
        vantrel::testing::writeFile(folder + "/a blank\nand a newline \u00e9t\u00e9 \u7247.mov", "x");
    const std::string first = vantrel::testing::writeFile(folder + "/first.mov", "x");
    Arguments args({first});
    Application running(args.argc, args.pointers.data(), "order");
    ASSERT_FALSE(running.handedToRunningCopy());
    auto delegate = std::make_shared<FilesDelegate>();
    running.setDelegate(delegate);

    // Before the launch is finished the files wait, behind those of the arguments.
    EXPECT_EQ(whileServing<InstanceChannel::Outcome>([&] { return launch("order", {plain}); }),
              InstanceChannel::Outcome::HandedOver);
    // Gives anything still queued its chance to run, so that the empty list means the files are
    // held back and not merely late.
    QCoreApplication::processEvents();
    EXPECT_TRUE(delegate->calls.empty());
    running.finishLaunching();
    // There is a single "open" although the files came from two sources: the argument and the
    // early launch are joined into one list.
    EXPECT_EQ(delegate->calls, (std::vector<std::string>{"will finish", "open", "did finish"}));

    EXPECT_EQ(whileServing<InstanceChannel::Outcome>(
                  [&] {
                      // The last path names a file that was never made, and it is missing from the
                      // list the delegate gets.
                      return launch("order", {odd, plain, folder + "/gone.mov"});
                  },
                  [&] { return delegate->opened.size() == 2; }),
              InstanceChannel::Outcome::HandedOver);
    // The same file a second time is handed on again; nothing filters out files opened before.
    EXPECT_EQ(whileServing<InstanceChannel::Outcome>([&] { return launch("order", {first}); },
                                                     [&] { return delegate->opened.size() == 3; }),
              InstanceChannel::Outcome::HandedOver);
    EXPECT_EQ(delegate->opened,
              (std::vector<std::vector<std::string>>{{first, plain}, {odd, plain}, {first}}));
    for (std::thread::id thread : delegate->threads) EXPECT_EQ(thread, std::this_thread::get_id());
    running.setDelegate({});
}

TEST(KitSingleInstance, ASecondApplicationHandsOverAndStopsWithoutLaunching) {
    const std::string movie =
        vantrel::testing::writeFile(vantrel::testing::makeTempFolder("second") + "/m.mov", "x");
    // The running copy listens on a thread of its own, as the launch below blocks this one.
    QThread thread;
    thread.start();
    QObject onThread;
    // Functions invoked on this object run on the thread it belongs to, which is how the test gets
    // its code onto the other thread.
    onThread.moveToThread(&thread);
    std::unique_ptr<InstanceChannel> running;
    std::vector<std::vector<std::string>> received;
    QMetaObject::invokeMethod(
        &onThread,
        [&] {
            // Created over there so that its socket events are handled by that thread's loop,
            // which keeps running while this thread is blocked. The blocking call also ensures
            // that the channel is listening before the second copy starts.
            running = std::make_unique<InstanceChannel>(
                InstanceChannel::socketPathFor("second"),
                [&](std::vector<std::string> files) { received.push_back(files); });
            EXPECT_EQ(running->start({}), InstanceChannel::Outcome::Listening);
        },
        Qt::BlockingQueuedConnection);

    Arguments args({movie});
    Application second(args.argc, args.pointers.data(), "second");
    auto delegate = std::make_shared<FilesDelegate>();
    second.setDelegate(delegate);
    EXPECT_TRUE(second.handedToRunningCopy());
    // Having handed over its files, the second copy returns from run at once with 0 and tells its
    // delegate nothing.
    EXPECT_EQ(second.run(), 0);
    EXPECT_TRUE(delegate->calls.empty());

    // Lets the channel's thread work off what is still waiting before the channel is taken down.
    QMetaObject::invokeMethod(
        &onThread, [&] { QCoreApplication::processEvents(); }, Qt::BlockingQueuedConnection);
    // The channel is destroyed on the thread that made it, and before that thread's loop ends.
    QMetaObject::invokeMethod(
        &onThread, [&] { running.reset(); }, Qt::BlockingQueuedConnection);
    thread.quit();
    // The thread must have ended before its QThread object goes, and after this the received list
    // can be read without a race.
    thread.wait();
    EXPECT_EQ(received, (std::vector<std::vector<std::string>>{{movie}}));
}

TEST(KitSingleInstance, ASocketLeftByACrashedCopyIsReplaced) {
    const std::string path = InstanceChannel::socketPathFor("stale");
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // Strictly less, so that at least one zero byte of the cleared address remains behind the
    // path.
    ASSERT_LT(path.size(), sizeof(address.sun_path));
    std::copy(path.begin(), path.end(), address.sun_path);
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
    ::close(fd);  // bound, never listened, not removed: what a crash leaves
    // Closing the descriptor does not remove the socket's file, and a plain bind to the same path
    // would fail while it is there.
    ASSERT_TRUE(std::filesystem::is_socket(path));

    std::vector<std::vector<std::string>> received;
    InstanceChannel running(path, [&](std::vector<std::string> files) { received.push_back(files); });
    EXPECT_EQ(running.start({}), InstanceChannel::Outcome::Listening);
    EXPECT_EQ(whileServing<InstanceChannel::Outcome>([&] { return launch("stale", {"/x"}); },
                                                     [&] { return !received.empty(); }),
              InstanceChannel::Outcome::HandedOver);
    // The channel passes paths on as they come, without asking whether the file exists.
    EXPECT_EQ(received, (std::vector<std::vector<std::string>>{{"/x"}}));
}

TEST(KitSingleInstance, BrokenListsAreRefusedAndTheChannelKeepsWorking) {
    const std::string path = InstanceChannel::socketPathFor("broken");
    std::vector<std::vector<std::string>> received;
    InstanceChannel running(path, [&](std::vector<std::string> files) { received.push_back(files); });
    ASSERT_EQ(running.start({}), InstanceChannel::Outcome::Listening);
    // The lengths are given explicitly, because a QByteArray made from the literal alone would end
    // at its first zero byte.
    const QByteArray broken[] = {
        QByteArray("\xff\xff\xff\xff", 4),                         // too many paths
        QByteArray("\x00\x00\x00\x01\x7f\xff\xff\xff", 8),         // a path too long
        QByteArray("\x00\x00\x00\x01\x00\x00\x00\x03/a\x00", 11),  // a NUL in a path
    };
    for (const QByteArray& bytes : broken) {
        const bool answered = whileServing<bool>([&] {
            QLocalSocket socket;
            socket.connectToServer(QString::fromStdString(path));
            // No connection counts as an answer and so fails the test; otherwise a channel that
            // had died would pass for one that refuses.
            if (!socket.waitForConnected(2000)) return true;
            socket.write(bytes);
            socket.flush();
            // Refused: the running copy hangs up without answering.
            return socket.waitForReadyRead(2000) && socket.bytesAvailable() > 0;
        });
        EXPECT_FALSE(answered) << bytes.toHex().toStdString();
    }
    // After three refusals a proper launch still gets through, and its list is the only one the
    // handler has seen.
    EXPECT_EQ(whileServing<InstanceChannel::Outcome>([&] { return launch("broken", {"/ok"}); },
                                                     [&] { return !received.empty(); }),
              InstanceChannel::Outcome::HandedOver);
    EXPECT_EQ(received, (std::vector<std::vector<std::string>>{{"/ok"}}));
}

}  // namespace
