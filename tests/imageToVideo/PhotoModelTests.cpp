// What a slideshow is made of: photo entries with their facts, positions, music and settings.
#include <gtest/gtest.h>

#include "PhotoTestSupport.h"
#include "model/DNGPS.h"
#include "model/DNGraphicsAudio.h"
#include "model/DNGraphicsSetting.h"
#include "model/DNImageNode.h"
#include "platform/foundation/FileManager.h"
#include "support/TestEnvironment.h"

TEST(DNImageNode, TakesTheFactsOfAPhotoFile) {
    const std::string folder = vantrel::testing::makeTempFolder("photo");
    photo_testing::ExifFields exif;
    exif.dateTimeOriginal = "2012:05:01 13:45:00";
    // 29.6 seconds are written as 296 tenths: 48 + 51/60 + 29.6/3600 = 48.858222. The longitude is
    // 2 + 17/60 + 40.2/3600 = 2.2945.
    exif.latitude = photo_testing::ExifPosition{'N', 48, 51, 296};
    exif.longitude = photo_testing::ExifPosition{'E', 2, 17, 402};
    const std::string path =
        photo_testing::writeJpeg(folder + "/tower.jpg", 120, 90, platform::Color::gray(), exif);

    auto photo = DNImageNode::imageNodeWithContentOfPath(path);
    EXPECT_EQ(photo->path(), path);
    EXPECT_EQ(photo->type(), DNImageNodeTypePhoto);
    ASSERT_TRUE(photo->createDate());
    // The EXIF text names no time zone, so it is taken as local time, and the expected value is
    // built the same way to hold on a machine in any zone.
    EXPECT_EQ(photo->createDate()->secondsSince1970, vantrel::testing::localSeconds(2012, 5, 1, 13, 45, 0));
    EXPECT_EQ(photo->resolution(), (DNSize{120, 90}));
    // The size is the length of the file in bytes; the pixel measures are in resolution().
    EXPECT_EQ(photo->size(), static_cast<std::int64_t>(*platform::FileManager::fileSize(path)));
    ASSERT_TRUE(photo->gps());
    EXPECT_EQ(photo->gps()->latitude().name, 'N');
    // Wider than the 1e-9 used for the raw properties, which leaves room for a float, whose steps
    // near 48 are about 4e-6.
    EXPECT_NEAR(photo->gps()->latitude().degree, 48.858222, 1e-4);
    EXPECT_EQ(photo->gps()->longitude().name, 'E');
    EXPECT_NEAR(photo->gps()->longitude().degree, 2.2945, 1e-4);
    EXPECT_NE(photo->description().find("File->: " + path), std::string::npos);
}

TEST(DNImageNode, PhotoWithoutExifOrFileThatIsNoPicture) {
    const std::string folder = vantrel::testing::makeTempFolder("photo");
    auto plain = DNImageNode::imageNodeWithContentOfPath(
        photo_testing::writeJpeg(folder + "/plain.jpg", 50, 40, platform::Color::whiteColor()));
    // Missing EXIF facts stay empty, while resolution and size are still filled in.
    EXPECT_FALSE(plain->createDate());
    EXPECT_FALSE(plain->gps());
    EXPECT_EQ(plain->resolution(), (DNSize{50, 40}));
    EXPECT_GT(plain->size(), 0);

    // An EXIF date that does not follow the pattern gives no date.
    photo_testing::ExifFields odd;
    // The blanks keep the 19 characters and the colons of a real date, so a check of length or
    // separators alone would let it pass; the missing digits must be noticed.
    odd.dateTimeOriginal = "    :  :     :  :  ";
    auto blank = DNImageNode::imageNodeWithContentOfPath(
        photo_testing::writeJpeg(folder + "/blank-date.jpg", 50, 40, platform::Color::whiteColor(), odd));
    EXPECT_FALSE(blank->createDate());

    const std::string text = vantrel::testing::writeFile(folder + "/list.jpg", "not a picture at all");
    std::string reason;
    // Even a file that is no picture gives an entry, with its path and type kept and the facts
    // empty. Callers therefore have to look at the facts or the reason, not for a null pointer.
    auto notPicture = DNImageNode::imageNodeWithContentOfPath(text, &reason);
    EXPECT_EQ(notPicture->path(), text);
    EXPECT_EQ(notPicture->type(), DNImageNodeTypePhoto);
    EXPECT_FALSE(notPicture->createDate());
    EXPECT_FALSE(notPicture->gps());
    EXPECT_EQ(notPicture->resolution(), (DNSize{0, 0}));
    // The file holds 20 bytes, but its size stays 0 because it is not a picture.
    EXPECT_EQ(notPicture->size(), 0);
    EXPECT_FALSE(reason.empty());
}

TEST(DNGPS, OrdersByLetterThenDegreesWithinATolerance) {
    // Longitude comes before latitude here, in the order the factory takes them and in which
    // compare() weighs them.
    auto at = [](const char* longitudeLetter, float longitude, const char* latitudeLetter, float latitude) {
        return DNGPS::gpsInfoWithlongtitude_degree1_latitude_degree2(longitudeLetter, longitude,
                                                                     latitudeLetter, latitude);
    };
    struct Case {
        std::shared_ptr<DNGPS> a, b;
        int expected;
    };
    // In the first row the longitudes differ by 0.00004 and count as equal, so latitude 1 against
    // 2 gives -1. Letters go before degrees: E 50 sorts before W 1. In the fifth row longitude 12
    // against 11 settles the order before N and S are looked at. An empty letter sorts before N,
    // and any position sorts after a null one.
    const Case cases[] = {
        {at("E", 10.00001f, "N", 1), at("E", 10.00005f, "N", 2), -1},  // longitudes equal: latitude decides
        {at("E", 10.00001f, "N", 5), at("E", 10.00005f, "N", 5), 0},
        {at("E", 50, "N", 5), at("W", 1, "N", 5), -1},
        {at("W", 1, "N", 5), at("E", 50, "N", 5), 1},
        {at("E", 12, "N", 5), at("E", 11, "S", 5), 1},
        {at("E", 11, "N", 5), at("E", 11, "S", 5), -1},
        {at("E", 11, "", 5), at("E", 11, "N", 5), -1},
        {at("E", 11, "N", 5), nullptr, 1},
    };
    for (const Case& c : cases) EXPECT_EQ(c.a->compare(c.b.get()), c.expected);
    // An empty letter is stored as the character code 0, not as a blank.
    EXPECT_EQ(at("", 0, "", 0)->longitude().name, 0);
}

TEST(DNGraphicsAudio, ReadsTheLengthInWholeSeconds) {
    const std::string folder = vantrel::testing::makeTempFolder("music");
    // The fraction is cut off, not rounded: 215.7 seconds count as 215, where rounding would give
    // 216.
    auto music = DNGraphicsAudio::graphicsAudio(photo_testing::writeWav(folder + "/song.wav", 215.7));
    EXPECT_EQ(music->audioPath(), folder + "/song.wav");
    EXPECT_EQ(music->audioDuration(), 215);

    // Unreadable and missing files still give an object, with length 0. The noise file written
    // here is used again below.
    EXPECT_EQ(DNGraphicsAudio::graphicsAudio(vantrel::testing::writeFile(folder + "/x.mp3", "noise"))
                  ->audioDuration(),
              0);
    EXPECT_EQ(DNGraphicsAudio::graphicsAudio(folder + "/missing.mp3")->audioDuration(), 0);

    // The editor's reading refuses what holds no sound instead of counting it as 0 s.
    EXPECT_EQ(DNGraphicsAudio::readableGraphicsAudio(folder + "/song.wav")->audioDuration(), 215);
    EXPECT_EQ(DNGraphicsAudio::readableGraphicsAudio(folder + "/x.mp3"), nullptr);
    EXPECT_EQ(DNGraphicsAudio::readableGraphicsAudio(folder + "/missing.mp3"), nullptr);
}

TEST(DNGraphicsSetting, DefaultsAndACopyThatSharesTheTransitions) {
    DNGraphicsSetting setting;
    // These are the values a new slideshow starts with. The list of transitions is empty but never
    // null, so it can be read without a check.
    EXPECT_FLOAT_EQ(setting.interval(), 2.0f);
    EXPECT_EQ(setting.sortby(), DNImageNodeSortByGPS);
    EXPECT_EQ(setting.ascOrDesc(), -1);
    ASSERT_TRUE(setting.transitions());
    EXPECT_TRUE(setting.transitions()->empty());

    setting.setTransitions(
        std::make_shared<const std::vector<std::int32_t>>(std::vector<std::int32_t>{3, 7}));
    // Each value differs from its default, so a copy that forgot a field would be caught.
    setting.setInterval(4.5f);
    setting.setSortby(DNImageNodeSortBySize);
    setting.setAscOrDesc(1);
    auto copy = setting.copy();
    // The pointers are compared, not the contents: both settings refer to one list. Its elements
    // are const, so neither setting can change the list under the other.
    EXPECT_EQ(copy->transitions(), setting.transitions());
    EXPECT_FLOAT_EQ(copy->interval(), 4.5f);
    EXPECT_EQ(copy->sortby(), DNImageNodeSortBySize);
    EXPECT_EQ(copy->ascOrDesc(), 1);
}
