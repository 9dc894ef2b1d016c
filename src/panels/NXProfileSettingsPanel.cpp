// The interface file "ProfilePanel": the settings sheet with the profile button and description on
// top, the video options (codec, resolution list or custom size, frame rate, aspect, bitrate model
// and value, two-pass), the audio options (codec, bitrate, sample rate, channels) and the buttons
// along the bottom. Every control is bound to a key of the controller, through the value
// transformers where the shown text differs from the stored one.
#include "controls/NXCustomizeButton.h"
#include "panels/NXNumberComboBox.h"
#include "panels/NXProfileController.h"
#include "panels/ProfileValueTransformers.h"
#include "platform/kit/LocalizedStrings.h"
#include "platform/kit/Nib.h"

using platform::Rect;
using platform::Value;

namespace {

constexpr double kPanelWidth = 560;
constexpr double kPanelHeight = 470;
constexpr double kFieldX = 140;

class PanelBuilder {
public:
    PanelBuilder(NXProfileController& controller, platform::View& content)
        : c_(controller), self_(controller.shared_from_this()), content_(content) {}

    std::shared_ptr<platform::Binding> bind(const std::string& key, platform::Binding::Setter setter,
                                            const std::string& transformer = {}) {
        auto binding = transformer.empty()
                           ? std::make_shared<platform::Binding>(c_, key, std::move(setter))
                           : std::make_shared<platform::Binding>(c_, key, std::move(setter), transformer);
        c_.panelBindings.push_back(binding);
        return binding;
    }

    std::shared_ptr<platform::TextField> addLabel(const std::string& text, const Rect& frame) {
        auto label = platform::TextField::labelWithString(platform::localizedString(text));
        label->setFrame(frame);
        content_.addSubview(label);
        return label;
    }

    // A pop-up listing an option's values with its chosen value selected; choosing writes back.
    std::shared_ptr<platform::PopUpButton> addOptionPopUp(const std::string& label, double y,
                                                          const std::string& valuesKey,
                                                          const std::string& currentKey,
                                                          const std::string& listTransformer,
                                                          const std::string& textTransformer) {
        addLabel(label, Rect(20, y, 110, 20));
        auto popup = std::make_shared<platform::PopUpButton>(Rect(kFieldX, y - 4, 180, 26));
        content_.addSubview(popup);
        auto chosen = bind(
            currentKey, [popup](const Value& v) { popup->selectItemWithTitle(v.toString()); },
            textTransformer);
        std::weak_ptr<platform::Binding> weakChosen = chosen;
        bind(
            valuesKey,
            [popup, weakChosen](const Value& values) {
                popup->removeAllItems();
                for (const auto& value : values.arrayValue()) popup->addItemWithTitle(value.toString());
                if (auto current = weakChosen.lock())
                    popup->selectItemWithTitle(current->transformedValue().toString());
            },
            listTransformer);
        popup->setAction(self_, [weakChosen](platform::Control* sender) {
            if (auto current = weakChosen.lock()) current->targetValueChanged(Value(sender->stringValue()));
        });
        return popup;
    }

    std::shared_ptr<platform::Button> addButton(const std::string& title, const Rect& frame,
                                                void (NXProfileController::*action)(platform::Control*)) {
        auto button = std::make_shared<platform::Button>(frame);
        button->setTitle(platform::localizedString(title));
        if (action) button->setTarget(self_, action);
        content_.addSubview(button);
        return button;
    }

    // A custom width or height field; ending its editing writes the number back.
    std::shared_ptr<platform::TextField> addSizeField(platform::View& container, double x,
                                                      const std::string& key) {
        auto field = platform::TextField::textFieldWithString("");
        field->setFrame(Rect(x, 0, 60, 22));
        container.addSubview(field);
        bind(key, [field](const Value& v) { field->setStringValue(v.toString()); });
        std::weak_ptr<NXProfileController> weak = self_;
        field->setAction(self_, [weak, key](platform::Control* sender) {
            if (auto controller = weak.lock()) controller->setValueForKey(Value(sender->stringValue()), key);
        });
        return field;
    }

    void build();

private:
    void buildResolution(double y);
    void buildBitrate(double y);

    NXProfileController& c_;
    std::shared_ptr<NXProfileController> self_;
    platform::View& content_;
};

void PanelBuilder::buildResolution(double y) {
    c_.popupResolution = addOptionPopUp("Resolution:", y, "videoResolution", "valueOfVideoRsltion",
                                        "KeepOriginTransformer", "KeepOriginStringValueTransformer");
    c_.resolutionInputContainer = std::make_shared<platform::View>(Rect(kFieldX, y - 2, 180, 22));
    c_.resolutionInputContainer->setHidden(true);
    content_.addSubview(c_.resolutionInputContainer);
    c_.inputWidth = addSizeField(*c_.resolutionInputContainer, 0, "resolutionWidthChange");
    c_.inputHeight = addSizeField(*c_.resolutionInputContainer, 80, "resolutionHeightChange");
    c_.makeCstmButton = std::make_shared<NXCustomizeButton>(Rect(330, y - 2, 80, 22));
    c_.makeCstmButton->setState(1);
    c_.makeCstmButton->setTarget(self_, &NXProfileController::makeResolutionCustomer);
    content_.addSubview(c_.makeCstmButton);
    auto customize = c_.makeCstmButton;
    bind("canCustomizeResolution", [customize](const Value& v) { customize->setHidden(!v.toBool()); });
    c_.wainning = std::make_shared<platform::ImageView>(Rect(420, y - 2, 20, 20));
    c_.wainning->setHidden(true);
    content_.addSubview(c_.wainning);
}

void PanelBuilder::buildBitrate(double y) {
    addLabel("Bitrate:", Rect(20, y, 110, 20));
    c_.bitrateModelPopup = std::make_shared<platform::PopUpButton>(Rect(kFieldX, y - 4, 140, 26));
    c_.bitrateModelPopup->addItemsWithTitles(
        {platform::localizedString(kSmartMatchPrefix), platform::localizedString("Constant Bitrate")});
    content_.addSubview(c_.bitrateModelPopup);
    auto model = c_.bitrateModelPopup;
    bind("bitrateModelIndex",
         [model](const Value& v) { model->selectItemAtIndex(static_cast<int>(v.toInteger())); });
    bind("canEditCVBR", [model](const Value& v) { model->setEnabled(v.toBool()); });
    bind("hiddenCVBR", [model](const Value& v) { model->setHidden(v.toBool()); });
    std::weak_ptr<NXProfileController> weak = self_;
    model->setAction(self_, [weak](platform::Control* sender) {
        if (auto controller = weak.lock()) controller->setBitrateModelIndex(sender->intValue());
    });

    c_.bitrateEdit = std::make_shared<NXNumberComboBox>(Rect(290, y - 4, 120, 26));
    c_.bitrateEdit->awakeFromNib();
    content_.addSubview(c_.bitrateEdit);
    auto edit = c_.bitrateEdit;
    bind("bitrateValue", [edit](const Value& v) { edit->setStringValue(v.toString()); });
    bind("canEditBitrate", [edit](const Value& v) { edit->setEnabled(v.toBool()); });
    edit->setAction(self_, [weak](platform::Control* sender) {
        auto controller = weak.lock();
        if (!controller) return;
        controller->setBitrateValue(NXProfileController::comboBoxCompletedString(sender->stringValue()));
    });
}

void PanelBuilder::build() {
    double y = kPanelHeight - 40;
    auto profileButton = addButton("", Rect(20, y - 4, 300, 28), &NXProfileController::profileButtonClick);
    bind("profileTitle", [profileButton](const Value& v) { profileButton->setTitle(v.toString()); });
    auto description = addLabel("", Rect(20, y - 28, kPanelWidth - 40, 20));
    bind("description", [description](const Value& v) { description->setStringValue(v.toString()); });
    y -= 60;
    auto status = addLabel("", Rect(kFieldX, y, 300, 20));
    bind("videoStatusString", [status](const Value& v) { status->setStringValue(v.toString()); });
    y -= 30;
    addOptionPopUp("Video Codec:", y, "videoCodec", "valueOfVideoCodec", "KeepOriginTransformer",
                   "KeepOriginStringValueTransformer");
    buildResolution(y -= 30);
    addOptionPopUp("Frame Rate:", y -= 30, "videoFrameRate", "valueOfVideoFR", "FPSValueTransformer",
                   "FPSStringValueTransformer");
    addOptionPopUp("Aspect:", y -= 30, "videoAspect", "valueOfVideoAspect", "KeepOriginTransformer",
                   "KeepOriginStringValueTransformer");
    buildBitrate(y -= 30);

    c_.twoPassCheckBox = addButton("2-pass encoding", Rect(kFieldX, (y -= 30) - 2, 200, 22), nullptr);
    c_.twoPassCheckBox->setButtonType(platform::ButtonType::Switch);
    auto twoPass = c_.twoPassCheckBox;
    bind("enableTwopassEncode", [twoPass](const Value& v) { twoPass->setState(v.toBool() ? 1 : 0); });
    bind("twopassProfileConfig", [twoPass](const Value& v) { twoPass->setHidden(!v.toBool()); });
    std::weak_ptr<NXProfileController> weak = self_;
    twoPass->setAction(self_, [weak](platform::Control* sender) {
        if (auto controller = weak.lock())
            controller->setValueForKey(Value(sender->state() == 1), "enableTwopassEncode");
    });

    addOptionPopUp("Audio Codec:", y -= 36, "audioCodec", "valueOfAudioCodec", "KeepOriginTransformer",
                   "KeepOriginStringValueTransformer");
    addOptionPopUp("Audio Bitrate:", y -= 30, "audioQulity", "valueOfAudioQulity", "KBPSValueTransformer",
                   "KBPSStringValueTransformer");
    addOptionPopUp("Sample Rate:", y -= 30, "audioSRate", "valueOfAudioSRate", "KeepOriginTransformer",
                   "KeepOriginStringValueTransformer");
    addOptionPopUp("Channels:", y -= 30, "audioChannel", "currentChannel", "KeepOriginTransformer",
                   "KeepOriginStringValueTransformer");

    addButton("Restore Default", Rect(20, 12, 130, 32), &NXProfileController::restoreDefaultClick);
    addButton("Apply to all", Rect(250, 12, 100, 32), &NXProfileController::Apply2AllClick);
    addButton("Cancel", Rect(355, 12, 90, 32), &NXProfileController::CanelClick);
    addButton("OK", Rect(450, 12, 90, 32), &NXProfileController::OKClick)->setKeyEquivalent("\r");
}

}  // namespace

void NXRegisterProfilePanelNib() {
    NXRegisterProfileChooserNib();
    if (platform::Nib::isRegistered("ProfilePanel")) return;
    platform::Nib::registerNibForOwner<NXProfileController>("ProfilePanel", [](NXProfileController& owner) {
        registerProfileValueTransformers();
        owner.settingPanel = std::make_shared<platform::Panel>(Rect(0, 0, kPanelWidth, kPanelHeight),
                                                               platform::TitledWindowMask);
        PanelBuilder(owner, *owner.settingPanel->contentView()).build();
    });
}
