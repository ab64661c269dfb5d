#pragma once
// The 23 codec kinds (families of media types the options and the graph-building policy select
// decoders and splitters by) and predicates over candidate media-type lists.
#include "pipeline/candidates/GuidArray.h"
#include "platform/dshow/Interfaces.h"

enum TCodecKind : int {
  ckMpeg1Video = 0,
  ckMpeg2Video = 1,
  ckMp3 = 2,
  ckMpeg1Audio = 3,
  ckMpeg2Audio = 4,
  ckAc3 = 5,
  ckDts = 6,
  ckMpeg2Program = 7,
  ckMpeg1System = 8,
  ckQuickTime = 9,
  ckAac = 10,
  ckVorbis = 11,
  ckXvid = 12,
  ckDivx3 = 13,
  ckDivx4 = 14,
  ckDivx5 = 15,
  ckMpeg2Transport = 16,
  ckOgg = 17,
  ckDvdLpcm = 18,
  ckMpegAudioStream = 19,
  ckH264 = 20,
  ckVc1 = 21,
  ckAvc1 = 22,
};
constexpr int CodecKindCount = 23;
// Bit k of a kind mask stands for kind k.
constexpr DWORD CodecKindBit(int kind) { return DWORD(1) << kind; }

// Appends the kind's pairs (after clearing the list when asked); an unknown kind adds nothing.
void GetCodecMediaTypes(int kind, TGUIDArray* list, bool clear);
// Some pair of a equals some pair of b (no wildcards); false when a holds fewer than two GUIDs.
bool MediaTypeListsOverlap(const TGUIDArray* a, const TGUIDArray* b);
// The kinds (0 to 22) whose pairs some pair of the list equals, as a kind mask.
DWORD CodecKindMask(const TGUIDArray& pairs);

bool HasPcmAudioType(const TArrayOFGuid& list);
bool HasMpegVideoType(const TArrayOFGuid& list);
bool HasRgb8VideoType(const TArrayOFGuid& list);
bool HasMpegAudioType(const TArrayOFGuid& list);
bool HasDtsType(const TArrayOFGuid& list);
bool HasAc3Type(const TArrayOFGuid& list);
// Every pair (or no pair) has a DivX-family FourCC subtype.
bool AllDivxSubtypes(const TArrayOFGuid& list);
// 16-bit S/PDIF AC-3 carried as a wave format.
bool IsAc3SpdifWaveType(const AM_MEDIA_TYPE* mt);
