// The profile that media nodes, the recent lists and the profile chooser hold: a profile with the
// user's two-pass choice and the bitrate advice for a node. A node always holds its own copy.
#pragma once

#include <memory>
#include <string>

#include "Utilities/Utilities.h"
#include "convertAndProfile/profiles/DNBitrateAdviceSource.h"
#include "convertAndProfile/profiles/NXProfileParser.h"

class DNProfile : public NXProfileParser {
public:
    DNProfile() = default;

    // A profile loaded from the file; returned even when the file cannot be read.
    static std::shared_ptr<DNProfile> parserFromContentOfFile(const std::string& path);

    std::string archiveClassName() const override { return "DNProfile"; }
    // Registers both profile classes with the keyed unarchiver; safe to call more than once. An
    // archived profile that cannot be loaded decodes to nothing.
    static void registerCodingClasses();
    std::shared_ptr<NXProfileParser> copyWithZone() const override;
    // copyWithZone with the profile's own class.
    std::shared_ptr<DNProfile> copy() const;

    // The user asked for two-pass encoding (not archived; a decoded profile says NO).
    bool userEnableTwopassCode() const { return userEnableTwopassCode_; }
    void setUserEnableTwopassCode(bool enable) { userEnableTwopassCode_ = enable; }

    // The video bitrate in kbps advised for converting the node to the target frame size: for a
    // plain file node it follows the fitted frame size and the held profile's quality phase,
    // rounded up to a multiple of 100 and kept within the option's range; for any other node (or
    // none) it is the profile's middle phase bitrate.
    float recommendBitrate(const DNBitrateAdviceSource* node, DNSize resolution) const;

private:
    bool userEnableTwopassCode_ = false;
};
