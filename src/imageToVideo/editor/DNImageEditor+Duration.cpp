// The display duration: the field, the stored interval and the preview's step always agree. A
// duration the editor does not take (below a second, or no number) stores the default and the
// field shows it.
#include "Utilities/Utilities.h"
#include "imageToVideo/editor/DNImageEditor.h"
#include "imageToVideo/editor/SlideshowEditRules.h"
#include "platform/kit/ComboBox.h"
#include "platform/kit/TextField.h"

void DNImageEditor::setValueOfDuration(const std::string& text) {
    storeInterval(slideshow_edit::acceptedInterval(text).value_or(slideshow_edit::kDefaultInterval));
    // Choosing a duration (re)starts the preview at the new pace.
    stopSlideshowTimer();
    startSlideshowTimer();
    refreshPreviewButton();
    refreshFigures();
}

void DNImageEditor::onDurationChanged(platform::Control*) {
    if (durationBox) setValueOfDuration(durationBox->stringValue());
}

float DNImageEditor::slideshowInterval() const {
    const auto& setting = graphicsNode_ ? graphicsNode_->setting() : nullptr;
    return setting ? setting->interval() : slideshow_edit::kDefaultInterval;
}

void DNImageEditor::storeInterval(float seconds) {
    valueOfDuration_ = slideshow_edit::durationText(seconds);
    if (graphicsNode_ && graphicsNode_->setting()) graphicsNode_->setting()->setInterval(seconds);
    if (durationBox) {
        durationBox->setItems(display_durations_);
        durationBox->setStringValue(valueOfDuration_);
    }
}

void DNImageEditor::autoCalculate() {
    if (!graphicsNode_) return;
    // With no music and no photos the fit is 0 s, which the editor does not take.
    const float best = slideshow_edit::acceptedInterval(graphicsNode_->bestDisplayDuration())
                           .value_or(slideshow_edit::kDefaultInterval);
    display_durations_ = slideshow_edit::fixedDurationChoices();
    display_durations_.insert(display_durations_.begin(), slideshow_edit::durationText(best));
    setValueOfDuration(slideshow_edit::durationText(best));
}

std::string DNImageEditor::totalVideoDuration() const {
    if (!graphicsNode_) return DNTimeStringFromSeconds(0);
    return graphicsNode_->videoDurationText();
}

std::string DNImageEditor::totalAudioDuration() const {
    if (!graphicsNode_) return DNTimeStringFromSeconds(0);
    return DNTimeStringFromSeconds(static_cast<int>(graphicsNode_->audioDuration()));
}

bool DNImageEditor::stateOfAutoCaltulate() const {
    return graphicsNode_ && !graphicsNode_->audioTracks().empty();
}

void DNImageEditor::refreshFigures() {
    if (videoDurationLabel) videoDurationLabel->setStringValue(totalVideoDuration());
    if (audioDurationLabel) audioDurationLabel->setStringValue(totalAudioDuration());
    if (goRootButton) goRootButton->setEnabled(stateOfGoRoot());
}
