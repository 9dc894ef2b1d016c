// The interface file "profileChooserPanel": the sheet's panel with the left box (holding the
// container of the major and secondary tables side by side), the strip on the right, a navigation
// bar over each side, the footbar and the buttons along the bottom. The chooser it makes is handed
// to the owner.
#include <algorithm>

#include "controls/LayoutControls.h"
#include "convertAndProfile/profiles/DNProfileManager.h"
#include "panels/NXProfileChooserController.h"
#include "platform/kit/LocalizedStrings.h"
#include "platform/kit/ScrollView.h"

using platform::Rect;

namespace {

// Builds the chooser's panel in code and registers that builder under the interface file's name.
// For each owner the builder makes the controller and its three list controllers, then buildPanel
// creates the views, stores them in the outlets and gives each list controller its view. Only then
// are the buttons' targets set, awakeFromNib run and the finished chooser handed over. That order
// matters, since each step uses pointers set by the one before.
constexpr double kPanelWidth = 820;  // the strip must hold a whole profile cell and its scroller
constexpr double kPanelHeight = 480;
// Must equal the size of kSecondaryLevelOffset (-300). The secondary table starts at this x in the
// container, so only a shift of the same size brings it to the box's left edge.
constexpr double kListWidth = 300;  // the container's shift to the secondary level
constexpr double kListHeight = 380;
constexpr double kBarHeight = 30;
constexpr double kBottom = 50;

// The scroll view goes into the container and the table into the scroll view; the table is
// returned so that the caller can give it to its list controller.
std::shared_ptr<NXCategoryTableView> addCategoryTable(platform::View& container, double x) {
    auto scroll = std::make_shared<platform::ScrollView>(Rect(x, 0, kListWidth, kListHeight));
    scroll->setHasVerticalScroller(true);
    auto table = std::make_shared<NXCategoryTableView>(Rect(0, 0, kListWidth, kListHeight));
    table->addTableColumn({"title", kListWidth});
    scroll->setDocumentView(table);
    container.addSubview(scroll);
    return table;
}

std::shared_ptr<platform::Button> addButton(platform::View& view, const Rect& frame,
                                            const std::string& title) {
    auto button = std::make_shared<platform::Button>(frame);
    button->setTitle(platform::localizedString(title));
    view.addSubview(button);
    return button;
}

void buildPanel(NXProfileChooserController& c) {
    c.choosePanel =
        std::make_shared<platform::Panel>(Rect(0, 0, kPanelWidth, kPanelHeight), platform::TitledWindowMask);
    platform::View& content = *c.choosePanel->contentView();

    c.leftBox = std::make_shared<platform::View>(Rect(20, kBottom, kListWidth, kListHeight));
    // Twice the box's width: the major table covers 0 to 300 and the secondary 300 to 600. The
    // container is not added to the box here; onProfileChooseDidEnter does that on the first
    // showing.
    c.leftContainerView = std::make_shared<platform::View>(Rect(0, 0, 2 * kListWidth, kListHeight));
    content.addSubview(c.leftBox);
    c.navigationBar =
        std::make_shared<NXNavigationBar>(Rect(20, kBottom + kListHeight, kListWidth, kBarHeight));
    c.navigationBar->awakeFromNib();
    content.addSubview(c.navigationBar);

    const double stripX = 20 + kListWidth + 20;
    // With the values above the strip starts at 340 and is 820 - 340 - 20 = 460 wide, leaving a
    // margin of 20 on the right.
    const double stripWidth = kPanelWidth - stripX - 20;
    auto strip = std::make_shared<NXDetailProfileScrollView>(Rect(stripX, kBottom, stripWidth, kListHeight));
    strip->awakeFromNib();
    content.addSubview(strip);
    c.detailNavigationBar =
        std::make_shared<NXNavigationBar>(Rect(stripX, kBottom + kListHeight, stripWidth, kBarHeight));
    c.detailNavigationBar->awakeFromNib();
    c.detailNavigationBar->setCurrentTitle("");
    content.addSubview(c.detailNavigationBar);

    c.footbar_msg = platform::TextField::labelWithString("");
    c.footbar_msg->setFrame(Rect(20, 16, 420, 20));
    c.footbar_msg->setLineBreakMode(platform::LineBreakMode::WordWrap);
    content.addSubview(c.footbar_msg);
    c.cancelButton = addButton(content, Rect(505, 12, 90, 32), "Cancel");
    c.doneButton = addButton(content, Rect(600, 12, 90, 32), "Done");
    c.apply2AllButton = addButton(content, Rect(700, 12, 100, 32), "Apply to all");
    fitButtonsFromRight({c.apply2AllButton.get(), c.doneButton.get(), c.cancelButton.get()});
    // Read after the buttons are fitted, since Cancel may have moved. The message starts at 20 and
    // stops 10 before Cancel: with Cancel at 505 the limit of 420 holds, with Cancel at 400 the
    // width is 370.
    c.footbar_msg->setFrameSize({std::min(420.0, c.cancelButton->frame().minX() - 10 - 20), 20});

    c.majorTableController->setTableView(addCategoryTable(*c.leftContainerView, 0), c.majorTableController);
    c.secondaryTableController->setTableView(addCategoryTable(*c.leftContainerView, kListWidth),
                                             c.secondaryTableController);
    c.detaileProfileTableController->setTableView(strip);
}

}  // namespace

void NXRegisterProfileChooserNib() {
    if (platform::Nib::isRegistered("profileChooserPanel")) return;
    platform::Nib::registerNibForOwner<NXProfileChooserOwner>(
        "profileChooserPanel", [](NXProfileChooserOwner& owner) {
            // The chooser and the major list both keep a reference to this manager, so it must
            // outlive them.
            DNProfileManager& manager = owner.chooserProfileManager();
            auto chooser = std::make_shared<NXProfileChooserController>(manager);
            chooser->majorTableController = std::make_shared<DNMajorTableViewController>(manager);
            chooser->secondaryTableController = std::make_shared<DNSecondaryTableViewController>();
            chooser->detaileProfileTableController = std::make_shared<DNProfilePreviewTableViewController>();
            buildPanel(*chooser);
            chooser->doneButton->setTarget(chooser, &NXProfileChooserController::doneClick);
            chooser->cancelButton->setTarget(chooser, &NXProfileChooserController::cancelClick);
            chooser->apply2AllButton->setTarget(chooser, &NXProfileChooserController::makeApply2AllClick);
            // Needs every outlet in place, as it registers on the lists and on the strip's view.
            chooser->awakeFromNib();
            // The local pointer ends with this function, so the owner has to keep its own
            // shared_ptr to the chooser.
            owner.setProfileChooser(chooser);
        });
}
