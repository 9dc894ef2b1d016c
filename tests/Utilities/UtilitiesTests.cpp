// The plain utility functions: file types, unique paths, time texts, versions, sizes, dates, MD5.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <set>

#include "Utilities/Utilities.h"
#include "platform/foundation/ScopedEnvironment.h"
#include "support/TestEnvironment.h"

using vantrel::testing::makeTempFolder;
using vantrel::testing::readFile;
using vantrel::testing::writeFile;

TEST(UtilitiesTypes, SupportedVideoExtensionsAreTheOrderedLowerCaseList) {
    std::vector<std::string> extensions = DNSupportedVideoExtensions();
    ASSERT_EQ(extensions.size(), 61u);
    EXPECT_EQ(extensions.front(), "asf");
    EXPECT_EQ(extensions[3], "h264");
    EXPECT_EQ(extensions[33], "mpeg2");
    EXPECT_EQ(extensions.back(), "xvid");
    // A set drops repeats, so an equal count proves that no extension is listed twice.
    std::set<std::string> unique(extensions.begin(), extensions.end());
    EXPECT_EQ(unique.size(), 61u);
    for (const auto& e : extensions)
        EXPECT_EQ(e.find_first_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ."), std::string::npos) << e;

    auto dictionary = DNSupportedVideoExtensionDictionary();
    EXPECT_EQ(dictionary.size(), 61u);
    EXPECT_EQ(dictionary.at("m2ts"), "m2ts");
}

TEST(UtilitiesTypes, VideoAndImageFileTests) {
    // Only the last path component counts, and only the text after its last dot: "archive.tar.VOB"
    // passes on VOB, while "/a/video.mp4/inside" has no extension of its own. In "/a/.mp4" the dot
    // starts the name, so no extension follows from it.
    struct Case {
        const char* path;
        bool video;
    } cases[] = {
        {"/media/Movie.MKV", true},  {"clip.mp4", true},        {"/a/b/holiday.3gp2", true},
        {"/a/b/noextension", false}, {"/a/film.txt", false},    {"/a/video.mp4/inside", false},
        {"/a/.mp4", false},          {"archive.tar.VOB", true}, {"", false},
    };
    for (const auto& c : cases) EXPECT_EQ(DNIsSupportedVideoFile(c.path), c.video) << c.path;

    EXPECT_EQ(DNImageFileTypes(), (std::vector<std::string>{"jpg", "jpeg", "png", "tiff", "tif", "bmp"}));
    // The check accepts more than DNImageFileTypes lists: "jpe" and "bmpf" pass, and letter case
    // does not matter. Nothing is trimmed, so "png " with its blank fails.
    for (const char* e : {"PNG", "jpe", "bmpf", "Tif"}) EXPECT_TRUE(DNIsSupportedImageExtension(e)) << e;
    for (const char* e : {"gif", "", "png "}) EXPECT_FALSE(DNIsSupportedImageExtension(e)) << e;
}

TEST(UtilitiesFiles, CreateDirectoryNeverTouchesWhatExists) {
    std::string root = makeTempFolder("mkdir");
    writeFile(root + "/existing/keep.txt", "kept");
    EXPECT_FALSE(DNCreateDirectory(root + "/existing"));
    EXPECT_EQ(readFile(root + "/existing/keep.txt"), "kept");

    writeFile(root + "/plain", "file");
    EXPECT_FALSE(DNCreateDirectory(root + "/plain"));
    EXPECT_FALSE(DNCreateDirectory(root + "/plain/below"));
    EXPECT_EQ(readFile(root + "/plain"), "file");

    // Missing parents are made along the way: none of the three levels exists before.
    EXPECT_TRUE(DNCreateDirectory(root + "/new/deeper/deepest"));
    struct stat st {};
    ASSERT_EQ(::stat((root + "/new/deeper/deepest").c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_FALSE(DNCreateDirectory(""));
}

TEST(UtilitiesFiles, IsDVDFolderWantsAVideoTsFolder) {
    std::string root = makeTempFolder("dvd");
    ::mkdir((root + "/disc").c_str(), 0755);
    ::mkdir((root + "/disc/VIDEO_TS").c_str(), 0755);
    writeFile(root + "/fake/VIDEO_TS", "not a folder");
    EXPECT_TRUE(DNIsDVDFolder(root + "/disc"));
    EXPECT_FALSE(DNIsDVDFolder(root + "/fake"));
    // The folder asked about is the disc's root; VIDEO_TS itself holds no further VIDEO_TS.
    EXPECT_FALSE(DNIsDVDFolder(root + "/disc/VIDEO_TS"));
    EXPECT_FALSE(DNIsDVDFolder(root + "/missing"));
}

TEST(UtilitiesFiles, UniqueFilePathSkipsEveryTakenName) {
    std::string root = makeTempFolder("unique");
    writeFile(root + "/movie.mp4", "");
    writeFile(root + "/movie (1).mp4", "");
    ::mkdir((root + "/taken.mov").c_str(), 0755);
    writeFile(root + "/clip", "");
    // A link to nothing still takes its name, though a check that follows links would find no file
    // there.
    ASSERT_EQ(::symlink("/nonexistent/target", (root + "/dangling.mkv").c_str()), 0);

    // The number goes before the extension and rises until a name is free: movie.mp4 and movie
    // (1).mp4 exist, so movie (2).mp4 comes back. A trailing slash on the folder is not doubled,
    // and a name without an extension gets the number at its end.
    struct Case {
        std::string folder, name, expected;
    } cases[] = {
        {root, "fresh.mp4", root + "/fresh.mp4"},           {root, "movie.mp4", root + "/movie (2).mp4"},
        {root + "/", "movie.mp4", root + "/movie (2).mp4"}, {root + "/", "fresh.mp4", root + "/fresh.mp4"},
        {root, "taken.mov", root + "/taken (1).mov"},       {root, "clip", root + "/clip (1)"},
        {root, "dangling.mkv", root + "/dangling (1).mkv"}, {root, ".movie.mp4", root + "/.movie.mp4"},
    };
    for (const auto& c : cases) EXPECT_EQ(DNUniqueFilePath(c.folder, c.name, 0), c.expected) << c.name;

    // A positive start number is used even if the bare name is free; a negative one gives the same
    // as 0.
    EXPECT_EQ(DNUniqueFilePath(root, "fresh.mp4", 3), root + "/fresh (3).mp4");
    EXPECT_EQ(DNUniqueFilePath(root, "movie.mp4", -5), root + "/movie (2).mp4");
}

TEST(UtilitiesFiles, UniqueFilePathInAnEmptyFolderStaysRelative) {
    std::string root = makeTempFolder("relative");
    char previous[PATH_MAX];
    ASSERT_NE(::getcwd(previous, sizeof previous), nullptr);
    // The working folder belongs to the whole process, so it is put back before the expectations.
    // An empty folder must not become a leading slash, which would point at the root.
    ASSERT_EQ(::chdir(root.c_str()), 0);
    writeFile(root + "/name.ext", "");
    std::string fresh = DNUniqueFilePath("", "other.ext", 0);
    std::string numbered = DNUniqueFilePath("", "name.ext", 0);
    ASSERT_EQ(::chdir(previous), 0);
    EXPECT_EQ(fresh, "other.ext");
    EXPECT_EQ(numbered, "name (1).ext");
}

TEST(UtilitiesText, TimeStringFromSeconds) {
    // The sign is dropped and hours may run past two digits: 360000 gives 100:00:00. INT_MAX is
    // 596523 hours, 14 minutes and 7 seconds; INT_MIN is one second longer, and its magnitude does
    // not fit an int, so it can't simply be negated there.
    struct Case {
        int seconds;
        const char* text;
    } cases[] = {
        {0, "00:00:00"},           {59, "00:00:59"},          {60, "00:01:00"},   {599, "00:09:59"},
        {600, "00:10:00"},         {3599, "00:59:59"},        {3600, "01:00:00"}, {35999, "09:59:59"},
        {36000, "10:00:00"},       {360000, "100:00:00"},     {-75, "00:01:15"},  {-36000, "10:00:00"},
        {INT_MAX, "596523:14:07"}, {INT_MIN, "596523:14:08"},
    };
    for (const auto& c : cases) EXPECT_EQ(DNTimeStringFromSeconds(c.seconds), c.text) << c.seconds;
}

TEST(UtilitiesText, ShownSecondsOfALengthNeverHideAShortClip) {
    // Lengths are cut to whole seconds, but anything above 0 and below 1 counts as 1. Negative
    // lengths and NaN give 0, and what an int can't hold, infinity included, stops at INT_MAX.
    struct Case {
        double length;
        int seconds;
    } cases[] = {
        {0, 0},       {-3, 0},      {std::nan(""), 0}, {0.001, 1},       {0.3, 1},
        {0.5, 1},     {0.999, 1},   {1, 1},            {1.5, 1},         {2.999, 2},
        {100.4, 100}, {3725.9, 3725}, {1e12, INT_MAX}, {HUGE_VAL, INT_MAX},
    };
    for (const auto& c : cases) EXPECT_EQ(DNShownSecondsOfLength(c.length), c.seconds) << c.length;
}

TEST(UtilitiesText, CompareVersionsComponentByComponent) {
    // Components compare as numbers, so 1.10 is above 1.9, and missing ones count as 0, so 4.1
    // equals 4.1.0. Only leading digits count: "2b" reads as 2 and "x" as 0. The very long
    // component shows that a number too big for an integer must still come out large.
    struct Case {
        const char* a;
        const char* b;
        int result;
    } cases[] = {
        {"4.1.3", "4.1.2", 1},
        {"4.1.2", "4.1.3", -1},
        {"4.1.2", "4.1.2", 0},
        {"4.1", "4.1.0", 0},
        {"4.1.0", "4.1", 0},
        {"4.1", "4.0.9", 1},
        {"4.0.9", "4.1", -1},
        {"4.1.2.7", "4.1.2", 1},
        {"4.1.2", "4.1.2.7", -1},
        {"10.0", "9.9", 1},
        {"1.10", "1.9", 1},
        {"1.2b", "1.2", 0},
        {"1.x", "1.0", 0},
        {"", "0", 0},
        {"", "0.0.1", -1},
        {"2", "10", -1},
        {"99999999999999999999999.1", "1", 1},
    };
    for (const auto& c : cases) EXPECT_EQ(DNCompareVersions(c.a, c.b), c.result) << c.a << " vs " << c.b;
}

TEST(UtilitiesGeometry, AspectFitSize) {
    const float nan = std::nanf("");
    // The smaller of the two ratios scales both sides and fractions are cut: 720x576 in 342x222
    // takes 222/576, which makes the width 277.5 and then 277. A zero side, or a source side that
    // is negative, NaN or infinite, gives 0x0.
    struct Case {
        DNSize source, box, fitted;
    } cases[] = {
        {{1920, 1080}, {400, 400}, {400, 225}}, {{4, 3}, {400, 300}, {400, 300}},
        {{1080, 1920}, {400, 400}, {225, 400}}, {{720, 576}, {342, 222}, {277, 222}},
        {{1280, 720}, {342, 222}, {342, 192}},  {{1920, 1080}, {640, 360}, {640, 360}},
        {{0, 1080}, {400, 400}, {0, 0}},        {{1920, 0}, {400, 400}, {0, 0}},
        {{1920, 1080}, {400, 0}, {0, 0}},       {{1920, 1080}, {0, 0}, {0, 0}},
        {{-4, 3}, {400, 300}, {0, 0}},          {{nan, 3}, {400, 300}, {0, 0}},
        {{INFINITY, 3}, {400, 300}, {0, 0}},
    };
    for (const auto& c : cases) {
        DNSize fitted = DNAspectFitSize(c.source, c.box);
        EXPECT_EQ(fitted, c.fitted) << c.source.width << "x" << c.source.height << " in " << c.box.width
                                    << "x" << c.box.height << " gave " << fitted.width << "x"
                                    << fitted.height;
    }
}

namespace {

// Sets the process time zone for one test.
class TimeZone {
public:
    explicit TimeZone(const char* zone) {
        environment_.emplace().set("TZ", zone);
        // The C library may go on with the zone it read last until tzset makes it read TZ again,
        // so the call follows the change.
        tzset();
    }
    ~TimeZone() {
        // TZ must have its old value back before tzset reads it. A plain member would be restored
        // only after this body has run, which is why the variable sits in an optional.
        environment_.reset();
        tzset();
    }

private:
    std::optional<vantrel::testing::ScopedEnvironment> environment_;
};

// tm counts years from 1900 and months from 0. timegm reads the parts as UTC whatever TZ says, so
// expected values do not depend on the zone under test.
platform::Date utc(int year, int month, int day, int hour, int minute, int second) {
    std::tm parts{};
    parts.tm_year = year - 1900;
    parts.tm_mon = month - 1;
    parts.tm_mday = day;
    parts.tm_hour = hour;
    parts.tm_min = minute;
    parts.tm_sec = second;
    return platform::Date{static_cast<double>(timegm(&parts))};
}

}  // namespace

TEST(UtilitiesDates, DateWithComponentsKeepsTodayWhereAskedTo) {
    TimeZone zone("UTC0");
    EXPECT_EQ(DNDateWithComponents(2024, 2, 29, 13, 5, 9), utc(2024, 2, 29, 13, 5, 9));

    // gmtime_r fits here because the test's zone is UTC: today's date in UTC is the local date
    // too.
    auto today = [] {
        std::time_t now = std::time(nullptr);
        std::tm parts{};
        gmtime_r(&now, &parts);
        return parts;
    };
    std::tm before = today();
    // A 0 for year, month or day takes that part from today, while the 0 seconds stay 0.
    platform::Date atSeven = DNDateWithComponents(0, 0, 0, 7, 30, 0);
    // 2020 is a leap year, so the date exists even when today is 29 February.
    platform::Date inTwentyTwenty = DNDateWithComponents(2020, 0, 0, 7, 30, 0);
    std::tm after = today();
    // Midnight may pass between the readings: either day is right then.
    auto onDayOf = [](const std::tm& day, int year) {
        return utc(year ? year : day.tm_year + 1900, day.tm_mon + 1, day.tm_mday, 7, 30, 0);
    };
    EXPECT_TRUE(atSeven == onDayOf(before, 0) || atSeven == onDayOf(after, 0));
    EXPECT_TRUE(inTwentyTwenty == onDayOf(before, 2020) || inTwentyTwenty == onDayOf(after, 2020));
}

TEST(UtilitiesDates, DateDifferenceInCalendarUnits) {
    TimeZone zone("UTC0");
    // From 31 January 10:00, one month is clamped to 29 February 10:00, and 23 hours remain to 1
    // March 09:00. When the second date is the earlier one, the parts come out negative.
    struct Case {
        platform::Date from, to;
        int parts[6];
    } cases[] = {
        {utc(2020, 5, 15, 8, 30, 0), utc(2023, 7, 20, 10, 45, 30), {3, 2, 5, 2, 15, 30}},
        {utc(2024, 1, 31, 10, 0, 0), utc(2024, 3, 1, 9, 0, 0), {0, 1, 0, 23, 0, 0}},
        {utc(2024, 1, 31, 10, 0, 0), utc(2024, 2, 29, 10, 0, 0), {0, 1, 0, 0, 0, 0}},
        {utc(2023, 12, 31, 23, 59, 59), utc(2024, 1, 1, 0, 0, 0), {0, 0, 0, 0, 0, 1}},
        {utc(2024, 2, 29, 12, 0, 0), utc(2025, 2, 28, 12, 0, 0), {1, 0, 0, 0, 0, 0}},
        {utc(2023, 7, 20, 10, 45, 30), utc(2020, 5, 15, 8, 30, 0), {-3, -2, -5, -2, -15, -30}},
        {utc(2024, 6, 1, 0, 0, 0), utc(2024, 6, 1, 0, 0, 0), {0, 0, 0, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        // The 99s show that each part is written, zeros included.
        int p[6] = {99, 99, 99, 99, 99, 99};
        DNDateDifference(c.from, c.to, &p[0], &p[1], &p[2], &p[3], &p[4], &p[5]);
        for (int i = 0; i < 6; ++i)
            EXPECT_EQ(p[i], c.parts[i]) << "part " << i << " of case " << c.from.secondsSince1970;
    }
    int days = 0;
    DNDateDifference(utc(2024, 3, 1, 0, 0, 0), utc(2024, 3, 11, 0, 0, 0), nullptr, nullptr, &days, nullptr,
                     nullptr, nullptr);
    EXPECT_EQ(days, 10);
}

TEST(UtilitiesDates, DateDifferenceCountsCalendarDaysAcrossSummerTime) {
    TimeZone zone("CET-1CEST,M3.5.0,M10.5.0/3");
    // Central European time: 2024-03-31 is 23 hours long.
    int p[6] = {};
    // 11:00 UTC on 30 March and 10:00 UTC on 1 April are both 12:00 local time, since the clock
    // went forward between them. The 47 hours that passed therefore count as two whole days, not
    // as one day and 23 hours.
    DNDateDifference(utc(2024, 3, 30, 11, 0, 0), utc(2024, 4, 1, 10, 0, 0), &p[0], &p[1], &p[2], &p[3], &p[4],
                     &p[5]);
    EXPECT_EQ(std::vector<int>(p, p + 6), (std::vector<int>{0, 0, 2, 0, 0, 0}));
}

TEST(UtilitiesData, MD5OfKnownInputs) {
    auto bytes = [](const std::string& s) { return platform::Data(s.begin(), s.end()); };
    // MD5 works in 64-byte blocks and ends the message with a marker byte and an 8-byte length. 55
    // bytes are the most that fit with them in one block, 56 need a second, and 63 to 65 cross the
    // block edge itself.
    struct Case {
        platform::Data data;
        const char* digest;
    } cases[] = {
        {bytes(""), "d41d8cd98f00b204e9800998ecf8427e"},
        {bytes("a"), "0cc175b9c0f1b6a831c399e269772661"},
        {bytes("abc"), "900150983cd24fb0d6963f7d28e17f72"},
        {bytes("message digest"), "f96b697d7cb7938d525a2f31aaf161d0"},
        {bytes("12345678901234567890123456789012345678901234567890123456789012345678901234567890"),
         "57edf4a22be3c955ac49da2e2107b67a"},
        {bytes(std::string(55, 'a')), "ef1772b6dff9a122358552954ad0df65"},
        {bytes(std::string(56, 'a')), "3b0c8ac703f828b04c6c197006d17218"},
        {bytes(std::string(63, 'a')), "b06521f39153d618550606be297466d5"},
        {bytes(std::string(64, 'a')), "014842d480b571495a4a0363793f7367"},
        {bytes(std::string(65, 'a')), "c743a45e0d2e6a95cb859adae0248435"},
        {bytes(std::string(128, 'a')), "e510683b3f5ffe4093d021808bc6ff70"},
    };
    for (const auto& c : cases) EXPECT_EQ(MD5(c.data), c.digest) << c.data.size() << " bytes";

    // 768 bytes fill 12 whole blocks and hold each byte value three times, among them zero and
    // those above 127, which signed characters or zero-terminated text would get wrong.
    platform::Data allBytes;
    for (int round = 0; round < 3; ++round) {
        for (int b = 0; b < 256; ++b) allBytes.push_back(static_cast<std::uint8_t>(b));
    }
    EXPECT_EQ(MD5(allBytes), "e6899eaaf06fd702f3ed3f988eb19362");
}
