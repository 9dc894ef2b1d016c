// The watermark picture of a file node, as the file builders ask for it.
#include <gtest/gtest.h>

#include "PhotoTestSupport.h"
#include "assistants/DNWatermarkPictureMaker.h"
#include "convertAndProfile/dazuruzivArgv/DNArgvBuilderServices.h"
#include "model/DNFileNode+Watermark.h"
#include "model/DNFileNode.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/StandardFolders.h"
#include "platform/graphics/Image.h"
#include "support/TestEnvironment.h"

namespace {

// In these tests kind 1 goes with a text and kind 0 with a picture path; the caller adds that text
// or path, because a node fresh from here has nothing to render yet.
std::shared_ptr<DNFileNode> nodeWithWatermark(std::uint32_t kind) {
    auto node = std::make_shared<DNFileNode>();
    node->setEnableWatermark(true);
    node->setTypeOfWatermark(kind);
    return node;
}

}  // namespace

// Five nodes each have one reason to give no picture, and the expected answer is an empty path
// rather than an exception.
TEST(Watermark, NothingToRenderGivesNoFile) {
    const std::string folder = vantrel::testing::makeTempFolder("wm");
    auto off = nodeWithWatermark(1);
    off->setTextOfWatermark("hello");
    off->setEnableWatermark(false);
    auto emptyText = nodeWithWatermark(1);
    auto missingPicture = nodeWithWatermark(0);
    missingPicture->setImagePathOfWatermark(folder + "/missing.png");
    auto unreadablePicture = nodeWithWatermark(0);
    // This file exists but its bytes are no image, so a check for mere existence would let it
    // through.
    unreadablePicture->setImagePathOfWatermark(
        vantrel::testing::writeFile(folder + "/logo.png", "not a picture"));
    // The text is filled in so that the kind, neither 0 nor 1, is the one reason left to refuse.
    auto otherKind = nodeWithWatermark(2);
    otherKind->setTextOfWatermark("hello");
    for (const auto& node : {off, emptyText, missingPicture, unreadablePicture, otherKind}) {
        EXPECT_EQ(pathOfWatermarkFile_alpha(*node, DNSize{40, 20}, 1.0f), "");
    }
    // The same node would render at a real size; the zero width alone must stop it.
    auto text = nodeWithWatermark(1);
    text->setTextOfWatermark("hello");
    EXPECT_EQ(pathOfWatermarkFile_alpha(*text, DNSize{0, 20}, 1.0f), "");
}

TEST(Watermark, PictureIsScaledToTheSizeWithTheOpacity) {
    const std::string folder = vantrel::testing::makeTempFolder("wm");
    const platform::Color red = platform::Color::rgb(1, 0, 0);
    auto node = nodeWithWatermark(0);
    node->setImagePathOfWatermark(photo_testing::writePng(folder + "/logo.png", 10, 10, red, red));

    // The builders reach the renderer through their service once it is installed.
    DNInstallWatermarkPictureMaker();
    const std::string path = DNMakeWatermarkPicture(*node, DNSize{40, 20}, 0.5f);
    // The maker is process-wide, so it is taken out again before the first ASSERT, whose early
    // return would otherwise leave it installed for later tests.
    DNSetWatermarkPictureMaker(nullptr);
    ASSERT_FALSE(path.empty());
    EXPECT_EQ(platform::FileManager::deletingLastPathComponent(path),
              platform::StandardFolders::userTemporaryFolder());
    // Searching from position 0 backwards can match just at the start, so a result of 0 means the
    // name begins with this prefix.
    EXPECT_EQ(platform::FileManager::lastPathComponent(path).rfind("kowm", 0), 0u);

    const platform::Image picture = platform::Image::fromFile(path);
    ASSERT_TRUE(picture.isValid());
    EXPECT_EQ(picture.size(), (platform::Size{40, 20}));
    // The 10x10 source is stretched by 4 and 2 to fill 40x20. A copy fitted with its proportions
    // kept and centred would cover x from 10 to 30 and leave this point clear.
    const platform::Color pixel = picture.colorAtPoint({35, 15});
    EXPECT_NEAR(pixel.alpha, 0.5, 0.02);
    // Red stays near 1 although alpha is near 0.5, so the colour read back is not multiplied by
    // the opacity.
    EXPECT_NEAR(pixel.red, 1.0, 0.02);
    EXPECT_NEAR(pixel.blue, 0.0, 0.02);

    // Each call makes a file of its own.
    const std::string second = pathOfWatermarkFile_alpha(*node, DNSize{40, 20}, 1.0f);
    EXPECT_NE(second, path);
    platform::FileManager::removeItem(path);
    platform::FileManager::removeItem(second);
}

TEST(Watermark, TextIsDrawnInItsFontAndColour) {
    auto node = nodeWithWatermark(1);
    node->setTextOfWatermark("Vantrel");
    node->setTextWatermarkFont(DNFont{"", 30});
    node->setTextWatermarkColor(DNColor{0, 0, 1, 1});
    const std::string path = pathOfWatermarkFile_alpha(*node, DNSize{200, 50}, 1.0f);
    ASSERT_FALSE(path.empty());
    const platform::Image picture = platform::Image::fromFile(path);
    ASSERT_TRUE(picture.isValid());
    EXPECT_EQ(picture.size(), (platform::Size{200, 50}));
    int inked = 0;
    int clear = 0;
    for (int x = 0; x < 200; x += 2) {
        for (int y = 0; y < 50; y += 2) {
            const platform::Color pixel = picture.colorAtPoint({x + 0.5, y + 0.5});
            // Soft glyph edges with an alpha above 0 and up to 0.5 count as neither inked nor
            // clear.
            if (pixel.alpha > 0.5) {
                ++inked;
                EXPECT_GT(pixel.blue, pixel.red);
            } else if (pixel.alpha == 0) {
                ++clear;
            }
        }
    }
    // Both counts are needed: inked samples show that the text was drawn, clear ones that its
    // background stayed transparent.
    EXPECT_GT(inked, 20);
    EXPECT_GT(clear, 20);
    platform::FileManager::removeItem(path);
}
