// A table of edits to a node and what each must do to a builder's vector: runs that must stand in
// it unbroken, options that must be absent, and the run length.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "convertAndProfile/DNArgvAssemblerRegistry.h"
#include "model/DNFileNode.h"

namespace builders_test {

using Arguments = std::vector<std::string>;

// Runs many builders write alike: the x264 and MPEG-4 encoder tuning, and the tags of the nodes
// that fileNode makes. The x264 tuning of a 640x480 picture at 25 fps: a 1280x720 one needs
// level 3.1 in place of 3.0.
inline const Arguments kX264Tuning = {
    "-flags",     "+loop",    "-cmp",          "chroma",
    "-deblock",   "0:0",      "-bt",           "256k",
    "-me_method", "full",     "-me_range",     "16",
    "-subq",      "5",        "-partitions",   "+parti4x4+parti8x8+partp8x8",
    "-g",         "250",      "-keyint_min",   "25",
    "-trellis",   "0",        "-sc_threshold", "40",
    "-i_qfactor", "0.71",     "-b_strategy",   "1",
    "-qcomp",     "0.6",      "-qdiff",        "4",
    "-refs",      "2",        "-direct-pred",  "1",
    "-wpredp",    "2",        "-rc_lookahead", "30",
    "-profile:v", "baseline", "-level",        "30",
    "-bf",        "0",        "-coder",        "0"};
inline Arguments x264TuningAtLevel(const std::string& level) {
    Arguments tuning = kX264Tuning;
    tuning[tuning.size() - 5] = level;
    return tuning;
}
inline const Arguments kMPEG4Tuning = {"-mbd", "2",   "-flags",     "+mv4+aic", "-trellis", "2",
                                       "-cmp", "2",   "-subcmp",    "2",        "-bf",      "0",
                                       "-g",   "250", "-profile:v", "1",        "-level",   "3"};
inline const Arguments kTags = {"-metadata", "title=Clip", "-metadata",
                                "artist=A",  "-metadata",  "genre=Video"};

struct BuilderScenario {
    const char* name;
    float duration;  // of the node's video track
    std::function<void(DNFileNode&, DNEncoderConfig&)> edit;
    std::vector<Arguments> present;
    Arguments absent;
    int runLength;
};

// Builds every scenario's node from `makeNode` (given the duration), applies its edit and checks
// the vector the builder gives.
void expectScenarios(DNArgvAssembler builder, const std::vector<BuilderScenario>& scenarios,
                     const std::function<std::shared_ptr<DNFileNode>(float)>& makeNode);

// The parts one after another.
Arguments joined(std::initializer_list<Arguments> parts);

}  // namespace builders_test
