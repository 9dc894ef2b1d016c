// The H.264 level a stream needs. A level caps the macroblocks a decoder must hold per frame and
// decode per second; a stream that writes a lower level than its picture needs is refused or
// dropped by the players that trust the level.
#pragma once

// The least level, as the encoder's number (30 for 3.0, 31 for 3.1), whose limits hold a picture
// of the size at the rate, and never below `lowest`. A picture beyond every level gets the highest.
int DNLeastH264Level(int width, int height, double framesPerSecond, int lowest);
