// The DVD to MKV engine's vector, read into a job, and the ffmpeg command that carries it out on
// the title's facts. Pure and thread-safe.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "TitleReader.h"

namespace zerada2vuz {

struct MKVJob {
    std::string source;
    std::string output;
    int title = 0;  // from 1
    bool chapters = false;
    int videoKbps = 0;
    std::vector<int> audio;                                 // the title's sound tracks, from 1
    std::vector<int> subtitles;                             // the title's subtitle tracks, from 1
    double start = 0;                                       // seconds into the title
    std::vector<std::pair<std::string, std::string>> tags;  // "-info", as the disc engine reads it
};

// Reads the vector after its program name; null, with the reason in `error`, when an option is
// unknown, incomplete or asks for what the engine does not make.
std::optional<MKVJob> parseMKVJob(const std::vector<std::string>& arguments, std::string& error);

struct MKVRun {
    std::string pipe;           // the title's packs, from `firstCell` on
    std::string chapterFile;    // where the chapters are written; empty without chapters
    std::string outputPath;     // where ffmpeg writes
    std::size_t firstCell = 0;  // the cell the packs begin with
    double skippedSeconds = 0;  // of the title, in the cells before it
    double seconds = 0;         // the length of the backup
};

// The run of the job on the title: where the packs begin, and how long the backup lasts (the run
// length when given and shorter than what follows the start).
MKVRun planRun(const MKVJob& job, const iforead::TitlePlayback& title, int runLength);

// The chapters of the title within the run, shifted to its start, as an ffmpeg metadata file.
std::string chapterMetadata(const iforead::TitlePlayback& title, const MKVJob& job, const MKVRun& run);

// The arguments of ffmpeg after its name; null, with the reason, when the title lacks a track.
std::optional<std::vector<std::string>> buildMKVCommand(const MKVJob& job,
                                                        const iforead::TitlePlayback& title,
                                                        const MKVRun& run, std::string& error);

}  // namespace zerada2vuz
