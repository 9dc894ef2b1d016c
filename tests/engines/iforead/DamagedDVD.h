// Damaged copies of the fixture DVD, made at test time as a partly copied or corrupted disc would
// leave them. Each damage is one that broke the DVD library when it read the disc inside the
// program; the DVD structure tests of the engine and of the program share them.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace dvd_damage {

struct Damage {
    std::string name;
    // Changes the bytes of VIDEO_TS.IFO; its backup gets the same change.
    std::function<void(std::string& bytes)> apply;
};

// VIDEO_TS.IFO and .BUP cut to 2, 3 and 4 KiB (and one byte short of 4), a byte of the first-play
// program chain's command table flipped, and a title table whose size asks for about 4 GiB.
const std::vector<Damage>& damages();

// Copies the information files (not the video) of `intact` (a folder holding VIDEO_TS) into
// `target`/VIDEO_TS with the damage applied; returns `target`.
std::string makeDamagedCopy(const std::string& intact, const std::string& target, const Damage& damage);

// Copies `intact` whole into `target`, with the PES scrambling bits set on the video packs of
// title set 1, as a disc read without a descrambler hands them over; returns `target`.
std::string makeScrambledCopy(const std::string& intact, const std::string& target);

}  // namespace dvd_damage
