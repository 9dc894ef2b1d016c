// What the structure reader and the title reader both take from a title set's information file.
// Internal to the reading library; the DVD library's types appear here and nowhere public.
#pragma once

#include <dvdread/ifo_types.h>

#include <cstdint>
#include <vector>

#include "iforead.h"

namespace iforead {

int fromBCD(std::uint8_t value);
// The picture size code of a title set's video attributes (0 720 wide, 1 704, 2 352 at full
// height, 3 352 at half height), from bits 4 and 3 of their second byte, where the DVD-Video
// attributes put the source picture resolution and authoring programs (dvdauthor) write it. The
// DVD library's picture_size field lies a bit lower (bits 3 and 2): taken alone it reads 352x288
// (3) as 352x576, 352x576 (2) as 720x576 and 704x576 (1) as 352x576.
int pictureSizeCode(const video_attr_t& video);
// Frames in one second for a frame-rate code; 1 is 25 frames per second, 3 is 29.97 (counted as 30).
int framesPerSecond(int rateCode);
// The program chains a title plays, in the order of its parts, each once.
std::vector<pgc_t*> titleProgramChains(const ifo_handle_t& vts, int titleInSet);
// The title set's streams as `chain` plays them.
void fillStreams(const ifo_handle_t& vts, const pgc_t* chain, IFOTitle& title);

}  // namespace iforead
