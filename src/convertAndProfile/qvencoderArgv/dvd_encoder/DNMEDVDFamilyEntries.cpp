/*
 * Carries out one family entry: a row and its resolved target come in, and what comes back is the
 * chosen builder's own result, or null once a failure has been logged. A row with a null target
 * goes to the codec switch, which reads the profile's video codec and picks between two AVI
 * builders. Nothing is kept between calls.
 */
#include "convertAndProfile/qvencoderArgv/dvd_encoder/DNMEDVDFamilyEntries.h"

#include <fmt/format.h>

#include <optional>
#include <string>

#include "convertAndProfile/qvencoderArgv/dvd_encoder/DNMEDVDArgv.h"
#include "model/DNDVDNode.h"
#include "platform/foundation/ASCIICase.h"

namespace {

std::optional<std::string> videoCodecOf(const NXBasicMediaNode* node) {
    // The cast gives null for a null node as well as for another node type, so callers need no
    // check first.
    const auto* dvdNode = dynamic_cast<const DNDVDNode*>(node);
    if (dvdNode == nullptr || !dvdNode->profile() || !dvdNode->profile()->videoCodec()) return std::nullopt;
    return dvdNode->profile()->videoCodec()->currentValue();
}

}  // namespace

DNArgvRecordPtr DNMEDVDRunFamilyEntry(const DNMEDVDFamilyEntryRow& row, DNArgvAssembler target,
                                      const std::shared_ptr<NXBasicMediaNode>& node, std::int32_t titleIndex,
                                      const DNEncoderConfig& config) {
    // The rows with an empty check are all codec switch rows, where a null node ends as a missing
    // codec.
    if (node == nullptr && !row.check.empty()) {
        DNLogDVDArgvFailure(
            std::string(row.name), nullptr,
            fmt::format("no node was given ({} family entry, check \"{}\")", row.family, row.check));
        return nullptr;
    }
    if (target == nullptr) return DNMEDVDAVICodecSwitch(row.name, node, titleIndex, config);
    return target(node, titleIndex, config);
}

DNArgvRecordPtr DNMEDVDAVICodecSwitch(std::string_view entryName,
                                      const std::shared_ptr<NXBasicMediaNode>& node, std::int32_t titleIndex,
                                      const DNEncoderConfig& config) {
    std::optional<std::string> codec = videoCodecOf(node.get());
    if (codec) {
        // Only the comparison uses this copy: "DivX" matches as "DIVX", while the failure message
        // quotes the profile's own spelling.
        std::string name = platform::uppercaseASCII(*codec);
        if (name == "DIVX") return DVD_To_AVI_DIVX_Default_With_QVEncoder(node, titleIndex, config);
        if (name == "XVID") return DVD_To_AVI_XVID_Default_With_QVEncoder(node, titleIndex, config);
    }
    DNLogDVDArgvFailure(std::string(entryName), node.get(),
                        codec ? fmt::format("the AVI video codec \"{}\" is neither DivX nor XviD", *codec)
                              : std::string("the profile names no AVI video codec (DivX or XviD)"));
    return nullptr;
}
