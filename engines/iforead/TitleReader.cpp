/*
 * Opens one title of a DVD through libdvdread and hands out its sectors in playing order. open()
 * goes from the disc's title table to the title set and its program chains, and flattens their
 * cells into one list of sector ranges with durations and chapter marks. read() walks that list,
 * with cell_ and sector_ as the position that seekToCell() sets. The library's handles live in
 * Disc, so they are closed with the reader and also when open() gives up halfway.
 */
#include "TitleReader.h"

#include <dvdread/dvd_reader.h>
#include <dvdread/ifo_read.h>
#include <dvdread/ifo_types.h>

#include <sys/stat.h>

#include <cstdarg>

#include "IfoRecords.h"
#include "IfoTitleFacts.h"

namespace iforead {

namespace {

// The library's own messages would go to the standard error stream; the reader's caller words
// the failures itself.
void quietLog(void*, dvd_logger_level_t, const char*, va_list) {}
const dvd_logger_cb quietLogger = {quietLog};

// The top two bits of frame_u are the rate code and the lower six the frames in BCD. With 0xD2 the
// rate is 3 and the frames are 12, which adds 12 / 29.97, about 0.4 seconds.
double secondsOf(const dvd_time_t& time) {
    const int rate = (time.frame_u >> 6) & 0x03;
    return fromBCD(time.hour) * 3600.0 + fromBCD(time.minute) * 60.0 + fromBCD(time.second) +
           fromBCD(time.frame_u & 0x3f) / (rate == 3 ? 29.97 : 25.0);
}

// Cells of an angle block after its first belong to other angles.
bool isFirstAngle(const cell_playback_t& cell) {
    return cell.block_type != BLOCK_TYPE_ANGLE_BLOCK || cell.block_mode == BLOCK_MODE_FIRST_CELL;
}

void fillPicture(const video_attr_t& video, TitlePlayback& playback) {
    const bool pal = video.video_format == 1;
    static constexpr int widths[] = {720, 704, 352, 352};
    const int size = pictureSizeCode(video);
    playback.width = widths[size];
    playback.height = pal ? 576 : 480;
    // Size code 3 is the half-height picture: 288 lines for PAL, 240 otherwise.
    if (size == 3) playback.height /= 2;
    playback.displayAspect = video.display_aspect_ratio == 3 ? 16.0 / 9.0 : 4.0 / 3.0;
    playback.frameRate = pal ? 25.0 : 30000.0 / 1001.0;
}

// Uses the shared fillStreams on a temporary title, which starts zeroed and whose arrays have to
// be released by hand at the end.
void copyStreams(const ifo_handle_t& vts, const pgc_t& chain, TitlePlayback& playback) {
    IFOTitle title{};
    fillStreams(vts, &chain, title);
    for (uint32_t i = 0; i < title.audioCount; ++i) {
        const IFOAudioStream& stream = title.audio[i];
        playback.audio.push_back({stream.streamID, stream.format, stream.language, stream.channels});
    }
    for (uint32_t i = 0; i < title.subpictureCount; ++i)
        playback.subpictures.push_back({title.subpictures[i].streamID, title.subpictures[i].language});
    releaseTitle(title);
}

}  // namespace

struct TitleReader::Disc {
    dvd_reader_t* reader = nullptr;
    ifo_handle_t* manager = nullptr;
    ifo_handle_t* titleSet = nullptr;
    dvd_file_t* vobs = nullptr;

    // Closes in the reverse order of opening, the reader last because the other handles were
    // opened from it. A null member was not opened.
    ~Disc() {
        if (vobs) DVDCloseFile(vobs);
        if (titleSet) ifoClose(titleSet);
        if (manager) ifoClose(manager);
        if (reader) DVDClose(reader);
    }
};

TitleReader::TitleReader() : disc_(std::make_unique<Disc>()) {}
// Defined here, where Disc is a complete type, because the unique_ptr needs that to delete it.
TitleReader::~TitleReader() = default;

std::unique_ptr<TitleReader> TitleReader::open(const std::string& path, int titleNumber, std::string& error) {
    struct stat facts;
    if (stat(path.c_str(), &facts) != 0) {
        error = "There is no DVD at " + path + ".";
        return nullptr;
    }
    std::unique_ptr<TitleReader> title(new TitleReader());
    Disc& disc = *title->disc_;
    disc.reader = DVDOpen2(nullptr, &quietLogger, path.c_str());
    if (!disc.reader) {
        error = "No DVD-Video can be read at " + path + ".";
        return nullptr;
    }
    // Number 0 stands for VIDEO_TS.IFO, the file for the whole disc; title sets count from 1.
    disc.manager = ifoOpen(disc.reader, 0);
    if (!disc.manager || !disc.manager->tt_srpt || !disc.manager->vmgi_mat) {
        error = "The disc's information file VIDEO_TS.IFO is damaged or missing.";
        return nullptr;
    }
    const tt_srpt_t& table = *disc.manager->tt_srpt;
    if (titleNumber < 1 || titleNumber > table.nr_of_srpts) {
        error = "The disc has no title " + std::to_string(titleNumber) + " (it has " +
                std::to_string(table.nr_of_srpts) + ").";
        return nullptr;
    }
    const title_info_t& entry = table.title[titleNumber - 1];
    TitlePlayback& playback = title->playback_;
    playback.titleSet = entry.title_set_nr;
    // The number comes from the disc, so its range is tested before it is used; a 0 would open the
    // disc's own file again as if it were a title set.
    if (playback.titleSet < 1 || playback.titleSet > disc.manager->vmgi_mat->vmg_nr_of_title_sets ||
        !(disc.titleSet = ifoOpen(disc.reader, playback.titleSet)) || !disc.titleSet->vtsi_mat) {
        error = "The information file of title set " + std::to_string(playback.titleSet) +
                " is damaged or missing.";
        return nullptr;
    }
    const std::vector<pgc_t*> chains = titleProgramChains(*disc.titleSet, entry.vts_ttn);
    for (const pgc_t* chain : chains) {
        if (!chain->cell_playback) continue;
        // A chapter is a program of the chain; the map gives each program's first cell, from 1.
        std::vector<bool> chapterStarts(static_cast<std::size_t>(chain->nr_of_cells) + 1, false);
        // Entries that point outside the chain's cells are passed over. With a map of 1 and 4, the
        // marks 1 and 4 are set, which are the cells i = 0 and i = 3 in the loop below; mark 0
        // stays unused.
        for (int program = 0; chain->program_map && program < chain->nr_of_programs; ++program) {
            const int first = chain->program_map[program];
            if (first >= 1 && first <= chain->nr_of_cells)
                chapterStarts[static_cast<std::size_t>(first)] = true;
        }
        bool chapterPending = false;
        for (int i = 0; i < chain->nr_of_cells; ++i) {
            const cell_playback_t& cell = chain->cell_playback[i];
            // A chapter start stays pending until a cell is kept: when its own first cell is
            // skipped below, the next kept cell bears the mark. The first cell of each chain
            // starts a chapter even without a map.
            chapterPending = chapterPending || chapterStarts[static_cast<std::size_t>(i) + 1] || i == 0;
            if (!isFirstAngle(cell) || cell.last_sector < cell.first_sector) continue;
            const double seconds = secondsOf(cell.playback_time);
            playback.cells.push_back({cell.first_sector, cell.last_sector, seconds, chapterPending});
            chapterPending = false;
            playback.seconds += seconds;
        }
    }
    disc.vobs = DVDOpenFile(disc.reader, playback.titleSet, DVD_READ_TITLE_VOBS);
    // A cell in the list also proves that `chains` is not empty, which the uses of chains.front()
    // below rely on.
    if (playback.cells.empty() || !disc.vobs) {
        error = "Title " + std::to_string(titleNumber) + " has nothing to play.";
        return nullptr;
    }
    fillPicture(disc.titleSet->vtsi_mat->vts_video_attr, playback);
    copyStreams(*disc.titleSet, *chains.front(), playback);
    for (std::size_t i = 0; i < playback.palette.size(); ++i)
        playback.palette[i] = chains.front()->palette[i];
    title->seekToCell(0);
    return title;
}

// An index past the last cell is allowed and stands for the end of the title, where read() returns
// 0.
void TitleReader::seekToCell(std::size_t index) {
    cell_ = index;
    sector_ = index < playback_.cells.size() ? playback_.cells[index].firstSector : 0;
}

// Returns the number of sectors read, 0 at the end of the title or for a count that is not
// positive, and -1 when reading fails. A call does not cross into the next cell, so it may return
// fewer sectors than asked for although more follow.
int TitleReader::read(std::uint8_t* buffer, int count) {
    while (cell_ < playback_.cells.size() && sector_ > playback_.cells[cell_].lastSector)
        seekToCell(cell_ + 1);
    if (cell_ >= playback_.cells.size() || count <= 0) return 0;
    // Both ends of a cell belong to it: in a cell from 100 to 109 with sector_ at 105, 109 - 105 +
    // 1 = 5 sectors are left. A request for 256 is cut to 5, sector_ becomes 110, and the loop
    // above moves on at the next call.
    const std::uint32_t left = playback_.cells[cell_].lastSector - sector_ + 1;
    const int wanted = static_cast<int>(std::min<std::uint32_t>(left, static_cast<std::uint32_t>(count)));
    const ssize_t got =
        DVDReadBlocks(disc_->vobs, static_cast<int>(sector_), static_cast<std::size_t>(wanted), buffer);
    // At least one sector was asked for, so 0 is a failure too. The position then stays where it
    // was; a short read moves it only by what arrived.
    if (got <= 0) return -1;
    sector_ += static_cast<std::uint32_t>(got);
    return static_cast<int>(got);
}

// Looks only at the first packet of the pack. The buffer must hold at least 28 bytes, since the
// packet can start at 21 and its byte 6 is read.
bool isScrambledPack(const std::uint8_t* pack) {
    if (pack[0] != 0 || pack[1] != 0 || pack[2] != 1 || pack[3] != 0xBA || (pack[4] & 0xC0) != 0x40)
        return false;
    // The pack header takes 14 bytes plus the stuffing counted in the low three bits of byte 13:
    // 0xF8 puts the packet at 14, 0xFA at 16.
    const int pes = 14 + (pack[13] & 0x07);
    if (pack[pes] != 0 || pack[pes + 1] != 0 || pack[pes + 2] != 1) return false;
    const std::uint8_t stream = pack[pes + 3];
    // Private stream 1 (0xBD), audio (0xC0 to 0xDF) and video (0xE0 to 0xEF) have the scrambling
    // bits in byte 6. Padding (0xBE) and private stream 2 (0xBF) have no such header, so their
    // byte 6 would be misread.
    const bool payload = stream == 0xBD || (stream >= 0xC0 && stream <= 0xEF);
    // Bits 5 and 4 are the scrambling control, 00 meaning clear: 0x80 passes as clear, while 0x90
    // leaves 0x10 and counts as scrambled.
    return payload && (pack[pes + 6] & 0x30) != 0;
}

}  // namespace iforead
