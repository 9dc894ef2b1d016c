// The facts of one source as the information window lists them: for a media file its stream
// counts and duration and the details of each video, audio and subtitle stream; for a DVD its
// source, title count and main title, then the details of each title chosen for conversion. Keys
// are shown in the interface language; values keep their fixed formats. Main thread only (it reads
// the interface language's strings).
#pragma once

#include <memory>
#include <vector>

#include "app/mediaInfo/NXObjKV.h"

class DNFileNode;
class DNDVDNode;

NXObjKV::Children NXMediaInfoTreeOfFile(const DNFileNode& file);
NXObjKV::Children NXMediaInfoTreeOfDVD(const DNDVDNode& dvd);
