#include "JoinedSound.h"

#include <fmt/format.h>
#include <unistd.h>

#include <algorithm>

namespace qvvideocore {

std::string joinedSoundPath(const std::string& output) {
    return output + ".wav";
}

std::vector<std::string> titleSoundOutput(const std::string& soundMap, const std::string& sampleRate,
                                          const std::string& channels, const std::string& filters,
                                          const std::vector<std::string>& trims, const std::string& path) {
    std::vector<std::string> out = {"-map", soundMap, "-vn", "-sn", "-dn", "-c:a", "pcm_s16le"};
    if (!sampleRate.empty()) out.insert(out.end(), {"-ar", sampleRate});
    if (!channels.empty()) out.insert(out.end(), {"-ac", channels});
    // The picture's frames are laid from the output's start on (fps_mode cfr): the sound's first
    // sample goes there too.
    out.insert(out.end(),
               {"-af", (filters.empty() ? "" : filters + ",") + "aresample=async=1:first_pts=0"});
    out.insert(out.end(), trims.begin(), trims.end());
    out.insert(out.end(), {"-f", "wav", "-rf64", "auto", path});
    return out;
}

std::vector<JoinedSoundPiece> joinedSoundPieces(const std::vector<JoinMember>& members) {
    std::vector<JoinedSoundPiece> pieces;
    bool anySound = false;
    for (const JoinMember& member : members) {
        const std::string path = joinedSoundPath(member.path);
        const bool written = ::access(path.c_str(), R_OK) == 0;
        anySound = anySound || written;
        pieces.push_back({written ? path : std::string(), member.pictureSeconds});
    }
    if (!anySound) pieces.clear();
    return pieces;
}

std::vector<std::string> joinedSoundInputs(const std::vector<JoinedSoundPiece>& pieces) {
    std::vector<std::string> out;
    for (const JoinedSoundPiece& piece : pieces) {
        if (piece.path.empty())
            out.insert(out.end(), {"-f", "lavfi", "-i", "anullsrc=r=48000:cl=stereo"});
        else
            out.insert(out.end(), {"-i", piece.path});
    }
    return out;
}

std::string joinedSoundGraph(const std::vector<JoinedSoundPiece>& pieces, int firstInput) {
    std::string graph, labels;
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        const JoinedSoundPiece& piece = pieces[i];
        const std::string label = fmt::format("[s{}]", i);
        // Silence has no end of its own; a title's sound is padded or cut to its picture's length.
        std::string steps = "anull";
        if (piece.seconds > 0) steps = fmt::format("apad,atrim=end={:.6f}", piece.seconds);
        else if (piece.path.empty()) steps = "atrim=end=0";
        graph += fmt::format("[{}:a]{}{};", firstInput + static_cast<int>(i), steps, label);
        labels += label;
    }
    return graph + labels + fmt::format("concat=n={}:v=0:a=1[sound]", pieces.size());
}

}  // namespace qvvideocore
