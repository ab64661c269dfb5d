#pragma once
// The type the disc readers offer: MEDIATYPE_Stream with a subtype, every other field zero.
#include <cstring>
#include "platform/dshow/MediaGuids.h"
#include "platform/dshow/MediaType.h"

inline void SetStreamMediaType(TBCMediaType& mt, const GUID& subtype) {
  mt = TBCMediaType();
  std::memset(static_cast<AM_MEDIA_TYPE*>(&mt), 0, sizeof(AM_MEDIA_TYPE));
  mt.majortype = MEDIATYPE_Stream;
  mt.subtype = subtype;
}
