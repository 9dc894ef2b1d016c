// The sheet's controls: each shows one property of the controller and sends its changes back.
// refreshControls() shows them all anew, as the node and the views stand.
#include <algorithm>
#include <cmath>
#include <optional>
#include <tuple>

#include "Utilities/AreaSelect/DNAreaSelectView.h"
#include "Utilities/AreaSelect/DNWatermarkView.h"
#include "VideoEditor/DNVideoEditorController.h"
#include "VideoEditor/NXSegmentSlider.h"
#include "VideoEditor/NXTimePicker.h"
#include "model/DNVideoEditProtocol.h"
#include "platform/foundation/Locale.h"
#include "platform/kit/Button.h"
#include "controls/LayoutControls.h"
#include "platform/kit/LocalizedStrings.h"
#include "platform/kit/PopUpButton.h"
#include "platform/kit/Slider.h"
#include "platform/kit/TextField.h"

namespace {

// Numbers typed into the crop and watermark fields, with either decimal mark ("12,5" in German);
// anything else leaves the crop alone.
bool pixelsOf(const std::string& text, float* pixels) {
    const std::optional<double> value = platform::Locale::decimalFromString(text);
    // Zero passes and "-3" or "abc" does not. On failure the caller's number stays unwritten, so
    // the result has to be looked at before the number is used.
    if (!value || *value < 0) return false;
    *pixels = float(*value);
    return true;
}

// Tells the controller when the user leaves a text field, as Return does, and, where it asks, of
// each change typed.
class FieldEndWatcher : public platform::TextFieldDelegate {
public:
    // The second callback may be left empty and is tested before use; the first is called without
    // a test, so it must always be given.
    explicit FieldEndWatcher(std::function<void()> ended, std::function<void()> changed = {})
        : ended_(std::move(ended)), changed_(std::move(changed)) {}
    void controlTextDidChange(platform::TextField&) override {
        if (changed_) changed_();
    }
    void controlTextDidEndEditing(platform::TextField&) override { ended_(); }

private:
    std::function<void()> ended_;
    std::function<void()> changed_;
};

// Rounds to the nearest whole pixel, halves away from zero: 719.5 reads "720" and 719.4 reads
// "719".
std::string pixelText(float pixels) { return std::to_string(int(std::lround(pixels))); }

}  // namespace

// Data flows one way here, from the getters into the controls. While refreshing_ is set, the
// actions and field watchers made in connectControls() return at once, so a control that reports
// being set cannot write back into the node, and a nested call ends at the first line. The flag is
// cleared only at the very end: an early return added in between would leave the sheet deaf to the
// user.
void DNVideoEditorController::refreshControls() {
    if (!edit() || refreshing_) return;
    refreshing_ = true;
    DNVideoEditProtocol* target = edit();
    generalSwitch->setState(enableGeneral() ? 1 : 0);
    volumeSlider->setDoubleValue(editVideoVolume());
    // The fraction is cut off, not rounded, as it is when the volume is stored: 149.7 reads "149
    // %".
    volumeValue->setStringValue(std::to_string(int(editVideoVolume())) + " %");
    // A source without sound has no volume to change.
    generalSwitch->setEnabled(sourceHasSound());
    // The slider needs both a source with sound and the general switch on; the switch itself needs
    // only the sound.
    volumeSlider->setEnabled(sourceHasSound() && enableGeneral());

    subtitleSwitch->setState(enableVideoSubtitle() ? 1 : 0);
    subtitleModePopUp->selectItemAtIndex(subtitleMode());
    // The stream menu is rebuilt each time because its titles depend on the source. The selection
    // has to follow the filling, since emptying the menu takes the selected item with it.
    innerSubtitlePopUp->removeAllItems();
    innerSubtitlePopUp->addItemsWithTitles(innerSubtitile());
    innerSubtitlePopUp->selectItemAtIndex(innerSubtitleSelectIndex());
    subtitlePathField->setStringValue(extraSRTFilePath());
    subtitlePathField->setToolTip(extraSRTFilePath());
    subtitlePositionPopUp->selectItemWithTitle(subtitlePosition());
    // Fills and selects the language menu according to the subtitle mode, so it belongs before the
    // lines that enable that menu.
    showSubtitleLanguage();
    const bool subtitles = enableVideoSubtitle();
    for (const auto& control : std::initializer_list<std::shared_ptr<platform::Control>>{
             subtitleModePopUp, subtitlePositionPopUp, chooseSubtitleButton})
        control->setEnabled(subtitles);
    // Mode 0 takes a stream of the source: the stream is chosen and its language is merely shown.
    // In the other mode the subtitles come from a file, so the language can be chosen and the
    // stream cannot.
    innerSubtitlePopUp->setEnabled(subtitles && subtitleMode() == 0);
    subtitleLanguagePopUp->setEnabled(subtitles && subtitleMode() != 0);

    trimSwitch->setState(editEnableTrimming() ? 1 : 0);
    startTrimTime->setEnabled(editEnableTrimming());
    endTrimTime->setEnabled(editEnableTrimming());
    resetTrimButton->setEnabled(editEnableTrimming());

    cropSwitch->setState(editorEnableCrop() ? 1 : 0);
    // Taken from the crop selector, not from the index stored in the node, so the menu agrees with
    // the rectangle on screen.
    cropPresetPopUp->selectItemAtIndex(selectionView->selectedAspect());
    // These four are worked out from the selector's rectangle and rounded to even pixels, so a
    // field can show a slightly different number from the one just typed.
    cropLeftField->setStringValue(pixelText(videoCropOriginLeft()));
    cropTopField->setStringValue(pixelText(videoCropOriginTop()));
    cropWidthField->setStringValue(pixelText(videoCropWidth()));
    cropHeightField->setStringValue(pixelText(videoCropHeight()));
    expandSwitch->setState(canExpand() ? 1 : 0);
    profileResolutionValue->setStringValue(videoResolutionStringValue());
    // The expand switch is not in this list: turning the crop off does not grey it out.
    for (const auto& control : std::initializer_list<std::shared_ptr<platform::Control>>{
             cropPresetPopUp, cropLeftField, cropTopField, cropWidthField, cropHeightField, resetCropButton})
        control->setEnabled(editorEnableCrop());

    watermarkSwitch->setState(enableWaterMark() ? 1 : 0);
    watermarkSwitch->setEnabled(canEnableWaterMark());
    watermarkTypePopUp->selectItemAtIndex(watermarkTypeIndex());
    watermarkImageAddress->setStringValue(target->imagePathOfWatermark());
    watermarkImageAddress->setToolTip(target->imagePathOfWatermark());
    watermarkTextInput->setStringValue(target->textOfWatermark());
    watermarkTextInput->setToolTip(target->textOfWatermark());
    transparencySlider->setDoubleValue(wmTransparency());
    watermarkLeftField->setStringValue(pixelText(watermarkOriginLeft()));
    watermarkTopField->setStringValue(pixelText(watermarkOriginTop()));
    watermarkWidthField->setStringValue(pixelText(watermarkWidth()));
    watermarkHeightField->setStringValue(pixelText(watermarkHeight()));
    // The switch may be stored as on while the watermark cannot be used at present. It then shows
    // as on but greyed, and everything below it is greyed too.
    const bool marks = enableWaterMark() && canEnableWaterMark();
    for (const auto& control : std::initializer_list<std::shared_ptr<platform::Control>>{
             watermarkLeftField, watermarkTopField, watermarkWidthField, watermarkHeightField})
        control->setEnabled(marks);
    watermarkTypePopUp->setEnabled(marks);
    // Type 0 is the picture, which needs the file button; any other type is text, which needs the
    // input field, the font and the colour.
    chooseWatermarkButton->setEnabled(marks && watermarkTypeIndex() == 0);
    watermarkTextInput->setEnabled(marks && watermarkTypeIndex() != 0);
    fontButton->setEnabled(marks && watermarkTypeIndex() != 0);
    colorButton->setEnabled(marks && watermarkTypeIndex() != 0);
    transparencySlider->setEnabled(marks);
    refreshPlayButton();
    refreshing_ = false;
}

// Must run once, after the controls exist: the position and language menus are filled by appending
// and the watchers are added to a list, so a second call would double them. The controller must
// already be owned by a shared_ptr, which shared_from_this() requires, so this cannot be called
// from its constructor.
void DNVideoEditorController::connectControls() {
    auto self = shared_from_this();
    // The callbacks hold the controller weakly. A strong pointer stored in controls that the
    // controller itself holds would keep both alive for good.
    std::weak_ptr<DNVideoEditorController> weak = self;
    // Wraps a control's change: nothing happens when the controller is gone or is just refreshing;
    // otherwise the change is applied and the whole sheet is shown anew. That second step makes
    // dependent controls follow, as when the trim switch enables the two time pickers.
    auto on = [&](const std::shared_ptr<platform::Control>& control, std::function<void(DNVideoEditorController&, platform::Control&)> act) {
        control->setAction(self, [weak, act](platform::Control* sender) {
            auto alive = weak.lock();
            if (!alive || alive->refreshing_ || !sender) return;
            act(*alive, *sender);
            alive->refreshControls();
        });
    };
    // These buttons call their methods directly, without the refreshing_ test and without a
    // refresh afterwards.
    doneButton->setTarget(self, &DNVideoEditorController::onEditorDone);
    apply2AllButton->setTarget(self, &DNVideoEditorController::onApplytoAll);
    infoButton->setTarget(self, &DNVideoEditorController::infoButtonClicked);
    playButton->setTarget(self, &DNVideoEditorController::pauseAndContinesEditVideo);
    stopButton->setTarget(self, &DNVideoEditorController::stopPlayAction);
    rotateButton->setTarget(self, &DNVideoEditorController::rotateLeftAction);
    mirrorButton->setTarget(self, &DNVideoEditorController::mirrorAction);

    on(generalSwitch, [](auto& c, auto& s) { c.setEnableGeneral(s.state() != 0); });
    // Continuous, so that the player's loudness and the percentage beside the slider follow the
    // drag instead of waiting for its end.
    volumeSlider->setContinuous(true);
    on(volumeSlider, [](auto& c, auto& s) { c.setEditVideoVolume(float(s.doubleValue())); });

    on(subtitleSwitch, [](auto& c, auto& s) { c.setEnableVideoSubtitle(s.state() != 0); });
    on(subtitleModePopUp, [](auto& c, auto& s) { c.setSubtitleMode(s.intValue()); });
    on(innerSubtitlePopUp, [](auto& c, auto& s) { c.setInnerSubtitleSelectIndex(s.intValue()); });
    on(chooseSubtitleButton, [](auto& c, auto& s) { c.openPanelForChooseSRTFile(&s); });
    // The position travels as its translated title, which setSubtitlePosition() compares with its
    // own list; the titles added further down must therefore come from the same keys.
    on(subtitlePositionPopUp, [](auto& c, auto&) { c.setSubtitlePosition(c.subtitlePositionPopUp->titleOfSelectedItem()); });
    on(subtitleLanguagePopUp, [](auto& c, auto& s) {
        // The menu's index is looked up in a freshly built list, which works because the menu was
        // filled from the same list in the same order. The range test covers a menu without a
        // selection.
        const auto dics = extSubtitleLanguageDics();
        if (s.intValue() >= 0 && std::size_t(s.intValue()) < dics.size())
            c.setCurLanguageDic(dics[std::size_t(s.intValue())]);
    });
    languageChooseDoneButton->setTarget(self, &DNVideoEditorController::doneForceLanguageChoose);

    on(trimSwitch, [](auto& c, auto& s) { c.setEditEnableTrimming(s.state() != 0); });
    // The picker hands itself over as the sender, by which timePickerAction() tells whether the
    // start or the end was changed.
    on(startTrimTime, [](auto& c, auto& s) { c.timePickerAction(&s); });
    on(endTrimTime, [](auto& c, auto& s) { c.timePickerAction(&s); });
    on(resetTrimButton, [](auto& c, auto& s) { c.resetTimeTrimming(&s); });

    on(cropSwitch, [](auto& c, auto& s) { c.setEditorEnableCrop(s.state() != 0); });
    on(cropPresetPopUp, [](auto& c, auto& s) { c.setIndexOfCropMode(s.intValue()); });
    // The numbers of the crop and of the watermark's placement; a watermark number past what
    // keeps the placement in the picture is held to it.
    using Setter = void (DNVideoEditorController::*)(float);
    using Most = float (DNVideoEditorController::*)() const;
    // Each row joins a field with its setter and, for the watermark, the method that gives the
    // largest value allowed at that moment. A null limit means that no upper bound is applied
    // here.
    const std::tuple<std::shared_ptr<platform::TextField>, Setter, Most> numberFields[] = {
        {cropLeftField, &DNVideoEditorController::setVideoCropOriginLeft, nullptr},
        {cropTopField, &DNVideoEditorController::setVideoCropOriginTop, nullptr},
        {cropWidthField, &DNVideoEditorController::setVideoCropWidth, nullptr},
        {cropHeightField, &DNVideoEditorController::setVideoCropHeight, nullptr},
        {watermarkLeftField, &DNVideoEditorController::setWatermarkOriginLeft, &DNVideoEditorController::watermarkMaxLeft},
        {watermarkTopField, &DNVideoEditorController::setWatermarkOriginTop, &DNVideoEditorController::watermarkMaxTop},
        {watermarkWidthField, &DNVideoEditorController::setWatermarkWidth, &DNVideoEditorController::watermarkMaxWidth},
        {watermarkHeightField, &DNVideoEditorController::setWatermarkHeight, &DNVideoEditorController::watermarkMaxHeight}};
    for (const auto& [field, setter, most] : numberFields) {
        // Shared by Return and by leaving the field. Text that is no number changes nothing, and
        // the refresh that follows puts the old number back. With a limit of 640, a typed 1900
        // becomes 640; a negative limit counts as 0, so no negative number reaches the setter.
        auto apply = [setter, most](DNVideoEditorController& c, platform::Control& s) {
            float pixels = 0;
            if (!pixelsOf(s.stringValue(), &pixels)) return;
            if (most) pixels = std::min(pixels, std::max(0.0f, (c.*most)()));
            (c.*setter)(pixels);
        };
        on(field, apply);
        // Leaving the field bypasses the action set above, so the watcher repeats its checks and
        // its refresh. The field is held weakly because the watcher becomes that field's own
        // delegate.
        auto watcher = std::make_shared<FieldEndWatcher>([weak, field = std::weak_ptr<platform::TextField>(field), apply] {
            auto alive = weak.lock();
            auto edited = field.lock();
            if (!alive || !edited || alive->refreshing_) return;
            apply(*alive, *edited);
            alive->refreshControls();
        });
        // Keeps the watcher alive as long as the controller, whatever hold the field has on its
        // delegate.
        fieldWatchers_.push_back(watcher);
        field->setDelegate(watcher);
    }
    on(expandSwitch, [](auto& c, auto& s) { c.setCanExpand(s.state() != 0); });
    on(resetCropButton, [](auto& c, auto& s) { c.resetVideoCrop(&s); });

    on(watermarkSwitch, [](auto& c, auto& s) { c.setEnableWaterMark(s.state() != 0); });
    on(watermarkTypePopUp, [](auto& c, auto& s) { c.setWatermarkTypeIndex(s.intValue()); });
    on(chooseWatermarkButton, [](auto& c, auto& s) { c.openImageForWatermark(&s); });
    on(fontButton, [](auto& c, auto& s) { c.openFontSetPanel(&s); });
    on(colorButton, [](auto& c, auto& s) { c.openColorPanel(&s); });
    on(watermarkTextInput, [](auto& c, auto& s) { c.textWatermarkNewInput(&s); });
    auto textWatcher = std::make_shared<FieldEndWatcher>(
        [weak] {
            if (auto alive = weak.lock(); alive && !alive->refreshing_)
                alive->textWatermarkNewInput(alive->watermarkTextInput.get());
        },
        [weak] {
            // No refresh is made from here: refreshControls() sets the text of this very field,
            // which the user is still typing in.
            if (auto alive = weak.lock(); alive && !alive->refreshing_) alive->textWatermarkTyped();
        });
    fieldWatchers_.push_back(textWatcher);
    watermarkTextInput->setDelegate(textWatcher);
    transparencySlider->setContinuous(true);
    on(transparencySlider, [](auto& c, auto& s) { c.setWmTransparency(float(s.doubleValue())); });

    for (const char* position : {"Top", "Center", "Bottom"})
        subtitlePositionPopUp->addItemWithTitle(platform::localizedString(position));
    for (const auto& language : extSubtitleLanguageDics())
        subtitleLanguagePopUp->addItemWithTitle(language.languageName);
    // Done while the full list is in the menu; in stream mode showSubtitleLanguage() later
    // replaces it with a single title.
    widenToFitItems(*subtitleLanguagePopUp);
}
