// The interface file "ProfilePanel": the settings sheet with the profile button and description on
// top, the video options (codec, resolution list or custom size, frame rate, aspect, bitrate model
// and value, two-pass) under a "Video" heading, the audio options (codec, bitrate, sample rate,
// channels) under an "Audio" heading, and the buttons along the bottom. The label column is as
// wide as the longest label in the interface language, and the sheet grows when the labels, the
// buttons or the bitrate controls need it. Every control is bound to a key of the controller,
// through the value transformers where the shown text differs from the stored one.
#include <algorithm>
#include <cmath>

#include "controls/NXCustomizeButton.h"
#include "panels/NXNumberComboBox.h"
#include "panels/NXProfileController.h"
#include "panels/ProfileValueTransformers.h"
#include "platform/graphics/Font.h"
#include "platform/kit/LocalizedStrings.h"
#include "platform/kit/Nib.h"

using platform::Rect;
using platform::Value;

namespace {

// A floor, not the final width: measure() widens the sheet when a row, the heading line or the
// buttons need more.
constexpr double kMinimumWidth = 560;
constexpr double kMargin = 20;
constexpr double kIndent = 16;
constexpr double kLabelGap = 10;
constexpr double kPopUpWidth = 220;
constexpr double kPopUpHeight = 26;
// A row is a 26-point control with 6 points left free above it.
constexpr double kRowPitch = 32;
constexpr double kHeadingHeight = 20;
constexpr double kSectionGap = 14;
constexpr double kDescriptionHeight = 36;
constexpr double kButtonHeight = 32;
constexpr double kButtonGap = 12;
constexpr double kBottom = 16;
constexpr double kComboWidth = 110;
constexpr double kSizeFieldWidth = 64;

// These lists are only measured and counted; PanelBuilder makes the rows and repeats the strings.
// A new labelled row belongs in both places: if it is left out here, its label does not count for
// the column's width and the sheet comes out 32 points too short.
const char* const kVideoLabels[] = {"Video Codec:", "Resolution:", "Frame Rate:", "Aspect:", "Bitrate:"};
const char* const kAudioLabels[] = {"Audio Codec:", "Audio Bitrate:", "Sample Rate:", "Channels:"};

// Rounded up to whole points, so that a frame made from the result is not a fraction narrower than
// its text.
double textWidth(const std::string& text, const platform::Font& font = platform::Font::systemFont(13)) {
    return std::ceil(font.widthOfString(text));
}

// Where the columns go, measured in the interface language.
struct Columns {
    // All in points. fieldX is the left edge the controls share; width and height are the size of
    // the whole sheet.
    double labelWidth = 0;
    double fieldX = 0;
    double customizeWidth = 0;
    double modelWidth = 0;
    double width = 0;
    double height = 0;
};

// Sizes the sheet before any row exists: the widest label sets the field column, then each line
// that might be too wide gives a candidate width and the largest wins. The foot buttons must
// already have their final widths, since these are added up here, and the list must not be empty,
// because one is taken from its unsigned size.
Columns measure(const std::vector<std::shared_ptr<platform::Button>>& footButtons) {
    Columns c;
    for (const char* label : kVideoLabels)
        c.labelWidth = std::max(c.labelWidth, textWidth(platform::localizedString(label)));
    for (const char* label : kAudioLabels)
        c.labelWidth = std::max(c.labelWidth, textWidth(platform::localizedString(label)));
    // Four points to spare. A longest label of 100 gives a labelWidth of 104 and a fieldX of 20 +
    // 16 + 104 + 10 = 150.
    c.labelWidth += 4;
    c.fieldX = kMargin + kIndent + c.labelWidth + kLabelGap;
    // The button is sized for the wider of its two titles, so nothing beside it has to move when
    // the title changes; 28 is the room around the title.
    c.customizeWidth = std::max(textWidth(platform::localizedString("Customize")),
                                textWidth(platform::localizedString("Cancel"))) +
                       28;
    c.modelWidth = std::max(textWidth(platform::localizedString(kSmartMatchPrefix)),
                            textWidth(platform::localizedString("Constant Bitrate"))) +
                   40;
    // Mirrors buildResolution(): pop-up, gap of 8, Customize button, gap of 6, image of 20. Change
    // the two together, and likewise bitrateRight with buildBitrate().
    const double resolutionRight = c.fieldX + kPopUpWidth + 8 + c.customizeWidth + 6 + 20;
    const double bitrateRight = c.fieldX + c.modelWidth + 8 + kComboWidth;
    // One gap between neighbours and three more to set the first button apart. Four buttons 96
    // wide need 384 + 36 + 36 = 456, or 496 with the margins, which the minimum of 560 covers.
    double buttons = (footButtons.size() - 1) * kButtonGap + 3 * kButtonGap;
    for (const auto& button : footButtons) buttons += button->frame().width();
    // The status beside the Video heading gets its text later from a binding, so its room is
    // reckoned from two sample texts.
    const double status = std::max(textWidth(platform::localizedString("Disable Video Track")),
                                   textWidth(platform::localizedString("Video Codec: Keep original video")));
    const double heading = textWidth(platform::localizedString("Video"), platform::Font::boldSystemFont(13));
    c.width = std::ceil(std::max({kMinimumWidth, resolutionRight + kMargin, bitrateRight + kMargin,
                                  buttons + 2 * kMargin, 2 * kMargin + heading + kLabelGap + status}));
    const double rows = std::size(kVideoLabels) + std::size(kAudioLabels);
    // Must add up to the steps that build() takes down from the top. With 9 labelled rows the
    // height is 538; the last row then has its bottom at 62, which leaves the section gap of 14
    // above the buttons, whose top is at 16 + 32 = 48.
    c.height = kMargin + 28 + 4 + kDescriptionHeight + 2 * (kSectionGap + kHeadingHeight) + rows * kRowPitch +
               kRowPitch /* two-pass */ + kSectionGap + kButtonHeight + kBottom;
    return c;
}

// Fills the sheet's content view and stores in the controller what it needs after building:
// bindings, observers and the controls it has members for. The builder itself is a temporary, so
// the callbacks capture shared or weak pointers by value, never the builder or its reference
// members.
class PanelBuilder {
public:
    // The controller must already be owned by a shared_ptr, or shared_from_this() fails.
    PanelBuilder(NXProfileController& controller, platform::View& content, const Columns& columns)
        : c_(controller), self_(controller.shared_from_this()), content_(content), columns_(columns) {}

    // The binding is kept in panelBindings, so it lives on when the caller drops the returned
    // pointer. An empty transformer name picks the constructor that takes none.
    std::shared_ptr<platform::Binding> bind(const std::string& key, platform::Binding::Setter setter,
                                            const std::string& transformer = {}) {
        auto binding = transformer.empty()
                           ? std::make_shared<platform::Binding>(c_, key, std::move(setter))
                           : std::make_shared<platform::Binding>(c_, key, std::move(setter), transformer);
        c_.panelBindings.push_back(binding);
        return binding;
    }

    // The text is translated here, so callers pass the untranslated key, the same one that
    // measure() looks up.
    std::shared_ptr<platform::TextField> addLabel(const std::string& text, const Rect& frame) {
        auto label = platform::TextField::labelWithString(platform::localizedString(text));
        label->setFrame(frame);
        content_.addSubview(label);
        return label;
    }

    // A row's label, level with a control of the row's height whose bottom is at `y`.
    void addRowLabel(const std::string& text, double y) {
        // Centres the 18-point label on the 26-point control by raising it 4 points.
        addLabel(text, Rect(kMargin + kIndent, y + (kPopUpHeight - 18) / 2, columns_.labelWidth, 18));
    }

    // A pop-up listing an option's values with its chosen value selected; choosing writes back.
    std::shared_ptr<platform::PopUpButton> addOptionPopUp(const std::string& label, double y,
                                                          const std::string& valuesKey,
                                                          const std::string& currentKey,
                                                          const std::string& listTransformer,
                                                          const std::string& textTransformer) {
        addRowLabel(label, y);
        auto popup =
            std::make_shared<platform::PopUpButton>(Rect(columns_.fieldX, y, kPopUpWidth, kPopUpHeight));
        content_.addSubview(popup);
        // Made before the list's binding, which needs it to restore the selection.
        auto chosen = bind(
            currentKey, [popup](const Value& v) { popup->selectItemWithTitle(v.toString()); },
            textTransformer);
        // The binding's setter holds the pop-up, so the pop-up's action must not hold the binding
        // in turn: the two would keep each other alive.
        std::weak_ptr<platform::Binding> weakChosen = chosen;
        bind(
            valuesKey,
            [popup, weakChosen](const Value& values) {
                // Refilling the list drops the selection, so the chosen value is read from its
                // binding and selected again. This also covers a value that was set while the list
                // did not yet contain its title.
                popup->removeAllItems();
                for (const auto& value : values.arrayValue()) popup->addItemWithTitle(value.toString());
                if (auto current = weakChosen.lock())
                    popup->selectItemWithTitle(current->transformedValue().toString());
            },
            listTransformer);
        popup->setAction(self_, [weakChosen](platform::Control* sender) {
            // Goes through the binding rather than setValueForKey(), because the pop-up shows
            // transformed text and the binding is what knows the transformer.
            if (auto current = weakChosen.lock()) current->targetValueChanged(Value(sender->stringValue()));
        });
        return popup;
    }

    // A section's heading in bold; the rows under it are indented.
    std::shared_ptr<platform::TextField> addHeading(const std::string& text, double y) {
        // The width of 0 is provisional. sizeToFit() replaces it, and must come after the bold
        // font is set so that the bold text is measured; build() uses the resulting right edge to
        // place the status.
        auto heading = addLabel(text, Rect(kMargin, y, 0, kHeadingHeight));
        heading->setFont(platform::Font::boldSystemFont(13));
        heading->sizeToFit();
        heading->setFrameOrigin({kMargin, y});
        return heading;
    }

    // Runs the control's action also when its editing ends without Return (Tab, a click elsewhere,
    // OK), so that what the user typed is never dropped.
    void actOnEndOfEditing(const std::shared_ptr<platform::Control>& control) {
        std::weak_ptr<platform::Control> weak = control;
        // The observer is stored in the controller and listens to this one control. It holds the
        // control weakly, so that observing does not keep it alive, and does nothing once the
        // control is gone.
        c_.panelObservers.push_back(platform::NotificationCenter::defaultCenter().addObserver(
            platform::ControlTextDidEndEditingNotification, control.get(),
            [weak](const platform::Notification&) {
                if (auto shown = weak.lock()) shown->sendAction();
            }));
    }

    // A custom width or height field; ending its editing writes the number back.
    std::shared_ptr<platform::TextField> addSizeField(platform::View& container, double x,
                                                      const std::string& key) {
        auto field = platform::TextField::textFieldWithString("");
        // x counts within the container, not the sheet; 22 points high at 2 centres the field in
        // the 26-point row.
        field->setFrame(Rect(x, 2, kSizeFieldWidth, 22));
        container.addSubview(field);
        bind(key, [field](const Value& v) { field->setStringValue(v.toString()); });
        // A strong pointer here would close a ring: the controller keeps the field, the field its
        // action, and the action the controller.
        std::weak_ptr<NXProfileController> weak = self_;
        field->setAction(self_, [weak, key](platform::Control* sender) {
            if (auto controller = weak.lock()) controller->setValueForKey(Value(sender->stringValue()), key);
        });
        actOnEndOfEditing(field);
        return field;
    }

    void build(const std::vector<std::shared_ptr<platform::Button>>& footButtons);

private:
    void buildResolution(double y);
    void buildBitrate(double y);
    void buildTwoPass(double y);

    NXProfileController& c_;
    std::shared_ptr<NXProfileController> self_;
    platform::View& content_;
    Columns columns_;
};

void PanelBuilder::buildResolution(double y) {
    c_.popupResolution = addOptionPopUp("Resolution:", y, "videoResolution", "valueOfVideoRsltion",
                                        "KeepOriginTransformer", "KeepOriginStringValueTransformer");
    // Lies exactly on the pop-up's place and starts hidden, so the list shows first. Only one of
    // the two should be visible at a time.
    c_.resolutionInputContainer =
        std::make_shared<platform::View>(Rect(columns_.fieldX, y, kPopUpWidth, kPopUpHeight));
    c_.resolutionInputContainer->setHidden(true);
    content_.addSubview(c_.resolutionInputContainer);
    c_.inputWidth = addSizeField(*c_.resolutionInputContainer, 0, "resolutionWidthChange");
    auto times = platform::TextField::labelWithString("\xC3\x97");
    times->setAlignment(platform::TextAlignment::Center);
    times->setFrame(Rect(kSizeFieldWidth, 4, 20, 18));
    c_.resolutionInputContainer->addSubview(times);
    // The two fields and the sign between them take 64 + 20 + 64 = 148 of the container's 220
    // points.
    c_.inputHeight =
        addSizeField(*c_.resolutionInputContainer, kSizeFieldWidth + 20, "resolutionHeightChange");

    const double buttonX = columns_.fieldX + kPopUpWidth + 8;
    c_.makeCstmButton =
        std::make_shared<NXCustomizeButton>(Rect(buttonX, y + 2, columns_.customizeWidth, 22));
    // It switches its own state on a click: "Cancel" while the custom fields show.
    c_.makeCstmButton->setButtonType(platform::ButtonType::PushOnPushOff);
    // State 1 goes with the list showing, which is how the sheet starts; the first click turns it
    // to 0.
    c_.makeCstmButton->setState(1);
    c_.makeCstmButton->setTarget(self_, &NXProfileController::makeResolutionCustomer);
    content_.addSubview(c_.makeCstmButton);
    auto customize = c_.makeCstmButton;
    bind("canCustomizeResolution", [customize](const Value& v) { customize->setHidden(!v.toBool()); });
    c_.wainning =
        std::make_shared<platform::ImageView>(Rect(buttonX + columns_.customizeWidth + 6, y + 3, 20, 20));
    c_.wainning->setHidden(true);
    content_.addSubview(c_.wainning);
}

void PanelBuilder::buildBitrate(double y) {
    addRowLabel("Bitrate:", y);
    c_.bitrateModelPopup =
        std::make_shared<platform::PopUpButton>(Rect(columns_.fieldX, y, columns_.modelWidth, kPopUpHeight));
    // The order matters: bitrateModelIndex is a position in this list, 0 for the variable model
    // and 1 for the constant one. modelWidth is measured from the same two titles.
    c_.bitrateModelPopup->addItemsWithTitles(
        {platform::localizedString(kSmartMatchPrefix), platform::localizedString("Constant Bitrate")});
    content_.addSubview(c_.bitrateModelPopup);
    auto model = c_.bitrateModelPopup;
    bind("bitrateModelIndex",
         [model](const Value& v) { model->selectItemAtIndex(static_cast<int>(v.toInteger())); });
    // Enabling and hiding follow separate keys, so the model can be shown and still be locked.
    bind("canEditCVBR", [model](const Value& v) { model->setEnabled(v.toBool()); });
    bind("hiddenCVBR", [model](const Value& v) { model->setHidden(v.toBool()); });
    std::weak_ptr<NXProfileController> weak = self_;
    model->setAction(self_, [weak](platform::Control* sender) {
        if (auto controller = weak.lock()) controller->setBitrateModelIndex(sender->intValue());
    });

    c_.bitrateEdit = std::make_shared<NXNumberComboBox>(
        Rect(columns_.fieldX + columns_.modelWidth + 8, y, kComboWidth, kPopUpHeight));
    // Called by hand, since the combo box is constructed here and not loaded from an interface
    // file.
    c_.bitrateEdit->awakeFromNib();
    content_.addSubview(c_.bitrateEdit);
    auto edit = c_.bitrateEdit;
    // Under the variable model the field names it, in the interface language.
    bind("bitrateValue", [edit](const Value& v) {
        // The stored value is compared with the untranslated constant; only the shown text is
        // translated. Other values are shown as they are.
        edit->setStringValue(v.toString() == kSmartMatchPrefix ? platform::localizedString(kSmartMatchPrefix)
                                                              : v.toString());
    });
    bind("canEditBitrate", [edit](const Value& v) { edit->setEnabled(v.toBool()); });
    edit->setAction(self_, [weak](platform::Control* sender) {
        auto controller = weak.lock();
        if (!controller) return;
        // The typed text is passed through the controller's completion first, so setBitrateValue()
        // does not get the raw entry.
        controller->setBitrateValue(NXProfileController::comboBoxCompletedString(sender->stringValue()));
    });
    actOnEndOfEditing(edit);
}

void PanelBuilder::buildTwoPass(double y) {
    // Made without a width, because that depends on the translated title: the title is set first,
    // then sizeToFit() measures it, then the origin is raised 2 points within the row.
    c_.twoPassCheckBox = std::make_shared<platform::Button>(Rect(columns_.fieldX, y, 0, 22));
    c_.twoPassCheckBox->setButtonType(platform::ButtonType::Switch);
    c_.twoPassCheckBox->setTitle(platform::localizedString("2-pass encoding"));
    c_.twoPassCheckBox->sizeToFit();
    c_.twoPassCheckBox->setFrameOrigin({columns_.fieldX, y + 2});
    content_.addSubview(c_.twoPassCheckBox);
    auto twoPass = c_.twoPassCheckBox;
    bind("enableTwopassEncode", [twoPass](const Value& v) { twoPass->setState(v.toBool() ? 1 : 0); });
    // Hiding the box leaves its row empty: measure() reserves the row in any case and nothing
    // below moves up.
    bind("twopassProfileConfig", [twoPass](const Value& v) { twoPass->setHidden(!v.toBool()); });
    std::weak_ptr<NXProfileController> weak = self_;
    twoPass->setAction(self_, [weak](platform::Control* sender) {
        if (auto controller = weak.lock())
            controller->setValueForKey(Value(sender->state() == 1), "enableTwopassEncode");
    });
}

// y runs down from the top and is the bottom edge of whatever is placed next. Each "y -=
// kRowPitch" argument takes its step before the call, so the calls must stay in the order of the
// rows. With a height of 538, y starts at 490, the Video heading stands at 416 and the first row
// under it at 384.
void PanelBuilder::build(const std::vector<std::shared_ptr<platform::Button>>& footButtons) {
    const double width = columns_.width;
    double y = columns_.height - kMargin - 28;
    auto profileButton = std::make_shared<platform::Button>(Rect(kMargin, y, width - 2 * kMargin, 28));
    profileButton->setTarget(self_, &NXProfileController::profileButtonClick);
    content_.addSubview(profileButton);
    bind("profileTitle", [profileButton](const Value& v) { profileButton->setTitle(v.toString()); });
    y -= 4 + kDescriptionHeight;
    auto description = addLabel("", Rect(kMargin, y, width - 2 * kMargin, kDescriptionHeight));
    description->setLineBreakMode(platform::LineBreakMode::WordWrap);
    bind("description", [description](const Value& v) { description->setStringValue(v.toString()); });

    y -= kSectionGap + kHeadingHeight;
    auto video = addHeading("Video", y);
    // Taken from the heading's fitted frame, so a longer translation moves the status to the right
    // and narrows it instead of being covered.
    const double statusX = video->frame().maxX() + kLabelGap;
    auto status = addLabel("", Rect(statusX, y, width - kMargin - statusX, kHeadingHeight));
    status->setTextColor(platform::Color::gray());
    bind("videoStatusString", [status](const Value& v) { status->setStringValue(v.toString()); });
    addOptionPopUp("Video Codec:", y -= kRowPitch, "videoCodec", "valueOfVideoCodec", "KeepOriginTransformer",
                   "KeepOriginStringValueTransformer");
    buildResolution(y -= kRowPitch);
    addOptionPopUp("Frame Rate:", y -= kRowPitch, "videoFrameRate", "valueOfVideoFR", "FPSValueTransformer",
                   "FPSStringValueTransformer");
    addOptionPopUp("Aspect:", y -= kRowPitch, "videoAspect", "valueOfVideoAspect", "KeepOriginTransformer",
                   "KeepOriginStringValueTransformer");
    buildBitrate(y -= kRowPitch);
    buildTwoPass(y -= kRowPitch);

    // Continues from the two-pass row: at a height of 538 that row is at 224, so the Audio heading
    // stands at 190 and its first row at 158.
    y -= kSectionGap + kHeadingHeight;
    addHeading("Audio", y);
    addOptionPopUp("Audio Codec:", y -= kRowPitch, "audioCodec", "valueOfAudioCodec", "KeepOriginTransformer",
                   "KeepOriginStringValueTransformer");
    addOptionPopUp("Audio Bitrate:", y -= kRowPitch, "audioQulity", "valueOfAudioQulity",
                   "KBPSValueTransformer", "KBPSStringValueTransformer");
    addOptionPopUp("Sample Rate:", y -= kRowPitch, "audioSRate", "valueOfAudioSRate", "KeepOriginTransformer",
                   "KeepOriginStringValueTransformer");
    addOptionPopUp("Channels:", y -= kRowPitch, "audioChannel", "currentChannel", "KeepOriginTransformer",
                   "KeepOriginStringValueTransformer");

    // Restore Default on the left; Apply to all, Cancel and OK on the right, OK rightmost.
    footButtons[0]->setFrameOrigin({kMargin, kBottom});
    double x = width - kMargin;
    // Runs from right to left and stops at 1: button 0 is already placed, and an unsigned index
    // must not go below 0. At a width of 560 with buttons 96 wide, they start at 444, 336 and 228.
    for (std::size_t i = footButtons.size() - 1; i >= 1; --i) {
        x -= footButtons[i]->frame().width();
        footButtons[i]->setFrameOrigin({x, kBottom});
        x -= kButtonGap;
    }
    for (const auto& button : footButtons) content_.addSubview(button);
}

}  // namespace

// May be called repeatedly: once "ProfilePanel" is registered, the function returns early. The
// lambda does not build anything at registration; it builds a sheet for the owner it is later
// given.
void NXRegisterProfilePanelNib() {
    NXRegisterProfileChooserNib();
    if (platform::Nib::isRegistered("ProfilePanel")) return;
    platform::Nib::registerNibForOwner<NXProfileController>("ProfilePanel", [](NXProfileController& owner) {
        // The bindings refer to their transformers by name, so these are registered before the
        // builder makes any binding.
        registerProfileValueTransformers();
        auto self = owner.shared_from_this();
        // The order is relied on twice: the indexes below give each button its action, and build()
        // puts the first on the left and the last rightmost.
        const std::vector<std::shared_ptr<platform::Button>> footButtons = {
            platform::Button::pushButton("Restore Default", {}, 96, kButtonHeight),
            platform::Button::pushButton("Apply to all", {}, 96, kButtonHeight),
            platform::Button::pushButton("Cancel", "\x1b", 96, kButtonHeight),
            platform::Button::pushButton("OK", "\r", 96, kButtonHeight),
        };
        footButtons[0]->setTarget(self, &NXProfileController::restoreDefaultClick);
        footButtons[1]->setTarget(self, &NXProfileController::Apply2AllClick);
        footButtons[2]->setTarget(self, &NXProfileController::CanelClick);
        footButtons[3]->setTarget(self, &NXProfileController::OKClick);
        // The buttons come first, then the measuring, then the panel, since each step needs the
        // sizes from the one before.
        const Columns columns = measure(footButtons);
        // Stored in the owner before it is filled, because the builder holds only a reference to
        // the content view and does not keep the panel alive.
        owner.settingPanel = std::make_shared<platform::Panel>(Rect(0, 0, columns.width, columns.height),
                                                               platform::TitledWindowMask);
        PanelBuilder(owner, *owner.settingPanel->contentView(), columns).build(footButtons);
    });
}
