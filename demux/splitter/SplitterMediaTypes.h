#pragma once
// The media types an output pin of the splitter offers for the stream header a parser filled,
// and the allocator sizes that go with them. Pure functions of the header, so that connection,
// reconnection and stream selection all agree.
#include "demux/common/Demuxer.h"
#include "pipeline/dshowutil/MediaTypePredicates.h"
#include "platform/dshow/MediaType.h"
#include "platform/dshow/SampleInterfaces.h"

inline constexpr GUID MEDIASUBTYPE_Vorbis = "{CDDCA2D5-6D75-4F98-840E-737BEDD5C63B}"_guid;
inline constexpr GUID MEDIASUBTYPE_Vorbis2 = "{8D2FD10B-5841-4A6B-8905-588FEC1ADED9}"_guid;
inline constexpr GUID MEDIASUBTYPE_TRUEHD = "{EB27CEC4-163E-4CA3-8B74-8E25F91B517E}"_guid;

enum TSplitterPinType : std::int32_t { PinTypeVideo = 0, PinTypeAudio = 1 };

// Number of types the pin of that stream offers (0 when the header is missing).
int SplitterMediaTypeCount(const Tdemuxer* demuxer, int pinType, int index);

// Fills mt (zero-filled first; its old format block is freed) with the type at position.
// VFW_S_NO_MORE_ITEMS outside 0 .. count-1. isReal, when given, tells whether the audio codec is
// one whose key-frame flags go downstream. clsid: the filter's class id.
HRESULT SplitterGetMediaType(const Tdemuxer* demuxer, int pinType, int index, REFCLSID clsid, int position,
                             AM_MEDIA_TYPE* mt, bool* isReal = nullptr);

// Equal major, sub and format type, equal format length and bytes.
bool SameMediaType(const AM_MEDIA_TYPE& a, const AM_MEDIA_TYPE& b);

// Buffer count and size wanted for samples of that type (alignment 1).
void SplitterBufferRequest(const AM_MEDIA_TYPE& mt, ALLOCATOR_PROPERTIES& request);
