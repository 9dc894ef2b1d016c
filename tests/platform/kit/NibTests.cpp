/*
 * Registers builders by name, then loads them into owner objects and checks what the owner holds
 * afterwards. A successful load runs the builder once for that owner and name, then wakes the
 * owner; a failed one leaves no mark, so the same owner can load again later. Registrations are
 * made through static calls and outlast a single load, so the tests unregister their names at the
 * end.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>

#include "platform/kit/Button.h"
#include "platform/kit/Nib.h"
#include "platform/kit/Window.h"

using namespace platform;

namespace {

class PanelController : public NibOwner {
public:
    std::shared_ptr<Window> panel;
    std::shared_ptr<Button> okButton;
    int awakened = 0;
    int confirmed = 0;
    void awakeFromNib() override { ++awakened; }
    void confirm(Control*) { ++confirmed; }
};

class OtherOwner : public NibOwner {};

// An owner made only through its create(), which builds it as well.
class CreatedOwner : public NibOwner {
public:
    static std::shared_ptr<CreatedOwner> create() {
        // The constructor is private, which std::make_shared cannot reach, so the object is made
        // with new inside the class.
        std::shared_ptr<CreatedOwner> owner(new CreatedOwner());
        // Needs "Created" to be registered before create() is called.
        Nib::loadNibNamed("Created", *owner);
        return owner;
    }

private:
    CreatedOwner() = default;
};

// The pure virtual take() means no instance can exist, yet a builder for this type still compiles
// and registers.
class AbstractOwner : public NibOwner {
public:
    virtual void take(int value) = 0;
};

TEST(KitNib, BuildsOnFirstUseSetsOutletsAndKeepsThem) {
    int builds = 0;
    // The builder holds the local counter by reference, so it must be unregistered before this
    // test returns.
    Nib::registerNibForOwner<PanelController>("TestPanel", [&](PanelController& owner) {
        ++builds;
        owner.panel = std::make_shared<Window>(Rect(0, 0, 300, 120));
        owner.okButton = std::make_shared<Button>(Rect(200, 10, 80, 30));
        owner.okButton->setTitle("OK");
        owner.panel->contentView()->addSubview(owner.okButton);
        // The action refers back to the owner by reference, so the owner must outlive any click on
        // the button.
        owner.okButton->setAction(owner.panel, [&owner](Control* c) { owner.confirm(c); });
    });
    PanelController controller;
    ASSERT_TRUE(Nib::loadNibNamed("TestPanel", controller));
    ASSERT_NE(controller.okButton, nullptr);
    const Window* built = controller.panel.get();
    // Loading again still answers true, but builds and awakened both stay at 1.
    EXPECT_TRUE(Nib::loadNibNamed("TestPanel", controller));
    EXPECT_EQ(builds, 1);
    EXPECT_EQ(controller.panel.get(), built);
    EXPECT_EQ(controller.awakened, 1);
    controller.okButton->performClick();
    EXPECT_EQ(controller.confirmed, 1);

    // Another owner gets its own objects.
    PanelController second;
    EXPECT_TRUE(Nib::loadNibNamed("TestPanel", second));
    EXPECT_EQ(builds, 2);
    EXPECT_NE(second.panel.get(), built);
    Nib::unregisterNib("TestPanel");
}

TEST(KitNib, FailuresLeaveTheOwnerFreeToTryAgain) {
    PanelController controller;
    EXPECT_FALSE(Nib::loadNibNamed("NoSuchPanel", controller));

    Nib::registerNibForOwner<PanelController>("Typed", [](PanelController&) {});
    OtherOwner other;
    EXPECT_FALSE(Nib::loadNibNamed("Typed", other));
    Nib::unregisterNib("Typed");

    bool fail = true;
    Nib::registerNib("Flaky", [&](NibOwner&) -> bool {
        // An exception thrown by a builder comes out of loadNibNamed as false, not as a throw.
        if (fail) throw std::runtime_error("resource missing");
        return true;
    });
    EXPECT_FALSE(Nib::loadNibNamed("Flaky", controller));
    EXPECT_FALSE(controller.hasLoadedNib("Flaky"));
    EXPECT_EQ(controller.awakened, 0);
    fail = false;
    EXPECT_TRUE(Nib::loadNibNamed("Flaky", controller));
    EXPECT_EQ(controller.awakened, 1);
    Nib::unregisterNib("Flaky");
    EXPECT_FALSE(Nib::isRegistered("Flaky"));
}

TEST(KitNib, MakesAFreshOwnerForEachNameWhoseOwnerClassCanBeMadeAlone) {
    Nib::registerNibForOwner<PanelController>("Plain", [](PanelController&) {});
    Nib::registerNibForOwner<CreatedOwner>("Created", [](CreatedOwner&) {});
    Nib::registerNibForOwner<AbstractOwner>("Abstract", [](AbstractOwner& owner) { owner.take(1); });
    const auto names = Nib::registeredNames();
    for (const char* name : {"Plain", "Created", "Abstract"})
        EXPECT_NE(std::find(names.begin(), names.end(), name), names.end()) << name;

    auto plain = Nib::makeOwner("Plain");
    ASSERT_NE(dynamic_cast<PanelController*>(plain.get()), nullptr);
    // The first owner is still held here, so the second cannot reuse its address and compare equal
    // by chance.
    EXPECT_NE(Nib::makeOwner("Plain"), plain);
    auto created = Nib::makeOwner("Created");
    ASSERT_NE(dynamic_cast<CreatedOwner*>(created.get()), nullptr);
    EXPECT_TRUE(created->hasLoadedNib("Created")) << "made through its create()";
    // Being listed among the registered names does not mean an owner can be made: "Abstract" was
    // found above, yet gives null like an unknown name.
    EXPECT_EQ(Nib::makeOwner("Abstract"), nullptr);
    EXPECT_EQ(Nib::makeOwner("NoSuchName"), nullptr);
    for (const char* name : {"Plain", "Created", "Abstract"}) Nib::unregisterNib(name);
}

}  // namespace
