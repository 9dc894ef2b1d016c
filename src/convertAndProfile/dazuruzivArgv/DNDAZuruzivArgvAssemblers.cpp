// The file table of the builder registry: the builders of the general converter engine, under
// the names that video profiles carry.
#include "convertAndProfile/DNArgvAssemblerRegistry.h"
#include "convertAndProfile/dazuruzivArgv/video_encoder/DNAVVideoArgv+3GP.h"
#include "convertAndProfile/dazuruzivArgv/video_encoder/DNAVVideoArgv+AVI.h"
#include "convertAndProfile/dazuruzivArgv/video_encoder/DNAVVideoArgv+AudioFormats.h"
#include "convertAndProfile/dazuruzivArgv/video_encoder/DNAVVideoArgv+AudioOnly.h"
#include "convertAndProfile/dazuruzivArgv/video_encoder/DNAVVideoArgv+DV.h"
#include "convertAndProfile/dazuruzivArgv/video_encoder/DNAVVideoArgv+DVD.h"
#include "convertAndProfile/dazuruzivArgv/video_encoder/DNAVVideoArgv+FLV.h"
#include "convertAndProfile/dazuruzivArgv/video_encoder/DNAVVideoArgv+H264.h"
#include "convertAndProfile/dazuruzivArgv/video_encoder/DNAVVideoArgv+MKV.h"
#include "convertAndProfile/dazuruzivArgv/video_encoder/DNAVVideoArgv+MPEG2.h"
#include "convertAndProfile/dazuruzivArgv/video_encoder/DNAVVideoArgv+MPEG4.h"
#include "convertAndProfile/dazuruzivArgv/video_encoder/DNAVVideoArgv+ProRes.h"
#include "convertAndProfile/dazuruzivArgv/video_encoder/DNAVVideoArgv+SWF_RM.h"
#include "convertAndProfile/dazuruzivArgv/video_encoder/DNAVVideoArgv+WEBM_ASF.h"

namespace {

// Each text is the key a profile is matched by, letter for letter, so it must stay as it is even
// if the function beside it is renamed: a changed text no longer matches a profile that carries
// the old one. A function can stand here only with the exact DNArgvAssembler signature.
// Video_To_GP_H264_With_DAZuruziv, for example, takes an extra flag and is reached through the 3GP
// and 3G2 rows instead. A search answers with the first row of a name, so a second row of the same
// name would never be reached. The addresses are compile-time constants, so the table is ready
// before any start-up code runs.
constexpr DNArgvAssemblerRow kDAZuruzivRows[] = {
    {"Video_To_3GP_With_DAZuruziv", Video_To_3GP_With_DAZuruziv},
    {"Video_To_3G2_With_DAZuruziv", Video_To_3G2_With_DAZuruziv},
    {"Video_To_AAC_With_DAZuruziv", Video_To_AAC_With_DAZuruziv},
    {"Video_To_AC3_With_DAZuruziv", Video_To_AC3_With_DAZuruziv},
    {"Video_To_AIFF_With_DAZuruziv", Video_To_AIFF_With_DAZuruziv},
    {"Video_To_ALAC_With_DAZuruziv", Video_To_ALAC_With_DAZuruziv},
    {"Video_To_ASF_With_DAZuruziv", Video_To_ASF_With_DAZuruziv},
    {"Video_To_AU_With_DAZuruziv", Video_To_AU_With_DAZuruziv},
    {"Video_To_AVI_With_DAZuruziv", Video_To_AVI_With_DAZuruziv},
    {"Video_To_CAF_With_DAZuruziv", Video_To_CAF_With_DAZuruziv},
    {"Video_To_DTS_With_DAZuruziv", Video_To_DTS_With_DAZuruziv},
    {"Video_To_DV_With_DAZuruziv", Video_To_DV_With_DAZuruziv},
    {"Video_To_F4V_With_DAZuruziv", Video_To_F4V_With_DAZuruziv},
    {"Video_To_FLAC_With_DAZuruziv", Video_To_FLAC_With_DAZuruziv},
    {"Video_To_FLV_With_DAZuruziv", Video_To_FLV_With_DAZuruziv},
    {"Video_To_H264_With_DAZuruziv", Video_To_H264_With_DAZuruziv},
    {"Video_To_HD_H264_With_DAZuruziv", Video_To_HD_H264_With_DAZuruziv},
    {"Video_To_M4R_With_DAZuruziv", Video_To_M4R_With_DAZuruziv},
    {"Video_To_MKV_With_DAZuruziv", Video_To_MKV_With_DAZuruziv},
    {"Video_To_HD_MKV_With_DAZuruziv", Video_To_HD_MKV_With_DAZuruziv},
    {"Video_To_MP3_With_DAZuruziv", Video_To_MP3_With_DAZuruziv},
    {"Video_To_MPEG1_With_DAZuruziv", Video_To_MPEG1_With_DAZuruziv},
    {"Video_To_MPEG2_With_DAZuruziv", Video_To_MPEG2_With_DAZuruziv},
    {"Video_To_MPEG4_With_DAZuruziv", Video_To_MPEG4_With_DAZuruziv},
    {"Video_To_OGG_With_DAZuruziv", Video_To_OGG_With_DAZuruziv},
    {"Video_To_RA_With_DAZuruziv", Video_To_RA_With_DAZuruziv},
    {"Video_To_RM_With_DAZuruziv", Video_To_RM_With_DAZuruziv},
    {"Video_To_SWF_With_DAZuruziv", Video_To_SWF_With_DAZuruziv},
    {"Video_To_VOB_With_DAZuruziv", Video_To_VOB_With_DAZuruziv},
    {"Video_To_NTSCDVD_With_DAZuruziv", Video_To_NTSCDVD_With_DAZuruziv},
    {"Video_To_PALDVD_With_DAZuruziv", Video_To_PALDVD_With_DAZuruziv},
    {"Video_To_WAV_With_DAZuruziv", Video_To_WAV_With_DAZuruziv},
    {"Video_To_WEBM_With_DAZuruziv", Video_To_WEBM_With_DAZuruziv},
    {"Video_To_WMA_With_DAZuruziv", Video_To_WMA_With_DAZuruziv},
    {"Video_To_WMV2_With_DAZuruziv", Video_To_WMV2_With_DAZuruziv},
    {"Video_To_ProRes4444_With_DAZuruziv", Video_To_ProRes4444_With_DAZuruziv},
    {"Video_To_ProRes422HQ_With_DAZuruziv", Video_To_ProRes422HQ_With_DAZuruziv},
    {"Video_To_ProRes422_With_DAZuruziv", Video_To_ProRes422_With_DAZuruziv},
    {"Video_To_ProRes422LT_With_DAZuruziv", Video_To_ProRes422LT_With_DAZuruziv},
    {"Video_To_ProRes422Poxy_With_DAZuruziv", Video_To_ProRes422Poxy_With_DAZuruziv},
    {"Video_To_MP4_MP3Audio_With_DAZuruziv", Video_To_MP4_MP3Audio_With_DAZuruziv},
    {"Video_To_MPEG2AC3_With_DAZuruziv", Video_To_MPEG2AC3_With_DAZuruziv},
};

}  // namespace

// The span takes its length from the array, so an added row needs no count changed here, though
// the registry header states the number of rows. The array lives as long as the program, so
// callers may keep the span, its rows and their name pointers without owning or copying them. In
// the combined search this table comes second: a name that also had a builder in the disc table
// would get that one, while DNFindDAZuruzivArgvAssembler looks at these rows alone.
std::span<const DNArgvAssemblerRow> DNDAZuruzivArgvAssemblerRows() {
    return kDAZuruzivRows;
}
