// The profile icons of the rows: every icon the shipped catalogue names has both of its pictures
// in the bundle, and file rows show their profiles' icons (a picture of a few rows is left under
// the build tree for a look).
#include <gtest/gtest.h>

#include <set>

#include "FileRowTestSupport.h"
#include "KitTestSupport.h"
#include "Utilities/Image/UtilitiesImage.h"
#include "controls/BundleImage.h"
#include "convertAndProfile/profiles/DNProfileManager.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/FileManager.h"
#include "tableView/DNCellProfileImageView.h"

using namespace platform;
using namespace medialisttest;

namespace {

// The icon names of every profile file the bundle ships.
std::set<std::string> shippedIconIDs() {
    // A set, so an icon shared by several profiles is checked once.
    std::set<std::string> iconIDs;
    for (const std::int32_t type : {DNProfileTypeVideo, DNProfileTypeDVD}) {
        const std::string folder = FileManager::appendingPathComponent(
            Bundle::main().resourcePath(), DNProfileManager::profileFolderOfType(type));
        const auto names = FileManager::contentsOfDirectory(folder);
        // EXPECT and ADD_FAILURE are used in this function because gtest's ASSERT macros need a
        // function that returns void. A folder that can't be read is reported, and value_or then
        // gives the loop an empty list.
        EXPECT_TRUE(names) << folder;
        for (const std::string& name : names.value_or(std::vector<std::string>{})) {
            // These files lie in the same folders but are not read as profiles, so they are passed
            // over before parsing.
            if (name.starts_with("Category")) continue;
            const auto profile =
                DNProfile::parserFromContentOfFile(FileManager::appendingPathComponent(folder, name));
            if (!profile) {
                ADD_FAILURE() << name << " does not load";
                // Goes on to the next file, so one run reports every profile that fails to load.
                continue;
            }
            EXPECT_FALSE(profile->iconID().empty()) << name;
            iconIDs.insert(profile->iconID());
        }
    }
    return iconIDs;
}

bool opaqueAt(const Image& picture, Point point) {
    // Allows for slightly less than full alpha. A false result means 0.9 or below, not necessarily
    // fully clear.
    return picture.colorAtPoint(point).alpha > 0.9;
}

}  // namespace

TEST(ProfileIcons, EveryIconTheShippedCatalogueNamesHasBothPicturesToFitTheButton) {
    const auto iconIDs = shippedIconIDs();
    // Without this, an empty catalogue would pass, as the loop would have nothing to check.
    ASSERT_FALSE(iconIDs.empty());
    for (const std::string& iconID : iconIDs) {
        const Image resting = controls::bundleImageNamed(iconID + "_nor.png");
        const Image pressed = controls::bundleImageNamed(iconID + "_on.png");
        // Ends the test at the first icon without both pictures, because the checks below read
        // their size and pixels.
        ASSERT_TRUE(resting && pressed) << iconID;
        for (const Image& picture : {resting, pressed}) {
            EXPECT_EQ(picture.size(), Size(52, 52)) << iconID;
            // Drawn in the middle, and clear at the corners, where the button's frame rounds off.
            EXPECT_TRUE(opaqueAt(picture, Point(26, 26))) << iconID;
            EXPECT_FALSE(opaqueAt(picture, Point(1, 1))) << iconID;
            // Pixels run from 0 to 51 in a picture of 52, so this is the last one, in the corner
            // opposite the check above.
            EXPECT_FALSE(opaqueAt(picture, Point(51, 51))) << iconID;
        }
        EXPECT_NE(resting.pngData(), pressed.pngData()) << iconID << ": pressing must show";
    }
}

TEST(ProfileIcons, FileRowsShowTheirProfilesIcons) {
    struct Row {
        const char* title;
        const char* suffix;
        const char* iconID;
        const char* shown;
    };
    // The last entry names an icon that has no picture and must fall back to the default one. The
    // third has the same suffix as the first but another icon, so the icon can't be derived from
    // the suffix.
    const std::vector<Row> table = {
        {"MP4 Video (H.264)", "mp4", "prf_mp4", "prf_mp4_nor.png"},
        {"MP3 Audio", "mp3", "prf_mp3", "prf_mp3_nor.png"},
        {"Phone (MPEG-4)", "mp4", "prf_phone", "prf_phone_nor.png"},
        {"DVD to MKV Backup", "mkv", "prf_dvd_mkv", "prf_dvd_mkv_nor.png"},
        {"A profile of a newer catalogue", "mp4", "prf_not_drawn_yet", "icon_default_nor.png"},
    };
    const double rowHeight = 115;
    const double height = rowHeight * table.size();
    const auto window = kittest::showWindow(Rect(100, 100, 600, height));
    std::vector<std::shared_ptr<DNRootCell>> rows;
    for (std::size_t i = 0; i < table.size(); ++i) {
        auto node = clipNode({audioTrack("English")});
        auto profile = profileWithSuffix(table[i].title, table[i].suffix);
        profile->setIconID(table[i].iconID);
        node->setProfile(profile);
        auto row = DNRootCell::cellNormal();
        // Stacks the rows from the top down, with y growing upwards: five rows make a height of
        // 575, so the first sits at 460 and the last at 0.
        row->setFrameOrigin(Point(0, height - rowHeight * (i + 1)));
        window->contentView()->addSubview(row);
        row->setData(node);
        row->setState(DNCellStateNormal);
        rows.push_back(row);
    }
    Event entered;
    entered.type = EventType::MouseEntered;
    // Only the MP3 row is hovered; the other rows show the resting look in the same window.
    rows[1]->mouseEntered(entered);
    kittest::pump();

    for (std::size_t i = 0; i < table.size(); ++i) {
        const auto& left = *rows[i]->profileView()->leftButton();
        const Image shown = controls::bundleImageNamed(table[i].shown);
        if (i == 1) {  // under the pointer: the icon on the hover frame
            // Builds the expected picture the way a hovered button should look: the profile's icon
            // centred on the left hover frame.
            const auto hovered = DNCompositeImageCentered(DNCellProfileImageView::leftFrame(1), shown);
            ASSERT_TRUE(hovered);
            // The expected picture was composed just above, separately from the row's, so the two
            // are compared by their PNG bytes. The resting icons below can be compared as the same
            // image.
            EXPECT_EQ(left.image().pngData(), Image(*hovered).pngData()) << table[i].iconID;
        } else {
            EXPECT_TRUE(left.image().isSameImage(shown)) << table[i].iconID;
        }
    }
    ASSERT_TRUE(
        window->contentView()->imageOfView().savePNG(kittest::picturesFolder() + "/profile-icon-rows.png"));
    // Drawn at scale 2, and the same scale goes to savePNG.
    ASSERT_TRUE(rows[1]->profileView()->imageOfView(2).savePNG(
        kittest::picturesFolder() + "/profile-icon-hovered@2x.png", 2));
    window->close();
}
