#pragma once
// Video media types of the renderer's mixer and its presenter: an attribute store read back as a
// DirectShow media type (VIDEOINFOHEADER or VIDEOINFOHEADER2) or as an MFVIDEOFORMAT.
#include "platform/com/ComPtr.h"
#include "platform/dshow/EVRInterfaces.h"

// A video media type from a format record (size, aspect, interlace, rate, range, aperture).
HRESULT MFCreateVideoMediaType(const MFVIDEOFORMAT* format, IMFVideoMediaType** type);
// An empty video media type.
ComPtr<IMFVideoMediaType> MakeVideoMediaType();
// A video media type for a DirectShow video type (RGB32, RGB24, YUY2, YV12, NV12); null for others.
ComPtr<IMFVideoMediaType> VideoMediaTypeFromAM(const AM_MEDIA_TYPE& mt);
// The Media Foundation subtype of a DirectShow subtype and back (FourCC ones are the same).
GUID MFSubtypeOf(REFGUID directShowSubtype);
GUID DirectShowSubtypeOf(REFGUID mfSubtype);
inline UINT64 PackUINT32Pair(UINT32 high, UINT32 low) { return (UINT64(high) << 32) | low; }
inline void UnpackUINT32Pair(UINT64 v, UINT32& high, UINT32& low) {
  high = UINT32(v >> 32);
  low = UINT32(v);
}
