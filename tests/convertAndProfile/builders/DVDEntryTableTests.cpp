// The disc table and the device family entries: every one of the 299 rows reaches the builder and
// container of its group (the expected routes, group by group, are in DVDEntryGroups.h, not taken
// from the table), a merged node reaches the family's merged-title builder, the AVI codec switch
// picks by the profile's codec alone, and the node checks name the entry that made them.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>

#include "BuilderTestSupport.h"
#include "DVDBuilderTestSupport.h"
#include "DVDEntryGroups.h"
#include "convertAndProfile/qvencoderArgv/dvd_encoder/DNMEDVDArgv+AVI.h"
#include "convertAndProfile/qvencoderArgv/dvd_encoder/DNMEDVDArgv+Merge.h"
#include "convertAndProfile/qvencoderArgv/dvd_encoder/DNMEDVDFamilyEntries.h"
#include "support/TestEnvironment.h"

using namespace dvd_builders_test;
using builders_test::LogWatch;
using Vector = std::vector<std::string>;

namespace {

// The option and its value must be neighbours, in that order. A value that stands elsewhere in the
// vector, such as "copy" after "-ovc" when "-oac" is asked for, does not count.
bool has(const Vector& arguments, const std::string& option, const std::string& value) {
    return builders_test::containsRun(arguments, {option, value});
}

// The builder and container a vector comes from, told by the options only that builder writes.
std::string routeOf(const Vector& a) {
    // The order of the tests matters. The empty check comes first because back() on an empty
    // vector is undefined, and the narrow signs of a dump, an image or a raw audio file come
    // before the container names, which several builders share.
    if (a.empty()) return "no record";
    if (builders_test::contains(a, "-dumpstream")) return "stream dump";
    if (a.back() == "iso") return "ISO image";
    if (has(a, "-e", "ffmpeg4")) return "MKV";
    // A raw audio vector with another "-oac" than these three falls through to the tests below.
    // Without "-lavfopts" it ends as "unknown", so an unexpected audio encoder fails the
    // comparison.
    if (has(a, "-of", "rawaudio")) {
        if (has(a, "-oac", "mp3lame")) return "MP3";
        if (has(a, "-oac", "faac")) return "AAC";
        if (has(a, "-oac", "copy")) return "AC3";
    }
    if (has(a, "-ffourcc", "DX50")) return "AVI DivX";
    if (has(a, "-ffourcc", "XVID")) return "AVI Xvid";
    // Two builders write this same muxer text, so the video codec decides: copied video means the
    // main-title copy, anything else the MPEG-2 builder that keeps the AC-3 sound.
    if (has(a, "-mpegopts", "format=dvd:tsaf"))
        return has(a, "-ovc", "copy") ? "main-title copy" : "MPEG2 AC3 copy";
    if (has(a, "-mpegopts", "format=mpeg2")) return "MPEG2 MP2";
    auto format = std::find(a.begin(), a.end(), "-lavfopts");
    // find() gives end() when the option is missing, and an option in last place has no value.
    // Reading format[1] in either case would run off the vector.
    if (format == a.end() || format + 1 == a.end()) return "unknown";
    // "format=mp4" becomes "mp4". Without an '=', find() gives npos, npos + 1 wraps to 0 and the
    // whole text stays.
    const std::string container = format[1].substr(format[1].find('=') + 1);
    if (container == "wmv") return "WMV";
    if (container == "flv") return "FLV";
    // WMV and FLV were settled by the container alone; from here the video encoder counts too.
    // x264 in mp4 is "AVC", in mpegts "TS H264" and in mov "H264 mov".
    if (has(a, "-ovc", "x264")) {
        if (container == "mp4") return "AVC";
        return container == "mpegts" ? "TS H264" : "H264 " + container;
    }
    if (has(a, "-ovc", "lavc")) return container == "mpegts" ? "TS MPEG4" : "MPEG4 " + container;
    return "unknown";
}

// The merged-title builder a joining vector comes from: the titles' files follow "encoder".
std::string joinOf(const Vector& a, const std::string& firstPart) {
    // A refused node arrives as a null record that the caller passed through argumentsOf(), so the
    // empty vector is the sign of a refusal.
    if (a.empty()) return "refused";
    if (a.size() < 2 || a[1] != firstPart || !builders_test::containsRun(a, {"-cache", "8192"}))
        return "unknown";
    // The H.264 and MPEG-4 joins share the ipod container, so the faac audio encoder tells them
    // apart.
    if (has(a, "-lavfopts", "format=ipod")) return has(a, "-oac", "faac") ? "join H264" : "join MPEG4";
    if (has(a, "-lavfopts", "format=flv")) return "join FLV";
    if (has(a, "-lavfopts", "format=asf")) return "join WMV";
    if (has(a, "-of", "avi")) return "join AVI";
    if (has(a, "-of", "mpeg")) return "join MPEG2";
    return "unknown";
}

std::string expectedRoute(std::string route, const std::string& suffix, const std::string& codec) {
    // A group whose container depends on the suffix carries this ending in place of a container.
    // "H264 mov-or-ipod" loses its last 12 characters and becomes "H264 mov" for the suffix "MOV"
    // and "H264 ipod" for any other.
    const std::string movOrIpod = " mov-or-ipod";
    if (route.ends_with(movOrIpod))
        return route.substr(0, route.size() - movOrIpod.size()) + (suffix == "MOV" ? " mov" : " ipod");
    // Just these two spellings count as Xvid here. A profile added to the table test with "XviD"
    // would be expected to give DivX, so its spelling has to be added here as well.
    if (route == "AVI by codec") return codec == "xvid" || codec == "XVID" ? "AVI Xvid" : "AVI DivX";
    return route;
}

// Where the vector names the output it writes.
std::string writtenPath(const Vector& a) {
    // An ISO vector ends with the output path and then the word "iso", so the path is the last
    // argument but one. The vector must not be empty.
    if (a.back() == "iso") return a[a.size() - 2];
    // An encoder vector names its file after "-o", a stream dump after "-dumpfile". If neither has
    // a value the result is empty, which cannot equal a stored name that starts with
    // "/Movies/MOVIE".
    for (const char* option : {"-o", "-dumpfile"}) {
        auto found = std::find(a.begin(), a.end(), option);
        if (found != a.end() && found + 1 != a.end()) return found[1];
    }
    return "";
}

}  // namespace

TEST(DVDEntryTable, EveryRowReachesTheBuilderAndContainerOfItsGroup) {
    // Multisets compare how often a name occurs but not the order of the rows. With plain sets,
    // losing one of the doubled rows would go unnoticed.
    std::multiset<std::string> expectedNames;
    for (const ExpectedGroup& group : kExpectedGroups)
        expectedNames.insert(group.names.begin(), group.names.end());
    std::multiset<std::string> rowNames;
    for (const DNArgvAssemblerRow& row : DNQVEncoderArgvAssemblerRows()) rowNames.insert(row.name);
    // This must stop the test: the loops below walk the groups and not the table, so a row that no
    // group lists would never be tried.
    ASSERT_EQ(rowNames, expectedNames) << "the table's rows are the grouped names, the doubled one twice";

    // The suffix picks mov or ipod, the codec DivX or Xvid; the codec's letter case does not matter.
    const std::pair<std::string, std::string> profiles[] = {
        {"mp4", "xvid"}, {"MOV", "DivX"}, {"m4v", "XVID"}};
    for (const auto& [suffix, codec] : profiles) {
        for (const ExpectedGroup& group : kExpectedGroups) {
            const std::string expected = expectedRoute(group.route, suffix, codec);
            for (const char* name : group.names) {
                SCOPED_TRACE(std::string(name) + " with suffix " + suffix + " and codec " + codec);
                DNArgvAssembler entry = DNFindQVEncoderArgvAssembler(name);
                // A null entry would be called a few lines down, so the test ends here instead.
                ASSERT_NE(entry, nullptr);
                DVDProfileValues values;
                values.suffix = suffix;
                values.videoCodec = codec;
                values.argvAssembler = name;
                auto node = dvdNode(2, values);
                DNArgvRecordPtr record = entry(node, 1, dvdConfig());
                ASSERT_NE(record, nullptr);
                const Vector arguments = record->arguments();
                EXPECT_EQ(routeOf(arguments), expected);

                // The count must stay strictly below the limit and agree with the list that
                // arguments() returns, so neither can drift from the other.
                ASSERT_LT(record->argc, MaxArguNumber);
                EXPECT_EQ(record->argc, static_cast<int>(arguments.size()));
                // The limit is in bytes: an argument of 2047 passes and one of 2048 does not.
                for (const std::string& argument : arguments) EXPECT_LT(argument.size(), 2048u);
                // The stream dump and ISO vectors have no "encoder" in front. The dump starts with
                // the title's address and the image with the device it reads.
                const bool toolVector = expected == "stream dump" || expected == "ISO image";
                EXPECT_EQ(arguments[0],
                          toolVector ? (expected == "ISO image" ? "/dev/disk2" : "dvd://2") : "encoder");
                // Just the start is fixed, because the ending differs between builders. The next
                // check then ties the name kept on the title to the path inside the vector, so
                // code that looks for the result on the title finds the file that was written.
                const std::string& stored = node->titleAtIndex(1)->outputName();
                EXPECT_TRUE(stored.starts_with("/Movies/MOVIE")) << stored;
                EXPECT_EQ(writtenPath(arguments), stored);
                EXPECT_TRUE(node->titleAtIndex(0)->outputName().empty())
                    << "only the converted title is named";
            }
        }
    }
}

TEST(DVDEntryTable, AMergedNodeReachesItsFamilysMergedTitleBuilder) {
    const std::string folder = vantrel::testing::makeTempFolder("joins");
    for (const ExpectedGroup& group : kExpectedGroups) {
        for (const char* name : group.names) {
            SCOPED_TRACE(name);
            DVDProfileValues values;
            values.videoCodec = "XviD";
            auto merged = mergedNode(2, folder, values);
            // The watch starts before the call, so that added() covers the lines this call writes.
            LogWatch log;
            // The found entry is called without a null check. That relies on each grouped name
            // being in the table, which the test above asserts.
            DNArgvRecordPtr record = DNFindQVEncoderArgvAssembler(name)(merged, 0, dvdConfig(folder));
            // A join reads the titles' converted files, so the first part's path takes the place
            // of the disc address.
            EXPECT_EQ(joinOf(argumentsOf(record), folder + "/part1.mp4"), group.merged);
            if (record) {
                // A join stores its output on the merged node itself and not on a title. Its run
                // length is 0, the value an untrimmed title gets too.
                EXPECT_EQ(merged->outputName(), folder + "/Movie.mp4");
                EXPECT_EQ(record->runLength, 0);
            } else {
                // A family without a join must return null and say why in the log; a silent null
                // would fail here.
                EXPECT_NE(log.added().find("one title at a time"), std::string::npos) << log.added();
            }
        }
    }
}

TEST(DVDEntryTable, TheDoubledRowAndNamesThatDifferInLetterCase) {
    auto rows = DNQVEncoderArgvAssemblerRows();
    std::vector<std::size_t> doubled;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (std::string(rows[i].name) == "DVD_to_MSXbox_MPEG4_With_QVEncoder") doubled.push_back(i);
    }
    // The doubled row must stand in two neighbouring places with the same function. It then makes
    // no difference which of the two a lookup returns.
    ASSERT_EQ(doubled.size(), 2u);
    EXPECT_EQ(doubled[1], doubled[0] + 1);
    EXPECT_EQ(rows[doubled[0]].assembler, rows[doubled[1]].assembler);
    EXPECT_EQ(DNFindQVEncoderArgvAssembler("DVD_to_MSXbox_MPEG4_With_QVEncoder"), rows[doubled[0]].assembler);

    // Near misses by letter case or by one trailing blank. Both lookups have to compare the whole
    // name exactly, and the second must not find what the first one misses.
    for (const char* miss :
         {"DVD_To_MSXbox_MPEG4_With_QVEncoder", "DVD_to_msxbox_MPEG4_With_QVEncoder", "dvd_backup_to_iso",
          "DVD_To_HTCOneX_MPEG4_With_QVEncoder", "DVD_Backup_To_ISO "}) {
        EXPECT_EQ(DNFindQVEncoderArgvAssembler(miss), nullptr) << miss;
        EXPECT_EQ(DNFindArgvAssembler(miss), nullptr) << miss;
    }
}

TEST(DVDFamilyEntries, TheAVICodecSwitchPicksByTheProfilesCodecAlone) {
    struct Case {
        const char* codec;   // nullptr: the profile has no video codec option
        const char* builds;  // "DIVX", "XVID" or nothing
    };
    // Three spellings of either codec are accepted. The rest show that blanks are not trimmed,
    // that longer names do not match by their start, and that "DX50", which the DivX builder
    // writes as "-ffourcc", is not a codec name for the switch.
    const Case cases[] = {
        {"DIVX", "DIVX"},   {"DivX", "DIVX"},   {"divx", "DIVX"},   {"XVID", "XVID"},   {"XviD", "XVID"},
        {"xvid", "XVID"},   {"DX50", nullptr},  {"MPEG4", nullptr}, {"", nullptr},      {" DIVX", nullptr},
        {"DIVX ", nullptr}, {"DIVX5", nullptr}, {"XVIDX", nullptr}, {nullptr, nullptr},
    };
    // The ten switches, whatever their names say.
    const char* switches[] = {
        "DVD_To_Android_AVI_With_QVEncoder",
        "DVD_To_Win8_Mobile_AVI_With_QVEncoder",
        "DVD_To_Nokia_XviD_With_QVEncoder",
        "DVD_To_MobileZen_DivX_With_QVEncoder",
        "DVD_To_PCGen_AVI_MP3_Audio_With_QVEncoder",
        "DVD_To_PCGen_AVI_Copy_Audio_With_QVEncoder",
        "DVD_To_SonyPS3_AVI_With_QVEncoder",
        "DVD_To_SonyPS3_XviD_With_QVEncoder",
        "DVD_to_BlackBerryTORCH9860_XviDDviX_With_QVEncoder",
        "DVD_to_BlackBerry_XviDDviX_With_QVEncoder",
    };
    // The names and the functions lie in two arrays that share an index, so they are paired here.
    // Going through them instead of the disc table also reaches
    // DVD_To_SonyPS3_XviD_With_QVEncoder, which has no table row. The keys are views, so the row
    // names must outlive the map.
    std::map<std::string_view, DNArgvAssembler> entries;
    for (std::size_t i = 0; i < std::size(DNMEDVDFamilyEntryRows); ++i)
        entries[DNMEDVDFamilyEntryRows[i].name] = dnmedvd_family::kEntries[i];
    for (const char* name : switches) {
        // operator[] below would add a null function for an unknown name and then call it, so the
        // name is checked first.
        ASSERT_TRUE(entries.count(name)) << name;
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(name) + " with codec " +
                         (c.codec ? "\"" + std::string(c.codec) + "\"" : "none"));
            DVDProfileValues values;
            values.suffix = "avi";
            values.videoCodec = c.codec ? c.codec : "";
            auto node = dvdNode(1, values);
            // An empty videoCodec makes a profile with no codec option, which suits the null case.
            // The "" case needs an option whose value is empty, so it is put in by hand; the two
            // must be refused for different reasons.
            if (c.codec && !*c.codec) {
                auto codec = std::make_shared<NXVideoCodec>();
                codec->setCurrentValue("");
                node->profile()->setVideoCodec(codec);
            }
            LogWatch log;
            DNArgvRecordPtr record = entries[name](node, 0, dvdConfig());
            if (!c.builds) {
                EXPECT_EQ(record, nullptr);
                EXPECT_NE(log.added().find(name), std::string::npos) << log.added();
                EXPECT_NE(log.added().find(c.codec ? "neither DivX nor XviD" : "no AVI video codec"),
                          std::string::npos)
                    << log.added();
                continue;
            }
            // Building stores the output name on the title, so the direct call gets a fresh node
            // with the same values and cannot be swayed by the first call.
            auto same = dvdNode(1, values);
            DNArgvAssembler builder = std::string(c.builds) == "DIVX"
                                          ? DVD_To_AVI_DIVX_Default_With_QVEncoder
                                          : DVD_To_AVI_XVID_Default_With_QVEncoder;
            EXPECT_EQ(argumentsOf(record), argumentsOf(builder(same, 0, dvdConfig())));
            // The comparison above would also hold if both builders wrote the same vector, so the
            // codec's own mark is checked separately.
            EXPECT_TRUE(
                has(argumentsOf(record), "-ffourcc", std::string(c.builds) == "DIVX" ? "DX50" : "XVID"));
        }
    }
}

TEST(DVDFamilyEntries, AMissingNodeIsReportedByTheFirstEntryThatChecksIt) {
    std::size_t checked = 0;
    for (std::size_t i = 0; i < std::size(DNMEDVDFamilyEntryRows); ++i) {
        const DNMEDVDFamilyEntryRow& row = DNMEDVDFamilyEntryRows[i];
        SCOPED_TRACE(std::string(row.name));
        LogWatch log;
        EXPECT_EQ(dnmedvd_family::kEntries[i](nullptr, 0, dvdConfig()), nullptr);
        const std::string added = log.added();
        // A row with an empty check text has no node check of its own. It still had to return null
        // above, but its log is not examined.
        if (row.check.empty()) continue;
        // The count guards against a hollow pass: if the check texts were emptied by mistake, the
        // log tests would be skipped and this total would fall below 67.
        ++checked;
        // The colon after the name and the quotes around the check pin whole texts, so "dvdNode"
        // does not pass for "dvdNode != nil".
        EXPECT_NE(added.find(std::string(row.name) + ":"), std::string::npos) << added;
        EXPECT_NE(added.find("\"" + std::string(row.check) + "\""), std::string::npos) << added;
    }
    EXPECT_EQ(checked, 67u) << "63 forwarding entries and four switches check the node";

    struct Case {
        const char* row;
        const char* reportedBy;
        const char* reported;
        const char* notReported;
    };
    // The last text of a case must be absent from the log, which proves that the call stopped at
    // the entry named. For the Nokia switch it is "check": that switch has none, so the missing
    // node first shows as a missing codec.
    const Case cases[] = {
        // Its own check runs before the one of the Microsoft entry it calls.
        {"DVD_to_MSXbox_H264_With_QVEncoder", "DVD_to_MSXbox_H264_With_QVEncoder", "check \"dvdNode\"",
         "DVD_To_Win8_Mobile_H264_With_QVEncoder"},
        {"DVD_To_SonyPS3_AVI_With_QVEncoder", "DVD_To_SonyPS3_AVI_With_QVEncoder", "check \"dvdNode != nil\"",
         "AVI video codec"},
        {"DVD_To_Nokia_XviD_With_QVEncoder", "DVD_To_Nokia_XviD_With_QVEncoder", "no AVI video codec",
         "check"},
        // The one row whose entry has another name.
        {"DVD_To_PCGen_MPEG_MPEG2_With_QVEncoder", "DVD_To_PCGen_MPEG2_AC3Copy_With_QVEncoder",
         "check \"dvdNode\"", "DVD_To_MPEG2_AC3_Copy"},
    };
    for (const Case& c : cases) {
        LogWatch log;
        EXPECT_EQ(DNFindQVEncoderArgvAssembler(c.row)(nullptr, 0, dvdConfig()), nullptr);
        const std::string added = log.added();
        EXPECT_NE(added.find(std::string(c.reportedBy) + ":"), std::string::npos) << added;
        EXPECT_NE(added.find(c.reported), std::string::npos) << added;
        EXPECT_EQ(added.find(c.notReported), std::string::npos) << added;
    }
}

TEST(DVDFamilyEntries, TheXviDEntryOfNoRowBuildsTheXvidVector) {
    DVDProfileValues values;
    values.videoCodec = "XviD";
    values.suffix = "avi";
    auto node = dvdNode(1, values);
    // The entry is fetched from the family by name, because a search of the disc table would not
    // find it.
    DNArgvRecordPtr record = DNMEDVDFamilyEntry("DVD_To_SonyPS3_XviD_With_QVEncoder")(node, 0, dvdConfig());
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->arguments(),
              (Vector{"encoder",      "dvd://1",
                      "-dvd-device",  "/dev/disk2",
                      "-ss",          "0",
                      "-of",          "avi",
                      "-aspect",      "4:3",
                      "-ffourcc",     "XVID",
                      "-ovc",         "xvid",
                      "-xvidencopts", "bitrate=1500:autoaspect:threads=2",
                      "-vf",          "pp,scale=320:-2,eq2=1:1:0:1,harddup,fixpts",
                      "-ofps",        "30000/1001",
                      "-info",        "name=\"MOVIE\":artist=\"unknown\":genre=\"unknown\"",
                      "-aid",         "128",
                      "-channels",    "2",
                      "-srate",       "44100",
                      "-af",          "volnorm=1",
                      "-oac",         "mp3lame",
                      "-lameopts",    "mode=0:cbr:br=128",
                      "-o",           "/Movies/MOVIE_T1.avi"}));
    EXPECT_EQ(record->runLength, 0);
}
