// What a node offers the preview player: the arguments that come first on the player's command line.
#pragma once

#include <optional>
#include <string>
#include <vector>

class NXQVPlayerPlaybackProtocol {
public:
    virtual ~NXQVPlayerPlaybackProtocol() = default;
    virtual std::vector<std::string> NXQVPlayerPlaybackParameters() const = 0;
    // Further player commands; none by default.
    virtual std::optional<std::vector<std::string>> NXQVPlayerPlaybackRequestNewUpdateCommands() const {
        return std::nullopt;
    }
};
