// The device family entries: the layer between the disc table's rows and the generic builders.
// Each entry serves the profiles of one device family or output kind with one target (a container
// adapter, a generic builder or another entry), which it calls with the node, the title index and
// the configuration unchanged; some first check that a node was given. Ten of them are the AVI
// codec switch, which picks the DivX or the Xvid builder by the profile's video codec.
//
// The entries are data: one row each, below. DNMEDVDFamilyEntry(name) gives the entry of a row as
// a plain builder for the disc table, resolved while compiling (a name that is no entry, or a
// target that names nothing, does not compile). They keep no state and take no lock.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <utility>

#include "convertAndProfile/DNArgvAssemblerRegistry.h"
#include "convertAndProfile/qvencoderArgv/dvd_encoder/DNMEDVDArgv+AVC.h"
#include "convertAndProfile/qvencoderArgv/dvd_encoder/DNMEDVDArgv+AVI.h"
#include "convertAndProfile/qvencoderArgv/dvd_encoder/DNMEDVDArgv+FLV.h"
#include "convertAndProfile/qvencoderArgv/dvd_encoder/DNMEDVDArgv+H264.h"
#include "convertAndProfile/qvencoderArgv/dvd_encoder/DNMEDVDArgv+MPEG2.h"
#include "convertAndProfile/qvencoderArgv/dvd_encoder/DNMEDVDArgv+MPEG4.h"
#include "convertAndProfile/qvencoderArgv/dvd_encoder/DNMEDVDArgv+WMV.h"

// The target of the rows that are the AVI codec switch.
inline constexpr std::string_view DNMEDVDAVICodecSwitchTarget = "AVI codec switch";

struct DNMEDVDFamilyEntryRow {
    std::string_view name;
    // Named, with the entry, when its node check fails.
    std::string_view family;
    // The node check's expression; empty for an entry that passes a missing node on.
    std::string_view check;
    // A generic builder or adapter, another entry, or DNMEDVDAVICodecSwitchTarget.
    std::string_view target;
};

inline constexpr DNMEDVDFamilyEntryRow DNMEDVDFamilyEntryRows[] = {
    {"DVD_To_Android_H264_With_QVEncoder", "Android", "dvdNode != nil",
     "DVD_To_H264_MovOrIpod_With_QVEncoder"},
    {"DVD_To_Android_MPEG4_With_QVEncoder", "Android", "dvdNode", "DVD_To_MPEG4_MovOrIpod_With_QVEncoder"},
    {"DVD_To_Android_AVI_With_QVEncoder", "Android", "", DNMEDVDAVICodecSwitchTarget},
    {"DVD_To_Apple_H264_With_QVEncoder", "Apple", "dvdNode != nil", "DVD_To_H264_MovOrIpod_With_QVEncoder"},
    {"DVD_To_Apple_MPEG4_With_QVEncoder", "Apple", "dvdNode", "DVD_To_MPEG4_MovOrIpod_With_QVEncoder"},
    {"DVD_To_Win8_Mobile_H264_With_QVEncoder", "Microsoft", "dvdNode != nil",
     "DVD_To_H264_MovOrIpod_With_QVEncoder"},
    {"DVD_To_Win8_Mobile_MPEG4_With_QVEncoder", "Microsoft", "dvdNode",
     "DVD_To_MPEG4_MovOrIpod_With_QVEncoder"},
    {"DVD_To_Win8_Mobile_AVI_With_QVEncoder", "Microsoft", "", DNMEDVDAVICodecSwitchTarget},
    {"DVD_To_Win8_Mobile_WMV_With_QVEncoder", "Microsoft", "dvdNode",
     "DVD_To_WMV_MP3_Default_With_QVEncoder"},
    {"DVD_To_Win8_Pad_WMV_With_QVEncoder", "Microsoft", "dvdNode", "DVD_To_WMV_MP3_Default_With_QVEncoder"},
    {"DVD_to_MSXbox_AVI_With_QVEncoder", "XBox and Zune", "dvdNode", "DVD_To_Win8_Mobile_AVI_With_QVEncoder"},
    {"DVD_to_MSXbox_H264_With_QVEncoder", "XBox and Zune", "dvdNode",
     "DVD_To_Win8_Mobile_H264_With_QVEncoder"},
    {"DVD_to_MSZune_H264_With_QVEncoder", "XBox and Zune", "dvdNode",
     "DVD_To_Win8_Mobile_H264_With_QVEncoder"},
    {"DVD_to_MSZuneHD_H264_With_QVEncoder", "XBox and Zune", "dvdNode",
     "DVD_To_Win8_Mobile_H264_With_QVEncoder"},
    {"DVD_to_MSXbox_MPEG4_With_QVEncoder", "XBox and Zune", "dvdNode",
     "DVD_To_Win8_Mobile_MPEG4_With_QVEncoder"},
    {"DVD_to_MSZune_MPEG4_With_QVEncoder", "XBox and Zune", "dvdNode",
     "DVD_To_Win8_Mobile_MPEG4_With_QVEncoder"},
    {"DVD_to_MSZuneHD_MPEG4_With_QVEncoder", "XBox and Zune", "dvdNode",
     "DVD_To_Win8_Mobile_MPEG4_With_QVEncoder"},
    {"DVD_to_MSXbox_WMV2_With_QVEncoder", "XBox and Zune", "dvdNode", "DVD_To_Win8_Pad_WMV_With_QVEncoder"},
    {"DVD_to_MSZuneHD_WMV2_With_QVEncoder", "XBox and Zune", "dvdNode", "DVD_To_Win8_Pad_WMV_With_QVEncoder"},
    {"DVD_to_Sony_Tablet_H264_With_QVEncoder", "Sony", "dvdNode != nil",
     "DVD_To_H264_MovOrIpod_With_QVEncoder"},
    {"DVD_to_Sony_Tablet_MPEG4_With_QVEncoder", "Sony", "dvdNode", "DVD_To_MPEG4_MovOrIpod_With_QVEncoder"},
    {"DVD_To_SonyPSP_AVC_With_QVEncoder", "Sony", "dvdNode", "DVD_To_H264_PSP_With_QVEncoder"},
    {"DVD_To_SonyPS3_AVI_With_QVEncoder", "Sony", "dvdNode != nil", DNMEDVDAVICodecSwitchTarget},
    {"DVD_To_SonyPS3_H264_With_QVEncoder", "Sony", "dvdNode != nil", "DVD_To_H264_MovOrIpod_With_QVEncoder"},
    {"DVD_To_SonyPS3_MPEG2_With_QVEncoder", "Sony", "dvdNode != nil",
     "DVD_To_MPEG2_AC3_Copy_Default_With_QVEncoder"},
    {"DVD_To_SonyPS3_MPEG4_With_QVEncoder", "Sony", "dvdNode", "DVD_To_MPEG4_MovOrIpod_With_QVEncoder"},
    {"DVD_To_SonyPSP_MPEG4_With_QVEncoder", "Sony", "dvdNode", "DVD_To_MPEG4_PSP_With_QVEncoder"},
    {"DVD_To_SonyPS3_WMV2_With_QVEncoder", "Sony", "dvdNode != nil", "DVD_To_WMV_MP3_Default_With_QVEncoder"},
    {"DVD_To_SonyPS3_XviD_With_QVEncoder", "Sony", "dvdNode != nil", DNMEDVDAVICodecSwitchTarget},
    {"DVD_to_SonyPSPVita_H264_With_QVEncoder", "Sony", "dvdNode != nil",
     "DVD_To_H264_MovOrIpod_With_QVEncoder"},
    {"DVD_To_Nokia_H264_3GP_With_QVEncoder", "Nokia", "dvdNode != nil",
     "DVD_To_H264_MovOrIpod_With_QVEncoder"},
    {"DVD_To_Nokia_H264_With_QVEncoder", "Nokia", "dvdNode != nil", "DVD_To_H264_MovOrIpod_With_QVEncoder"},
    {"DVD_To_Nokia_MPEG4_3GP_With_QVEncoder", "Nokia", "dvdNode", "DVD_To_MPEG4_MovOrIpod_With_QVEncoder"},
    {"DVD_To_Nokia_MPEG4_With_QVEncoder", "Nokia", "dvdNode", "DVD_To_MPEG4_MovOrIpod_With_QVEncoder"},
    {"DVD_To_Nokia_XviD_With_QVEncoder", "Nokia", "", DNMEDVDAVICodecSwitchTarget},
    {"DVD_To_MobilePDA_H264_With_QVEncoder", "MobilePDA", "dvdNode != nil",
     "DVD_To_H264_MovOrIpod_With_QVEncoder"},
    {"DVD_To_MobilePDA_MPEG4_With_QVEncoder", "MobilePDA", "dvdNode",
     "DVD_To_MPEG4_MovOrIpod_With_QVEncoder"},
    {"DVD_to_BlackBerry_H264_3GP_With_QVEncoder", "BlackBerry", "dvdNode",
     "DVD_To_H264_MovOrIpod_With_QVEncoder"},
    {"DVD_to_BlackBerry_H264_With_QVEncoder", "BlackBerry", "dvdNode",
     "DVD_To_H264_MovOrIpod_With_QVEncoder"},
    {"DVD_to_BlackBerry_MPEG_3GP_With_QVEncoder", "BlackBerry", "dvdNode",
     "DVD_To_MPEG4_MovOrIpod_With_QVEncoder"},
    {"DVD_to_BlackBerry_MPEG_With_QVEncoder", "BlackBerry", "dvdNode",
     "DVD_To_MPEG4_MovOrIpod_With_QVEncoder"},
    {"DVD_to_BlackBerryTORCH9860_H264_With_QVEncoder", "BlackBerry", "dvdNode",
     "DVD_To_H264_MovOrIpod_With_QVEncoder"},
    {"DVD_to_BlackBerryTORCH9860_MPEG4_With_QVEncoder", "BlackBerry", "dvdNode",
     "DVD_To_MPEG4_MovOrIpod_With_QVEncoder"},
    {"DVD_to_BlackBerryTORCH9860_XviDDviX_With_QVEncoder", "BlackBerry", "dvdNode != nil",
     DNMEDVDAVICodecSwitchTarget},
    {"DVD_to_BlackBerry_WMV2_With_QVEncoder", "BlackBerry", "dvdNode",
     "DVD_To_WMV_MP3_Default_With_QVEncoder"},
    {"DVD_to_BlackBerry_XviDDviX_With_QVEncoder", "BlackBerry", "dvdNode != nil",
     DNMEDVDAVICodecSwitchTarget},
    {"DVD_to_BlackBerry_PB_H264_With_QVEncoder", "BlackBerry", "dvdNode",
     "DVD_To_H264_MovOrIpod_With_QVEncoder"},
    {"DVD_to_BlackBerry_PB_MPEG4_With_QVEncoder", "BlackBerry", "dvdNode",
     "DVD_To_MPEG4_MovOrIpod_With_QVEncoder"},
    {"DVD_To_MacGen_MP4_H264_With_QVEncoder", "General Mac formats", "dvdNode != nil",
     "DVD_To_H264_MovOrIpod_With_QVEncoder"},
    {"DVD_To_MacGen_MP4_MPEG4_With_QVEncoder", "General Mac formats", "dvdNode",
     "DVD_To_MPEG4_MovOrIpod_With_QVEncoder"},
    {"DVD_To_MacGen_MOV_H264_With_QVEncoder", "General Mac formats", "dvdNode != nil",
     "DVD_To_H264_MovOrIpod_With_QVEncoder"},
    {"DVD_To_MacGen_MOV_MPEG4_With_QVEncoder", "General Mac formats", "dvdNode",
     "DVD_To_MPEG4_MovOrIpod_With_QVEncoder"},
    {"DVD_To_MacGen_M4V_H264_With_QVEncoder", "General Mac formats", "dvdNode != nil",
     "DVD_To_H264_MovOrIpod_With_QVEncoder"},
    {"DVD_To_MacGen_M4V_MPEG4_With_QVEncoder", "General Mac formats", "dvdNode",
     "DVD_To_MPEG4_MovOrIpod_With_QVEncoder"},
    {"DVD_To_PCGen_AVI_MP3_Audio_With_QVEncoder", "General PC formats", "", DNMEDVDAVICodecSwitchTarget},
    {"DVD_To_PCGen_AVI_Copy_Audio_With_QVEncoder", "General PC formats", "", DNMEDVDAVICodecSwitchTarget},
    {"DVD_To_PCGen_MP4_MPEG4_With_QVEncoder", "General PC formats", "dvdNode",
     "DVD_To_MPEG4_MovOrIpod_With_QVEncoder"},
    {"DVD_To_PCGen_AVC_With_QVEncoder", "General PC formats", "dvdNode != nil",
     "DVD_To_AVC_Default_With_QVEncoder"},
    {"DVD_To_PCGen_MPEG2_AC3Copy_With_QVEncoder", "General PC formats", "dvdNode",
     "DVD_To_MPEG2_AC3_Copy_Default_With_QVEncoder"},
    {"DVD_To_PCGen_MPEG2_MP2_With_QVEncoder", "General PC formats", "dvdNode",
     "DVD_To_MPEG2_MP2_Reencode_Default_With_QVEncoder"},
    {"DVD_To_PCGen_WMV_MP3_With_QVEncoder", "General PC formats", "dvdNode",
     "DVD_To_WMV_MP3_Default_With_QVEncoder"},
    {"DVD_To_PCGen_MOV_MPEG4_With_QVEncoder", "General PC formats", "dvdNode",
     "DVD_To_MPEG4_MovOrIpod_With_QVEncoder"},
    {"DVD_To_Video_Youtube_MP4_MPEG4_With_QVEncoder", "Web video", "dvdNode",
     "DVD_To_MPEG4_MovOrIpod_With_QVEncoder"},
    {"DVD_To_Video_Youtube_MP4_H264_With_QVEncoder", "Web video", "dvdNode != nil",
     "DVD_To_H264_MovOrIpod_With_QVEncoder"},
    {"DVD_To_Video_Youtube_FLV_With_QVEncoder", "Web video", "dvdNode != nil", "DVD_To_FLV_With_QVEncoder"},
    {"DVD_To_Video_Facebook_MP4_MPEG4_With_QVEncoder", "Web video", "dvdNode",
     "DVD_To_MPEG4_MovOrIpod_With_QVEncoder"},
    {"DVD_To_Video_Facebook_MOV_MPEG4_With_QVEncoder", "Web video", "dvdNode",
     "DVD_To_MPEG4_MovOrIpod_With_QVEncoder"},
    {"DVD_To_Video_Facebook_FLV_With_QVEncoder", "Web video", "dvdNode != nil", "DVD_To_FLV_With_QVEncoder"},
    {"DVD_To_Video_Vimeo_MP4_H264_With_QVEncoder", "Web video", "dvdNode != nil",
     "DVD_To_H264_MovOrIpod_With_QVEncoder"},
    {"DVD_To_Video_Other_WMV_MP3_With_QVEncoder", "Web video", "dvdNode != nil",
     "DVD_To_WMV_MP3_Default_With_QVEncoder"},
    {"DVD_To_Video_Other_MOV_MPEG4_With_QVEncoder", "Web video", "dvdNode",
     "DVD_To_MPEG4_MovOrIpod_With_QVEncoder"},
    {"DVD_To_Video_Other_MP4_MPEG4_With_QVEncoder", "Web video", "dvdNode",
     "DVD_To_MPEG4_MovOrIpod_With_QVEncoder"},
    {"DVD_To_MobileZen_DivX_With_QVEncoder", "MobileZen", "", DNMEDVDAVICodecSwitchTarget},
};

// The builders and adapters that rows name as targets.
struct DNMEDVDNamedBuilder {
    std::string_view name;
    DNArgvAssembler builder;
};

inline constexpr DNMEDVDNamedBuilder DNMEDVDFamilyTargets[] = {
    {"DVD_To_H264_MovOrIpod_With_QVEncoder", DVD_To_H264_MovOrIpod_With_QVEncoder},
    {"DVD_To_H264_PSP_With_QVEncoder", DVD_To_H264_PSP_With_QVEncoder},
    {"DVD_To_MPEG4_MovOrIpod_With_QVEncoder", DVD_To_MPEG4_MovOrIpod_With_QVEncoder},
    {"DVD_To_MPEG4_PSP_With_QVEncoder", DVD_To_MPEG4_PSP_With_QVEncoder},
    {"DVD_To_WMV_MP3_Default_With_QVEncoder", DVD_To_WMV_MP3_Default_With_QVEncoder},
    {"DVD_To_FLV_With_QVEncoder", DVD_To_FLV_With_QVEncoder},
    {"DVD_To_AVC_Default_With_QVEncoder", DVD_To_AVC_Default_With_QVEncoder},
    {"DVD_To_MPEG2_AC3_Copy_Default_With_QVEncoder", DVD_To_MPEG2_AC3_Copy_Default_With_QVEncoder},
    {"DVD_To_MPEG2_MP2_Reencode_Default_With_QVEncoder", DVD_To_MPEG2_MP2_Reencode_Default_With_QVEncoder},
};

// Runs one entry: its node check (a missing node fails the item with the entry's name and check
// logged), then its target, whose result it returns unchanged.
DNArgvRecordPtr DNMEDVDRunFamilyEntry(const DNMEDVDFamilyEntryRow& row, DNArgvAssembler target,
                                      const std::shared_ptr<NXBasicMediaNode>& node, std::int32_t titleIndex,
                                      const DNEncoderConfig& config);

// The AVI codec switch: the profile's video codec, upper-cased, "DIVX" builds with
// DVD_To_AVI_DIVX_Default_With_QVEncoder and "XVID" with DVD_To_AVI_XVID_Default_With_QVEncoder
// (whatever the entry's name says). Any other text, or no profile or codec, fails the item with the
// reason logged under the entry's name.
DNArgvRecordPtr DNMEDVDAVICodecSwitch(std::string_view entryName,
                                      const std::shared_ptr<NXBasicMediaNode>& node, std::int32_t titleIndex,
                                      const DNEncoderConfig& config);

namespace dnmedvd_family {

inline constexpr std::size_t kEntryCount = std::size(DNMEDVDFamilyEntryRows);

consteval std::size_t rowIndex(std::string_view name) {
    for (std::size_t i = 0; i < kEntryCount; ++i) {
        if (DNMEDVDFamilyEntryRows[i].name == name) return i;
    }
    throw "no family entry has that name";
}

template <std::size_t Row>
DNArgvRecordPtr entry(const std::shared_ptr<NXBasicMediaNode>& node, std::int32_t titleIndex,
                      DNEncoderConfig config);

inline constexpr auto kEntries = []<std::size_t... Rows>(std::index_sequence<Rows...>) {
    return std::array<DNArgvAssembler, kEntryCount>{&entry<Rows>...};
}
(std::make_index_sequence<kEntryCount>{});

// Null for the codec switch, which DNMEDVDRunFamilyEntry calls itself.
consteval DNArgvAssembler targetOf(std::string_view name) {
    if (name == DNMEDVDAVICodecSwitchTarget) return nullptr;
    for (const DNMEDVDNamedBuilder& target : DNMEDVDFamilyTargets) {
        if (target.name == name) return target.builder;
    }
    return kEntries[rowIndex(name)];
}

template <std::size_t Row>
DNArgvRecordPtr entry(const std::shared_ptr<NXBasicMediaNode>& node, std::int32_t titleIndex,
                      DNEncoderConfig config) {
    constexpr DNArgvAssembler target = targetOf(DNMEDVDFamilyEntryRows[Row].target);
    return DNMEDVDRunFamilyEntry(DNMEDVDFamilyEntryRows[Row], target, node, titleIndex, config);
}

}  // namespace dnmedvd_family

// The family entry of that name, as a builder of the disc table.
consteval DNArgvAssembler DNMEDVDFamilyEntry(std::string_view name) {
    return dnmedvd_family::kEntries[dnmedvd_family::rowIndex(name)];
}
