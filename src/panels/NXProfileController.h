// NXProfileController: the profile settings panel, where the user tunes the output profile of one
// list entry (video and audio options, the bitrate model and value, two-pass, a custom resolution)
// and from which the profile chooser opens. It is a key-value facade over its own copy of the
// entry's profile: the panel's controls are bound to its keys, and every key refreshes when the
// profile as a whole changes ("profileMainAffectingKey_"). OK writes the copy back to the entry,
// Cancel drops it. Built by the interface file "ProfilePanel"; main thread only; hold it by
// shared_ptr.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "convertAndProfile/profiles/DNProfile.h"
#include "convertAndProfile/profiles/DNProfileManager.h"
#include "model/DNNodeTagController.h"  // NXMediaTableViewRefreshAllCells, posted 0.25 s after OK
#include "model/NXBasicMediaNode.h"
#include "panels/NXProfileChooserController.h"
#include "platform/foundation/KeyValueObserving.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/kit/ImageView.h"
#include "platform/kit/Panel.h"
#include "platform/kit/PopUpButton.h"
#include "platform/kit/TextField.h"

class NXAction;
class NXCustomizeButton;
class NXNumberComboBox;

// Announcing a change of this key refreshes every key of the facade.
inline constexpr const char* kProfileMainAffectingKey = "profileMainAffectingKey_";

class NXProfileController : public NXProfileChooserOwner,
                            public NXProfileDelegate,
                            public platform::ObservableObject,
                            public std::enable_shared_from_this<NXProfileController> {
public:
    // Custom sizes above this are not written to the profile.
    static constexpr std::int32_t kMaxCustomDimension = 9999;
    static constexpr double kRefreshDelay = 0.25;

    // NXProfileController.cpp: the settings sheet, its actions and the chooser
    // The catalogue gives the chooser its categories and keeps the last used profiles.
    explicit NXProfileController(DNProfileManager& manager = DNProfileManager::profileManager());
    ~NXProfileController() override;

    // Outlets, set by the interface file.
    std::shared_ptr<platform::Panel> settingPanel;
    std::shared_ptr<platform::TextField> inputWidth;
    std::shared_ptr<platform::TextField> inputHeight;
    std::shared_ptr<platform::View> resolutionInputContainer;
    std::shared_ptr<platform::ImageView> wainning;
    std::shared_ptr<platform::PopUpButton> popupResolution;
    std::shared_ptr<NXCustomizeButton> makeCstmButton;
    std::shared_ptr<NXNumberComboBox> bitrateEdit;
    std::shared_ptr<platform::PopUpButton> bitrateModelPopup;
    std::shared_ptr<platform::Button> twoPassCheckBox;
    // What ties the panel's controls to the facade's keys.
    std::vector<std::shared_ptr<platform::Binding>> panelBindings;
    // Typed values are taken when their field's editing ends, not only on Return.
    std::vector<platform::ObserverToken> panelObservers;

    // Puts digits-only formatters on the custom width and height fields.
    void awakeFromNib() override;

    // The entry being edited (null detaches); the panel then edits a copy of its profile.
    void setMediaNode(std::shared_ptr<NXBasicMediaNode> node);
    const std::shared_ptr<NXBasicMediaNode>& mediaNode() const { return mediaNode_; }
    // The edited profile; setting it stores a copy.
    const std::shared_ptr<DNProfile>& parser() const { return parser_; }
    void setParser(const std::shared_ptr<DNProfile>& profile);

    // Opens the settings panel as a sheet on the window.
    void beginSheetAtWindow(platform::Window& window);
    // Opens the chooser on its own: its Done gives the chosen profile to the entry (when set).
    void presentProfileChooseAttectToWindow(platform::Window& window);
    // Forwarded to the chooser, which is loaded first when needed.
    void setChooserShowType(std::int32_t type);
    void setChooserDoneAction(std::shared_ptr<NXAction> action);
    void setCancelButtonHidden(bool hidden);
    const std::shared_ptr<NXProfileChooserController>& profileChooseController() const { return chooser_; }

    // Actions of the panel.
    void profileButtonClick(platform::Control* sender);
    void restoreDefaultClick(platform::Control* sender);
    void OKClick(platform::Control* sender);
    void CanelClick(platform::Control* sender);
    void Apply2AllClick(platform::Control* sender);
    void makeResolutionCustomer(platform::Control* sender);

    // The chooser's Done.
    void medioProfileDidChooseAndExit(const std::shared_ptr<DNProfile>& profile) override;

    bool customed() const { return flags_.customed; }
    std::int32_t newWidth() const { return flags_.newWidth; }
    std::int32_t newHeight() const { return flags_.newHeight; }
    bool onlyPresentChooser() const { return onlyPresentChooser_; }

    // NXProfileChooserOwner.
    DNProfileManager& chooserProfileManager() override { return manager_; }
    void setProfileChooser(std::shared_ptr<NXProfileChooserController> chooser) override;

    // NXProfileController+Keys.cpp: the facade's keys
    platform::Value valueForKey(const std::string& key) const override;
    void setValueForKey(const platform::Value& value, const std::string& key) override;
    std::vector<std::string> keyPathsForValuesAffectingValueForKey(const std::string& key) const override;
    // 0 variable bitrate, 1 constant bitrate.
    std::int32_t bitrateModelIndex() const;
    void setBitrateModelIndex(std::int32_t model);
    // "Smart Match" for the variable model, else the bitrate followed by "K".
    std::string bitrateValue() const;
    // Ignored unless the model is constant; a trailing "K" is dropped.
    void setBitrateValue(const std::string& text);
    // The channel choices the entry's audio can fill; null without a channel option.
    platform::Value audioChannelChoices() const;
    // The channels of the entry's chosen audio; 0 (no limit) without an entry.
    std::int32_t sourceAudioChannels() const;

    // NXProfileController+Bitrate.cpp: the bitrate choices, the recommendation for the output
    // size and the profile's phases with a half step above the top one; the bitrate becomes the
    // recommendation.
    void rebuildBitrateChoooseList();
    const std::vector<std::string>& bitrateLists() const { return bitrateLists_; }
    // The combo box's data source.
    int numberOfItemsInComboBox() const { return static_cast<int>(bitrateLists_.size()); }
    std::string comboBoxObjectValueForItemAtIndex(int index) const;
    static std::string comboBoxCompletedString(const std::string& text);

private:
    // NXProfileController.cpp
    // The sheet.
    void onProfileConfigureEnter();
    void onProfileConfigureExit();
    void onProfileConfigureCancel();
    void endSettingSheet();
    void sendNotification();

    // The chooser, loaded from its interface file on first use.
    NXProfileChooserController* loadChooser();
    std::int32_t profileTypeOfEntry() const;

    // Shows the pop-up list or the custom fields.
    void showCustomFields(bool custom);
    // Back to the pop-up list, announced as a change of "canCustomizeResolution".
    void returnToResolutionList();
    // Takes the entry's track size, then a custom resolution's own numbers.
    void takeResolutionOfEntry(const std::string& value);

    // NXProfileController+Bitrate.cpp
    // The output size the bitrate is advised for.
    DNSize outputSizeForBitrate() const;
    // Rebuilds the bitrate list when the constant model follows the output size.
    void rebuildBitrateListForConstantModel();

    DNProfileManager& manager_;
    std::shared_ptr<NXBasicMediaNode> mediaNode_;
    std::shared_ptr<DNProfile> parser_;
    std::shared_ptr<NXProfileChooserController> chooser_;
    bool onlyPresentChooser_ = false;
    // The window the chooser was last shown on: a refused choice is explained there.
    std::weak_ptr<platform::Window> chooserWindow_;
    struct {
        bool customed = false;
        bool isDVD = false;
        bool isMovies = false;
        std::int32_t newWidth = 0;
        std::int32_t newHeight = 0;
    } flags_;
    std::vector<std::string> bitrateLists_;
};

// Registers the interface file "ProfilePanel" (and the chooser's) with the nib registry; once is
// enough.
void NXRegisterProfilePanelNib();
