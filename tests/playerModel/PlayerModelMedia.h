// The clips the player model's tests play, made once per test program by the player's fixture
// script.
#pragma once

#include <cstdlib>
#include <mutex>
#include <stdexcept>
#include <string>

inline std::string media(const std::string& name) {
    static std::once_flag made;
    std::call_once(made, [] {
        const std::string command =
            std::string("'") + PLAYER_FIXTURE_SCRIPT + "' '" + PLAYER_FIXTURE_DIR + "'";
        if (std::system(command.c_str()) != 0) throw std::runtime_error("fixture script failed");
    });
    return std::string(PLAYER_FIXTURE_DIR) + "/" + name;
}
