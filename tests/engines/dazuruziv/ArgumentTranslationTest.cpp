// The rewriting of old option spellings into those that ffmpeg 5.1 accepts.
#include <gtest/gtest.h>

#include "ArgumentTranslation.h"

namespace dazuruziv {
namespace {

struct Translation {
    std::string name;
    std::vector<std::string> in, out;
};

void PrintTo(const Translation& translation, std::ostream* out) {
    *out << translation.name;
}

class DazuruzivArgumentTranslationTest : public ::testing::TestWithParam<Translation> {};

TEST_P(DazuruzivArgumentTranslationTest, RewritesOnlyTheOldSpellings) {
    EXPECT_EQ(translateArguments(GetParam().in), GetParam().out);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DazuruzivArgumentTranslationTest,
    ::testing::Values(
        // The private "-d" goes; the same text as a value or a file name stays.
        Translation{"PrivateFlagDroppedButNotAsValue",
                    {"-d", "-y", "-metadata", "title=-d", "-map_chapters", "-1", "out.mp4"},
                    {"-y", "-metadata", "title=-d", "-map_chapters", "-1", "out.mp4"}},
        Translation{"MotionSearchSpellings",
                    {"-me_method", "full", "-me_method", "hex", "-rc_lookahead", "30", "o"},
                    {"-me_method", "esa", "-me_method", "hex", "-rc-lookahead", "30", "o"}},
        Translation{"MotionVectorFlagMoved",
                    {"-flags", "+mv0", "-flags", "+mv4+aic", "-flags:v", "+mv4+mv0-aic", "o"},
                    {"-mpv_flags", "+mv0", "-flags", "+mv4+aic", "-flags:v", "+mv4-aic", "-mpv_flags:v",
                     "+mv0", "o"}},
        Translation{"MissingAacEncoders",
                    {"-c:a", "libfaac", "-acodec", "libfdk_aac", "-codec:a:1", "libvo_aacenc", "-metadata",
                     "title=libfaac", "-c:a", "alac", "libfaac"},
                    {"-c:a", "aac", "-acodec", "aac", "-codec:a:1", "aac", "-metadata", "title=libfaac",
                     "-c:a", "alac", "libfaac"}},
        // Join lists name absolute paths; a "-safe" the vector chose itself is kept.
        Translation{"JoinListsAllowAbsolutePaths",
                    {"-y", "-f", "concat", "-i", "/t/list", "-c", "copy", "-f", "concat", "-safe", "1", "-i",
                     "/t/l2", "-f", "mp4", "-i", "/a.mp4", "out"},
                    {"-y",     "-f",    "concat", "-safe", "0",     "-i", "/t/list", "-c", "copy",   "-f",
                     "concat", "-safe", "1",      "-i",    "/t/l2", "-f", "mp4",     "-i", "/a.mp4", "out"}},
        // A trailing option without its value is left for ffmpeg to report.
        Translation{"TrailingOptionWithoutValue", {"-i", "in.mp4", "-c:a"}, {"-i", "in.mp4", "-c:a"}}),
    [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace dazuruziv
