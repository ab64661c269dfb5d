/*
 * Maps codec kinds, numbered from 0, to (major type, subtype) pairs and tests media-type lists
 * against such pairs. A list is a flat run of GUIDs, major type and subtype in turn, and AnyPair
 * is the shared walk over it. GetCodecMediaTypes writes a kind's pairs out in that form, and
 * CodecKindMask overlaps them with a given list to get one bit per matching kind. The Has
 * predicates carry their own pairs, so a change to the table does not reach them.
 */
#include "pipeline/candidates/CodecKinds.h"

#include <cstring>
#include <utility>
#include "pipeline/dshowutil/MediaTypePredicates.h"
#include "platform/dshow/MediaGuids.h"

namespace {
using Pair = std::pair<GUID, GUID>;
using Pairs = std::vector<Pair>;

// Short names bound by reference, so no GUID value is copied during static initialization.
const GUID& Video = MEDIATYPE_Video;
const GUID& Audio = MEDIATYPE_Audio;
const GUID& Stream = MEDIATYPE_Stream;
const GUID& DvdPack = MEDIATYPE_DVD_ENCRYPTED_PACK;
const GUID& Mpeg2Pack = MEDIATYPE_MPEG2_PACK;
const GUID& Pes = MEDIATYPE_MPEG2_PES;

// The four carriers of an MPEG-2 elementary stream subtype, DVD pack first.
Pairs Carried(const GUID& subtype) {
  // The last carrier is plain audio, so this suits audio subtypes only; kind 1 spells out its four
  // pairs because it ends with Video instead.
  return {{DvdPack, subtype}, {Mpeg2Pack, subtype}, {Pes, subtype}, {Audio, subtype}};
}

// Four characters are read from each string, so a shorter code must be padded, as "VC1 " is with a
// space.
Pairs Videos(std::initializer_list<const char*> fourccs) {
  Pairs p;
  for (const char* s : fourccs) p.push_back({Video, FourCCGuid(MAKEFOURCC(s[0], s[1], s[2], s[3]))});
  return p;
}

Pairs Join(Pairs a, const Pairs& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// A row's position is its kind number, so inserting or moving a row changes the meaning of the
// later numbers and of their mask bits. There must be at least CodecKindCount rows, because
// GetCodecMediaTypes checks against that constant and not against the table's size.
const std::vector<Pairs>& KindTable() {
  static const std::vector<Pairs> table = {
      /* 0 */ {{Video, MEDIASUBTYPE_MPEG1Packet}, {Video, MEDIASUBTYPE_MPEG1Payload}},
      /* 1 */
      {{DvdPack, MEDIASUBTYPE_MPEG2_VIDEO}, {Mpeg2Pack, MEDIASUBTYPE_MPEG2_VIDEO}, {Pes, MEDIASUBTYPE_MPEG2_VIDEO},
       {Video, MEDIASUBTYPE_MPEG2_VIDEO}},
      /* 2 */ {{Audio, FourCCGuid(0x0055)}},
      /* 3 */
      {{Audio, MEDIASUBTYPE_MPEG1Audio}, {Audio, FourCCGuid(0x0050)}, {Audio, MEDIASUBTYPE_MPEG1Payload},
       {Audio, MEDIASUBTYPE_MPEG1Packet}},
      /* 4 */ Carried(MEDIASUBTYPE_MPEG2_AUDIO),
      /* 5 */ Join(Carried(MEDIASUBTYPE_DOLBY_AC3), {{Audio, FourCCGuid(0x2000)}}),
      /* 6 */ Join(Carried(MEDIASUBTYPE_DTS), {{Audio, FourCCGuid(0x2001)}}),
      /* 7 */ {{Stream, MEDIASUBTYPE_MPEG2_PROGRAM}},
      /* 8 */ {{Stream, MEDIASUBTYPE_MPEG1System}},
      /* 9 */ {{Stream, MEDIASUBTYPE_QTMovie}},
      /* 10 */
      {{Audio, FourCCGuid(0x00FF)}, {Audio, FourCCGuid("MP4A")}, {Audio, FourCCGuid(0xAAC0)},
       {Audio, "{AACE71A1-8259-4250-8583-49613AF31C93}"_guid}},
      /* 11 */
      {{Audio, "{CDDCA2D5-6D75-4F98-840E-737BEDD5C63B}"_guid}, {Audio, "{8D2FD10B-5841-4A6B-8905-588FEC1ADED9}"_guid}},
      // XVIX twice, as the kind has always listed it.
      /* 12 */ Videos({"XVID", "GLV4", "XVIX", "XVIX"}),
      /* 13 */ Videos({"DIV3", "DIV4", "DIV5", "DIV6", "DVX3", "AP41", "COL1"}),
      /* 14 */ Videos({"DIVX", "MP4V", "M4S2", "DIVA", "DXGM"}),
      /* 15 */ Videos({"DX50", "BLZ0", "3IV2", "3IVX", "RMP4", "DM4V"}),
      /* 16 */
      {{Stream, MEDIASUBTYPE_MPEG2_TRANSPORT}, {Stream, "{0E3A2342-F6E2-4C91-BDAE-87C71EAD0D63}"_guid},
       {Stream, "{F4AEB342-0329-4FDD-A8FD-4AFF4926C978}"_guid}, {Stream, "{138AA9A4-1EE2-4C5B-988E-19ABFDBC8A11}"_guid}},
      /* 17 */ {{Stream, "{D2855FA9-61A7-4DB0-B979-71F297C17A04}"_guid}},
      /* 18 */ Carried(MEDIASUBTYPE_DVD_LPCM_AUDIO),
      /* 19 */ {{Stream, MEDIASUBTYPE_MPEG1Audio}},
      /* 20 */ Videos({"H264", "VSSH", "SMV2", "DAVC"}),
      /* 21 */ Videos({"WVC1", "VC1 "}),
      /* 22 */ Videos({"AVC1"}),
  };
  return table;
}

// The list's pairs in order (an odd last GUID is no pair).
template <class F>
bool AnyPair(const TArrayOFGuid& list, F f) {
  // Written as i + 1 < size() so that an empty list cannot underflow; three GUIDs give one pair
  // and the third is ignored.
  for (size_t i = 0; i + 1 < list.size(); i += 2)
    if (f(list[i], list[i + 1])) return true;
  return false;
}

bool PairIn(const GUID& major, const GUID& sub, std::initializer_list<Pair> pairs) {
  for (const Pair& p : pairs)
    if (p.first == major && p.second == sub) return true;
  return false;
}
}  // namespace

// Appends unless clear is set. Clearing comes before the range check, so an unknown kind with
// clear set leaves an empty list, and without it leaves the list as it was.
void GetCodecMediaTypes(int kind, TGUIDArray* list, bool clear) {
  if (!list) return;
  if (clear) list->Clear();
  if (kind < 0 || kind >= CodecKindCount) return;
  for (const Pair& p : KindTable()[size_t(kind)]) {
    list->Add(p.first);
    list->Add(p.second);
  }
}

bool MediaTypeListsOverlap(const TGUIDArray* a, const TGUIDArray* b) {
  if (!a || !b || a->Count() < 2) return false;
  return AnyPair(a->List(), [&](const GUID& m, const GUID& s) {
    // Equality is exact on both halves: a GUID_NULL here is no wildcard and matches only another
    // GUID_NULL.
    return AnyPair(b->List(), [&](const GUID& m2, const GUID& s2) { return m == m2 && s == s2; });
  });
}

bool HasPcmAudioType(const TArrayOFGuid& list) {
  return AnyPair(list, [](const GUID& m, const GUID& s) {
    return PairIn(m, s, {{Audio, MEDIASUBTYPE_PCM}, {Audio, MEDIASUBTYPE_IEEE_FLOAT}});
  });
}

bool HasMpegVideoType(const TArrayOFGuid& list) {
  return AnyPair(list, [](const GUID& m, const GUID& s) {
    // Covers the pairs of kinds 0 and 1 and adds the MPEG-1 video and VideoCD subtypes, which no
    // kind lists.
    return PairIn(m, s,
                  {{Video, MEDIASUBTYPE_MPEG2_VIDEO}, {Video, MEDIASUBTYPE_MPEG1Packet}, {Video, MEDIASUBTYPE_MPEG1Video},
                   {Video, MEDIASUBTYPE_MPEG1VideoCD}, {Video, MEDIASUBTYPE_MPEG1Payload},
                   {DvdPack, MEDIASUBTYPE_MPEG2_VIDEO}, {Mpeg2Pack, MEDIASUBTYPE_MPEG2_VIDEO},
                   {Pes, MEDIASUBTYPE_MPEG2_VIDEO}});
  });
}

bool HasRgb8VideoType(const TArrayOFGuid& list) {
  return AnyPair(list, [](const GUID& m, const GUID& s) { return m == Video && s == MEDIASUBTYPE_RGB8; });
}

bool HasMpegAudioType(const TArrayOFGuid& list) {
  return AnyPair(list, [](const GUID& m, const GUID& s) {
    if (m != Audio) return s == MEDIASUBTYPE_DVD_LPCM_AUDIO;
    return s == FourCCGuid(0x0055) || s == MEDIASUBTYPE_MPEG1Audio || s == FourCCGuid(0x0050) ||
           s == MEDIASUBTYPE_MPEG1Payload || s == MEDIASUBTYPE_MPEG1Packet;
  });
}

bool HasDtsType(const TArrayOFGuid& list) {
  // The major type is ignored, so DTS counts in whichever carrier it comes.
  return AnyPair(list, [](const GUID&, const GUID& s) { return s == MEDIASUBTYPE_DTS || s == FourCCGuid(0x2001); });
}

bool HasAc3Type(const TArrayOFGuid& list) {
  return AnyPair(list,
                 [](const GUID&, const GUID& s) { return s == MEDIASUBTYPE_DOLBY_AC3 || s == FourCCGuid(0x2000); });
}

bool AllDivxSubtypes(const TArrayOFGuid& list) {
  static const char* const divx[] = {"XVID", "DIVX", "DIV3", "DVX3", "DX50", "DIV1", "DIV2", "DIV4", "DIV5", "DIV6"};
  // "All qualify" is tested as "no pair fails", so a list without a complete pair gives true. Only
  // the first field of the subtype is compared, and the major type plays no part.
  return !AnyPair(list, [](const GUID&, const GUID& s) {
    for (const char* c : divx)
      if (SameFourCC(s.Data1, MAKEFOURCC(c[0], c[1], c[2], c[3]))) return false;
    return true;  // this pair does not qualify
  });
}

bool IsAc3SpdifWaveType(const AM_MEDIA_TYPE* mt) {
  if (!mt || mt->majortype != Audio) return false;
  if (mt->subtype != MEDIASUBTYPE_DOLBY_AC3_SPDIF && mt->subtype != MEDIASUBTYPE_PCM) return false;
  // The fields before cbSize take 16 bytes, so a format block that ends there is accepted. The
  // same length is copied below, which never reads past such a block and leaves cbSize zero.
  if (mt->formattype != FORMAT_WaveFormatEx || !mt->pbFormat || mt->cbFormat < offsetof(WAVEFORMATEX, cbSize))
    return false;
  WAVEFORMATEX wfx{};
  std::memcpy(&wfx, mt->pbFormat, offsetof(WAVEFORMATEX, cbSize));
  // The format tag decides here, because the subtype may be plain PCM, which alone does not tell
  // AC-3 over S/PDIF from ordinary sound.
  return wfx.wBitsPerSample == 16 && wfx.wFormatTag == WAVE_FORMAT_DOLBY_AC3_SPDIF;
}

DWORD CodecKindMask(const TGUIDArray& pairs) {
  DWORD mask = 0;
  for (int k = 0; k < CodecKindCount; ++k) {
    TGUIDArray kind;
    GetCodecMediaTypes(k, &kind, true);
    // A list can set several bits, one for each kind it shares a pair with. The single pair
    // (Stream, MEDIASUBTYPE_MPEG2_PROGRAM) is found in kind 7 alone and yields just
    // CodecKindBit(7); an empty list yields 0.
    if (MediaTypeListsOverlap(&kind, &pairs)) mask |= CodecKindBit(k);
  }
  return mask;
}
