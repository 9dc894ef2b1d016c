// The reading itself. A read opens the DVD, reads the video manager's title table and the
// information file of every title set that a title lives in, and copies what the program needs
// into plain records. A title set whose information file (and its backup) cannot be read makes
// the whole read fail: the program numbers titles by their position, so leaving one out would send
// every later title to the wrong place on the disc.
#include "IfoReader.h"

#include <dvdread/dvd_reader.h>
#include <dvdread/ifo_read.h>
#include <dvdread/ifo_types.h>

#include <sys/stat.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "IfoRecords.h"
#include "IfoTitleFacts.h"

namespace iforead {

namespace {

void logMessageV(IFODebugLogFunction log, const char* format, va_list arguments) {
    if (!log) return;
    char text[1024];
    std::vsnprintf(text, sizeof text, format, arguments);
    // vsnprintf cuts a longer message to fit and still terminates it. Trailing line ends are then
    // stripped, since the receiver gets one message per call.
    std::size_t length = std::strlen(text);
    while (length > 0 && (text[length - 1] == '\n' || text[length - 1] == '\r')) text[--length] = '\0';
    log(text);
}

void logMessage(IFODebugLogFunction log, const char* format, ...) __attribute__((format(printf, 2, 3)));

void logMessage(IFODebugLogFunction log, const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    logMessageV(log, format, arguments);
    va_end(arguments);
}

// Every message of the library goes to our receiver (handed over as the library's private
// pointer), so nothing reaches the standard error stream.
void libraryLog(void* receiver, dvd_logger_level_t level, const char* format, va_list arguments) {
    if (level == DVD_LOGGER_LEVEL_DEBUG) return;
    // The receiver is the log function itself, cast to a plain pointer where read opens the DVD,
    // so this cast must stay its exact reverse.
    logMessageV(reinterpret_cast<IFODebugLogFunction>(receiver), format, arguments);
}

const dvd_logger_cb libraryLogger = {libraryLog};

struct ReaderCloser {
    void operator()(dvd_reader_t* reader) const { DVDClose(reader); }
};
struct IfoCloser {
    void operator()(ifo_handle_t* ifo) const { ifoClose(ifo); }
};
using Reader = std::unique_ptr<dvd_reader_t, ReaderCloser>;
using Ifo = std::unique_ptr<ifo_handle_t, IfoCloser>;

}  // namespace

// Each half of the byte is one decimal digit: 0x59 gives 5 * 10 + 9 = 59. Digits above 9 are not
// rejected, so 0x0f gives 15.
int fromBCD(std::uint8_t value) {
    return (value >> 4) * 10 + (value & 0x0f);
}

int pictureSizeCode(const video_attr_t& video) {
    // The library hands the second byte's bits on by its own names: 4 as bit_rate, 3 and 2 as
    // picture_size.
    return (video.bit_rate << 1) | (video.picture_size >> 1);
}

// Frames in one second for a frame-rate code; 1 is 25 frames per second, 3 is 29.97 (counted as 30).
int framesPerSecond(int rateCode) {
    // Every code but 3 counts as 25, so the result is never 0 and fillPlayingTime can divide by
    // it.
    return rateCode == 3 ? 30 : 25;
}

// Unpacks two letters from one number, high byte first: 0x656e becomes "en". The cleared target
// supplies the terminating zero, so size must be at least 3. An absent or zero code leaves an
// empty string.
void copyLanguage(std::uint16_t code, bool present, char* target, std::size_t size) {
    std::memset(target, 0, size);
    if (!present || code == 0) return;
    target[0] = static_cast<char>(code >> 8);
    target[1] = static_cast<char>(code & 0xff);
}

// Each format has its own base, to which the stream's number is added: format 6, number 1 gives
// 0x89. The caller masks the number to 0 to 7, which keeps the ranges from 0x80 and 0x88 apart.
int audioStreamID(int format, int number) {
    switch (format) {
        case 0:
            return 0x80 + number;
        case 6:
            return 0x88 + number;
        case 4:
            return 0xA0 + number;
        case 2:
        case 3:
            return 0xC0 + number;
        default:
            return 0x80 + number;
    }
}

// The program chains a title plays, in the order of its parts, each once.
std::vector<pgc_t*> titleProgramChains(const ifo_handle_t& vts, int titleInSet) {
    // The pointers returned belong to vts and are valid only while it stays open. Missing tables
    // or a title number outside the set give an empty list, which callers must accept.
    std::vector<pgc_t*> chains;
    if (!vts.vts_ptt_srpt || !vts.vts_pgcit) return chains;
    if (titleInSet < 1 || titleInSet > vts.vts_ptt_srpt->nr_of_srpts) return chains;
    const ttu_t& unit = vts.vts_ptt_srpt->title[titleInSet - 1];
    std::vector<int> seen;
    for (int part = 0; part < unit.nr_of_ptts; ++part) {
        int number = unit.ptt[part].pgcn;
        // Chain numbers come from the disc and count from 1, so they are checked before they index
        // the table; a bad one skips only its part.
        if (number < 1 || number > vts.vts_pgcit->nr_of_pgci_srp) continue;
        // Several parts usually share a chain, and counting it again would inflate the playing
        // time: parts in chains 1, 1, 2, 1 give chains 1 and 2.
        bool repeated = false;
        for (int known : seen) repeated = repeated || known == number;
        if (repeated) continue;
        seen.push_back(number);
        if (pgc_t* chain = vts.vts_pgcit->pgci_srp[number - 1].pgc) chains.push_back(chain);
    }
    return chains;
}

void fillPlayingTime(const std::vector<pgc_t*>& chains, IFOTitle& title) {
    // The top two bits of frame_u hold the rate code and the lower six the frame count in BCD. The
    // first chain's code is used for the whole title; without chains it is 1 and the time is zero.
    int rate = chains.empty() ? 1 : (chains.front()->playback_time.frame_u >> 6) & 0x03;
    long long perSecond = framesPerSecond(rate);
    // Summing in frames lets leftover frames carry into seconds: at 30 per second, 10 s 20 frames
    // plus 5 s 15 frames is 320 + 165 = 485 frames, or 16 s 5 frames.
    long long total = 0;
    for (const pgc_t* chain : chains) {
        const dvd_time_t& time = chain->playback_time;
        long long seconds = fromBCD(time.hour) * 3600LL + fromBCD(time.minute) * 60LL + fromBCD(time.second);
        total += seconds * perSecond + fromBCD(time.frame_u & 0x3f);
    }
    long long seconds = total / perSecond;
    title.hours = static_cast<int32_t>(seconds / 3600);
    title.minutes = static_cast<int32_t>(seconds / 60 % 60);
    title.seconds = static_cast<int32_t>(seconds % 60);
    title.frames = static_cast<uint32_t>(total % perSecond);
    title.frameRate = rate;
}

// Needs vts.vtsi_mat, which read checks before calling. The attributes describe the whole title
// set, while the stream IDs come from the given chain; with a null chain all IDs are 0.
void fillStreams(const ifo_handle_t& vts, const pgc_t* chain, IFOTitle& title) {
    const vtsi_mat_t& attributes = *vts.vtsi_mat;
    title.videoCount = 1;
    title.video = allocateRecords<IFOVideoStream>(1);
    const video_attr_t& video = attributes.vts_video_attr;
    title.video[0] = IFOVideoStream{video.mpeg_version, video.video_format, video.display_aspect_ratio,
                                    pictureSizeCode(video)};

    std::size_t audioCount = attributes.nr_of_vts_audio_streams;
    // The count comes from the disc, so it is capped before it sizes the records and bounds the
    // loop over the attribute and control arrays.
    if (audioCount > kMaximumAudioStreams) audioCount = kMaximumAudioStreams;
    title.audioCount = static_cast<uint32_t>(audioCount);
    title.audio = allocateRecords<IFOAudioStream>(audioCount);
    for (std::size_t i = 0; i < audioCount; ++i) {
        const audio_attr_t& audio = attributes.vts_audio_attr[i];
        IFOAudioStream& stream = title.audio[i];
        stream.format = audio.audio_format;
        // The disc stores the channel count less one.
        stream.channels = audio.channels + 1;
        copyLanguage(audio.lang_code, audio.lang_type == 1, stream.language, sizeof stream.language);
        std::uint16_t control = chain ? chain->audio_control[i] : 0;
        // The top bit says that the chain uses this stream, and bits 8 to 10 hold its number:
        // control 0x8200 with format 0 gives 0x82. An ID of 0 marks a stream the chain does not
        // use.
        stream.streamID = (control & 0x8000) ? audioStreamID(audio.audio_format, (control >> 8) & 0x07) : 0;
    }

    std::size_t subpictureCount = attributes.nr_of_vts_subp_streams;
    if (subpictureCount > kMaximumSubpictureStreams) subpictureCount = kMaximumSubpictureStreams;
    title.subpictureCount = static_cast<uint32_t>(subpictureCount);
    title.subpictures = allocateRecords<IFOSubpictureStream>(subpictureCount);
    for (std::size_t i = 0; i < subpictureCount; ++i) {
        const subp_attr_t& subpicture = attributes.vts_subp_attr[i];
        IFOSubpictureStream& stream = title.subpictures[i];
        copyLanguage(subpicture.lang_code, subpicture.type == 1, stream.language, sizeof stream.language);
        std::uint32_t control = chain ? chain->subp_control[i] : 0;
        // Same scheme in 32 bits, with the number in bits 24 to 28: 0x83000000 gives 0x20 + 3 =
        // 0x23.
        stream.streamID = (control & 0x80000000u) ? 0x20 + static_cast<int32_t>((control >> 24) & 0x1f) : 0;
    }
}

namespace {

IFODVDInfo* read(const char* path, IFODebugLogFunction log) {
    // The library would report a missing path on the standard error stream and keep its context.
    struct stat facts;
    if (stat(path, &facts) != 0) {
        logMessage(log, "iforead: nothing at %s", path);
        return nullptr;
    }
    // Declared before manager and sets, so that it is destroyed after them: the information files
    // must be closed before the reader they were opened from.
    Reader reader(DVDOpen2(reinterpret_cast<void*>(log), &libraryLogger, path));
    if (!reader) {
        logMessage(log, "iforead: cannot open a DVD at %s", path);
        return nullptr;
    }
    Ifo manager(ifoOpen(reader.get(), 0));
    if (!manager || !manager->tt_srpt || !manager->vmgi_mat) {
        logMessage(log, "iforead: no readable VIDEO_TS.IFO at %s", path);
        return nullptr;
    }
    // A reference into manager's data, so manager must stay open throughout the loop.
    const tt_srpt_t& table = *manager->tt_srpt;
    int titleSets = manager->vmgi_mat->vmg_nr_of_title_sets;

    // Keeps each title set's file open after its first use, so titles sharing a set read it once
    // and the chain pointers stay valid.
    std::map<int, Ifo> sets;
    auto info = std::make_unique<IFODVDInfo>();
    info->titleCount = table.nr_of_srpts;
    std::unique_ptr<IFOTitle[]> titles(allocateRecords<IFOTitle>(table.nr_of_srpts));
    for (int i = 0; i < table.nr_of_srpts; ++i) {
        const title_info_t& entry = table.title[i];
        int setNumber = entry.title_set_nr;
        if (setNumber < 1 || setNumber > titleSets) {
            logMessage(log, "iforead: title %d names title set %d of %d", i + 1, setNumber, titleSets);
            // The smart pointer frees only the array, so what the finished titles own is released
            // first. Title i itself has not been filled yet.
            for (int made = 0; made < i; ++made) releaseTitle(titles[made]);
            return nullptr;
        }
        auto found = sets.find(setNumber);
        if (found == sets.end()) {
            Ifo set(ifoOpen(reader.get(), setNumber));
            if (!set || !set->vtsi_mat) {
                logMessage(log, "iforead: no readable VTS_%02d_0.IFO at %s", setNumber, path);
                for (int made = 0; made < i; ++made) releaseTitle(titles[made]);
                return nullptr;
            }
            found = sets.emplace(setNumber, std::move(set)).first;
        }
        const ifo_handle_t& vts = *found->second;
        IFOTitle& title = titles[i];
        title.titleSet = setNumber;
        title.chapters = entry.nr_of_ptts;
        // vts_ttn is the title's number within its set, not its position in the disc's table.
        std::vector<pgc_t*> chains = titleProgramChains(vts, entry.vts_ttn);
        fillPlayingTime(chains, title);
        fillStreams(vts, chains.empty() ? nullptr : chains.front(), title);
        title.isMainTitle = 0;
    }
    // Ownership passes to info only after the last failure return; from here releaseDVDInfo is
    // what frees the whole record.
    info->titles = titles.release();
    logMessage(log, "iforead: %u titles at %s", info->titleCount, path);
    return info.release();
}

}  // namespace

// Returns a record that the caller must hand to releaseDVDInfo, or null on failure. Running out of
// memory is caught here and also becomes null, so that exception does not reach the caller.
IFODVDInfo* readDVDStructure(const char* path, IFODebugLogFunction log) {
    if (!path || !*path) return nullptr;
    try {
        return read(path, log);
    } catch (const std::bad_alloc&) {
        logMessage(log, "iforead: out of memory reading %s", path);
        return nullptr;
    }
}

}  // namespace iforead
