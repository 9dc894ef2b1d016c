// The constant-bitrate choices of the settings panel: the bitrate advised for the output size, the
// profile's quality phases and a half step above the top phase, offered by the bitrate combo box.
#include <algorithm>
#include <cstdio>

#include "convertAndProfile/profiles/DNBitrateAdviceSource.h"
#include "model/DNVideoEditProtocol.h"
#include "panels/NXNumberComboBox.h"
#include "panels/NXProfileController.h"
#include "panels/NXProfileResolutionText.h"

namespace {

// Turns bitrates into the combo box's entries and answers its questions about them.
// rebuildBitrateChoooseList gathers the phases, the extra step and the advised bitrate, then
// leaves them in bitrateLists_ as unique, ascending texts ending in "K". The combo box methods
// read that same list, while the current value is set to the advised bitrate without the suffix.
std::string kbpsText(double kbps, const char* suffix) {
    char text[64];
    std::snprintf(text, sizeof text, "%.0f%s", kbps, suffix);
    return text;
}

// The phase bitrates in kbit/s, at most the first three; a profile may list fewer.
std::vector<double> phaseBitrates(const NXVideoQuality& quality) {
    std::vector<double> phases;
    const platform::Value& list = quality.videoBitratePhases();
    if (!list.isArray()) return phases;
    for (const auto& phase : list.arrayValue()) {
        if (phases.size() == 3) break;
        phases.push_back(phase.isString() ? NXTextDoubleValue(phase.string()) : phase.toReal());
    }
    return phases;
}

}  // namespace

// A custom size comes first, then the selected video track's size for a value starting with
// "keep", then the size read from the value's text. A node without video, or a text that gives no
// size, yields 0 by 0.
DNSize NXProfileController::outputSizeForBitrate() const {
    if (flags_.customed) {
        return {static_cast<float>(flags_.newWidth), static_cast<float>(flags_.newHeight)};
    }
    const std::string value = valueForKey("valueOfVideoRsltion").toString();
    if (value.rfind("keep", 0) == 0) {
        auto* video = dynamic_cast<DNVideoEditProtocol*>(mediaNode_.get());
        return video ? video->resolutionOfSelectedVideoTrack() : DNSize{};
    }
    const auto size = NXResolutionSize(value).value_or(std::pair<double, double>{0, 0});
    return {static_cast<float>(size.first), static_cast<float>(size.second)};
}

void NXProfileController::rebuildBitrateChoooseList() {
    if (!parser_ || !parser_->videoQuality()) return;
    const NXVideoQuality& quality = *parser_->videoQuality();
    std::vector<double> choices = phaseBitrates(quality);
    // Phases of 1000, 1500 and 2500 add 2500 + 1000 / 2 = 3000. With fewer than three phases no
    // step is added.
    if (choices.size() == 3) choices.push_back(choices[2] + (choices[2] - choices[1]) / 2);

    const auto* advice = dynamic_cast<const DNBitrateAdviceSource*>(mediaNode_.get());
    const double recommended = parser_->recommendBitrate(advice, outputSizeForBitrate());
    choices.insert(choices.begin(), recommended);

    bitrateLists_.clear();
    for (double kbps : choices) {
        std::string text = kbpsText(kbps, "K");
        // Duplicates are judged by the rounded text, so 1499.6 and 1500 give a single "1500K".
        if (std::find(bitrateLists_.begin(), bitrateLists_.end(), text) == bitrateLists_.end()) {
            bitrateLists_.push_back(std::move(text));
        }
    }
    // Sorted by number, because as plain text "1000K" would come before "800K".
    std::stable_sort(
        bitrateLists_.begin(), bitrateLists_.end(),
        [](const std::string& a, const std::string& b) { return NXTextIntValue(a) < NXTextIntValue(b); });

    if (bitrateEdit) {
        bitrateEdit->setMinValue(quality.minVideoBitrate());
        bitrateEdit->setMaxValue(quality.maxVideoBitrate());
        bitrateEdit->setDefaultValue(static_cast<int>(recommended));
        bitrateEdit->setItems(bitrateLists_);
    }
    setBitrateValue(kbpsText(recommended, ""));
}

void NXProfileController::rebuildBitrateListForConstantModel() {
    if (bitrateModelIndex() == 1) rebuildBitrateChoooseList();
}

std::string NXProfileController::comboBoxObjectValueForItemAtIndex(int index) const {
    if (index < 0 || index >= numberOfItemsInComboBox()) return "";
    return bitrateLists_[static_cast<std::size_t>(index)];
}

std::string NXProfileController::comboBoxCompletedString(const std::string& text) {
    // Text that already ends in "K" stays as it is, so "1500" and "1500K" both give "1500K". The
    // test for empty text must come first, since back() needs at least one character.
    if (!text.empty() && text.back() == 'K') return text;
    return text + "K";
}
