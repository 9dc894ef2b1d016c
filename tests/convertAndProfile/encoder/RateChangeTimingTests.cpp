// Pictures against their sound where a conversion changes the frame rate or where the source's
// sound starts before or after its picture, on real outputs of the conversion manager and the
// engines: sources that flash white with a beep of the same length at 1 s and 2 s (tests/fixtures
// make them at 25 and at 30000/1001 frames a second, as files and as DVD titles; at 25 with the
// sound or the picture starting 0.1 s after the other; and as phones write them: 30 a second a few
// milliseconds off their places, at a varying rate, and 30 a second with one frame in 100 dropped,
// which flashes and beeps at 6 s and 11 s instead), converted to lower rates in several
// families, in safe mode, burning a subtitle, trimmed, keeping the source's rate, in joins of files
// and from a DVD title. Each flash shows as far from its beep as in the source, within half an
// output frame, and the picture lasts as long as the source's, in as many frames as its rate gives.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "DiscStandIn.h"
#include "EncoderTestSupport.h"
#include "PictureMeasures.h"
#include "convertAndProfile/encoder/DNConvertManager.h"
#include "convertAndProfile/encoder/DNQVEncoderAdapter.h"
#include "support/TestEnvironment.h"

using namespace encoder_test;
using dazuruziv::testing::captureOutput;

namespace {

// When a file's flashes start (the first frame of each run of bright frames) and its beeps start
// (where its first sound rises out of silence, to the sample), and its first frame, on the clock it
// decodes on; and its picture's and sound's packets.
struct Onsets {
    std::vector<double> flashes, beeps;
    // A transport or program stream's picture decoded alone starts at 0, however long after the
    // sound it starts.
    double firstFrame = -1;
    // The same of its sound's first sample, and where the container's clock starts (its earliest
    // stream's first presented packet).
    double firstSample = -1;
    double containerStart = 0;
    // Where the first frame a decoder of the whole file gives of the picture and of the sound shows
    // on the container's clock: a recording cut from a longer one starts with pictures, and may
    // start with a piece of a sound frame, that cannot be decoded.
    double firstShown = 0, firstHeard = 0;
    StreamTiming picture, sound;
};

Onsets onsetsOf(const std::string& path) {
    Onsets onsets;
    std::istringstream pictures(
        captureOutput({"ffmpeg", "-nostdin", "-v", "error", "-i", path, "-map", "0:v:0", "-vf",
                       "signalstats,metadata=print:key=lavfi.signalstats.YAVG:file=-", "-f", "null", "-"}));
    double time = 0;
    bool bright = false;
    for (std::string line; std::getline(pictures, line);) {
        if (const std::size_t at = line.find("pts_time:"); at != std::string::npos) {
            time = std::atof(line.c_str() + at + 9);
            if (onsets.firstFrame < 0) onsets.firstFrame = time;
        } else if (const std::size_t level = line.find("YAVG="); level != std::string::npos) {
            const bool now = std::atof(line.c_str() + level + 5) > 128;
            if (now && !bright) onsets.flashes.push_back(time);
            bright = now;
        }
    }
    // Every frame marked, so that the first one prints where a cut sound's first frames are no silence.
    std::istringstream sound(captureOutput(
        {"ffmpeg", "-nostdin", "-v", "error", "-i", path, "-map", "0:a:0", "-af",
         "ametadata=add:key=heard:value=1,silencedetect=n=-30dB:d=0.01,ametadata=print:file=-", "-f", "null",
         "-"}));
    for (std::string line; std::getline(sound, line);) {
        if (const std::size_t at = line.find("pts_time:"); at != std::string::npos && onsets.firstSample < 0)
            onsets.firstSample = std::atof(line.c_str() + at + 9);
        if (const std::size_t at = line.find("lavfi.silence_end="); at != std::string::npos)
            onsets.beeps.push_back(std::atof(line.c_str() + at + 18));
    }
    onsets.containerStart = std::atof(
        captureOutput({"ffprobe", "-v", "error", "-show_entries", "format=start_time", "-of", "csv=p=0", path})
            .c_str());
    const PictureAndSoundTiming packets = pictureAndSoundTimingOf(path);
    onsets.picture = packets.picture;
    onsets.sound = packets.sound;
    const auto firstDecoded = [&path](const char* stream, double otherwise) {
        const std::string time = captureOutput({"ffprobe", "-v", "error", "-select_streams", stream, "-show_entries",
                                                "frame=best_effort_timestamp_time", "-of", "csv=p=0", path});
        return time.empty() ? otherwise : std::atof(time.c_str());
    };
    onsets.firstShown = firstDecoded("v:0", onsets.picture.start);
    onsets.firstHeard = firstDecoded("a:0", onsets.sound.start);
    return onsets;
}

// Where a file's clock starts on its container's: its earliest stream's first packet, a sound
// coder's lead-in stamped before zero left out, as the decoder drops it.
double fileStartOf(const Onsets& onsets) {
    return std::min(onsets.picture.start, std::max(0.0, onsets.sound.start));
}

// The flashes on the file's clock: from the picture's first frame, where it shows in the file.
std::vector<double> flashesOnTheFileClock(const Onsets& onsets) {
    std::vector<double> times;
    for (double time : onsets.flashes)
        times.push_back(time - onsets.firstFrame + onsets.firstShown - fileStartOf(onsets));
    return times;
}

// The beeps on the file's clock: a transport or program stream's sound decoded alone starts at 0,
// however long after the picture it starts; placed from its first sample, where that lies in the
// file (a coder's lead-in stamped before zero left out, a piece of a frame that does not decode
// passed over).
std::vector<double> beepsOnTheFileClock(const Onsets& onsets) {
    std::vector<double> times;
    for (double time : onsets.beeps)
        times.push_back(time - onsets.firstSample + std::max({0.0, onsets.sound.start, onsets.firstHeard}) -
                        std::max(0.0, onsets.containerStart));
    return times;
}

// How long after its beep each flash of the file shows, both where they show in the file. The
// flashes' clock starts at the picture's first packet, the beeps' at the container's: a program
// stream's (a DVD title's) first picture packet is decoded a frame before its frame shows, and the
// container's clock starts at that frame or at the sound, up to a frame later.
std::vector<double> flashesAfterBeeps(const Onsets& onsets) {
    const std::vector<double> flashes = flashesOnTheFileClock(onsets), beeps = beepsOnTheFileClock(onsets);
    const double clocksApart = fileStartOf(onsets) - std::max(0.0, onsets.containerStart);
    std::vector<double> after;
    for (std::size_t i = 0; i < flashes.size() && i < beeps.size(); ++i)
        after.push_back(flashes[i] - beeps[i] + clocksApart);
    return after;
}

std::string listed(const std::vector<double>& times) {
    std::ostringstream text;
    for (double time : times) text << " " << time;
    return text.str();
}

// Where an output of the source starts on the source's clock: at the earlier of its streams'
// starts, or the trim's.
double outputStartOf(const Onsets& source, double trimStart) {
    return std::max(std::min(source.picture.start, std::max(0.0, source.sound.start)), trimStart);
}

// How long the picture an output makes of the source lasts: from the output's start to the
// picture's end, so that a picture that starts after its sound starts with it, its first frame held
// over the lead up to where the output's sound is heard (`soundLate` after its start, where the
// container keeps a sound coder's lead-in), in whole frames. The decoder drops a sound coder's
// lead-in stamped before zero.
double pictureSecondsMadeOf(const Onsets& source, double trimStart, double soundLate) {
    const double lead = std::max(0.0, source.picture.start - outputStartOf(source, trimStart));
    return (lead > 0 ? lead + soundLate : 0) + source.picture.seconds;
}

// A sound coder may start the sound with a lead-in that a container keeps (MP3's 25 ms at
// 44.1 kHz): every beep comes that much later, and no flash with it.
constexpr double kLongestLeadIn = 0.05;
// How closely the measures read a time (a frame's to six figures, a beep's to the sample), with
// room to spare: a frame whose time lies halfway between two output frames shows half a frame from
// it either way.
constexpr double kMeasured = 0.001;

// Each flash of the output as far from its beep as the source's (each source's in turn, for a
// join), within half a frame of the output, or earlier by no more than the sound coder's lead-in,
// and never by a whole frame; and the picture as long as the sources' together from their starts
// (or the trim's; a joined member to its sound's end), to the nearest frame, at `framesASecond` on
// average when it is given.
void expectEachFlashWithItsBeep(const std::string& output, const std::vector<std::string>& sources,
                                double framesASecond = 0, double trimStart = 0) {
    const Onsets made = onsetsOf(output);
    ASSERT_GT(made.picture.packets, 0);
    const double halfFrame = made.picture.seconds / made.picture.packets / 2;
    std::vector<double> offsets;
    double seconds = 0;
    double room = halfFrame;
    for (const std::string& source : sources) {
        const Onsets original = onsetsOf(source);
        ASSERT_EQ(original.flashes.size(), 2u) << source << listed(original.flashes);
        ASSERT_EQ(original.beeps.size(), 2u) << source << listed(original.beeps);
        ASSERT_FALSE(made.beeps.empty()) << output;
        const std::vector<double> beeps = beepsOnTheFileClock(original), after = flashesAfterBeeps(original);
        offsets.insert(offsets.end(), after.begin(), after.end());
        // A file's output holds its picture up to where its own coded sound is heard against the
        // picture's start; a join's members hold theirs to their own starts, their sound coded
        // once for the whole join.
        const double soundLate = sources.size() == 1 ? made.beeps.front() - made.firstFrame -
                                                           (beeps.front() - std::max(0.0, trimStart))
                                                     : 0;
        const double picture = pictureSecondsMadeOf(original, trimStart, soundLate);
        // A member of a join lasts as long as its file, to the end of a sound that runs on past
        // its picture, its last frame held: to the frame nearest that end, half a frame more room.
        const double file = std::atof(captureOutput({"ffprobe", "-v", "error", "-show_entries",
                                                     "format=duration", "-of", "csv=p=0", source})
                                          .c_str());
        if (sources.size() > 1 && file > picture) {
            seconds += file;
            room += halfFrame;
        } else {
            seconds += picture;
        }
    }
    ASSERT_EQ(made.flashes.size(), offsets.size()) << "flashes at" << listed(made.flashes);
    ASSERT_EQ(made.beeps.size(), offsets.size()) << "beeps at" << listed(made.beeps);
    // A sound coder's lead-in that the container keeps makes every beep as much later; a flash may
    // be early against it by half a frame and that lead-in, where it is heard.
    const double leadIn = sources.size() == 1 ? std::clamp(made.beeps.front() - made.firstFrame -
                                                               (beepsOnTheFileClock(onsetsOf(sources.front())).front() -
                                                                std::max(0.0, trimStart)),
                                                           0.0, kLongestLeadIn)
                                              : 0;
    const double earliest = std::max(std::min(halfFrame + kLongestLeadIn, 2 * halfFrame), halfFrame + leadIn);
    for (std::size_t i = 0; i < offsets.size(); ++i) {
        const double late = made.flashes[i] - made.beeps[i] - offsets[i];
        EXPECT_TRUE(late <= halfFrame + kMeasured && late >= -earliest - kMeasured)
            << "flash " << i + 1 << " at " << made.flashes[i] << " s, its beep at " << made.beeps[i]
            << " s: the picture " << late
            << " s later against its sound than in the source, where half a frame is " << halfFrame
            << " s and it may be early by " << earliest << " s";
    }
    EXPECT_NEAR(made.picture.seconds, seconds, room + kMeasured) << made.picture.packets << " frames";
    if (framesASecond > 0) {
        // As many frames as the rate gives over the sources' length, give or take the one a
        // length between two frames rounds to, and on average as many a second.
        EXPECT_NEAR(made.picture.packets, seconds * framesASecond, 1)
            << made.picture.packets << " frames in " << made.picture.seconds << " s, where " << seconds
            << " s at " << framesASecond << " frames a second are expected";
        EXPECT_NEAR(made.picture.packets / made.picture.seconds, framesASecond, 0.02 * framesASecond)
            << made.picture.packets << " frames in " << made.picture.seconds << " s";
        // The rate a player is told, where the container names one (AVI counts its frames at it:
        // at 120 a second, three of every four would be empty).
        const auto inspected = DNFileNode::fileNodeWithFile(output, false);
        ASSERT_TRUE(inspected && inspected->selectedVideoTrack()) << output;
        if (const float named = inspected->selectedVideoTrack()->fps(); named > 0) {
            EXPECT_NEAR(named, framesASecond, 0.02 * framesASecond) << "the output names its rate";
        }
    }
    ::testing::Test::RecordProperty("flashes", listed(made.flashes));
    ::testing::Test::RecordProperty("beeps", listed(made.beeps));
    ::testing::Test::RecordProperty("frames", made.picture.packets);
}

// The source's streams as they are, with a text subtitle over the whole of it, in MP4 (which
// keeps the sound coder's lead-in out of the clock as the source does).
std::string withSubtitle(const std::string& source) {
    const std::string folder = vantrel::testing::makeTempFolder("subtitled");
    const std::string words =
        vantrel::testing::writeFile(folder + "/words.srt", "1\n00:00:00,000 --> 00:00:03,000\nWW\n\n");
    const std::string output = folder + "/subtitled.mp4";
    captureOutput({"ffmpeg", "-nostdin", "-loglevel", "error", "-y", "-i", source, "-i", words, "-map", "0",
                   "-map", "1", "-c", "copy", "-c:s", "mov_text", output});
    return output;
}

struct FileCase {
    const char* name;
    const char* profile;
    const char* source;
    const char* rate;  // the rate chosen in the settings; null: the profile's own
    bool safeMode;
    bool burnsSubtitle = false;  // a text subtitle of the source burnt into the picture
    double framesASecond = 0;    // the output's average rate, where the row checks it
    double trimStart = 0;        // seconds the trim cuts from the source's start, keeping the rest
    // Whether the source's frames come at one rate, which safe mode numbers anew.
    bool steadyRate = true;
};

void PrintTo(const FileCase& row, std::ostream* out) {
    *out << row.name;
}

class RateChange : public ::testing::TestWithParam<FileCase> {};

const char* const kJittered = "flash-beep-jittered-30fps.mp4";
const char* const kVarying = "flash-beep-variable-rate.mp4";
const char* const kDropped = "flash-beep-dropped-frames.mp4";
// The first beep sounds before the picture starts.
const char* const kPictureLongLate = "flash-beep-picture-late-1.2s.mp4";
// Pictures that start 0.1 s and 0.5 s after their sound, each flash 20 ms after its beep: a lead
// of whole frames and a half at 25 and at 15 frames a second.
const char* const kPictureStartsTenthLate = "flash-beep-picture-starts-late-0.1s.mp4";
const char* const kPictureStartsHalfSecondLate = "flash-beep-picture-starts-late-0.5s.mp4";
// Recordings that start between two keyframes, whose first pictures cannot be decoded: MPEG-2 and
// MP2 from a TV card, H.264 and AC-3 in groups of 2 s that open on the pictures before them, and a
// DVD's program stream.
const char* const kTVCut = "flash-beep-tv-cut.ts";
const char* const kOpenGOPCut = "flash-beep-open-gop-cut.ts";
const char* const kDVDCut = "flash-beep-dvd-cut.mpg";

// 3GP and 3G2 make 15 frames a second unless told otherwise; DVD-Video and DV PAL 25 whatever the
// source's rate; the other families a rate chosen in the settings. At "keep origin" a source whose
// frames do not come at one rate keeps each frame's time where the container keeps it (MP4, MOV,
// ASF, Matroska), and is made at its mean rate (26.1 for the varying one, 77 frames in 2.95 s)
// or the standard rate near it (30 for 30.2) where the output holds one rate. A source whose sound
// starts after its picture keeps the silence before it in formats that hold no time before a
// stream's first sample; one whose picture starts after its sound keeps that sound, its first
// picture held from the output's start, also where the trim starts before the picture does.
const FileCase kFileCases[] = {
    {"ThreeGPFrom25", "3GP_profile", "flash-beep-25fps.mp4", nullptr, false},
    {"ThreeGPFrom2997", "3GP_profile", "flash-beep-29.97fps.mp4", nullptr, false},
    {"ThreeGPAt25From2997", "3GP_profile", "flash-beep-29.97fps.mp4", "25", false},
    {"ThreeGPFrom25SafeMode", "3GP_profile", "flash-beep-25fps.mp4", nullptr, true},
    // Safe mode keeps each frame of a varying picture at its time.
    {"ThreeGPFromVariableRateSafeMode", "3GP_profile", kVarying, nullptr, true, false, 15, 0, false},
    {"MP4FromVariableRateSafeMode", "MP4_H264_profile", kVarying, nullptr, true, false, 26.1, 0, false},
    // A phone's 30 a second with one frame in 100 dropped: numbered anew, every picture after a
    // dropped frame would come a frame early.
    {"MP4FromDroppedFramesSafeMode", "MP4_H264_profile", kDropped, nullptr, true, false, 29.75, 0, false},
    {"ThreeGPFromDroppedFramesSafeMode", "3GP_profile", kDropped, nullptr, true, false, 15, 0, false},
    {"ThreeGTwoFrom25", "3G2_profile", "flash-beep-25fps.mp4", nullptr, false},
    {"MP4At25From2997", "MP4_H264_profile", "flash-beep-29.97fps.mp4", "25", false},
    {"MP4At24From25", "MP4_H264_profile", "flash-beep-25fps.mp4", "24", false},
    {"MP4At24From25BurningASubtitle", "MP4_H264_profile", "flash-beep-25fps.mp4", "24", false, true},
    {"AVIAt25From2997", "AVI_profile", "flash-beep-29.97fps.mp4", "25", false},
    {"MKVAt24From25", "MKV_profile", "flash-beep-25fps.mp4", "24", false},
    {"MPEG2At25From2997", "MPEG2_profile", "flash-beep-29.97fps.mp4", "25", false},
    {"DVDPALFrom2997", "DVD_PAL_profile", "flash-beep-29.97fps.mp4", nullptr, false},
    {"DVPALFrom2997", "DV_PAL_profile", "flash-beep-29.97fps.mp4", nullptr, false},
    {"MP4KeepingOriginFromJittered30", "MP4_H264_profile", kJittered, "keep origin", false, false, 30},
    {"AVIKeepingOriginFromJittered30", "AVI_profile", kJittered, "keep origin", false, false, 30},
    {"MP4KeepingOriginFromVariableRate", "MP4_H264_profile", kVarying, "keep origin", false, false, 26.1},
    {"MOVKeepingOriginFromVariableRate", "MOV_H264_profile", kVarying, "keep origin", false, false, 26.1},
    {"WMVKeepingOriginFromVariableRate", "WMV_profile", kVarying, "keep origin", false, false, 26.1},
    {"AVIKeepingOriginFromVariableRate", "AVI_profile", kVarying, "keep origin", false, false, 26.1},
    {"AVIFromSoundLate", "AVI_profile", "flash-beep-sound-late.mp4", nullptr, false},
    {"MPEG2FromSoundLate", "MPEG2_profile", "flash-beep-sound-late.mp4", nullptr, false},
    {"DVDPALFromSoundLate", "DVD_PAL_profile", "flash-beep-sound-late.mp4", nullptr, false},
    {"MP4FromPictureLate", "MP4_H264_profile", "flash-beep-picture-late.mp4", nullptr, false},
    {"AVIFromPictureLate", "AVI_profile", "flash-beep-picture-late.mp4", nullptr, false},
    {"AVIFromPictureStartingTenthLate", "AVI_profile", kPictureStartsTenthLate, nullptr, false},
    {"AVIFromPictureStartingHalfSecondLate", "AVI_profile", kPictureStartsHalfSecondLate, nullptr, false},
    {"SWFFromPictureStartingTenthLate", "SWF_profile", kPictureStartsTenthLate, nullptr, false},
    {"SWFFromPictureStartingHalfSecondLate", "SWF_profile", kPictureStartsHalfSecondLate, nullptr, false},
    {"ThreeGPFromPictureStartingTenthLate", "3GP_profile", kPictureStartsTenthLate, nullptr, false},
    {"ThreeGPFromPictureStartingHalfSecondLate", "3GP_profile", kPictureStartsHalfSecondLate, nullptr, false},
    {"DVDPALFromPictureLate", "DVD_PAL_profile", "flash-beep-picture-late.mp4", nullptr, false},
    {"MP4FromPictureLateTrimmedWithinItsLead", "MP4_H264_profile", "flash-beep-picture-late.mp4", nullptr,
     false, false, 0, 0.05},
    {"ThreeGPFromPictureLateSafeMode", "3GP_profile", "flash-beep-picture-late.mp4", nullptr, true},
    {"MP4At24FromPictureLateBurningASubtitle", "MP4_H264_profile", "flash-beep-picture-late.mp4", "24", false,
     true},
    {"MP4FromPictureLongLate", "MP4_H264_profile", kPictureLongLate, nullptr, false},
    {"MKVFromPictureLongLate", "MKV_profile", kPictureLongLate, nullptr, false},
    {"MPEG2FromPictureLongLate", "MPEG2_profile", kPictureLongLate, nullptr, false},
    {"FLVFromPictureLongLate", "FLV_profile", kPictureLongLate, nullptr, false},
    {"DVPALFromPictureLongLate", "DV_PAL_profile", kPictureLongLate, nullptr, false},
    {"ThreeGPFromPictureLongLateSafeMode", "3GP_profile", kPictureLongLate, nullptr, true},
    // The first whole picture held from the output's start, where the sound starts.
    {"MP4FromTVStreamCutInsideAGroup", "MP4_H264_profile", kTVCut, nullptr, false},
    {"AVIFromTVStreamCutInsideAGroup", "AVI_profile", kTVCut, nullptr, false},
    {"MKVFromTVStreamCutInsideAGroup", "MKV_profile", kTVCut, nullptr, false},
    {"DVDPALFromTVStreamCutInsideAGroup", "DVD_PAL_profile", kTVCut, nullptr, false},
    {"MP4FromTVStreamCutInsideAGroupSafeMode", "MP4_H264_profile", kTVCut, nullptr, true},
    {"MP4FromOpenGOPBroadcastCutInsideAGroup", "MP4_H264_profile", kOpenGOPCut, nullptr, false},
    {"DVDPALFromOpenGOPBroadcastCutInsideAGroup", "DVD_PAL_profile", kOpenGOPCut, nullptr, false},
    {"MPEG2FromOpenGOPBroadcastCutInsideAGroup", "MPEG2_profile", kOpenGOPCut, nullptr, false},
    {"MP4FromDVDProgramStreamCutInsideAGroup", "MP4_H264_profile", kDVDCut, nullptr, false},
    {"WebMFromDVDProgramStreamCutInsideAGroup", "WebM_profile", kDVDCut, nullptr, false},
    {"FLVFromDVDProgramStreamCutInsideAGroup", "FLV_profile", kDVDCut, nullptr, false},
};

}  // namespace

TEST_P(RateChange, EachPictureShowsWithItsSoundAndThePictureKeepsItsLength) {
    const FileCase& row = GetParam();
    useNewOutputFolder();
    SafeModeSetting safeMode(row.safeMode);
    auto profile = catalogueProfile(row.profile);
    if (row.rate) profile->videoFrameRate()->setCurrentValue(row.rate);
    std::shared_ptr<DNFileNode> node;
    if (row.burnsSubtitle) {
        node = DNFileNode::fileNodeWithFile(withSubtitle(media(row.source)), false);
        ASSERT_NE(node, nullptr);
        node->setProfile(profile);
        node->nodeInfo()->setOutputName(row.name);
        node->setting()->setSubtitleEnable(true);
        node->setting()->setSubtitleIndex(0);
    } else {
        node = fileNodeOf(row.source, profile, row.name);
    }
    if (row.trimStart > 0) {
        node->setting()->setTrimEnable(true);
        node->setting()->setTrimStartPercent(static_cast<float>(row.trimStart / node->lengthSeconds()));
        node->setting()->setTrimEndPercent(1);
    }
    LogWatch log;
    ASSERT_EQ(DNVideoZadodededStart(node, 0, nullptr, nullptr), 0)
        << ::testing::PrintToString(DNVideoZadodededLastFailure()) << log.added();
    if (row.burnsSubtitle) {
        EXPECT_NE(log.added().find("subtitles="), std::string::npos) << log.added();
    }
    // Safe mode numbers the frames of a steady picture anew, and leaves a varying one's at their times.
    if (row.safeMode) {
        EXPECT_EQ(log.added().find("setpts=STARTPTS+N") != std::string::npos, row.steadyRate) << log.added();
    }
    expectEachFlashWithItsBeep(node->outputName(), {media(row.source)}, row.framesASecond, row.trimStart);
}

INSTANTIATE_TEST_SUITE_P(FamiliesAndRates, RateChange, ::testing::ValuesIn(kFileCases),
                         [](const ::testing::TestParamInfo<FileCase>& info) { return info.param.name; });

namespace {

struct JoinCase {
    const char* name;
    const char* profile;
    const char* rate;  // the rate chosen in the settings; null: the profile's own
    std::vector<std::string> sources;
    double framesASecond;  // the join's; 0: not checked
    bool safeMode = false;
};

void PrintTo(const JoinCase& row, std::ostream* out) {
    *out << row.name;
}

class RateChangeJoin : public ::testing::TestWithParam<JoinCase> {};

// 3GP makes its members at 15 frames a second; "keep origin" at the highest rate of the members
// (the nearest the format carries), each member's being the standard rate nearest its mean where
// its frames do not come at one rate. A member whose sound starts after its picture keeps it
// there, after a member in step; one whose picture starts after its sound keeps that sound, its
// first picture held.
const JoinCase kJoinCases[] = {
    {"ThreeGPFrom25And2997", "3GP_profile", nullptr, {"flash-beep-25fps.mp4", "flash-beep-29.97fps.mp4"}, 15},
    // A member at a varying rate neither fails the join in safe mode nor is squeezed.
    {"ThreeGPFrom25AndVariableRateSafeMode",
     "3GP_profile",
     nullptr,
     {"flash-beep-25fps.mp4", kVarying},
     15,
     true},
    {"MP4KeepingOriginFrom25AndJittered30",
     "MP4_H264_profile",
     "keep origin",
     {"flash-beep-25fps.mp4", kJittered},
     30},
    // The varying member at the standard rate nearest its mean (25 for 26.1), beside which the
    // steady one keeps its own; MPEG-1 and MPEG-2 carry no rate of 26.1.
    {"MP4KeepingOriginFrom25AndVariableRate",
     "MP4_H264_profile",
     "keep origin",
     {"flash-beep-25fps.mp4", kVarying},
     25},
    {"MPEG1KeepingOriginFrom25AndVariableRate",
     "MPEG1_profile",
     "keep origin",
     {"flash-beep-25fps.mp4", kVarying},
     25},
    {"MPEG2KeepingOriginFrom25AndVariableRate",
     "MPEG2_profile",
     "keep origin",
     {"flash-beep-25fps.mp4", kVarying},
     25},
    {"ThreeGPWithSoundLate",
     "3GP_profile",
     nullptr,
     {"flash-beep-25fps.mp4", "flash-beep-sound-late.mp4"},
     15},
    {"MP4WithSoundLate",
     "MP4_H264_profile",
     nullptr,
     {"flash-beep-25fps.mp4", "flash-beep-sound-late.mp4"},
     0},
    {"MP4WithPictureLongLate", "MP4_H264_profile", nullptr, {"flash-beep-25fps.mp4", kPictureLongLate}, 0},
    {"MP4WithTVStreamCutInsideAGroup", "MP4_H264_profile", nullptr, {kTVCut, "flash-beep-25fps.mp4"}, 0},
    {"MP4WithTVStreamCutInsideAGroupSafeMode",
     "MP4_H264_profile",
     nullptr,
     {kTVCut, "flash-beep-25fps.mp4"},
     0,
     true},
};

}  // namespace

TEST_P(RateChangeJoin, EachPictureOfEveryMemberShowsWithItsSound) {
    const JoinCase& row = GetParam();
    useNewOutputFolder();
    SafeModeSetting safeMode(row.safeMode);
    auto profile = catalogueProfile(row.profile);
    if (row.rate) profile->videoFrameRate()->setCurrentValue(row.rate);
    std::vector<std::shared_ptr<DNFileNode>> members;
    std::vector<std::string> paths;
    for (const std::string& source : row.sources) {
        members.push_back(fileNodeOf(source, profile, source));
        paths.push_back(media(source));
    }
    auto group = groupOf(members, profile, row.name);
    LogWatch log;
    ASSERT_EQ(DNVideoZadodededStart(group, 0, nullptr, nullptr), 0)
        << ::testing::PrintToString(DNVideoZadodededLastFailure()) << log.added();
    expectEachFlashWithItsBeep(group->outputName(), paths, row.framesASecond);
}

INSTANTIATE_TEST_SUITE_P(Joins, RateChangeJoin, ::testing::ValuesIn(kJoinCases),
                         [](const ::testing::TestParamInfo<JoinCase>& info) { return info.param.name; });

namespace {

struct TitleCase {
    const char* name;
    const char* standard;  // of the fixture disc: "pal" or "ntsc"
    const char* profile;
    const char* rate;
};

void PrintTo(const TitleCase& row, std::ostream* out) {
    *out << row.name;
}

class TitleRateChange : public ::testing::TestWithParam<TitleCase> {};

const TitleCase kTitleCases[] = {
    {"AVCAt24FromPAL", "pal", "DVD_PCGen_AVC_profile", "24"},
    {"AVIAt25FromNTSC", "ntsc", "DVD_PCGen_AVI_MP3_Audio_profile", "25"},
};

}  // namespace

// A DVD title converted on the disc engine at a rate below the disc's.
TEST_P(TitleRateChange, EachPictureShowsWithItsSoundAndThePictureKeepsItsLength) {
    const TitleCase& row = GetParam();
    DNQVEncoderSetLibraryPath({});
    useNewOutputFolder();
    auto profile = catalogueDVDProfile(row.profile);
    profile->videoFrameRate()->setCurrentValue(row.rate);
    const std::string disc = flashBeepDVDFolder(row.standard);
    auto dvd = dvdNodeOf({3}, profile, row.name, disc);
    const bool ntsc = std::string(row.standard) == "ntsc";
    const auto title = dvd->titleAtIndex(0);
    // As the scanner describes it.
    title->setFps(ntsc ? 29.97f : 25.0f);
    title->videoTracks().front()->setVideoResolution({352, ntsc ? 240.0f : 288.0f});
    title->videoTracks().front()->setVideoAspect({4, 3});
    LogWatch log;
    ASSERT_EQ(DNVideoZadodededStart(dvd, 0, nullptr, nullptr), 0)
        << ::testing::PrintToString(DNVideoZadodededLastFailure()) << log.added();
    expectEachFlashWithItsBeep(title->outputName(), {disc + "/VIDEO_TS/VTS_01_1.VOB"});
}

INSTANTIATE_TEST_SUITE_P(Titles, TitleRateChange, ::testing::ValuesIn(kTitleCases),
                         [](const ::testing::TestParamInfo<TitleCase>& info) { return info.param.name; });

namespace {

// A trim of a recording as people bring them: seconds of the file's own clock (its earliest
// stream's start is 0), as the editor shows them.
struct TrimCase {
    const char* name;
    const char* profile;
    const char* source;
    double start, end;
    // Whether the source's clock jumps: the editor's seconds are those it plays, on the clock that
    // runs on through each jump.
    bool clockJumps = false;
};

void PrintTo(const TrimCase& row, std::ostream* out) {
    *out << row.name;
}

// Flashes and beeps last a fifth of a second.
constexpr double kOnsetLength = 0.2;

// The times of the source's flashes or beeps that the span holds whole, on the output's clock,
// which starts at `from` of the source's.
std::vector<double> keptOnsets(const std::vector<double>& times, const TrimCase& row, double from) {
    std::vector<double> kept;
    for (double time : times)
        if (time >= row.start && time + kOnsetLength <= row.end) kept.push_back(time - from);
    return kept;
}

// A sound coder's frame: a sound may end that much past or short of where it is cut.
constexpr double kSoundFrame = 0.05;

void expectOnsetsAt(const char* what, const std::vector<double>& made, const std::vector<double>& expected,
                    double early, double late) {
    ASSERT_EQ(made.size(), expected.size())
        << what << " at" << listed(made) << ", expected at" << listed(expected);
    for (std::size_t i = 0; i < made.size(); ++i)
        EXPECT_TRUE(made[i] >= expected[i] - early && made[i] <= expected[i] + late)
            << what << " " << i + 1 << " at " << made[i] << " s, expected at " << expected[i] << " s";
}

class TrimSpan : public ::testing::TestWithParam<TrimCase> {};

// Transport and program streams (a TV card's, a DVD's, a camcorder's interlaced one), whose
// picture starts after its sound or runs from a keyframe before the trim, and those whose keyframes
// come seconds apart (H.264, HEVC and MPEG-2, in .ts, .m2ts and .vob); one frame a second,
// whose frame shown at the trim's start is most of a second before it; a picture or a sound that
// starts long after the other, in MP4 and Matroska, the trim starting before it or inside it.
const TrimCase kTrimCases[] = {
    {"MP4FromTVStream", "MP4_H264_profile", "flash-beep-tv.ts", 0.3, 2.9},
    {"MKVFromTVStream", "MKV_profile", "flash-beep-tv.ts", 0.3, 2.9},
    {"AVIFromTVStream", "AVI_profile", "flash-beep-tv.ts", 0.3, 2.9},
    {"MP4FromDVDProgramStream", "MP4_H264_profile", "flash-beep-dvd.mpg", 0.75, 2.7},
    {"AVIFromDVDProgramStream", "AVI_profile", "flash-beep-dvd.mpg", 0.75, 2.7},
    {"MP4FromInterlacedCamcorder", "MP4_H264_profile", "flash-beep-interlaced.MTS", 0.3, 2.5},
    {"DVDPALFromInterlacedCamcorder", "DVD_PAL_profile", "flash-beep-interlaced.MTS", 0.3, 2.5},
    {"VOBFromInterlacedCamcorder", "VOB_profile", "flash-beep-interlaced.MTS", 0.3, 2.5},
    {"MPEG2FromInterlacedCamcorder", "MPEG2_profile", "flash-beep-interlaced.MTS", 0.3, 2.5},
    {"MP4FromOneFrameASecond", "MP4_H264_profile", "flash-beep-1fps.mp4", 0.3, 2.7},
    {"MKVFromOneFrameASecond", "MKV_profile", "flash-beep-1fps.mp4", 0.3, 2.7},
    {"AVIFromOneFrameASecond", "AVI_profile", "flash-beep-1fps.mp4", 0.3, 2.7},
    {"FLVFromOneFrameASecond", "FLV_profile", "flash-beep-1fps.mp4", 0.3, 2.7},
    {"MP4FromPictureLongLateTrimmedInsideItsLead", "MP4_H264_profile", kPictureLongLate, 0.5, 3.5},
    {"MKVFromPictureLongLateTrimmedInsideItsLead", "MKV_profile", kPictureLongLate, 0.5, 3.5},
    // DV pads its sound to the picture: the span ends with the sound.
    {"DVPALFromPictureLongLateTrimmedInsideItsLead", "DV_PAL_profile", kPictureLongLate, 0.5, 3.0},
    {"MP4FromTheSecondHalfOfAPictureLongLateInMatroska", "MP4_H264_profile",
     "flash-beep-picture-late-1.2s.mkv", 2.1, 4.2},
    {"MP4FromSoundLongLate", "MP4_H264_profile", "flash-beep-sound-late-1.5s.mp4", 0.5, 4.0},
    {"MP3FromSoundLongLate", "MP3_profile", "flash-beep-sound-late-1.5s.mp4", 0, 2.9},
    {"M4AFromSoundLongLate", "M4A_profile", "flash-beep-sound-late-1.5s.mp4", 2.2, 4.5},
    // Keyframes 10 s and 20 s apart: a seek by timestamps lands between them.
    {"MP4FromKeyframes10sApartBetweenTwo", "MP4_H264_profile", "flash-beep-keyframes-10s.ts", 15, 28},
    {"MKVFromKeyframes10sApart", "MKV_profile", "flash-beep-keyframes-10s.ts", 5, 25},
    {"MP4FromKeyframes20sApart", "MP4_H264_profile", "flash-beep-keyframes-20s.ts", 5, 25},
    {"MP4FromHEVCKeyframes10sApart", "MP4_H264_profile", "flash-beep-keyframes-10s-hevc.ts", 15, 28},
    // The pictures shown just before a keyframe are decoded after it, from the ones before it.
    {"MP4FromMPEG2BluRayJustBeforeAKeyframe", "MP4_H264_profile", "flash-beep-keyframes-10s.m2ts", 19.9, 28},
    {"MP4FromDVDVOBKeyframes10sApart", "MP4_H264_profile", "flash-beep-keyframes-10s.vob", 14.9, 28},
    // Recordings whose container records no length.
    {"MP4FromLiveWebM", "MP4_H264_profile", "flash-beep-live.webm", 0.3, 2.7},
    {"MKVFromMatroskaWrittenAsItGoes", "MKV_profile", "flash-beep-live.mkv", 0.3, 2.7},
    // Recordings that start between two keyframes, trimmed from their start: the first whole
    // picture held from the span's start.
    {"MKVFromOpenGOPBroadcastCutInsideAGroupTrimmedFromItsStart", "MKV_profile", kOpenGOPCut, 0, 3.2},
    {"MP4FromKeyframes10sApartCutInsideAGroupTrimmedFromItsStart", "MP4_H264_profile",
     "flash-beep-keyframes-10s-cut.ts", 0, 6.6},
    {"MKVFromDVDProgramStreamCutInsideAGroupTrimmedFromItsStart", "MKV_profile", kDVDCut, 0, 2.2},
    // Starting 30 ms into a frame of 40 ms, in containers that keep no frame times; and at a
    // millisecond a hair under a whole tick of the stream's clock, made at one rate.
    {"AVIFromTVStreamLateInAFrame", "AVI_profile", "flash-beep-tv.ts", 0.561, 2.9},
    {"SWFFromTVStreamLateInAFrame", "SWF_profile", "flash-beep-tv.ts", 0.561, 2.9},
    {"AVIFromInterlacedCamcorderLateInAFrame", "AVI_profile", "flash-beep-interlaced.MTS", 0.436, 2.5},
    {"DVDPALFromTVStreamAHairUnderATick", "DVD_PAL_profile", "flash-beep-tv.ts", 0.585, 2.9},
    // Recordings joined to themselves end to end, whose clock goes back halfway: trimmed across the
    // join, and inside the second recording, whose times are the first one's again.
    {"AVIFromJoinedProgramStreamAcrossTheJoin", "AVI_profile", "flash-beep-dvd-joined.mpg", 0.6, 5.4, true},
    {"MP4FromJoinedTransportStreamAfterTheJoin", "MP4_H264_profile", "flash-beep-keyframes-10s-joined.ts", 40,
     55, true},
};

}  // namespace

// The output holds the span and nothing else: every flash and beep inside it at its place from the
// span's start (a sound-only output from its sound's own start, where that comes later), each
// flash with its beep, the picture and the sound each ending where the span does (within a frame
// of either), and the output check keeps it.
TEST_P(TrimSpan, EveryStreamKeepsTheSpanAtItsPlace) {
    const TrimCase& row = GetParam();
    useNewOutputFolder();
    auto profile = catalogueProfile(row.profile);
    const bool soundOnly = profile->videoCodec() == nullptr;
    auto node = fileNodeOf(row.source, profile, row.name);
    const double length = node->lengthSeconds();
    node->setting()->setTrimEnable(true);
    node->setting()->setTrimStartPercent(static_cast<float>(row.start / length));
    node->setting()->setTrimEndPercent(static_cast<float>(row.end / length));
    LogWatch log;
    ASSERT_EQ(DNVideoZadodededStart(node, 0, nullptr, nullptr), 0)
        << ::testing::PrintToString(DNVideoZadodededLastFailure()) << log.added();

    const Onsets source = onsetsOf(row.clockJumps ? continuousCopyOf(media(row.source)) : media(row.source));
    const Onsets made = onsetsOf(node->outputName());
    const double sourceOrigin = fileStartOf(source);
    const double soundStart = source.sound.start - sourceOrigin;
    const double soundEnd = soundStart + source.sound.seconds;
    const double from = soundOnly ? std::max(row.start, soundStart) : row.start;
    const double origin = soundOnly ? made.sound.start : fileStartOf(made);
    expectOnsetsAt("beep", made.beeps, keptOnsets(beepsOnTheFileClock(source), row, from), 0.02,
                   kLongestLeadIn + 0.02);
    // Within a sound coder's frame, and its lead-in where the container keeps that.
    const double madeSoundEnd = made.sound.start + made.sound.seconds - origin;
    const double soundEndsAt = std::min(row.end, soundEnd) - from;
    EXPECT_TRUE(madeSoundEnd >= soundEndsAt - kSoundFrame &&
                madeSoundEnd <= soundEndsAt + kSoundFrame + kLongestLeadIn)
        << "the sound ends at " << madeSoundEnd << " s, expected at " << soundEndsAt << " s";
    if (soundOnly) return;
    ASSERT_GT(made.picture.packets, 0);
    const double frame = made.picture.seconds / made.picture.packets;
    // A container may start its clock with the sound coder's lead-in, beeps and flashes alike.
    expectOnsetsAt("flash", flashesOnTheFileClock(made), keptOnsets(flashesOnTheFileClock(source), row, from),
                   frame / 2, frame / 2 + kLongestLeadIn);
    // Each flash as far from its beep as in the source: earlier by no more than half a frame (and
    // a sound coder's lead-in the container keeps), and later by less than a frame. At one output
    // rate, a trim that starts more than half a frame into a frame shows that frame first and each
    // later one at the next place on the output's clock, so that none is lost.
    const std::vector<double> flashes = keptOnsets(flashesOnTheFileClock(source), row, from);
    const std::vector<double> beeps = keptOnsets(beepsOnTheFileClock(source), row, from);
    const std::vector<double> madeFlashes = flashesOnTheFileClock(made);
    const std::vector<double> madeBeeps = beepsOnTheFileClock(made);
    const bool paired = flashes.size() == beeps.size() && madeFlashes.size() == flashes.size() &&
                        madeBeeps.size() == beeps.size();
    // The flashes' clock and the beeps' may start apart (a program stream's first picture packet
    // is decoded a frame before it shows): each pair on one clock.
    const double clocksApart = (fileStartOf(made) - std::max(0.0, made.containerStart)) -
                               (fileStartOf(source) - std::max(0.0, source.containerStart));
    for (std::size_t i = 0; paired && i < flashes.size(); ++i) {
        const double late = madeFlashes[i] - madeBeeps[i] - (flashes[i] - beeps[i]) + clocksApart;
        // A sound coder's lead-in that the container keeps (MP3 in AVI) is heard before the beep,
        // each flash as much earlier against it.
        const double leadIn = std::clamp(madeBeeps[i] - beeps[i], 0.0, kLongestLeadIn);
        EXPECT_TRUE(late >= -frame / 2 - leadIn - kMeasured && late < frame - kMeasured)
            << "flash " << i + 1 << " " << late
            << " s later against its beep than in the source, where a frame is " << frame << " s";
    }
    const double pictureEnd = source.picture.start + source.picture.seconds - sourceOrigin;
    const double madePictureEnd = made.picture.start + made.picture.seconds - origin;
    EXPECT_NEAR(madePictureEnd, std::min(row.end, pictureEnd) - from, frame + 0.01)
        << "the picture's end, " << made.picture.packets << " frames";
}

INSTANTIATE_TEST_SUITE_P(Recordings, TrimSpan, ::testing::ValuesIn(kTrimCases),
                         [](const ::testing::TestParamInfo<TrimCase>& info) { return info.param.name; });

namespace {

// Sound alone from a transport and a program stream whose sound starts 1.5 s after its picture,
// trimmed inside the sound and from before it: the span of the file's clock, which the engine
// would count from the sound's own first packet, also where it reads the file through from its
// start (a clock that jumps).
const TrimCase kSoundLateStreamTrimCases[] = {
    {"MP3FromSoundLateTransportStream", "MP3_profile", "flash-beep-sound-late-1.5s.ts", 2.0, 4.2},
    {"WAVFromSoundLateTransportStreamTrimmedBeforeItsSound", "WAV_profile", "flash-beep-sound-late-1.5s.ts", 0,
     2.9},
    {"M4AFromSoundLateProgramStream", "M4A_profile", "flash-beep-sound-late-1.5s.mpg", 2.0, 4.2},
    {"MP3FromSoundLateProgramStreamTrimmedBeforeItsSound", "MP3_profile", "flash-beep-sound-late-1.5s.mpg", 0,
     2.9},
    // Joined to itself end to end: the span of the clock that runs on through the join.
    {"MP3FromSoundLateJoinedTransportStreamAcrossTheJoin", "MP3_profile", "flash-beep-sound-late-1.5s-joined.ts",
     2.0, 7.0, true},
    {"WAVFromSoundLateJoinedTransportStreamTrimmedBeforeItsSound", "WAV_profile",
     "flash-beep-sound-late-1.5s-joined.ts", 0, 5.9, true},
};

}  // namespace

INSTANTIATE_TEST_SUITE_P(SoundLateStreams, TrimSpan, ::testing::ValuesIn(kSoundLateStreamTrimCases),
                         [](const ::testing::TestParamInfo<TrimCase>& info) { return info.param.name; });

namespace {

// A second of a frame counter trimmed from inside a frame: at 25 frames a second in a transport
// stream (frame n starts 10.9 ms + n x 40 ms into the file), read from seconds before the trim,
// and at 20 in MP4, read from the frame shown at the trim's start. 1.027 s is a hair under a whole
// tick of 90 kHz; 30 ms is past the middle of a frame of 40 ms.
struct FrameTrimCase {
    const char* name;
    const char* profile;
    const char* source;
    double start;  // seconds of the file's clock
    int shown;     // the frame shown there: the last one that began at or before it
    bool safeMode = false;
};

void PrintTo(const FrameTrimCase& row, std::ostream* out) {
    *out << row.name;
}

class TrimInsideAFrame : public ::testing::TestWithParam<FrameTrimCase> {};

const char* const kCounterStream = "frame-counter-25fps.ts";

const FrameTrimCase kFrameTrimCases[] = {
    {"MP4At16ms", "MP4_H264_profile", kCounterStream, 1.027, 25},
    {"MKVAt16ms", "MKV_profile", kCounterStream, 1.027, 25},
    {"AVIAt16ms", "AVI_profile", kCounterStream, 1.027, 25},
    {"WebMAt16ms", "WebM_profile", kCounterStream, 1.027, 25},
    {"DVDPALAt16ms", "DVD_PAL_profile", kCounterStream, 1.027, 25},
    {"MP4At30ms", "MP4_H264_profile", kCounterStream, 1.041, 25},
    {"MKVAt30ms", "MKV_profile", kCounterStream, 1.041, 25},
    {"AVIAt30ms", "AVI_profile", kCounterStream, 1.041, 25},
    {"SWFAt30ms", "SWF_profile", kCounterStream, 1.041, 25},
    {"DVDPALAt30ms", "DVD_PAL_profile", kCounterStream, 1.041, 25},
    {"MP4FromMP4At35ms", "MP4_H264_profile", "frame-counter.mp4", 1.035, 20},
    // Safe mode numbers the frames anew from the first one read, seconds before the trim, and the
    // output keeps the source's rate: no rate step takes the frame shown back to the start.
    {"MP4At30msSafeMode", "MP4_H264_profile", kCounterStream, 1.041, 25, true},
};

// The numbers the counter draws on the frames of a file as they are stored, none repeated or left
// out for a rate.
std::vector<int> storedFrameNumbers(const std::string& path) {
    return drawnFrameNumbers(
        captureOutput({"ffmpeg", "-nostdin", "-v", "error", "-i", path, "-map", "0:v:0", "-fps_mode",
                       "passthrough", "-vf", "scale=8:8:flags=area,format=gray", "-f", "rawvideo", "-"}));
}

}  // namespace

// The frame shown at the trim's start comes first, once, and every later one follows it, as many
// as the span holds at the source's rate.
TEST_P(TrimInsideAFrame, StartsWithTheFrameShownThereOnceAndKeepsEveryLaterOne) {
    const FrameTrimCase& row = GetParam();
    useNewOutputFolder();
    SafeModeSetting safeMode(row.safeMode);
    auto node = fileNodeOf(row.source, catalogueProfile(row.profile), row.name);
    const double length = node->lengthSeconds();
    node->setting()->setTrimEnable(true);
    node->setting()->setTrimStartPercent(static_cast<float>(row.start / length));
    node->setting()->setTrimEndPercent(static_cast<float>((row.start + 1) / length));
    LogWatch log;
    ASSERT_EQ(DNVideoZadodededStart(node, 0, nullptr, nullptr), 0)
        << ::testing::PrintToString(DNVideoZadodededLastFailure()) << log.added();
    std::vector<int> expected;
    for (long i = 0; i < std::lround(node->selectedVideoTrack()->fps()); ++i)
        expected.push_back(static_cast<int>((row.shown + i) % 100));
    EXPECT_EQ(storedFrameNumbers(node->outputName()), expected) << "the frames' numbers, in order";
}

INSTANTIATE_TEST_SUITE_P(Counters, TrimInsideAFrame, ::testing::ValuesIn(kFrameTrimCases),
                         [](const ::testing::TestParamInfo<FrameTrimCase>& info) { return info.param.name; });
