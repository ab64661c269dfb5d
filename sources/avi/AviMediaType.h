#pragma once
// The media type of an AVI stream, from its stream header and format.
#include <vector>
#include "platform/dshow/MediaType.h"
#include "sources/avi/AviFormat.h"

// Also writes two repairs back into the header, which then govern the time stamps: a VBR MP3
// stream is timed one 1152-sample frame a chunk, and PCM gets its true block alignment.
void BuildAviMediaType(TStreamHeader& header, const TMainAVIHeader& main, const std::vector<TAVIIndexEntry>& index,
                       TBCMediaType& mt);
