/*
 * Table tests for two functions on file names: one gives a name the wanted extension, the other
 * reduces a text to a single visible name that stays inside its folder.
 */
#include "Utilities/DNFileNameWithExtension.h"

#include <gtest/gtest.h>

namespace {

// Mode 0 keeps a name that already has the extension in any letter case, accented letters
// included, and otherwise appends it. Mode 1 replaces a media extension and appends after anything
// else: "clip.avi" becomes "clip.mp4", where mode 0 gives "clip.avi.mp4". An empty extension or
// another mode returns the name unchanged.
TEST(DNFileNameWithExtension, ReplacesKeepsOrAppends) {
    struct Case {
        const char* name;
        const char* extension;
        int mode;
        const char* result;
    };
    const Case cases[] = {
        {"/out/clip.MP4", "mp4", 0, "/out/clip.MP4"},
        {"/out/clip.MP4", "mp4", 1, "/out/clip.mp4"},
        {"/out/clip", "mp4", 0, "/out/clip.mp4"},
        {"/out/clip", "mp4", 1, "/out/clip.mp4"},
        {"/out/clip.avi", "mp4", 0, "/out/clip.avi.mp4"},
        {"/out/clip.avi", "mp4", 1, "/out/clip.mp4"},
        {"/out/v1.2/clip", "mp4", 1, "/out/v1.2/clip.mp4"},  // a dot in a folder name is no extension
        {"/out/.clip", "mp4", 1, "/out/.clip.mp4"},          // nor is a hidden file's leading dot
        {"clip.tar.gz", "mkv", 1, "clip.tar.gz.mkv"},        // only a media file's extension is replaced
        {"Recording at PM 02.14.03", "mp4", 1, "Recording at PM 02.14.03.mp4"},
        {"Show.S01E02.720p.MKV", "mp4", 1, "Show.S01E02.720p.mp4"},
        {"song.flac", "mp3", 1, "song.mp3"},
        {"MOVIE.iso", "mkv", 1, "MOVIE.mkv"},  // a disc image's, as after the ISO backup profile
        {"\xC3\x89t\xC3\xA9.\xC3\x89T\xC3\x89", "\xC3\xA9t\xC3\xA9", 0,
         "\xC3\x89t\xC3\xA9.\xC3\x89T\xC3\x89"},
        {"/out/clip.avi", "", 1, "/out/clip.avi"},
        {"/out/clip.avi", "mp4", 2, "/out/clip.avi"},
        {"/out/clip.avi", "mp4", -1, "/out/clip.avi"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DNFileNameWithExtension(c.name, c.extension, c.mode), c.result)
            << c.name << " + " << c.extension << " mode " << c.mode;
    }
}

// Leading dots are dropped, then slashes and control characters become underscores:
// "../../escaped" loses two dots, leaving "/../escaped", which turns into "_.._escaped". A name of
// dots alone ends up empty.
TEST(DNFileNameInsideFolder, NamesOneVisibleFileInTheFolder) {
    const std::pair<const char*, const char*> cases[] = {
        {"holiday", "holiday"},           {".secret", "secret"},
        {"../../escaped", "_.._escaped"}, {"a/b", "a_b"},
        {"tab\there\x7f", "tab_here_"},   {"..", ""},
        {"v1.2 final.", "v1.2 final."},
    };
    for (const auto& [name, expected] : cases) EXPECT_EQ(DNFileNameInsideFolder(name), expected) << name;
}

}  // namespace
