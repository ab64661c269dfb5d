/*
 * Opens one encoder of the general codec library and feeds it pictures one at a time. The table
 * kEncoders is the single source for the names offered, their codec ids and the meaning of an
 * index. Init turns its arguments into a block of 32-bit words with EncodeBlock and passes that to
 * the library; Encode works only after this has given a filter. Close undoes both steps and also
 * runs from the destructor.
 */
#include "codecs/video/LibAVCodecEncoder.h"
#include <cstring>
#include "foundation/baseutils/BaseUtils.h"
#include "platform/win32/Library.h"

namespace {
struct TEntry {
  const char* name;
  std::uint32_t codecId;
};
// The position in this table is the index that EncodeBlock and Init take, so reordering it changes
// what a given index opens. Two names may share an id, as H.264 and AVC do.
constexpr TEntry kEncoders[] = {{"MPEG 4", 13},
                                {"H.264", 28},
                                {"AVC", 28},
                                {"MPEG 1", 1},
                                {"MPEG 2", 2},
                                {"FLV1", 22},
                                {"DivX 3(MS MPEG4 v3)", 17},
                                {"MS MPEG4 v2", 16},
                                {"H.263+", 20},
                                {"MJPEG", 8},
                                {"Lossless JPEG", 10},
                                {"WMV 7", 18},
                                {"WMV 8", 19},
                                {"HuffYUV", 26},
                                {"FFV1", 34},
                                {"SNOW (experimental)", 57}};
constexpr std::uint32_t kGlobalHeader = 0x400000;

}  // namespace

TLibavcodecEncoder::TLibavcodecEncoder() {
  // Both lists are filled in table order, so entry i of one belongs to entry i of the other.
  for (const TEntry& e : kEncoders) {
    FEncoder << QString::fromLatin1(e.name);
    FCodecIds.push_back(e.codecId);
  }
}

TLibavcodecEncoder::~TLibavcodecEncoder() { Close(); }

std::vector<std::uint32_t> TLibavcodecEncoder::EncodeBlock(const QString& ext, int index, int width, int height, int arx,
                                                           int ary, int quality, int csp, int timerate, int fourcc) {
  if (index < 0 || index >= int(std::size(kEncoders))) return {};
  const std::uint32_t id = kEncoders[index].codecId;
  std::vector<std::uint32_t> b(18, 0);
  // The block's size in bytes: 18 words of 4 bytes.
  b[0] = 72;
  b[1] = id;
  b[2] = std::uint32_t(fourcc);
  b[4] = std::uint32_t(width);
  b[5] = std::uint32_t(height);
  b[6] = std::uint32_t(arx);
  b[7] = std::uint32_t(ary);
  b[8] = std::uint32_t(quality);
  b[9] = std::uint32_t(timerate);
  const double duration = timerate;
  // The frame duration goes in a second time as a double, which fills words 10 and 11; memcpy
  // avoids an ill-typed pointer cast.
  std::memcpy(&b[10], &duration, sizeof duration);
  // An explicit csp of 1, 2 or 3 wins over the codec's own choice: MJPEG (id 8) gets 12 with csp 0
  // but 1 with csp 1.
  b[12] = csp == 1 ? 1 : csp == 2 ? 2 : csp == 3 ? 30 : (id == 8 || id == 10) ? 12 : 0;
  // Set for id 13 with the extension psp in either case, or for the FourCC avc1 whatever the
  // codec.
  if ((ext.compare(QLatin1String("psp"), Qt::CaseInsensitive) == 0 && id == 13) ||
      std::uint32_t(fourcc) == MAKEFOURCC('a', 'v', 'c', '1'))
    b[13] = kGlobalHeader;
  return b;
}

bool TLibavcodecEncoder::Init(const QString& ext, const QString& dllName, int index, int width, int height, int arx,
                              int ary, int quality, int csp, int timerate, int fourcc) {
  FFilter = nullptr;
  FHan = LoadAppLibrary(dllName);
  if (!FHan) return false;
  BindProc(FHan, Codec_EncodeInit, "Codec_EncodeInit");
  BindProc(FHan, Codec_EncodeProcess, "Codec_EncodeProcess");
  BindProc(FHan, Codec_EncodeFree, "Codec_EncodeFree");
  const std::vector<std::uint32_t> block = EncodeBlock(ext, index, width, height, arx, ary, quality, csp, timerate, fourcc);
  // A bad index shows up here as an empty block. The library stays loaded after this return until
  // Close.
  if (block.empty() || !Codec_EncodeInit || !Codec_EncodeProcess || !Codec_EncodeFree) return false;
  FCodecID = block[1];
  try {
    FFilter = Codec_EncodeInit(block.data());
  } catch (...) {
    FFilter = nullptr;
  }
  FOpened = FFilter != nullptr;
  return FOpened;
}

int TLibavcodecEncoder::Encode(const std::uint8_t* yy, const std::uint8_t* uu, const std::uint8_t* vv, int stride,
                               std::uint8_t* dst, int dstlen, bool& iskey) {
  iskey = false;
  if (!FFilter) return 0;
  std::int32_t key = 0;
  try {
    const int n = Codec_EncodeProcess(FFilter, yy, uu, vv, stride, dst, dstlen, &key);
    // Only a call that returns normally can mark a key picture; after a throw iskey is still false
    // and the count is 0.
    iskey = key != 0;
    return n;
  } catch (...) {
    return 0;
  }
}

void TLibavcodecEncoder::Close() {
  // The filter goes before the library that holds its code. Both pointers are cleared, so a second
  // Close does nothing.
  if (FFilter && Codec_EncodeFree) try {
      Codec_EncodeFree(FFilter);
    } catch (...) {
    }
  FFilter = nullptr;
  FOpened = false;
  if (FHan) try {
      FreeLibrary(FHan);
    } catch (...) {
    }
  FHan = nullptr;
}
