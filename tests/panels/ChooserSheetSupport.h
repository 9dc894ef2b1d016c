// The profile chooser sheet under test: built from its interface file for a small owner, over a
// profile manager with its own user defaults and either the bundle's shipped catalogue or a small
// catalogue of the test's own (whose categories name the shipped profile files), shown as a sheet
// on a window, with the run loop's virtual clock.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "KitTestSupport.h"
#include "LayoutChecks.h"
#include "convertAndProfile/profiles/DNProfileManager.h"
#include "panels/NXProfileChooserController.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/UserDefaults.h"

namespace choosertest {

// One category of a test catalogue.
struct Category {
    std::string id;
    std::string title;
    std::string membership;  // empty for secondary categories
    bool namesCategories = false;
    int defaultIndex = 0;
    std::vector<std::string> content;
};

// The bundle's resources folder.
std::string shippedResources();
// A resources folder whose video catalogue has the given categories and every shipped profile.
std::string resourcesWithVideoCatalogue(const std::vector<Category>& majors,
                                        const std::vector<Category>& secondaries);
// A shipped video profile, read from its file.
std::shared_ptr<DNProfile> shippedVideoProfile(const std::string& name);

struct Owner : NXProfileChooserOwner {
    DNProfileManager* manager = nullptr;
    std::shared_ptr<NXProfileChooserController> chooser;
    DNProfileManager& chooserProfileManager() override { return *manager; }
    void setProfileChooser(std::shared_ptr<NXProfileChooserController> made) override {
        chooser = std::move(made);
    }
};

// Writes down the profiles the chooser hands out.
struct Receiver : NXProfileDelegate, platform::Object {
    std::vector<std::shared_ptr<DNProfile>> chosen;
    std::vector<std::shared_ptr<DNProfile>> acted;
    void medioProfileDidChooseAndExit(const std::shared_ptr<DNProfile>& profile) override {
        chosen.push_back(profile);
    }
    void doneAction(platform::ObjectPtr profile) {
        acted.push_back(std::dynamic_pointer_cast<DNProfile>(profile));
    }
};

struct ChooserSheet {
    platform::VirtualClock clock;
    platform::UserDefaults defaults;
    DNProfileManager manager;
    Owner owner;
    std::shared_ptr<platform::Window> window = kittest::showWindow(platform::Rect(40, 40, 900, 600));
    std::shared_ptr<Receiver> receiver = std::make_shared<Receiver>();

    explicit ChooserSheet(const std::string& resources = shippedResources());
    // Lets running title animations end, so that the run loop lets go of their views.
    ~ChooserSheet() { finishAnimations(); }

    NXProfileChooserController& chooser() const { return *owner.chooser; }
    NXCategoryTableView& majorTable() const { return *owner.chooser->majorTableController->tableView(); }
    NXCategoryTableView& secondaryTable() const {
        return *owner.chooser->secondaryTableController->tableView();
    }
    NXDetailProfileScrollView& strip() const {
        return *owner.chooser->detaileProfileTableController->tableView();
    }
    const std::vector<std::shared_ptr<DNProfile>>& stripProfiles() const {
        return owner.chooser->detaileProfileTableController->dataSource();
    }
    std::vector<std::string> stripTitles() const;
    std::shared_ptr<DNProfile> selectedProfile() const {
        return owner.chooser->detaileProfileTableController->selectedProfile();
    }
    std::string footbar() const { return owner.chooser->footbar_msg->stringValue(); }
    std::string stripBarTitle() const {
        return owner.chooser->detailNavigationBar->currentTitleField()->stringValue();
    }
    std::string leftBarTitle() const {
        return owner.chooser->navigationBar->currentTitleField()->stringValue();
    }
    double containerX() const { return owner.chooser->leftContainerView->frame().origin.x; }
    bool sheetShown() const { return window->attachedSheet() == owner.chooser->choosePanel.get(); }

    void open() { chooser().showProfileChooseListAtWindow(*window); }
    void selectMajor(int row) { majorTable().selectRowIndexes({row}, false); }
    void selectSecondary(int row) { secondaryTable().selectRowIndexes({row}, false); }
    // Adds recent profiles, oldest first.
    void useRecently(const std::vector<std::string>& names);
    void finishAnimations() { clock.advance(1.0); }
};

// A chooser test run once per program language. The catalogue's own texts follow the language
// chosen in the settings, as in the program.
class ChooserLanguageTest : public layout_checks::LanguageTest {
protected:
    ::testing::AssertionResult useLanguage();
    void TearDown() override;
};

// Every profile of the catalogue of that type, in the order the lists show them.
std::vector<std::shared_ptr<DNProfile>> everyProfileOfType(ChooserSheet& sheet, std::int32_t type);

// The row of the major category with that ID; -1 when it is not listed.
int rowOfMajor(ChooserSheet& sheet, const std::string& id);

}  // namespace choosertest
