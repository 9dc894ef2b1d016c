/*
 * Builds what the chooser tests run on: a resources folder with a catalogue of their own, the
 * sheet loaded from its interface file, and the language setting. A test catalogue is written as
 * property lists beside links to the shipped profiles, and the profile manager then reads that
 * folder as it would the bundle's. The helpers at the end walk the resulting categories to collect
 * profiles or find a row.
 */
#include "ChooserSheetSupport.h"

#include <filesystem>

#include "Utilities/NXAction.h"
#include "platform/foundation/Bundle.h"
#include "support/TestEnvironment.h"

namespace fs = std::filesystem;

namespace choosertest {

namespace {

// The text is not escaped, so it must not contain characters that XML reserves, such as & or <.
std::string plistString(const std::string& text) {
    return "<string>" + text + "</string>";
}

// The default index is written unchecked, which lets a test ask for index 5 in a category of two
// profiles.
std::string categoryEntry(const Category& c) {
    std::string entry = "<dict><key>Content</key><array>";
    for (const auto& name : c.content) entry += plistString(name);
    entry +=
        "</array><key>ContentMemberType</key>" + plistString(c.namesCategories ? "Category" : "Specified");
    entry += "<key>ID</key>" + plistString(c.id) + "<key>IconID</key>" + plistString("no_such_icon");
    if (!c.membership.empty()) entry += "<key>Membership</key>" + plistString(c.membership);
    entry += "<key>ProfileDefaultIDX</key><integer>" + std::to_string(c.defaultIndex) + "</integer>";
    return entry + "<key>Title</key>" + plistString(c.title) + "</dict>";
}

std::string categoryFile(const std::vector<Category>& categories) {
    std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><array>";
    for (const auto& c : categories) text += categoryEntry(c);
    return text + "</array></plist>\n";
}

}  // namespace

std::string shippedResources() {
    return platform::Bundle::main().resourcePath();
}

std::string resourcesWithVideoCatalogue(const std::vector<Category>& majors,
                                        const std::vector<Category>& secondaries) {
    const fs::path resources = fs::path(vantrel::testing::makeTempFolder("catalogue")) / "Resources";
    const fs::path video = resources / DNProfileManager::profileFolderOfType(2);
    fs::create_directories(video);
    const fs::path shipped = fs::path(shippedResources()) / DNProfileManager::profileFolderOfType(2);
    for (const auto& entry : fs::directory_iterator(shipped)) {
        // The condition holds for names that do not begin with Category_. Those that do are left
        // out, which keeps their names free for the two lists written below. The shipped path must
        // be absolute, because a relative link target is resolved from the link's own folder.
        if (entry.path().filename().string().rfind("Category_", 0) != 0) {
            fs::create_symlink(entry.path(), video / entry.path().filename());
        }
    }
    vantrel::testing::writeFile((video / "Category_Major_Profile.plist").string(), categoryFile(majors));
    vantrel::testing::writeFile((video / "Category_Secondary_Profile.plist").string(),
                                categoryFile(secondaries));
    return resources.string();
}

std::shared_ptr<DNProfile> shippedVideoProfile(const std::string& name) {
    const fs::path folder = fs::path(shippedResources()) / DNProfileManager::profileFolderOfType(2);
    return DNProfile::parserFromContentOfFile((folder / (name + ".plist")).string());
}

ChooserSheet::ChooserSheet(const std::string& resources)
    : defaults(vantrel::testing::makeTempFolder("defaults") + "/defaults.plist"),
      manager(defaults, resources) {
    NXRegisterProfileChooserNib();
    // The manager must be in place before loading, since the owner hands it out by dereferencing
    // this pointer. Loading in turn sets the owner's chooser, which chooser() dereferences below.
    owner.manager = &manager;
    if (!platform::Nib::loadNibNamed("profileChooserPanel", owner))
        throw std::runtime_error("chooser not built");
    chooser().setDelegate(receiver);
    chooser().setDoneAction(NXAction::actionWithTarget(receiver, &Receiver::doneAction));
    chooser().setProfileType(2);
}

std::vector<std::string> ChooserSheet::stripTitles() const {
    std::vector<std::string> titles;
    for (const auto& cell : strip().dataCells()) titles.push_back(cell->profileTitleField()->stringValue());
    return titles;
}

void ChooserSheet::useRecently(const std::vector<std::string>& names) {
    for (const auto& name : names) manager.addRecentUseProfile(shippedVideoProfile(name), 2);
}

::testing::AssertionResult ChooserLanguageTest::useLanguage() {
    // The base class goes first; if it cannot use the language, the setting is left alone.
    if (auto used = LanguageTest::useLanguage(); !used) return used;
    platform::UserDefaults::standard().setObject(platform::Array{std::string(GetParam())}, "AppleLanguages");
    return ::testing::AssertionSuccess();
}

// The standard defaults are shared by the whole process, so a language left there would reach the
// tests that run next.
void ChooserLanguageTest::TearDown() {
    platform::UserDefaults::standard().removeObjectForKey("AppleLanguages");
    LanguageTest::TearDown();
}

// A controller of its own supplies the rows, so the sheet's lists and selection are not touched.
// Rows without an item are skipped. A major category that holds profiles adds them directly; any
// other is followed through its secondary categories. Duplicates are kept, so a profile can appear
// once for each category that yields it.
std::vector<std::shared_ptr<DNProfile>> everyProfileOfType(ChooserSheet& sheet, std::int32_t type) {
    std::vector<std::shared_ptr<DNProfile>> all;
    DNMajorTableViewController majors(sheet.manager);
    majors.setMedioType(type);
    for (const auto& major : majors.rows()) {
        if (!major.item) continue;
        if (major.item->memberType() == NXMemberTypeProfiles) {
            for (auto& profile : sheet.manager.profilesOfSecondary(major.item, type)) all.push_back(profile);
            continue;
        }
        for (const auto& secondary : sheet.manager.secondaryProfileCategoriesOfMajor(major.item, type))
            for (auto& profile : sheet.manager.profilesOfSecondary(secondary, type)) all.push_back(profile);
    }
    return all;
}

// The index counts table rows, headings included, so it can go straight to selectMajor().
int rowOfMajor(ChooserSheet& sheet, const std::string& id) {
    for (int row = 0; row < sheet.majorTable().numberOfRows(); ++row) {
        auto item = sheet.chooser().majorTableController->itemAtIndex(row);
        if (item && item->ID().toString() == id) return row;
    }
    return -1;
}

}  // namespace choosertest
