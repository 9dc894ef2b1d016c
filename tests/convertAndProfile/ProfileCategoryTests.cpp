// Category files and the chooser's three questions to the manager: majors of a group, secondaries
// of a major, profiles of a category.
#include <gtest/gtest.h>

#include "ProfileTestSupport.h"
#include "convertAndProfile/profiles/DNProfileManager.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/UserDefaults.h"
#include "support/TestEnvironment.h"

using namespace profiles_test;
using platform::Array;
using platform::Dictionary;
using platform::Value;

namespace {

// Reduces category items to their ID texts in list order, so a single vector comparison checks
// both which items came back and in what order.
std::vector<std::string> identifiers(const std::vector<std::shared_ptr<NXProfileCategoryItem>>& items) {
    std::vector<std::string> ids;
    for (const auto& item : items) ids.push_back(item->ID().toString());
    return ids;
}

// A resources folder with the category files and profile files of one type.
class CatalogueFixture : public ::testing::Test {
protected:
    // The manager is not built here. Tests write their category and profile files first, and the
    // first call to manager() then finds them in place.
    void SetUp() override {
        resources_ = vantrel::testing::makeTempFolder("resources");
        defaults_ = std::make_unique<platform::UserDefaults>(resources_ + "/defaults.plist");
    }

    // Asks the manager class for the folder of a type, so the files written by the tests land
    // where the manager looks for them.
    std::string folder(std::int32_t type) const {
        return platform::FileManager::appendingPathComponent(resources_,
                                                             DNProfileManager::profileFolderOfType(type));
    }
    // Writes both category files of a type in one call, replacing earlier ones. An empty Array
    // still produces a file, one whose list has no entries, which is a different case from a
    // missing file.
    void writeCategories(std::int32_t type, Array majors, Array secondaries) {
        writePlist(folder(type), "Category_Major_Profile", Value(std::move(majors)));
        writePlist(folder(type), "Category_Secondary_Profile", Value(std::move(secondaries)));
    }
    // Starts from the shared sample profile and changes the ID alone, so profiles written here
    // differ by identifier while their other values, such as the 640x480 resolution, stay equal.
    // The name goes without the .plist ending.
    void writeProfile(std::int32_t type, const std::string& name, std::int32_t id) {
        Dictionary dictionary = sampleProfileDictionary();
        dictionary["ID"] = id;
        writePlist(folder(type), name, Value(dictionary));
    }
    // Builds the manager on first use and returns the same one for the rest of the test. What it
    // has kept from an earlier call is therefore still there for a later one, which the test on
    // rewritten category files depends on.
    DNProfileManager& manager() {
        if (!manager_) manager_ = std::make_unique<DNProfileManager>(*defaults_, resources_);
        return *manager_;
    }

    std::string resources_;
    std::unique_ptr<platform::UserDefaults> defaults_;
    // Declared after defaults_ because members are destroyed in reverse order: the manager goes
    // before the defaults it was built on.
    std::unique_ptr<DNProfileManager> manager_;
};

}  // namespace

// The match is on the first word and respects case: "Frequently used" and "Web video" are
// recognised despite the text that follows, while "device" falls to NXMembershipNone, just like an
// unknown word, a number or no entry.
TEST(NXProfileCategoryItem, MembershipIsReadByItsBeginning) {
    struct Case {
        // A null Value stands for a dictionary without the Membership key.
        Value membership;
        std::int32_t group;
    };
    const Case cases[] = {
        {"Device", NXMembershipDevice},   {"Frequently used", NXMembershipFrequently},
        {"DVD", NXMembershipDVD},         {"Web video", NXMembershipWeb},
        {"General", NXMembershipGeneral}, {"Other", NXMembershipNone},
        {"device", NXMembershipNone},     {Value(), NXMembershipNone},
        {Value(3), NXMembershipNone},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.membership.description());
        Dictionary dictionary{{"ID", "x"}};
        // Leaving the key out for null makes that case test absence instead of a stored null.
        if (!c.membership.isNull()) dictionary["Membership"] = c.membership;
        EXPECT_EQ(NXProfileCategoryItem::categoryWithDictionary(Value(dictionary))->membership(), c.group);
    }
}

// A dictionary holding just an ID yields the defaults: categories as member type, index 0, no
// content and an empty title. "Specified profiles" switches the member type to profiles, and the
// index is accepted as text, so "2" reads as 2.
TEST(NXProfileCategoryItem, MemberTypeDefaultIndexAndTitle) {
    auto plain = NXProfileCategoryItem::categoryWithDictionary(Value(Dictionary{{"ID", "a"}}));
    EXPECT_EQ(plain->memberType(), NXMemberTypeCategories);
    EXPECT_EQ(plain->defualtIndex(), 0);
    EXPECT_TRUE(plain->content().empty());
    EXPECT_EQ(plain->title(), "");

    auto specified = NXProfileCategoryItem::categoryWithDictionary(
        Value(Dictionary{{"ID", "b"},
                         {"ContentMemberType", "Specified profiles"},
                         {"ProfileDefaultIDX", "2"},
                         {"Title", Dictionary{{"en", "Phones"}, {"de", "Telefone"}}},
                         {"Content", Array{"A_profile", "B_profile"}}}));
    EXPECT_EQ(specified->memberType(), NXMemberTypeProfiles);
    EXPECT_EQ(specified->defualtIndex(), 2);
    EXPECT_EQ(specified->content().size(), 2u);
    {
        ScopedInterfaceLanguage language("de");
        EXPECT_EQ(specified->title(), "Telefone");
    }
    {
        // There is no Korean title in the dictionary, so the English one is the fallback.
        ScopedInterfaceLanguage language("ko");
        EXPECT_EQ(specified->title(), "Phones");
    }

    // An explicit "Categories" gives the same member type as leaving the key out, and the missing
    // ID does not prevent the item from being created.
    auto other =
        NXProfileCategoryItem::categoryWithDictionary(Value(Dictionary{{"ContentMemberType", "Categories"}}));
    EXPECT_EQ(other->memberType(), NXMemberTypeCategories);
}

// A missing file and a property list whose root is not an array both give a category object with
// no items, not a null pointer, so callers can ask for the items without a check.
TEST(NXProfileCategory, UnreadableFileHasNoItems) {
    std::string folder = vantrel::testing::makeTempFolder("categories");
    EXPECT_TRUE(NXProfileCategory::categoryWithFilePath(folder + "/missing.plist")->categoryItems().empty());
    std::string dictionaryRoot = writePlist(folder, "dictionary", Value(Dictionary{{"ID", "x"}}));
    EXPECT_TRUE(NXProfileCategory::categoryWithFilePath(dictionaryRoot)->categoryItems().empty());

    std::string good =
        writePlist(folder, "good", Value(Array{Dictionary{{"ID", "1"}}, Dictionary{{"ID", "2"}}}));
    auto category = NXProfileCategory::categoryWithFilePath(good);
    ASSERT_EQ(category->categoryItems().size(), 2u);
    // Parsing again replaces the earlier result even when the new path cannot be read: the two
    // items from the good file are gone afterwards.
    category->parseCategoryWithPath(folder + "/missing.plist");
    EXPECT_TRUE(category->categoryItems().empty());
}

// A major picks its secondaries by matching its Content against their IDs, but the secondary file
// decides the order. m1 lists "2", "1" and gets 1, 2; m3 lists "3", "9" and gets 3 alone, since no
// secondary has the ID 9.
TEST_F(CatalogueFixture, MajorsOfAGroupAndSecondariesInTheirFileOrder) {
    writeCategories(DNProfileTypeVideo,
                    Array{Dictionary{{"ID", "m1"}, {"Membership", "General"}, {"Content", Array{"2", "1"}}},
                          Dictionary{{"ID", "m2"}, {"Membership", "Device"}, {"Content", Array{2}}},
                          Dictionary{{"ID", "m3"}, {"Membership", "General"}, {"Content", Array{"3", "9"}}}},
                    Array{Dictionary{{"ID", "1"}}, Dictionary{{"ID", "2"}}, Dictionary{{"ID", "3"}}});
    auto general = manager().major_ProfileCategoriesOfType(DNProfileTypeVideo, NXMembershipGeneral);
    EXPECT_EQ(identifiers(general), (std::vector<std::string>{"m1", "m3"}));
    auto devices = manager().major_ProfileCategoriesOfType(DNProfileTypeVideo, NXMembershipDevice);
    // Stops the test on a mismatch, because devices[0] is used further down.
    ASSERT_EQ(identifiers(devices), std::vector<std::string>{"m2"});

    EXPECT_EQ(identifiers(manager().secondaryProfileCategoriesOfMajor(general[0], DNProfileTypeVideo)),
              (std::vector<std::string>{"1", "2"}));
    EXPECT_EQ(identifiers(manager().secondaryProfileCategoriesOfMajor(general[1], DNProfileTypeVideo)),
              std::vector<std::string>{"3"});
    // A number never equals a text.
    EXPECT_TRUE(manager().secondaryProfileCategoriesOfMajor(devices[0], DNProfileTypeVideo).empty());
    // The other type has its own files, here none.
    EXPECT_TRUE(manager().major_ProfileCategoriesOfType(DNProfileTypeDVD, NXMembershipGeneral).empty());
}

// The video files are present and the item names a loadable profile, so the empty answers for 0, 3
// and -1 come from the type alone. The last check confirms this by getting one profile for the
// same item under the video type.
TEST_F(CatalogueFixture, OtherTypesGetNothing) {
    writeCategories(DNProfileTypeVideo, Array{Dictionary{{"ID", "m"}, {"Membership", "General"}}}, Array{});
    writeProfile(DNProfileTypeVideo, "A_profile", 5001001);
    auto item =
        NXProfileCategoryItem::categoryWithDictionary(Value(Dictionary{{"Content", Array{"A_profile"}}}));
    for (std::int32_t type : {0, 3, -1}) {
        SCOPED_TRACE(type);
        EXPECT_TRUE(manager().major_ProfileCategoriesOfType(type, NXMembershipGeneral).empty());
        EXPECT_TRUE(manager().secondaryProfileCategoriesOfMajor(item, type).empty());
        EXPECT_TRUE(manager().profilesOfSecondary(item, type).empty());
        EXPECT_TRUE(manager().recentUseProfiles(type).empty());
    }
    EXPECT_EQ(manager().profilesOfSecondary(item, DNProfileTypeVideo).size(), 1u);
}

// Of the five names in Content, two give profiles. The missing file, the file that does not parse
// and the name that climbs out of the folder with ../ are skipped without ending the search, and B
// stays ahead of A because Content sets the order.
TEST_F(CatalogueFixture, ProfilesAreReadAfreshInContentOrderAndOnlyWhenLoadable) {
    writeCategories(DNProfileTypeDVD, Array{}, Array{});
    writeProfile(DNProfileTypeDVD, "B_profile", 1000002);
    writeProfile(DNProfileTypeDVD, "A_profile", 1000005);
    vantrel::testing::writeFile(folder(DNProfileTypeDVD) + "/Broken_profile.plist", "not a property list");
    writeProfile(DNProfileTypeVideo, "Elsewhere_profile", 5001001);
    auto item = NXProfileCategoryItem::categoryWithDictionary(
        Value(Dictionary{{"Content", Array{"B_profile", "Missing_profile", "Broken_profile",
                                           "../Video/Elsewhere_profile", "A_profile"}}}));

    auto first = manager().profilesOfSecondary(item, DNProfileTypeDVD);
    ASSERT_EQ(first.size(), 2u);
    EXPECT_EQ(first[0]->GlobalID(), 1000002);
    EXPECT_EQ(first[1]->GlobalID(), 1000005);
    EXPECT_EQ(first[0]->profilePath(), folder(DNProfileTypeDVD) + "/B_profile.plist");

    // Asking again must return new objects. Changing the resolution in the first result leaves the
    // second at 640x480, so a caller may edit what it receives.
    auto second = manager().profilesOfSecondary(item, DNProfileTypeDVD);
    ASSERT_EQ(second.size(), 2u);
    EXPECT_NE(second[0], first[0]);
    first[0]->videoResolution()->setCurrentValue("1280x720");
    EXPECT_EQ(second[0]->videoResolution()->currentValue(), "640x480");
}

TEST_F(CatalogueFixture, CategoryFilesAreReadOncePerProcess) {
    writeCategories(DNProfileTypeVideo, Array{Dictionary{{"ID", "before"}, {"Membership", "Web"}}}, Array{});
    EXPECT_EQ(identifiers(manager().major_ProfileCategoriesOfType(DNProfileTypeVideo, NXMembershipWeb)),
              std::vector<std::string>{"before"});
    // The files on disk now say "after", yet the same manager must still answer "before": it keeps
    // what it read on the first call and does not look at the files again.
    writeCategories(DNProfileTypeVideo, Array{Dictionary{{"ID", "after"}, {"Membership", "Web"}}}, Array{});
    EXPECT_EQ(identifiers(manager().major_ProfileCategoriesOfType(DNProfileTypeVideo, NXMembershipWeb)),
              std::vector<std::string>{"before"});
}
