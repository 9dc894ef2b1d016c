// Shared helpers of the disc builder tests: a DVD node with its titles, streams, edits, tags and
// profile made in memory from a few option values, the encoder configuration, and the checks every
// disc vector must pass. The defaults are those of the worked examples: a disc in a drive at
// /dev/disk2, titles of 720x480 pictures at 4:3 with one English audio stream (number 128), the
// output name MOVIE without display name, artist or genre, and a profile of 320x240, 4x3,
// 29.97 fps, 44100 Hz, 2 channels, 128 and 1500 kbit/s, codec mpeg4, suffix mp4.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "convertAndProfile/DNArgvAssemblerRegistry.h"
#include "convertAndProfile/qvencoderArgv/dvd_encoder/DNMEDVDArgv.h"
#include "model/DNDVDGroupTitle.h"
#include "model/DNDVDNode.h"

namespace dvd_builders_test {

// The option values of a disc profile; "keep origin" where the profile keeps the source's. An
// empty text leaves that option out of the profile.
struct DVDProfileValues {
    std::string resolution = "320x240";
    std::string aspect = "4x3";
    std::string frameRate = "29.97";
    std::string sampleRate = "44100";
    std::string channels = "2";
    std::string audioQuality = "128";
    std::string videoQuality = "1500";
    std::string videoCodec = "mpeg4";
    std::string audioCodec = "aac";
    std::string suffix = "mp4";
    std::string argvAssembler;
};

std::shared_ptr<DNProfile> dvdProfile(const DVDProfileValues& values = {});

// A title of `length` seconds at 29.97 fps with one video stream of the size and aspect and
// `audioStreams` audio streams numbered 128, 129, ... (the first English, the others French);
// the first video and audio stream chosen (no audio without streams), no subtitle, volume 100.
std::shared_ptr<DNDVDTitle> dvdTitle(int width = 720, int height = 480, int length = 1000,
                                     int audioStreams = 1, DNSize aspect = {4, 3});

// A disc-in-a-drive node at /dev/disk2 with `titles` titles as above (title i has index i), the
// profile, and the tags output name MOVIE, nothing else.
std::shared_ptr<DNDVDNode> dvdNode(int titles = 1, const DVDProfileValues& values = {});

// The node read from a disc folder or ISO image at the path instead.
void readFrom(DNDVDNode& node, NXDVDSourceType type, const std::string& path);

// A merged-titles node over `titleCount` titles whose own runs wrote "<folder>/part<i>.mp4"
// (stored as each title's output name), with the profile and the output name "Movie".
std::shared_ptr<DNDVDGroupTitle> mergedNode(int titleCount, const std::string& folder,
                                            const DVDProfileValues& values = {});

// Disc subtitle streams named after their languages, numbered 0, 1, ... (or `firstNumber` on).
void addDiscSubtitles(DNDVDTitle& title, const std::vector<std::string>& languages, int firstNumber = 0);
// A subtitle file entry appended as the title's last subtitle, with its code page and language.
std::shared_ptr<DNDVDTExtSubtitle> addSubtitleFile(DNDVDTitle& title, const std::string& path,
                                                   const std::string& codePage, const std::string& language);
void trim(DNDVDTitle& title, float start, float end);

// Navigation, deinterlace and safe mode off, 2 cores, one pass, the output folder.
DNEncoderConfig dvdConfig(const std::string& outputFolder = "/Movies");
// Two passes with the pass-log path, at pass index `pass` (0 or 1).
DNEncoderConfig twoPassConfig(int pass, const std::string& passLog = "/tmp/passlog",
                              const std::string& outputFolder = "/Movies");

// The arguments that the blocks alone write for the node's title; empty when the build fails.
std::vector<std::string> blockArguments(const std::shared_ptr<DNDVDNode>& node, int titleIndex,
                                        const DNEncoderConfig& config,
                                        const std::function<void(DNMEDVDArgvBuild&)>& blocks);

// The record's arguments; empty for no record.
std::vector<std::string> argumentsOf(const DNArgvRecordPtr& record);

// Every disc vector begins "encoder", has fewer than 128 arguments of fewer than 2048 bytes,
// leaves the slot after the last empty, and names the output path stored on the title (or the
// merged node) right after "-o" (or the first pass's /dev/null).
void expectDiscVectorInvariants(const DNArgvRecord& record, const std::string& storedOutput);

// Builds the node's first title with every optional block on (a trim from 0.1 to 0.6 of its
// length, a chosen subtitle file, safe mode) and checks the vector's invariants, its count and the
// trim's "-endpos" and run length; the arguments.
std::vector<std::string> expectLongestVector(DNArgvAssembler builder, const std::shared_ptr<DNDVDNode>& node,
                                             int expectedCount);

}  // namespace dvd_builders_test
