// MD5 digests (32 lower-case hexadecimal digits) of the two video category files as the bundle
// ships them. The build computes them from the generated files, so editing the catalogue keeps the
// start-up integrity test passing.
#pragma once

extern const char* const DNVideoMajorCategoryDigest;
extern const char* const DNVideoSecondaryCategoryDigest;
