// What the file builders need from parts of the program that are built on top of them: the
// general engine's subtitle extraction and keyframe lookup (its adapter) and the rendering of a
// node's watermark picture (the drawing layer). Those parts install their functions at start-up;
// until one is installed the builders carry on without that step, logging why, as they do when the
// service itself fails (without the keyframe lookup, a trim reads a few seconds before its start).
// Installing and calling are safe from any thread.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "Utilities/Utilities.h"

class DNFileNode;

// Writes the input's subtitle stream that the engine's stream selector names ("0:#4", "0:s:1") as
// an SRT file at `outputPath`; 0 on success.
using DNSubtitleExtractor = std::function<int(const std::string& inputPath, const std::string& stream,
                                              const std::string& outputPath)>;
// Renders the node's watermark at the size in pixels and the opacity (0 to 1) into a new
// temporary picture file and answers its path, or an empty text when there is nothing to render.
// The builder that asked removes the file after the run.
using DNWatermarkPictureMaker = std::function<std::string(const DNFileNode& node, DNSize size, float alpha)>;

// Where the file's picture can be decoded from to show its frame at `seconds` of the file's clock:
// the time its keyframe at or before then is read at, on the same clock; none when unknown.
using DNKeyframeFinder = std::function<std::optional<double>(const std::string& path, double seconds)>;

// An empty function uninstalls.
void DNSetSubtitleExtractor(DNSubtitleExtractor extractor);
void DNSetWatermarkPictureMaker(DNWatermarkPictureMaker maker);
void DNSetKeyframeFinder(DNKeyframeFinder finder);

// -1 when no extractor is installed.
int DNExtractSubtitleFile(const std::string& inputPath, const std::string& stream,
                          const std::string& outputPath);
// Empty when no maker is installed.
std::string DNMakeWatermarkPicture(const DNFileNode& node, DNSize size, float alpha);
// None when no finder is installed.
std::optional<double> DNFindKeyframeBefore(const std::string& path, double seconds);

// Whether the last build on the calling thread lost the subtitle chosen to be burnt in because it
// could not be extracted from its file. Such a build gives no record, and the conversion manager
// tells the person converting which subtitle it was. The filter graph notes it; the manager and
// the builder that makes the graph clear it first.
void DNNoteSubtitleNotExtracted(bool lost);
bool DNSubtitleNotExtracted();
