// A Video for Windows compressor for the tests: it compresses only 24-bit RGB pictures; its
// instance is the handler it was opened for, and a configuration dialog leaves that handler in
// the environment ("ZUV_TEST_CONFIGURED").
#include <cstdlib>
#include <cstring>
#include "platform/dshow/InstallableDriver.h"

namespace {
constexpr UINT kCompressQuery = 0x4006;
}  // namespace

extern "C" __attribute__((visibility("default"))) LRESULT DriverProc(DWORD_PTR id, HDRVR, UINT msg, LPARAM p1, LPARAM p2) {
  switch (msg) {
    case DRV_LOAD:
    case DRV_FREE:
    case DRV_CLOSE:
      return 1;
    case DRV_OPEN: {
      const auto* open = reinterpret_cast<const ICOPEN*>(p2);
      return open && open->fccType == ICTYPE_VIDEO ? LRESULT(open->fccHandler) : 0;
    }
    case ICM_GETINFO: {
      auto* info = reinterpret_cast<ICINFO*>(p1);
      const char16_t name[] = u"ZRGB", description[] = u"Zuv Test RGB Compressor";
      std::memcpy(info->szName, name, sizeof(name));
      std::memcpy(info->szDescription, description, sizeof(description));
      return sizeof(ICINFO);
    }
    case kCompressQuery: {
      const auto* in = reinterpret_cast<const BITMAPINFOHEADER*>(p1);
      return in && in->biCompression == 0 && in->biBitCount == 24 ? ICERR_OK : ICERR_BADFORMAT;
    }
    case ICM_CONFIGURE: {
      const char text[5] = {char(id), char(id >> 8), char(id >> 16), char(id >> 24), 0};
      setenv("ZUV_TEST_CONFIGURED", text, 1);
      return ICERR_OK;
    }
    default:
      return 0;
  }
}
