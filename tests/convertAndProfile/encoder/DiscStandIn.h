// The disc engine as the conversion tests see it: the stand-in library (QVEncoderStandIn.cpp) put
// in the adapter's place and scripted through its StandIn_ functions, and DVD nodes to convert.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "convertAndProfile/profiles/DNProfile.h"
#include "model/DNDVDNode.h"
#include "platform/foundation/DynamicLibrary.h"
#include "qvvideocore.h"
#include "support/DVDNodes.h"

namespace encoder_test {

class DiscStandIn {
public:
    // Makes the adapter load the stand-in (or the library at the path) from now on, and resets
    // the script: every run succeeds at once.
    explicit DiscStandIn(const std::string& path = QV_STANDIN_LIBRARY);

    void report(QVEncodeProgress progress);
    // What runs end with from now on; a run whose arguments hold `onlyWith` alone, when given.
    void finish(int result, const std::string& lastError, const std::string& onlyWith = {});
    void holdUntilStopped(bool hold);
    bool converting();
    int progressCalls();
    int configOption();
    int runLength();
    bool hasLogFunction();
    bool hasEventFunction();
    // The arguments of the last run, a blank between each two.
    std::string arguments();

private:
    template <class Function>
    Function entry(const char* name);

    platform::DynamicLibrary library_;
};

// The tiny test DVD's folder (the one holding VIDEO_TS), made on the first call.
std::string dvdFixtureFolder();
// The NTSC test DVD of a video title and a film title (make-dvd-fixture.sh --mixed-rates).
std::string mixedRatesDVDFolder();
// The test DVD of three one-second titles, each with tones of its own (make-dvd-fixture.sh
// --bilingual): 400, 500 and 600 Hz in its first (AC-3) sound track.
std::string bilingualDVDFolder();
// The test DVD whose title 1 (1 s) was made without sound and title 2 (1 s) has a 440 Hz tone in
// its AC-3 track, which the disc lists for both (make-dvd-fixture.sh --silent-title).
std::string silentTitleDVDFolder();
// The test DVD whose first title lasts a minute (make-dvd-fixture.sh --long-title 60): long enough to
// be stopped in its middle.
std::string longTitleDVDFolder();

// The test DVD of one 3 s title ("pal": 352x288 at 25 frames a second; "ntsc": 352x240 at
// 30000/1001) that flashes white with a 1 kHz beep at 1 s and 2 s (make-dvd-fixture.sh --flash-beep).
std::string flashBeepDVDFolder(const std::string& standard);

// A DVD profile of the shipped catalogue by file name ("DVD_PCGen_MP4_MPEG4_profile").
std::shared_ptr<DNProfile> catalogueDVDProfile(const std::string& name);
using vantrel::testing::dvdNodeOf;

}  // namespace encoder_test
