// The update list fetched for real from a server on 127.0.0.1 named in the settings: newer, equal
// and older versions, a missing page, a body that is no property list, one too large, a server
// that never answers and a port where nothing listens; what the request tells the server; the
// version comparison; and the launch-time test through the application delegate, which stores its
// time before the answer and says nothing when the check fails.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>

#include "ControllerTestSupport.h"
#include "UpdateListServer.h"
#include "Utilities/DNAppSetting.h"
#include "Utilities/DNSetting.h"
#include "Utilities/DNWebAddresses.h"
#include "Utilities/Utilities.h"
#include "app/KeloVideoZadodededAppDelegate.h"
#include "app/preferences/NXMainSettingController.h"
#include "app/updates/DNYTBUpdateController.h"
#include "app/updates/DNYTBUpdateWebParser.h"
#include "platform/foundation/ScopedEnvironment.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/kit/Panel.h"

using updatetest::UpdateListServer;
using Result = DNYTBUpdateController::CheckResult;

namespace {

// The running version with its first part one higher.
std::string newerThanRunning() {
    // atoi reads up to the first dot, so a running "3.2.1" gives 3 and the result is "4.0", which
    // is higher whatever the later parts are.
    return std::to_string(std::atoi(DNAppVersion().c_str()) + 1) + ".0";
}

class UpdateListTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A proxy set on the machine could take the requests away from the local server, so both
        // spellings are taken out of play before a test fetches anything.
        for (const char* name :
             {"http_proxy", "https_proxy", "all_proxy", "HTTP_PROXY", "HTTPS_PROXY", "ALL_PROXY"})
            env.set(name, nullptr);
    }
    // The standard defaults outlive a single test, so an address left here would send later tests
    // to a server that has already stopped.
    void TearDown() override {
        platform::UserDefaults::standard().removeObjectForKey(kDNUpdateListAddressKey);
    }
    static void pointAt(const std::string& address) {
        platform::UserDefaults::standard().setString(address, kDNUpdateListAddressKey);
    }

    vantrel::testing::ScopedEnvironment env;
    UpdateListServer server;
};

TEST(UpdateVersions, ShorterVersionsComparePaddedWithZeros) {
    struct Case {
        std::optional<std::string> server;
        std::string running;
        int code;
    };
    const Case cases[] = {
        {"3.0.1", "3.0.0", 1},    {"3.0.0", "3.0.0", 0}, {"2.9.9", "3.0.0", 0}, {"4.0", "3.9.9", 1},
        {"3.1.0.5", "3.1", 1},    {"3.1", "3.1.0", 0},   {"3.1.0", "3.1", 0},   {"10.0", "9.9", 1},
        {std::nullopt, "1.0", 0}, {"", "1.0", 0},        {"beta", "1.0", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.server.value_or("(none)") + " against " + c.running);
        const Result result =
            DNYTBUpdateController::resultForServerVersion(c.server, c.running, "https://x.test/");
        EXPECT_EQ(result.code, c.code);
        // rfind with position 0 looks only at the start, so this tests the beginning of the title.
        // An older or missing server version gets the same wording as an equal one.
        EXPECT_EQ(
            result.title.rfind(c.code == 1 ? "New version is available" : "You are using the latest", 0), 0u);
        // The address passes through unchanged even when there is nothing newer to download.
        EXPECT_EQ(result.downloadURL, "https://x.test/");
    }
}

// Each case replaces the reply of the same path. A readable dictionary decides between 1 and 0,
// even when it holds no version, while anything that cannot be read as one gives -1. The callers
// of hasNewVersion see 0 and -1 alike as false.
TEST_F(UpdateListTest, TheServersAnswerDecidesAndEveryFailureIsNoNewVersion) {
    struct Case {
        const char* what;
        UpdateListServer::Reply reply;
        int code;
    };
    const std::string download = "https://www.quillora.test/vantrel/download";
    // The oversized body is the "newer" list followed by 70 * 1024 = 71680 spaces. Its content
    // alone would give 1, so the -1 comes from its length.
    const Case cases[] = {
        {"newer", {200, updatetest::updateList(newerThanRunning(), download)}, 1},
        {"equal", {200, updatetest::updateList(DNAppVersion(), download)}, 0},
        {"older", {200, updatetest::updateList("0.0.1", download)}, 0},
        {"no version in the list",
         {200, "<plist version=\"1.0\"><dict><key>DownloadURLReg</key><string>" + download +
                   "</string></dict></plist>"},
         0},
        {"missing page", {404, "<html>gone</html>"}, -1},
        {"not a property list", {200, "<html><body>Welcome to our shop!</body></html>"}, -1},
        {"a list that is no dictionary",
         {200, "<plist version=\"1.0\"><array><string>9.0</string></array></plist>"},
         -1},
        {"oversized",
         {200, updatetest::updateList(newerThanRunning(), download) + std::string(70 * 1024, ' ')},
         -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        server.set("/update.plist", c.reply);
        pointAt(server.url("/update.plist"));
        const Result result = DNYTBUpdateController::checkServerInformation();
        EXPECT_EQ(result.code, c.code) << result.failureReason;
        // The reason is filled exactly when the code is negative; 0 and 1 both leave it empty.
        EXPECT_EQ(result.failureReason.empty(), c.code >= 0) << result.failureReason;
        // The list without a version still names a download address, so that case is compared here
        // too; only failed fetches have no address to check.
        if (c.code >= 0) {
            EXPECT_EQ(result.downloadURL, download);
        }
        std::string reason;
        EXPECT_EQ(DNYTBUpdateController::hasNewVersion(&reason), c.code == 1);
    }
}

TEST_F(UpdateListTest, NoAnswerTimesOutShortlyAndARefusedPortFailsAtOnce) {
    // The third value makes the server accept the connection and read the request without ever
    // replying, so only the client's own time limit can end the wait.
    server.set("/silent.plist", {200, {}, true});
    pointAt(server.url("/silent.plist"));
    // The limit is passed in as 1.0 to keep the test short. The wait must then last at least 0.9
    // s, which shows that it did wait, and less than 5 s, which leaves room for a slow machine.
    DNYTBUpdateWebParser waiting(1.0);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(waiting.checkServerUpdateInfo());
    const double waited = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_GE(waited, 0.9);
    EXPECT_LT(waited, 5.0);
    // After a failed fetch the parser holds no version, so a caller cannot mistake a timeout for
    // an answer.
    EXPECT_FALSE(waiting.versionFromServer());

    // Nothing accepts connections at this address, so the failure comes from the refusal and must
    // still carry a reason for the caller.
    pointAt(UpdateListServer::refusedURL("/update.plist"));
    const auto refusedStart = std::chrono::steady_clock::now();
    std::string reason;
    EXPECT_FALSE(DNYTBUpdateController::hasNewVersion(&reason));
    EXPECT_FALSE(reason.empty());
    EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - refusedStart).count(), 5.0);

    // Text that is no address and schemes other than the web's end in the same -1 as a failed
    // fetch, so callers need no separate handling for a badly filled setting.
    for (const char* address : {"not an address", "ftp://127.0.0.1/update.plist", "file:///etc/passwd"}) {
        SCOPED_TRACE(address);
        pointAt(address);
        EXPECT_EQ(DNYTBUpdateController::checkServerInformation().code, -1);
    }
}

// One plain GET of the configured path: no query, no cookie, no credentials, no name of the
// program or its user.
TEST_F(UpdateListTest, TheRequestTellsNothingOfTheUser) {
    // The low version 0.1 makes the check end with 0, which shows that the request examined below
    // belongs to a fetch that succeeded.
    server.set("/update.plist", {200, updatetest::updateList("0.1", "https://x.test/")});
    pointAt(server.url("/update.plist"));
    ASSERT_EQ(DNYTBUpdateController::checkServerInformation().code, 0);
    const auto requests = server.requests();
    // Exactly one request is expected: a second one, for instance a retry or a probe, would fail
    // here before its head is looked at.
    ASSERT_EQ(requests.size(), 1u);
    const std::string& head = requests.front();
    // The whole request line is compared, so a query after the path would break the match: it
    // would stand between "/update.plist" and " HTTP/1.1".
    EXPECT_EQ(head.rfind("GET /update.plist HTTP/1.1\r\n", 0), 0u) << head;
    for (const char* told : {"Cookie", "Authorization", "User-Agent", "Referer"})
        EXPECT_EQ(head.find(told), std::string::npos) << told << " in " << head;
    // The home folder's path usually contains the account name, so finding it in the head would
    // mean the request tells who is asking.
    const char* home = std::getenv("HOME");
    EXPECT_EQ(head.find(home), std::string::npos);
    EXPECT_EQ(head.find(DNAppName()), std::string::npos);
}

// Three spaces count as no setting, just like a removed key. Any real text is used as it stands,
// plain http and port included, which is what lets the other tests point the check at 127.0.0.1.
// There is no fixture here, so the test removes the key itself at the end.
TEST(UpdateAddresses, AnAbsentOrBlankSettingIsTheProductsHttpsAddress) {
    auto& defaults = platform::UserDefaults::standard();
    defaults.removeObjectForKey(kDNUpdateListAddressKey);
    EXPECT_EQ(DNUpdateListAddress().rfind("https://", 0), 0u);
    defaults.setString("   ", kDNUpdateListAddressKey);
    EXPECT_EQ(DNUpdateListAddress().rfind("https://", 0), 0u);
    defaults.setString("http://127.0.0.1:9/u.plist", kDNUpdateListAddressKey);
    EXPECT_EQ(DNUpdateListAddress(), "http://127.0.0.1:9/u.plist");
    defaults.removeObjectForKey(kDNUpdateListAddressKey);
}

// The launch-time test through the delegate, as 0.75 s after launch.
class LaunchTimeCheckTest : public apptest::ControllerTest {
protected:
    // The base set-up comes first so that the controller exists when the delegate receives it.
    // Removing the stored time and choosing the every-launch mode make each test start as if no
    // check had ever been made.
    void SetUp() override {
        ControllerTest::SetUp();
        for (const char* name :
             {"http_proxy", "https_proxy", "all_proxy", "HTTP_PROXY", "HTTPS_PROXY", "ALL_PROXY"})
            env.set(name, nullptr);
        DNRegisterUpdateFormNib();
        delegate = std::make_shared<KeloVideoZadodededAppDelegate>();
        delegate->appController = controller;
        platform::UserDefaults::standard().removeObjectForKey(kGlobalCheckUpdateTimeKey);
        DNSetting::shareSetting()->appSetting()->setUpdateCheckMode(
            NXMainSettingController::CheckAtEveryLaunch);
    }
    void TearDown() override {
        platform::UserDefaults::standard().removeObjectForKey(kDNUpdateListAddressKey);
        platform::UserDefaults::standard().removeObjectForKey(kGlobalCheckUpdateTimeKey);
        ControllerTest::TearDown();
    }
    static void pointAt(const std::string& address) {
        platform::UserDefaults::standard().setString(address, kDNUpdateListAddressKey);
    }
    // A small result means that a time was stored just now; the tests use it to see whether a call
    // has set the stamp.
    double secondsSinceLastCheck() const {
        return platform::Date::now().timeIntervalSince(NXMainSettingController::lastCheckUpdateTime());
    }

    vantrel::testing::ScopedEnvironment env;
    UpdateListServer server;
    std::shared_ptr<KeloVideoZadodededAppDelegate> delegate;
};

// The stamp is looked at directly after delayCheckMethod returns, before the run loop turns again,
// so it cannot depend on the answer having been handled. The up-to-date case is no failure, but it
// must stay just as quiet.
TEST_F(LaunchTimeCheckTest, ItsTimeIsStoredFirstAndFailuresStaySilent) {
    struct Case {
        const char* what;
        UpdateListServer::Reply reply;
    };
    const Case cases[] = {
        {"missing page", {404, "gone"}},
        {"garbage", {200, "\x01\x02not a list at all"}},
        {"up to date", {200, updatetest::updateList(DNAppVersion(), "https://x.test/")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        server.set("/u.plist", c.reply);
        pointAt(server.url("/u.plist"));
        // Without this, the stamp of the case before would satisfy the 5 s test even if this call
        // stored nothing.
        platform::UserDefaults::standard().removeObjectForKey(kGlobalCheckUpdateTimeKey);
        // The server keeps every request it ever got, so a new one shows only as growth beyond
        // this count.
        const std::size_t before = server.requests().size();
        delegate->delayCheckMethod();
        EXPECT_LT(secondsSinceLastCheck(), 5) << "stored before the answer";
        ASSERT_TRUE(runUntil([&] { return server.requests().size() > before; }, 30));
        clock->advance(1.0);
        // The request has arrived, but its answer still has to travel back and be handled. The
        // condition is always false, so runUntil uses its whole time, and a late sheet or alert
        // would have appeared by the end.
        runUntil([] { return false; }, 0.3);
        // The controller may hold no wizard at all or one that is not shown; both count as nothing
        // on screen.
        EXPECT_FALSE(controller->u2bUpdateController && controller->u2bUpdateController->isShown());
        EXPECT_TRUE(alerts->shown.empty());
    }

    // No server at all, and one that never answers: nothing shows, and the time is kept.
    pointAt(UpdateListServer::refusedURL("/u.plist"));
    // The second call follows without waiting for the first check to end, so two checks may be
    // under way together. The every-launch mode lets the second one start although a time has just
    // been stored.
    delegate->delayCheckMethod();
    server.set("/hang.plist", {200, {}, true});
    pointAt(server.url("/hang.plist"));
    delegate->delayCheckMethod();
    EXPECT_LT(secondsSinceLastCheck(), 5);
    runUntil([] { return false; }, 0.5);
    EXPECT_FALSE(controller->u2bUpdateController && controller->u2bUpdateController->isShown());
}

// The delegate's own check only decides that the wizard opens. The wizard then fetches the list
// again, so the server must keep its reply for a second request, and the address compared at the
// end is the one the wizard holds when it reaches its result.
TEST_F(LaunchTimeCheckTest, ANewerVersionOpensTheWizardOnTheMainWindow) {
    server.set("/u.plist", {200, updatetest::updateList(newerThanRunning(), "https://x.test/get")});
    pointAt(server.url("/u.plist"));
    delegate->delayCheckMethod();
    ASSERT_TRUE(runUntil(
        [&] { return controller->u2bUpdateController && controller->u2bUpdateController->isShown(); }));
    EXPECT_EQ(window->attachedSheet(),
              static_cast<platform::Window*>(controller->u2bUpdateController->upgradePanel.get()));
    // The wizard checks again itself and shows what it found.
    ASSERT_TRUE(runUntil(
        [&] { return controller->u2bUpdateController->stage() == DNYTBUpdateController::Stage::Result; }));
    EXPECT_EQ(controller->u2bUpdateController->upgradeURLReg(), "https://x.test/get");
    // The sheet is closed here so that the window has none attached when the fixture is taken
    // down.
    controller->u2bUpdateController->cancelUpdateWindow(nullptr);
}

// The server offers a newer version, so a check that did run would leave a request behind. The
// first call is stopped by the mode, the second by the time stored just before it.
TEST_F(LaunchTimeCheckTest, NeverAndAlreadyCheckedTodayAskNothing) {
    server.set("/u.plist", {200, updatetest::updateList(newerThanRunning(), "https://x.test/")});
    pointAt(server.url("/u.plist"));
    auto setting = DNSetting::shareSetting()->appSetting();
    setting->setUpdateCheckMode(NXMainSettingController::CheckNever);
    delegate->delayCheckMethod();
    setting->setUpdateCheckMode(NXMainSettingController::CheckDaily);
    NXMainSettingController::updateCheckUpdateTime();
    const platform::Date stored = NXMainSettingController::lastCheckUpdateTime();
    delegate->delayCheckMethod();
    // One wait covers both calls: a request started by either would reach the server within it.
    runUntil([] { return false; }, 0.5);
    EXPECT_TRUE(server.requests().empty());
    // An unchanged time shows that a skipped check does not set the stamp anew, which would
    // otherwise push the next daily check further away.
    EXPECT_EQ(NXMainSettingController::lastCheckUpdateTime(), stored);
    // The settings object is shared by the whole program, so the mode goes back to the one the
    // fixture chose.
    setting->setUpdateCheckMode(NXMainSettingController::CheckAtEveryLaunch);
}

}  // namespace
