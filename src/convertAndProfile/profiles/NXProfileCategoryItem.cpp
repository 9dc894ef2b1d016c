/*
 * Builds a category item from one property list dictionary and picks its display title. The
 * membership text is reduced to a group number while parsing, but the titles stay in their stored
 * form and title() resolves them against the interface language at each call.
 */
#include "convertAndProfile/profiles/NXProfileCategoryItem.h"

#include <algorithm>
#include <array>
#include <limits>
#include <utility>

#include "Utilities/Utilities.h"

namespace {

// Tested in this order; the first beginning that matches gives the group.
constexpr std::array<std::pair<const char*, std::int32_t>, 5> kMembershipPrefixes = {{
    {"Dev", NXMembershipDevice},
    {"DVD", NXMembershipDVD},
    {"Web", NXMembershipWeb},
    {"Gen", NXMembershipGeneral},
    {"Frequently", NXMembershipFrequently},
}};

std::int32_t membershipOf(const platform::Value& value) {
    if (!value.isString()) return NXMembershipNone;
    for (const auto& [prefix, group] : kMembershipPrefixes) {
        // rfind with position 0 tests the beginning only and minds case: "Device" gives group 3,
        // "device" none.
        if (value.string().rfind(prefix, 0) == 0) return group;
    }
    return NXMembershipNone;
}

}  // namespace

std::shared_ptr<NXProfileCategoryItem> NXProfileCategoryItem::categoryWithDictionary(
    const platform::Value& dictionary) {
    auto item = std::make_shared<NXProfileCategoryItem>();
    item->parseValueFromDictionary(dictionary);
    return item;
}

void NXProfileCategoryItem::parseValueFromDictionary(const platform::Value& dictionary) {
    ID_ = dictionary["ID"];
    ptitles_ = dictionary["Title"];
    iconID_ = dictionary["IconID"].isNull() ? std::string() : dictionary["IconID"].toString();
    content_ = dictionary["Content"].arrayValue();
    membership_ = membershipOf(dictionary["Membership"]);
    // Without this key the member type keeps its value, which for a fresh item is categories.
    if (dictionary.contains("ContentMemberType")) {
        const platform::Value& type = dictionary["ContentMemberType"];
        memberType_ = type.isString() && type.string().rfind("Specified", 0) == 0 ? NXMemberTypeProfiles
                                                                                  : NXMemberTypeCategories;
    }
    if (dictionary.contains("ProfileDefaultIDX")) {
        std::int64_t index = dictionary["ProfileDefaultIDX"].toInteger();
        // Clamped before the cast: -1 becomes 0 and 3000000000 becomes 2147483647. The index is
        // not compared with the number of content entries.
        defualtIndex_ = static_cast<std::int32_t>(
            std::clamp<std::int64_t>(index, 0, std::numeric_limits<std::int32_t>::max()));
    }
}

std::string NXProfileCategoryItem::title() const {
    // A plain text serves as the title in whatever language the interface uses.
    if (ptitles_.isString()) return ptitles_.string();
    if (!ptitles_.isDictionary()) return {};
    const platform::Value& chosen = ptitles_[DNUILanguageKey()];
    if (chosen.isString()) return chosen.string();
    const platform::Value& english = ptitles_["en"];
    return english.isString() ? english.string() : std::string();
}
