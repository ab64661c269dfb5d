#include "pipeline/acmvcm/MyVCM.h"
#include <mutex>
#include "platform/win32/Library.h"

namespace {

constexpr DWORD kQueryMode = 4, kCompressMode = 1;
constexpr UINT kCompressBegin = 0x4007, kCompressQuery = 0x4006, kCompressGetFormat = 0x4004, kCompressEnd = 0x4009,
               kConfigure = 0x500A;
constexpr LRESULT kBadHandle = -8;

struct TVfwLibrary {
  HMODULE module = nullptr;
  BOOL (*Info)(DWORD, DWORD, ICINFO*) = nullptr;
  HIC (*Open)(DWORD, DWORD, UINT) = nullptr;
  LRESULT (*GetInfo)(HIC, ICINFO*, DWORD) = nullptr;
  LRESULT (*Send)(HIC, UINT, DWORD_PTR, DWORD_PTR) = nullptr;
  LRESULT (*Close)(HIC) = nullptr;
  int instances = 0;
  // Without the library or one of its entries the list stays empty.
  bool bound() const { return Info && Open && GetInfo && Send && Close; }
};

std::mutex gLock;
TVfwLibrary gLib;

LRESULT send(HIC hic, UINT msg, const void* p1, const void* p2) {
  if (!gLib.Send || !hic) return kBadHandle;
  return gLib.Send(hic, msg, DWORD_PTR(p1), DWORD_PTR(p2));
}

QString wide(const WCHAR* s, std::size_t n) {
  std::size_t len = 0;
  while (len < n && s[len]) ++len;
  return QString::fromUtf16(s, qsizetype(len));
}

}  // namespace

TVideoCompressor::TVideoCompressor(int csp) {
  {
    std::lock_guard g(gLock);
    if (gLib.instances++ == 0) {
      SetDllDirectoryW(QString());
      gLib.module = SafeLoadLibrary(QStringLiteral("MSVFW32.DLL"), SEM_NOOPENFILEERRORBOX);
      if (gLib.module) {
        BindProc(gLib.module, gLib.Info, "ICInfo");
        BindProc(gLib.module, gLib.Open, "ICOpen");
        BindProc(gLib.module, gLib.GetInfo, "ICGetInfo");
        BindProc(gLib.module, gLib.Send, "ICSendMessage");
        BindProc(gLib.module, gLib.Close, "ICClose");
      }
    }
  }
  if (!gLib.bound()) return;
  BITMAPINFOHEADER input{};
  input.biSize = 40;
  input.biWidth = 320;
  input.biHeight = 240;
  input.biPlanes = 1;
  static const std::pair<WORD, DWORD> formats[] = {
      {12, MAKEFOURCC('Y', 'V', '1', '2')}, {16, MAKEFOURCC('Y', 'U', 'Y', '2')}, {24, 0}, {32, 0}};
  if (csp >= 0 && csp <= 3) {
    input.biBitCount = formats[csp].first;
    input.biCompression = formats[csp].second;
  }
  input.biSizeImage = DWORD(320 * 240 * input.biBitCount / 8);
  for (DWORD index = 0;; ++index) {
    auto info = std::make_unique<ICINFO>();
    info->dwSize = sizeof(ICINFO);
    try {
      if (!gLib.Info(ICTYPE_VIDEO, index, info.get())) break;
    } catch (...) {
      break;
    }
    try {
      HIC hic = gLib.Open(info->fccType, info->fccHandler, kQueryMode);
      if (!hic) continue;
      if (send(hic, kCompressQuery, &input, nullptr) == 0) {
        gLib.GetInfo(hic, info.get(), sizeof(ICINFO));
        FCompressorList << wide(info->szDescription, 128) + u'(' + wide(info->szName, 16) + u')';
        FInfos.push_back(std::move(info));
      }
      gLib.Close(hic);
    } catch (...) {
      // A compressor that fails its probe is left out.
    }
  }
}

TVideoCompressor::~TVideoCompressor() {
  CloseIC();
  std::lock_guard g(gLock);
  if (--gLib.instances == 0) {
    if (gLib.module) FreeLibrary(gLib.module);
    gLib = TVfwLibrary{};
  }
}

int TVideoCompressor::InstanceCount() {
  std::lock_guard g(gLock);
  return gLib.instances;
}

bool TVideoCompressor::Configure(HWND Handle, int index) {
  if (index < 0 || index >= int(FInfos.size()) || !gLib.bound()) return false;
  if (!FHIC) {
    const ICINFO& info = *FInfos[std::size_t(index)];
    FHIC = gLib.Open(info.fccType, info.fccHandler, kCompressMode);
    if (!FHIC) return false;
  }
  send(FHIC, kConfigure, Handle, nullptr);
  return true;
}

void TVideoCompressor::CloseIC() {
  if (FHIC && gLib.Close) gLib.Close(FHIC);
  FHIC = nullptr;
}

HIC TVideoCompressor::ICOpen(DWORD fccType, DWORD fccHandler, UINT mode) {
  return gLib.Open ? gLib.Open(fccType, fccHandler, mode) : nullptr;
}
LRESULT TVideoCompressor::ICClose(HIC hic) { return gLib.Close && hic ? gLib.Close(hic) : kBadHandle; }

LRESULT TVideoCompressor::VcmCompressBegin(HIC hic, BITMAPINFOHEADER* input, BITMAPINFOHEADER* output) {
  return send(hic, kCompressBegin, input, output);
}
LRESULT TVideoCompressor::ICCompressQuery(HIC hic, BITMAPINFOHEADER* input, BITMAPINFOHEADER* output) {
  return send(hic, kCompressQuery, input, output);
}
LRESULT TVideoCompressor::ICCompressGetFormat(HIC hic, BITMAPINFOHEADER* input, void* output) {
  return send(hic, kCompressGetFormat, input, output);
}
LRESULT TVideoCompressor::ICCompressGetFormatSize(HIC hic, BITMAPINFOHEADER* input) {
  return send(hic, kCompressGetFormat, input, nullptr);
}
LRESULT TVideoCompressor::ICCompressEnd(HIC hic) { return send(hic, kCompressEnd, nullptr, nullptr); }
LRESULT TVideoCompressor::ICConfigure(HIC hic, HWND owner) { return send(hic, kConfigure, owner, nullptr); }
