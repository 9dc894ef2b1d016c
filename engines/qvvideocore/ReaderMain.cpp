// qvvideocore-reader: reads one title of a DVD for the disc engine and writes its packs, as they
// are, to the engine's pipe. libdvdread and libdvdnav trust what they read, so a damaged disc may
// crash this process or make it ask for gigabytes: it limits itself first, and the engine treats
// its end as the end of the title.
#include <dvdnav/dvdnav.h>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "ReaderProtocol.h"
#include "TitleDescription.h"
#include "TitleReader.h"
#include "shared/processLimits/ProcessLimits.h"

namespace {

using namespace qvvideocore;

constexpr ProcessLimits kLimits{
    .seconds = 0,  // a title plays as slowly as its encoder takes it
    .processorSeconds = 3600,
    .additionalBytes = 512ull << 20,
};

constexpr int kSectorsPerRead = 64;

int fail(int status, const std::string& message) {
    std::fprintf(stderr, "%s\n", message.c_str());
    return status;
}

bool writeAll(int descriptor, const std::uint8_t* bytes, std::size_t size) {
    while (size > 0) {
        const ssize_t count = ::write(descriptor, bytes, size);
        if (count < 0 && errno == EINTR) continue;
        if (count <= 0) return false;
        bytes += count;
        size -= static_cast<std::size_t>(count);
    }
    return true;
}

// The stream of a pack's packet, as the title's facts number it: the substream of private stream
// 1 (sound from 0x80, subpictures 0x20 to 0x3F), else the packet's own stream (MPEG sound 0xC0 to
// 0xDF, pictures, padding); -1 for anything else.
int packStream(const std::uint8_t* pack) {
    if (pack[0] != 0 || pack[1] != 0 || pack[2] != 1 || pack[3] != 0xBA) return -1;
    const int pes = 14 + (pack[13] & 0x07);
    if (pes + 9 >= iforead::kSectorSize || pack[pes] != 0 || pack[pes + 1] != 0 || pack[pes + 2] != 1)
        return -1;
    if (pack[pes + 3] != 0xBD) return pack[pes + 3];
    const int substream = pes + 9 + pack[pes + 8];
    return substream < iforead::kSectorSize ? pack[substream] : -1;
}

bool isSubpicturePack(const std::uint8_t* pack) {
    const int stream = packStream(pack);
    return stream >= 0x20 && stream <= 0x3F;
}

// A title set lists its sounds for all of its titles, and a title made without sound lists them
// all the same: ffmpeg then finds no such stream and the conversion fails. Those that the title's
// packs do not carry where ffmpeg looks for them are marked as not played, as a disc marks the
// sounds a title leaves out, so that the title converts without them. A title that cannot be read
// or is scrambled keeps its list: playing it says what is wrong.
void markSoundsNotCarried(iforead::TitleReader& title, iforead::TitlePlayback& facts) {
    std::set<int> missing;
    for (const iforead::TitleAudio& audio : facts.audio)
        if (audio.streamID != 0) missing.insert(audio.streamID);
    std::vector<std::uint8_t> buffer(kSectorsPerRead * iforead::kSectorSize);
    for (long long looked = 0; !missing.empty() && looked < kProbedBytes;) {
        const int count = title.read(buffer.data(), kSectorsPerRead);
        if (count < 0) return;
        if (count == 0) break;
        for (int i = 0; i < count; ++i) {
            const std::uint8_t* pack = buffer.data() + static_cast<std::ptrdiff_t>(i) * iforead::kSectorSize;
            if (iforead::isScrambledPack(pack)) return;
            missing.erase(packStream(pack));
        }
        looked += static_cast<long long>(count) * iforead::kSectorSize;
    }
    for (iforead::TitleAudio& audio : facts.audio)
        if (missing.count(audio.streamID) != 0) audio.streamID = 0;
}

// Writes the title's packs to the encoder, each checked for scrambling first. A disc multiplexes
// a subpicture well after the pictures it belongs to; ffmpeg lays a subpicture over the pictures
// that come after it is read, so subpicture packs are moved ahead of the last kLookAhead packs.
class PackWriter {
public:
    explicit PackWriter(int output) : output_(output) {}

    int write(const std::uint8_t* packs, int count) {
        for (int i = 0; i < count; ++i) {
            const std::uint8_t* pack = packs + static_cast<std::ptrdiff_t>(i) * iforead::kSectorSize;
            if (iforead::isScrambledPack(pack)) return fail(kReaderEncrypted, kEncryptedMessage);
            if (isSubpicturePack(pack)) {
                if (!writeAll(output_, pack, iforead::kSectorSize)) return kReaderOutputClosed;
                continue;
            }
            waiting_.insert(waiting_.end(), pack, pack + iforead::kSectorSize);
            if (waiting_.size() >= kLookAhead * iforead::kSectorSize && !flush(kLookAhead / 2))
                return kReaderOutputClosed;
        }
        return kReaderDone;
    }

    int finish() { return flush(waiting_.size() / iforead::kSectorSize) ? kReaderDone : kReaderOutputClosed; }

private:
    static constexpr std::size_t kLookAhead = 512;

    bool flush(std::size_t packs) {
        const std::size_t bytes = packs * iforead::kSectorSize;
        if (!writeAll(output_, waiting_.data(), bytes)) return false;
        waiting_.erase(waiting_.begin(), waiting_.begin() + static_cast<std::ptrdiff_t>(bytes));
        return true;
    }

    int output_;
    std::vector<std::uint8_t> waiting_;
};

int play(iforead::TitleReader& title, std::size_t firstCell, PackWriter& writer, int titleNumber) {
    title.seekToCell(firstCell);
    std::vector<std::uint8_t> buffer(kSectorsPerRead * iforead::kSectorSize);
    for (;;) {
        const int count = title.read(buffer.data(), kSectorsPerRead);
        if (count == 0) return writer.finish();
        if (count < 0)
            return fail(kReaderReadFailed, "The disc could not be read to the end of title " +
                                               std::to_string(titleNumber) +
                                               ": it may be damaged or cut short.");
        if (int status = writer.write(buffer.data(), count); status != kReaderDone) return status;
    }
}

void quietLog(void*, dvdnav_logger_level_t, const char*, va_list) {}

// Plays the title through the disc's navigation until it leaves the title. A title that loops
// back on itself would play forever, so no more than twice its packs are read.
int navigate(const std::string& source, int titleNumber, const iforead::TitlePlayback& facts,
             PackWriter& writer) {
    const dvdnav_logger_cb logger = {quietLog};
    dvdnav_t* nav = nullptr;
    if (dvdnav_open2(&nav, nullptr, &logger, source.c_str()) != DVDNAV_STATUS_OK)
        return fail(kReaderUnreadable, "No DVD-Video can be read at " + source + ".");
    struct Closer {
        dvdnav_t* nav;
        ~Closer() { dvdnav_close(nav); }
    } closer{nav};
    dvdnav_set_readahead_flag(nav, 1);
    dvdnav_set_PGC_positioning_flag(nav, 1);
    if (dvdnav_title_play(nav, titleNumber) != DVDNAV_STATUS_OK)
        return fail(kReaderUnreadable,
                    "The disc's navigation cannot play title " + std::to_string(titleNumber) + ".");
    std::uint64_t budget = 0;
    for (const iforead::TitleCell& cell : facts.cells)
        budget += 2ull * (cell.lastSector - cell.firstSector + 1);
    std::uint8_t block[DVD_VIDEO_LB_LEN];
    for (std::uint64_t read = 0; read < budget + 64;) {
        int event = 0, length = 0;
        if (dvdnav_get_next_block(nav, block, &event, &length) != DVDNAV_STATUS_OK)
            return fail(kReaderReadFailed, "The disc could not be read to the end of title " +
                                               std::to_string(titleNumber) + ": " +
                                               dvdnav_err_to_string(nav));
        int32_t current = 0, part = 0;
        switch (event) {
            case DVDNAV_BLOCK_OK:
                if (dvdnav_current_title_info(nav, &current, &part) != DVDNAV_STATUS_OK ||
                    current != titleNumber)
                    return writer.finish();
                if (int status = writer.write(block, 1); status != kReaderDone) return status;
                ++read;
                break;
            case DVDNAV_STILL_FRAME:
                dvdnav_still_skip(nav);
                break;
            case DVDNAV_WAIT:
                dvdnav_wait_skip(nav);
                break;
            case DVDNAV_STOP:
                return writer.finish();
            default:
                break;
        }
    }
    return writer.finish();
}

bool readNumber(const char* text, int& number) {
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    if (end == text || *end != '\0' || value < 0 || value > 100000) return false;
    number = static_cast<int>(value);
    return true;
}

int openOutput(const char* path) {
    int descriptor;
    do descriptor = ::open(path, O_WRONLY | O_CLOEXEC);
    while (descriptor < 0 && errno == EINTR);
    return descriptor;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string usage =
        std::string("usage: ") + kReaderProgram +
        " describe SOURCE TITLE | play SOURCE TITLE CELL OUTPUT | navigate SOURCE TITLE OUTPUT";
    if (argc < 4) return fail(kReaderWrongCall, usage);
    const std::string mode = argv[1], source = argv[2];
    int titleNumber = 0, cell = 0;
    const bool called = readNumber(argv[3], titleNumber) &&
                        ((mode == "describe" && argc == 4) || (mode == "navigate" && argc == 5) ||
                         (mode == "play" && argc == 6 && readNumber(argv[4], cell)));
    if (!called) return fail(kReaderWrongCall, usage);

    std::string error;
    if (!applyProcessLimits(kLimits, error)) return fail(kReaderUnlimited, "qvvideocore-reader: " + error);
    // A closed pipe shows as a failed write, which ends the reading quietly.
    signal(SIGPIPE, SIG_IGN);

    std::unique_ptr<iforead::TitleReader> title = iforead::TitleReader::open(source, titleNumber, error);
    if (!title) return fail(kReaderUnreadable, error);
    if (mode == "describe") {
        iforead::TitlePlayback facts = title->playback();
        markSoundsNotCarried(*title, facts);
        const std::string text = encodeTitle(facts);
        return writeAll(STDOUT_FILENO, reinterpret_cast<const std::uint8_t*>(text.data()), text.size())
                   ? kReaderDone
                   : kReaderOutputClosed;
    }
    const int output = openOutput(argv[argc - 1]);
    if (output < 0) return kReaderOutputClosed;
    PackWriter writer(output);
    const int status = mode == "play" ? play(*title, static_cast<std::size_t>(cell), writer, titleNumber)
                                      : navigate(source, titleNumber, title->playback(), writer);
    ::close(output);
    return status;
}
