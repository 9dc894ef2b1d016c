// What the bitrate advice of a profile needs to know about the media node it is given: whether the
// node is a plain media file, the frame size of its selected video track and the quality phase of
// the profile the node holds. The media model's nodes implement it; the profile library does not
// depend on the model.
#pragma once

#include <cstdint>
#include <optional>

#include "Utilities/Utilities.h"

class DNBitrateAdviceSource {
public:
    virtual ~DNBitrateAdviceSource() = default;

    // True only for a plain file node (not a group, a disc title or a slideshow): only there does
    // the advice follow the source's frame size.
    virtual bool adviceIsPlainFileNode() const { return false; }
    // Width and height of the node's selected video track; nullopt when there is no such track
    // (as before the node's tracks are read).
    virtual std::optional<DNSize> adviceSelectedVideoTrackSize() const { return std::nullopt; }
    // The quality phase of the profile the node holds now; nullopt when it holds none.
    virtual std::optional<std::int32_t> adviceHeldProfileQualityPhase() const { return std::nullopt; }
};
