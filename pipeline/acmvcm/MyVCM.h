#pragma once
// The Video for Windows compressors that can compress a test picture of one format, with each
// compressor's own configuration dialog and the few compression messages the capture code sends.
#include <QStringList>
#include <memory>
#include <vector>
#include "platform/dshow/FormatBlocks.h"
#include "platform/dshow/InstallableDriver.h"

using HIC = void*;

class TVideoCompressor {
 public:
  // csp: 0 YV12, 1 YUY2, 2 24-bit RGB, 3 32-bit RGB as the test picture (320 x 240).
  explicit TVideoCompressor(int csp);
  ~TVideoCompressor();
  TVideoCompressor(const TVideoCompressor&) = delete;
  TVideoCompressor& operator=(const TVideoCompressor&) = delete;

  // The configuration dialog of entry index, owned by Handle. The compressor stays open for the
  // next call, whatever its index, until CloseIC.
  bool Configure(HWND Handle, int index);
  void CloseIC();

  // "description(name)" per usable compressor, with its ICINFO record.
  QStringList FCompressorList;
  std::vector<std::unique_ptr<ICINFO>> FInfos;
  HIC FHIC = nullptr;

  // The bound entry points (nil without the library); the capture code calls ICOpen and ICClose.
  static HIC ICOpen(DWORD fccType, DWORD fccHandler, UINT mode);
  static LRESULT ICClose(HIC hic);

  static LRESULT VcmCompressBegin(HIC hic, BITMAPINFOHEADER* input, BITMAPINFOHEADER* output);
  static LRESULT ICCompressQuery(HIC hic, BITMAPINFOHEADER* input, BITMAPINFOHEADER* output);
  static LRESULT ICCompressGetFormat(HIC hic, BITMAPINFOHEADER* input, void* output);
  static LRESULT ICCompressGetFormatSize(HIC hic, BITMAPINFOHEADER* input);
  static LRESULT ICCompressEnd(HIC hic);
  static LRESULT ICConfigure(HIC hic, HWND owner);

  // Instances alive (the library stays loaded while there is one).
  static int InstanceCount();
};
