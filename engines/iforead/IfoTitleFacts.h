// What the structure reader and the title reader both take from a title set's information file.
// Internal to the reading library; the DVD library's types appear here and nowhere public.
#pragma once

#include <dvdread/ifo_types.h>

#include <cstdint>
#include <vector>

#include "iforead.h"

namespace iforead {

int fromBCD(std::uint8_t value);
// Frames in one second for a frame-rate code; 1 is 25 frames per second, 3 is 29.97 (counted as 30).
int framesPerSecond(int rateCode);
// The program chains a title plays, in the order of its parts, each once.
std::vector<pgc_t*> titleProgramChains(const ifo_handle_t& vts, int titleInSet);
// The title set's streams as `chain` plays them.
void fillStreams(const ifo_handle_t& vts, const pgc_t* chain, IFOTitle& title);

}  // namespace iforead
