// NXProfileChooserController: the profile chooser sheet. The user picks one output profile of
// one profile type (1 DVD, 2 video) by major category, secondary category and profile, or from the
// recently used profiles, and takes it with Done or gives it to every entry with Apply to all.
// The left side shows the major list; a major category that names secondary categories slides
// the secondary list in over it. The strip on the right shows the profiles of the chosen category.
// Built by the interface file "profileChooserPanel"; main thread only; hold it by shared_ptr.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "convertAndProfile/profiles/DNProfile.h"
#include "panels/NXNavigationBar.h"
#include "panels/NXProfileChooserLists.h"
#include "platform/foundation/KeyValueObserving.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/kit/Button.h"
#include "platform/kit/ModalResponse.h"
#include "platform/kit/Nib.h"
#include "platform/kit/Panel.h"
#include "platform/kit/TextField.h"

class DNProfileManager;
class NXAction;

// The chooser's owner, told of the chosen profile after Done.
class NXProfileDelegate {
public:
    virtual ~NXProfileDelegate() = default;
    virtual void medioProfileDidChooseAndExit(const std::shared_ptr<DNProfile>& profile) = 0;
};

// Posted by Apply to all with the chosen profile (std::shared_ptr<DNProfile>) as object.
inline constexpr const char* DNNotificationApplytoAllProfileSetting =
    "DNNotificationApplytoAllProfileSetting";

class NXProfileChooserController : public NXNavigationBarTarget,
                                   public platform::ObservableObject,
                                   public std::enable_shared_from_this<NXProfileChooserController> {
public:
    // The secondary list shows when the left container sits this far to the left.
    static constexpr double kSecondaryLevelOffset = -300;
    static constexpr double kDoneButtonMargin = 20;
    // Between the footbar's message and the first button.
    static constexpr double kFootbarGap = 10;

    // NXProfileChooserController.cpp: the sheet, its buttons and the profile type
    explicit NXProfileChooserController(DNProfileManager& manager);
    ~NXProfileChooserController() override;

    // Outlets, set by the interface file.
    std::shared_ptr<platform::Button> cancelButton;
    std::shared_ptr<platform::Panel> choosePanel;
    std::shared_ptr<platform::Button> doneButton;
    std::shared_ptr<platform::Button> apply2AllButton;
    std::shared_ptr<platform::View> leftBox;
    std::shared_ptr<platform::View> leftContainerView;
    std::shared_ptr<NXNavigationBar> navigationBar;
    std::shared_ptr<NXNavigationBar> detailNavigationBar;
    std::shared_ptr<platform::TextField> footbar_msg;
    std::shared_ptr<DNMajorTableViewController> majorTableController;
    std::shared_ptr<DNSecondaryTableViewController> secondaryTableController;
    std::shared_ptr<DNProfilePreviewTableViewController> detaileProfileTableController;

    // After the outlets are set: wires the back button and the selection changes.
    void awakeFromNib();

    // A new type rebuilds the major list and selects the default row; the same type does nothing.
    void setProfileType(std::int32_t type);
    std::int32_t profileType() const { return profileType_; }
    platform::Value valueForKey(const std::string& key) const override;

    // Prepares the lists and shows the panel as a sheet on the window.
    void showProfileChooseListAtWindow(platform::Window& window);
    // Run with the chosen profile on Done (null for none).
    void setDoneAction(std::shared_ptr<NXAction> action) { doneAction_ = std::move(action); }
    // Hides or shows Cancel and Apply to all together; Done moves next to what is shown.
    void setCancelButtonHidden(bool hidden);
    std::shared_ptr<NXProfileDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<NXProfileDelegate> delegate) { delegate_ = std::move(delegate); }

    // Button actions.
    void doneClick(platform::Control* sender);
    void cancelClick(platform::Control* sender);
    void makeApply2AllClick(platform::Control* sender);

    // True while no push of the left bar is in flight.
    bool isPushedEnd() const { return NXPFlag.isPushedEnd; }
    bool isShowingSecondaryLevel() const;

    // NXProfileChooserController+Selection.cpp: moving through the lists, and the footbar
    // Back to the top level, with the recent profiles (or the first category) selected.
    void resetDefault();
    // The left bar's back button.
    void back2MajorCategory(NXNavigationBar* bar);
    void animationIsEnd(NXNavigationBar* bar) override;
    // The footbar's text for the current selection.
    std::string footbarMessage() const;

private:
    // NXProfileChooserController.cpp
    void onProfileChooseDidEnter();
    void chooseSheetDidEnd(platform::ModalResponse code);
    void endSheet();
    void returnToTopLevelAtOnce();

    // NXProfileChooserController+Selection.cpp
    void onMajorTableViewSelectionDidChange(controls::TableView& table);
    void onSecondTableViewSelectionDidChange(controls::TableView& table);
    void onThirdTableViewSelectionDidChange();

    // Fills the strip with the profiles of a category that names profiles.
    void showProfilesOfCategory(const std::shared_ptr<NXProfileCategoryItem>& item);
    void showRecentProfile();
    // Fresh contents of the secondary list, with no row selected.
    void showSecondaryCategories(std::vector<std::shared_ptr<NXProfileCategoryItem>> items);
    void clearDetailTable();
    void checkDetailTableIsSelected();
    void updatePanelFootbarMessage();
    // Fits the message's frame between the left edge and the first shown button.
    void layoutFootbar();

    DNProfileManager& manager_;
    struct {
        bool isPushedEnd = true;
    } NXPFlag;
    std::int32_t profileType_ = 1;
    std::weak_ptr<NXProfileDelegate> delegate_;
    std::shared_ptr<NXAction> doneAction_;
    platform::ObserverToken stripToken_ = 0;
};

// The owner of "profileChooserPanel": the profile settings panel, which keeps the chooser.
class NXProfileChooserOwner : public platform::NibOwner {
public:
    // The catalogue the chooser reads; the shared one unless the owner says otherwise.
    virtual DNProfileManager& chooserProfileManager();
    virtual void setProfileChooser(std::shared_ptr<NXProfileChooserController> chooser) = 0;
};

// Registers the interface file "profileChooserPanel" with the nib registry; once is enough.
void NXRegisterProfileChooserNib();
