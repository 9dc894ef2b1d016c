// One entry of a category file: a major category (grouped into the chooser's groups by its
// membership) or a secondary category. Its content names either profile files or secondary
// categories. Read once and not changed afterwards.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/foundation/Object.h"
#include "platform/foundation/Value.h"

// Chooser groups of the major categories.
inline constexpr std::int32_t NXMembershipNone = 0;
inline constexpr std::int32_t NXMembershipFrequently = 1;
inline constexpr std::int32_t NXMembershipDVD = 2;
inline constexpr std::int32_t NXMembershipDevice = 3;
inline constexpr std::int32_t NXMembershipWeb = 4;
inline constexpr std::int32_t NXMembershipGeneral = 5;

// Member types: what a category's content names.
inline constexpr std::int32_t NXMemberTypeProfiles = 0;
inline constexpr std::int32_t NXMemberTypeCategories = 1;

class NXProfileCategoryItem : public platform::Object {
public:
    NXProfileCategoryItem() = default;

    static std::shared_ptr<NXProfileCategoryItem> categoryWithDictionary(const platform::Value& dictionary);
    void parseValueFromDictionary(const platform::Value& dictionary);

    // The display name in the interface language, else English; empty when neither exists.
    std::string title() const;

    // The identifier as stored (a text in our files); secondary categories are found by it.
    const platform::Value& ID() const { return ID_; }
    void setID(platform::Value id) { ID_ = std::move(id); }
    const platform::Value& ptitles() const { return ptitles_; }
    void setPtitles(platform::Value titles) { ptitles_ = std::move(titles); }
    const std::string& iconID() const { return iconID_; }
    void setIconID(std::string iconID) { iconID_ = std::move(iconID); }
    const platform::Array& content() const { return content_; }
    void setContent(platform::Array content) { content_ = std::move(content); }
    std::int32_t membership() const { return membership_; }
    void setMembership(std::int32_t membership) { membership_ = membership; }
    std::int32_t memberType() const { return memberType_; }
    std::int32_t defualtIndex() const { return defualtIndex_; }

private:
    platform::Value ID_;
    platform::Value ptitles_;
    std::string iconID_;
    platform::Array content_;
    std::int32_t membership_ = NXMembershipNone;
    std::int32_t memberType_ = NXMemberTypeCategories;
    std::int32_t defualtIndex_ = 0;
};
