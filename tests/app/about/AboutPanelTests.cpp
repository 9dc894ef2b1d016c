// The About sheet as the main window opens it: the name, version and build, the title centred
// near the top on every opening, the home page and support links from their settings, the message
// to support with the failure line when no mail program starts, Return closing it, and the layout
// in every language (pictures in the pictures folder).
#include <gtest/gtest.h>

#include "ControllerTestSupport.h"
#include "KitTestSupport.h"
#include "LayoutChecks.h"
#include "Utilities/DNWebAddresses.h"
#include "Utilities/Utilities.h"
#include "app/about/NXAboutInfoController.h"
#include "app/support/NXAppleScriptHandle.h"
#include "controls/DNButton.h"
#include "controls/DNLinkButton.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/kit/Button.h"
#include "platform/kit/Event.h"
#include "platform/kit/Panel.h"
#include "platform/kit/TextField.h"

using namespace apptest;

namespace {

// Opens the sheet through the controller and takes the place of the mail program: each request is
// recorded in mailRequests and answered at once with mailProgramStarts.
class AboutSheet : public ControllerTest {
protected:
    void SetUp() override {
        NXRegisterAboutPanelNib();
        ControllerTest::SetUp();
        // The runner captures the fixture, so TearDown has to replace it before the fixture is
        // destroyed.
        NXAppleScriptHandle::setMailRunner(
            [this](const std::vector<std::string>& argv, std::function<void(bool)> done) {
                mailRequests.push_back(argv);
                done(mailProgramStarts);
            });
    }
    void TearDown() override {
        NXAppleScriptHandle::setMailRunner({});
        // Stored addresses would otherwise reach the next test, which expects the defaults.
        for (const char* key : {kDNHomePageAddressKey, kDNSupportMailAddressKey})
            platform::UserDefaults::standard().removeObjectForKey(key);
        // A test may end with the sheet still open, or may never have opened it, hence both
        // conditions. The sheet is closed while its controller still exists, before the base class
        // tears down.
        if (controller->aboutInfoController && controller->aboutInfoController->isShown())
            controller->aboutInfoController->OKClick(nullptr);
        ControllerTest::TearDown();
    }

    NXAboutInfoController& open() {
        controller->onAbout(nullptr);
        kittest::pump();
        return *controller->aboutInfoController;
    }

    std::vector<std::vector<std::string>> mailRequests;
    // Read at each request, so a test can set it to false after SetUp to play a machine without a
    // mail program.
    bool mailProgramStarts = true;
};

TEST_F(AboutSheet, ShowsNameVersionAndBuildWithTheTitleCentredEachTime) {
    NXAboutInfoController& about = open();
    ASSERT_TRUE(about.isShown());
    EXPECT_EQ(window->attachedSheet(), about.aboutPanel_.get());
    EXPECT_EQ(about.titleAndVersion->stringValue(), DNAppName() + " " + DNAppVersion());
    EXPECT_FALSE(DNAppName().empty());
    EXPECT_EQ(about.buildDate->stringValue(), "Build " + about.buildStamp);
    // The stamp changes with the build, so only its length of 20 characters is compared with a
    // sample.
    EXPECT_EQ(about.buildStamp.size(), std::string("Dec-13-2026 02:15:57").size()) << about.buildStamp;
    const platform::Rect content = about.aboutPanel_->contentView()->bounds();
    // Reads the title's frame anew on each call, so the same check serves both openings. In a
    // content view 300 high the title's lower edge must be at 260.
    auto expectPlaced = [&] {
        const platform::Rect title = about.titleAndVersion->frame();
        EXPECT_NEAR(title.midX(), content.midX(), 0.5);
        EXPECT_DOUBLE_EQ(title.minY(), content.height() - 40);
        EXPECT_TRUE(layout_checks::labelShowsWholeText(*about.titleAndVersion));
    };
    expectPlaced();

    // Return presses OK; a second opening fills and places everything again.
    platform::Event returnKey;
    returnKey.type = platform::EventType::KeyDown;
    returnKey.characters = returnKey.charactersIgnoringModifiers = "\r";
    about.aboutPanel_->keyDown(returnKey);
    EXPECT_FALSE(about.isShown());
    EXPECT_EQ(window->attachedSheet(), nullptr);
    // Text and place are spoiled on purpose; otherwise the second opening could pass on what the
    // first one left behind.
    about.titleAndVersion->setStringValue("x");
    about.titleAndVersion->setFrameOrigin({0, 0});
    // The controller is reused, so the reference taken at the first opening stays good.
    EXPECT_EQ(&open(), &about);
    EXPECT_EQ(about.titleAndVersion->stringValue(), DNAppName() + " " + DNAppVersion());
    expectPlaced();
}

TEST_F(AboutSheet, LinksFollowTheirSettingsAndTheContactButtonOpensIt) {
    // Read before either setting is stored, so these are the default addresses.
    EXPECT_EQ(DNHomePageAddress(), "https://www.quillora.com/vantrel/");
    EXPECT_EQ(DNSupportMailAddress(), "support@quillora.com");
    platform::UserDefaults::standard().setObject(std::string("https://example.org/home/"),
                                                 kDNHomePageAddressKey);
    platform::UserDefaults::standard().setObject(std::string("help@example.org"), kDNSupportMailAddressKey);
    controller->cudaButton = std::make_shared<DNButton>(platform::Rect(0, 0, 20, 20));
    controller->validateActions();
    EXPECT_TRUE(controller->cudaButton->isEnabled());

    NXAboutInfoController& about = open();
    EXPECT_EQ(about.homeButton->title(), "https://example.org/home/");
    EXPECT_EQ(about.supportButton->title(), "help@example.org");
    about.homeButton->performClick();
    // Stops the test here when nothing was launched, because back() on an empty vector is
    // undefined.
    ASSERT_FALSE(launches.empty());
    EXPECT_EQ(launches.back().back(), "https://example.org/home/");

    about.supportButton->performClick();
    clock->advance(0);
    ASSERT_EQ(mailRequests.size(), 1u);
    // The expected arguments come from the same helper, so this checks the address, the subject
    // and the empty rest, not how the command line is put together.
    EXPECT_EQ(mailRequests[0],
              NXAppleScriptHandle::mailArgumentVector("help@example.org", DNContactSubject(), {}, ""));
    EXPECT_TRUE(about.mailProblem->isHidden());
}

TEST_F(AboutSheet, WithoutAMailProgramTheSheetSaysSoAndShowsTheAddress) {
    mailProgramStarts = false;
    NXAboutInfoController& about = open();
    about.supportButton->performClick();
    clock->advance(0);
    EXPECT_FALSE(about.mailProblem->isHidden());
    EXPECT_NE(about.mailProblem->stringValue().find("support@quillora.com"), std::string::npos)
        << about.mailProblem->stringValue();
    EXPECT_TRUE(about.isShown());

    // The next opening starts clean; a message that starts clears the line.
    about.OKClick(nullptr);
    // mailProgramStarts is still false and no message has gone out since, so only the opening
    // itself can have hidden the line.
    open();
    EXPECT_TRUE(about.mailProblem->isHidden());
}

// A class of its own gives these tests their own suite name, to which the list of languages below
// is bound.
class AboutLayoutTest : public layout_checks::LanguageTest {};

TEST_P(AboutLayoutTest, EveryTextShowsWholeWithTheFailureLineShown) {
    const std::string language = GetParam();
    // The language is chosen before the nib is loaded, so that the panel's texts are made in it.
    ASSERT_TRUE(useLanguage());
    NXRegisterAboutPanelNib();
    auto about = std::make_shared<NXAboutInfoController>();
    ASSERT_TRUE(platform::Nib::loadNibNamed("NXAboutPanel", *about));
    // A fixed stamp keeps the pictures the same from build to build, at the length a real stamp
    // has.
    about->buildStamp = "Dec-13-2026 02:15:57";
    auto window = kittest::showWindow(platform::Rect(100, 100, 800, 500));
    NXAppleScriptHandle::setMailRunner(
        [](const std::vector<std::string>&, std::function<void(bool)> done) { done(false); });
    about->showWithInWindow(*window);
    about->contactClick(nullptr);
    // The wait has a limit; if the line never shows, the test goes on and the expectation below
    // reports it. The failing runner stays in place until the wait is over.
    platform::RunLoop::main().runUntil([&] { return !about->mailProblem->isHidden(); }, 5);
    NXAppleScriptHandle::setMailRunner({});
    EXPECT_FALSE(about->mailProblem->isHidden());
    // Hidden views are left out of the layout check, so the failure line has to be showing by now
    // for its text to be measured.
    layout_checks::expectCleanLayout(*about->aboutPanel_->contentView());
    EXPECT_EQ(about->okButton->keyEquivalent(), "\r");
    EXPECT_TRUE(about->aboutPanel_->imageOfWindow(2).savePNG(kittest::picturesFolder() + "/about-" +
                                                             language + ".png"));
    about->OKClick(nullptr);
    window->close();
}

// Each of the ten languages becomes one test, named by its code with an underscore for the hyphen,
// as in "pt_PT".
INSTANTIATE_TEST_SUITE_P(Languages, AboutLayoutTest, ::testing::ValuesIn(layout_checks::programLanguages()),
                         layout_checks::languageTestName);

}  // namespace
