// The ffmpeg command for one run: the title's stream (or the files of a join) in, the old
// options in ffmpeg's spelling, the output out. Pure and thread-safe.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "DiscArguments.h"
#include "JoinedSound.h"
#include "TitleReader.h"

namespace qvvideocore {

struct CommandInput {
    std::string path;  // the title's packs, or a concat list of the files to join
    const iforead::TitlePlayback* title = nullptr;  // null for a join
    double skippedSeconds = 0;                      // of the title, before the first pack that arrives
    std::string outputPath;                         // where ffmpeg writes (a temporary name, or /dev/null)
    double runLength = 0;                           // seconds; the vector's -endpos wins
    bool safeMode = false;
    // For a join: a concat list whose files end where the next one starts, for the sound (the
    // picture then comes from `path`); empty to take the sound from `path` too.
    std::string soundPath;
    // For a join of merged titles ("-joinedsound"): each title's own sound, in order, in place of
    // `soundPath`; none when no title has sound.
    std::vector<JoinedSoundPiece> joinedSounds;
};

struct Command {
    std::vector<std::string> arguments;  // after the program name
    double videoLength = 0;              // seconds the run converts; 0 when unknown
};

std::optional<Command> buildCommand(const DiscJob& job, const CommandInput& input, std::string& error);

// The "-info" tags as ffmpeg's "-metadata" options under the names containers know; blank tags and
// unknown names are left out.
std::vector<std::string> tagMetadata(const std::vector<std::pair<std::string, std::string>>& tags);

// The title's subpicture palette in the spelling of ffmpeg's DVD subtitle decoder and encoder:
// sixteen RGB colours in hex, comma-separated.
std::string paletteText(const iforead::TitlePlayback& title);

// The title's audio stream at `position` as ffmpeg's program-stream demuxer numbers it.
int demuxerAudioID(int dvdStreamID);
// Two-letter language codes as the three-letter ones that MP4 and Matroska want.
std::string threeLetterLanguage(const std::string& code);

}  // namespace qvvideocore
