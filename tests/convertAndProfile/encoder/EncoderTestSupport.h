// Helpers of the conversion pipeline tests: nodes made from the converter fixture media by the
// file loader, profiles from the shipped catalogue, the output folder in the settings, a converter
// paced at the speed of its input, the log, and ffprobe's view of an output.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "EngineTestSupport.h"
#include "convertAndProfile/encoder/DNConvertFailure.h"
#include "convertAndProfile/encoder/DNDAZuruzivAdapter.h"
#include "convertAndProfile/profiles/DNProfile.h"
#include "model/DNFileGroupNode.h"
#include "model/DNFileNode.h"

namespace encoder_test {

using dazuruziv::testing::media;
using dazuruziv::testing::probe;
using dazuruziv::testing::streamOf;

// The main window's safe mode, on or off, for the conversions made while it lives; off again
// after it.
class SafeModeSetting {
public:
    explicit SafeModeSetting(bool on);
    ~SafeModeSetting();
    SafeModeSetting(const SafeModeSetting&) = delete;
    SafeModeSetting& operator=(const SafeModeSetting&) = delete;
};

// Counts the events a conversion sends to its caller.
struct EventCounter {
    std::atomic<int> started{0};
    std::atomic<int> other{0};

    static void callback(void* owner, std::int32_t code) {
        auto* counter = static_cast<EventCounter*>(owner);
        if (counter == nullptr) return;
        (code == DNConvertEventStarted ? counter->started : counter->other)++;
    }
};

// One item through the conversion manager on a thread of its own, as a batch converts it.
class BackgroundConversion {
public:
    BackgroundConversion(std::shared_ptr<NXBasicMediaNode> node, std::int32_t titleIndex,
                         EventCounter* events);
    ~BackgroundConversion();
    BackgroundConversion(const BackgroundConversion&) = delete;
    BackgroundConversion& operator=(const BackgroundConversion&) = delete;

    bool done() const { return done_; }
    // Runs the main loop until the item is done or the seconds have passed; whether it is done.
    bool finish(double seconds);
    // The manager's result, once done.
    std::int32_t result() const { return result_; }

private:
    std::atomic<bool> done_{false};
    std::atomic<std::int32_t> result_{-100};
    std::thread worker_;
};

// What a stopped item leaves: no failure, no run after the one stopped, nothing in the output
// folder nor in the temporary folder under the members' prefix.
void expectStoppedWithNothingLeft(std::int32_t result, const EventCounter& events, int runsBegun,
                                  const std::string& outputFolder, const std::string& memberPrefix);

// A profile of the shipped catalogue by file name ("MP4_H264_profile").
std::shared_ptr<DNProfile> catalogueProfile(const std::string& name);
// File names of every file profile of the catalogue; known before the bundle is, when the test
// cases are listed.
std::vector<std::string> catalogueFileProfileNames();
// The same of the profiles that write sound alone.
std::vector<std::string> catalogueSoundOnlyProfileNames();

// A node for the fixture file as the file loader makes it, with the profile and an output name.
std::shared_ptr<DNFileNode> fileNodeOf(const std::string& mediaName,
                                       const std::shared_ptr<DNProfile>& profile,
                                       const std::string& outputName);
// A node for any file, with one 160x120 video track of the given length and one audio track,
// as the loader would describe it; for files the loader itself refuses.
std::shared_ptr<DNFileNode> describedNode(const std::string& path, float duration,
                                          const std::shared_ptr<DNProfile>& profile);
std::shared_ptr<DNFileGroupNode> groupOf(const std::vector<std::shared_ptr<DNFileNode>>& members,
                                         const std::shared_ptr<DNProfile>& profile,
                                         const std::string& outputName);

// The first picture and sound of a file as the converter decodes them together, coded anew (MPEG-2
// and PCM, which adds no lead-in, in Matroska) on the converter's clock: where the file's clock
// jumps (recordings joined end to end, a lost signal), it runs on through each jump, as the file
// plays. Made in a folder of its own.
std::string continuousCopyOf(const std::string& path);

// What ffprobe reads of the packets of one stream ("v:0", "a:0") of a file, on their presentation
// times, or their decoding times when some packet has none: from the first packet's start to the
// last one's end, where the first one starts, and the shortest and longest steps between the
// starts in order; no packets when there is no such stream.
struct StreamTiming {
    int packets = 0;
    double seconds = 0;
    double start = 0;
    double shortestStep = 0, longestStep = 0;
};
StreamTiming timingOf(const std::string& path, const char* stream);
// The same for the first picture stream and the first sound stream, from one ffprobe run.
struct PictureAndSoundTiming {
    StreamTiming picture, sound;
};
PictureAndSoundTiming pictureAndSoundTimingOf(const std::string& path);

// Where each of the tones sounds in the first sound stream of a file, decoded in order as a
// player plays it, in seconds from the first picture's start: for each frequency, from the first
// to the last 20 ms window in which its level reaches half its loudest (-1 when it never sounds).
struct ToneSpan {
    double begins = -1, ends = -1;
};
std::vector<ToneSpan> toneSpansOf(const std::string& path, const std::vector<double>& frequencies);

// A tone a joined file should hold: its frequency, where it should begin and end (in seconds from
// the first picture's start), whether its end is checked (a member's own sound may end before its
// picture), and what it belongs to, for the failure messages ("member 2").
struct ExpectedTone {
    double hertz;
    double begins, ends;
    bool checksEnd;
    std::string owner;
};
// Each tone, decoded in order, sounds where it is expected, every one moved by the same lead-in:
// the sound coder's own, which a container without a record of it keeps, no more than
// `leadInTolerance`; each tone within `toneTolerance` of it. The lead-in is read at the first tone
// expected after the file's start (a decoder may drop the very start). A join that kept each
// member's lead-in and last block puts every member later than the one before. The spans heard,
// for checks of the caller's own.
std::vector<ToneSpan> expectTonesWhereExpected(const std::string& path, const std::vector<ExpectedTone>& tones,
                                               double leadInTolerance, double toneTolerance);

// Every pause in the times of the first sound stream of a file, decoded as a player plays it:
// where a block starts more than 5 ms after the sound decoded before it ends, and the blocks after
// it stay that late ("0.092 s at 1.021 s"), joined by "; "; empty when none.
std::string soundTimestampPauses(const std::string& path);
// Every stretch of at least 5 ms inside the first sound stream, decoded in order as a player
// plays it, where the sound falls silent between two sounding parts ("0.023 s at 1.001 s"),
// joined by "; "; empty when none. A coder's silent lead-in and its last block are no such
// stretch.
std::string silencesInsideTheSound(const std::string& path);

// The first packet, in the file's order, whose decoding time is not after that of the packet
// of its stream before it ("stream 1 packet 95: 4.010000 after 4.031000"); empty when every
// stream's decoding times run forward. Packets without a decoding time are passed over.
std::string decodingTimeNotForward(const std::string& path);
// What ffmpeg reports at the level "error" while it decodes the whole file, and whether it
// failed.
std::string decodingErrors(const std::string& path);
// Pixels brighter than mid-grey in every picture of a file (a picture or a movie), in grey.
int brightPixels(const std::string& path);

// A fresh folder that the settings name as the output folder.
std::string useNewOutputFolder();
// Names of the entries of a folder (none when it is missing).
std::vector<std::string> entriesOf(const std::string& folder);
// Entries of the user's temporary folder whose names begin with the prefix.
std::vector<std::string> temporaryEntries(const std::string& prefix);

// While it lives, the engine runs a converter that reads its input no faster than it plays, so
// that a run of a few seconds of media lasts those seconds and can be watched or stopped.
class PacedConverter {
public:
    PacedConverter();
    ~PacedConverter();
    PacedConverter(const PacedConverter&) = delete;
    PacedConverter& operator=(const PacedConverter&) = delete;
};

// What the log holds from now on.
class LogWatch {
public:
    LogWatch();
    std::string added() const;

private:
    std::size_t start_ = 0;
};

// Runs the main loop until the predicate holds or the seconds have passed.
bool runMainLoopUntil(const std::function<bool()>& predicate, double seconds);

}  // namespace encoder_test

// Failures in test messages.
inline void PrintTo(const DNConvertFailure& failure, std::ostream* out) {
    *out << "{\"" << failure.reason << "\", \"" << failure.detail << "\"}";
}
