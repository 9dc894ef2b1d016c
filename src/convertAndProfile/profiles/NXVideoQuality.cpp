/*
 * Reads the video bitrate option from its dictionary, writes it back in the same layout and copies
 * it. Parsing settles the bitrate model in steps: the default model, then the current index, then
 * the list of choices. Writing stores the current bitrate as the default value, so parsing the
 * result again starts from the user's setting.
 */
#include "convertAndProfile/profiles/NXVideoQuality.h"

#include <algorithm>
#include <limits>

namespace {

std::int32_t int32Value(const platform::Value& value) {
    std::int64_t v = value.toInteger();
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, std::numeric_limits<std::int32_t>::min(),
                                                              std::numeric_limits<std::int32_t>::max()));
}

}  // namespace

bool NXVideoQuality::parserValueFromDictionary(const platform::Value& dictionary) {
    // The base class result is ignored; this override reports success whatever the dictionary
    // holds.
    NXProfileInfoBase::parserValueFromDictionary(dictionary);
    maxVideoBitrate_ = int32Value(dictionary["MaxVideoBitrate"]);
    minVideoBitrate_ = int32Value(dictionary["MinVideoBitrate"]);
    videoBitratePhases_ = dictionary["VideoBitratePhases"];

    const platform::Value& model = dictionary["BitrateModel"];
    const platform::Value& defaultModel = model["DefaultValue"];
    defaultBitrateModel_ = defaultModel.isNull() ? std::nullopt : std::optional(defaultModel.toString());
    canEditCVCBR_ = model["Editable"].toBool();
    // Only the presence of the list matters here, not its contents.
    const bool offersModels = !model["SupportModels"].isNull();
    if (!defaultBitrateModel_) {
        // Without a default model the option is fixed to constant bitrate, even if the dictionary
        // marks it editable.
        defaultBitrateModel_ = "CBR";
        canEditCVCBR_ = false;
    }
    // An archived choice takes precedence over the default. Testing for the key keeps a stored 0,
    // which means VBR.
    if (dictionary.contains("curBitrateModel")) {
        curBitrateModel_ = int32Value(dictionary["curBitrateModel"]);
    } else {
        // The comparison is exact: "VBR" gives 0, while "CBR" or any other spelling gives 1.
        curBitrateModel_ = *defaultBitrateModel_ == "VBR" ? 0 : 1;
    }
    // Whatever the file lists, the choice is indexed by curBitrateModel: 0 VBR, 1 CBR.
    if (offersModels) {
        supportBitrateModel_ = std::vector<std::string>{"VBR", "CBR"};
    } else {
        // Clears a list left from an earlier parse of the same object.
        supportBitrateModel_.reset();
    }
    return true;
}

platform::Value NXVideoQuality::valuesIntoDictionary() const {
    platform::Value dictionary = platform::Value::dictionary();
    dictionary.set("MaxVideoBitrate", std::to_string(maxVideoBitrate_));
    dictionary.set("MinVideoBitrate", std::to_string(minVideoBitrate_));
    if (!videoBitratePhases_.isNull()) dictionary.set("VideoBitratePhases", videoBitratePhases_);
    dictionary.set("Customizable", canCustom_ ? "1" : "0");
    // A bitrate changed from 2500 to 3000 is written as 3000; the original default is then found
    // only in the profile's file.
    if (currentValue_) dictionary.set("DefaultValue", *currentValue_);
    // Kept apart from the model's own "DefaultValue" below, so both the user's choice and the
    // default survive a round trip.
    dictionary.set("curBitrateModel", curBitrateModel_);

    platform::Value model = platform::Value::dictionary();
    if (defaultBitrateModel_) model.set("DefaultValue", *defaultBitrateModel_);
    model.set("Editable", canEditCVCBR_ ? "1" : "0");
    if (supportBitrateModel_) {
        model.set("SupportModels", platform::Value(platform::Array(supportBitrateModel_->begin(),
                                                                   supportBitrateModel_->end())));
    }
    dictionary.set("BitrateModel", std::move(model));
    return dictionary;
}

// copyBaseInto covers the inherited fields; a field added to this class must be copied here by
// hand.
std::shared_ptr<NXProfileInfoBase> NXVideoQuality::copyWithZone() const {
    auto copy = std::make_shared<NXVideoQuality>();
    copyBaseInto(*copy);
    copy->maxVideoBitrate_ = maxVideoBitrate_;
    copy->minVideoBitrate_ = minVideoBitrate_;
    copy->videoBitratePhases_ = videoBitratePhases_;
    copy->curBitrateModel_ = curBitrateModel_;
    copy->canEditCVCBR_ = canEditCVCBR_;
    copy->supportBitrateModel_ = supportBitrateModel_;
    copy->defaultBitrateModel_ = defaultBitrateModel_;
    return copy;
}
