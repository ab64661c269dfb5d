// A Video for Windows decompressor for the tests: pictures stored as YUY2 under the FourCC
// "ZCPY" are copied out as YUY2. It opens no instance without a handler, only for "WMV3" (as
// some decoders do) and "ZCPY".
#include <cstring>
#include "platform/dshow/InstallableDriver.h"

namespace {
constexpr DWORD kOwn = MAKEFOURCC('Z', 'C', 'P', 'Y');
constexpr DWORD kYUY2 = MAKEFOURCC('Y', 'U', 'Y', '2');
int instances = 0;

// Heights may differ in sign, which only tells top-down from bottom-up rows. 8 and -8 match, while
// the widths must be equal.
bool sameSize(const BITMAPINFOHEADER* a, const BITMAPINFOHEADER* b) {
  return a->biWidth == b->biWidth && (a->biHeight == b->biHeight || a->biHeight == -b->biHeight);
}
}  // namespace

extern "C" __attribute__((visibility("default"))) LRESULT DriverProc(DWORD_PTR id, HDRVR, UINT msg, LPARAM p1,
                                                                     LPARAM p2) {
  switch (msg) {
    case DRV_LOAD:
    case DRV_FREE:
      return 1;
    case DRV_OPEN: {
      const auto* open = reinterpret_cast<const ICOPEN*>(p2);
      if (!open || open->fccType != ICTYPE_VIDEO) return 0;
      if (open->fccHandler != MAKEFOURCC('W', 'M', 'V', '3') && open->fccHandler != kOwn) return 0;
      // Ids start at 101 and are never reused, as closing does not lower the counter. They must
      // not be 0, which would mean that the open failed.
      return ++instances + 100;
    }
    case DRV_CLOSE:
      return 1;
    case ICM_GETINFO: {
      auto* info = reinterpret_cast<ICINFO*>(p1);
      const char16_t name[] = u"Zuv Test Copy Decompressor";
      // sizeof counts the terminating zero as well, so the description arrives complete.
      std::memcpy(info->szDescription, name, sizeof(name));
      info->fccType = ICTYPE_VIDEO;
      info->fccHandler = kOwn;
      return sizeof(ICINFO);
    }
    case ICM_DECOMPRESS_GET_FORMAT: {
      const auto* in = reinterpret_cast<const BITMAPINFOHEADER*>(p1);
      // An id of 0 means no opened instance, and such a request is refused just like a foreign
      // FourCC.
      if (!id || !in || in->biCompression != kOwn) return ICERR_BADFORMAT;
      auto* out = reinterpret_cast<BITMAPINFOHEADER*>(p2);
      *out = *in;
      // The copied header keeps the input's width and signed height; only the fields that describe
      // the pixel layout are replaced.
      out->biCompression = kYUY2;
      out->biBitCount = 16;
      // The height counts without its sign: 16 x 8 and 16 x -8 both give 256 bytes.
      out->biSizeImage = DWORD(in->biWidth * (in->biHeight < 0 ? -in->biHeight : in->biHeight) * 2);
      return ICERR_OK;
    }
    // Query and begin share one check, so a format that passed the query cannot be turned down at
    // the start. Without an output header only the input is judged.
    case ICM_DECOMPRESS_QUERY:
    case ICM_DECOMPRESS_BEGIN: {
      const auto* in = reinterpret_cast<const BITMAPINFOHEADER*>(p1);
      const auto* out = reinterpret_cast<const BITMAPINFOHEADER*>(p2);
      if (!in || in->biCompression != kOwn) return ICERR_BADFORMAT;
      if (out && (out->biCompression != kYUY2 || out->biBitCount != 16 || !sameSize(in, out))) return ICERR_BADFORMAT;
      return ICERR_OK;
    }
    case ICM_DECOMPRESS: {
      const auto* d = reinterpret_cast<const ICDECOMPRESS*>(p1);
      const DWORD size = DWORD(d->lpbiOutput->biWidth * (d->lpbiOutput->biHeight < 0 ? -d->lpbiOutput->biHeight
                                                                                      : d->lpbiOutput->biHeight) * 2);
      // Checked before the copy, so that no more is read than the input header declares. A shorter
      // picture is an error and leaves the output untouched.
      if (d->lpbiInput->biSizeImage < size) return ICERR_ERROR;
      std::memcpy(d->lpOutput, d->lpInput, size);
      d->lpbiOutput->biSizeImage = size;
      return ICERR_OK;
    }
    case ICM_DECOMPRESS_END:
      return ICERR_OK;
    default:
      return 0;
  }
}
