// Picture subtitles from arbitrary bytes, one reader per build (ZUV_FUZZ_PICTURE):
//   1 sub-picture sectors gathered and decoded, 2 XSUB pictures, 3 index lines with the bytes as
//   packet data, 4 GAB1 and GAB2 samples, 5 ".sup" files through the subtitle library.
#include <cstddef>
#include <cstdint>
#include <vector>
#include "outside/subutils/BitmapSubStream.h"
#include "subtitles/SmiAnalysis.h"
#include "subtitles/filters/GabBlocks.h"
#include "subtitles/picture/SpuPacket.h"
#include "subtitles/picture/XSubImage.h"
extern "C" {
#include <libavcodec/avcodec.h>
}

namespace {

// Draws the model's current picture over an opaque black layer of 320 by 240. The rectangle starts
// left of the layer and ends beyond its right and bottom edges, so the drawing has to clip on
// three sides.
void blit(TSmiAnalysis& model) {
  std::vector<std::uint32_t> layer(320 * 240, 0xFF000000u);
  model.BltSub(layer.data(), 320, RECT{-5, 10, 400, 300}, 320 * 4, -240);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto n = std::int64_t(size);
#if ZUV_FUZZ_PICTURE == 1
  const std::uint32_t palette[16] = {0, 0xFFFFFFFF, 0x80808080, 0xFFFF0000}, custom[4] = {0, 0xFF00FF00, 0, 0};
  TVobSubImage image;
  // The second start is one 2048-byte sector further on, and may lie past the end of a short
  // input.
  for (std::int64_t at : {std::int64_t(0), std::int64_t(2048)}) {
    const TSpuPacket p = ReadSpuPacket(data, n, at);
    if (!p.data.empty())
      image.Decode(p.data.data(), p.packetSize, p.dataSize, false, 0, palette, custom, true);
  }
  // The bytes as one unit of an embedded stream.
  if (size >= 4) {
    // The first two bytes are the unit's size, high byte first, capped at the input: 01 00 in a
    // 40-byte input asks for 256 and gets 40. The data offset from the next two bytes is passed on
    // uncapped, so Decode may be given one beyond the unit.
    const int packet = std::min<int>(data[0] << 8 | data[1], int(size));
    image.Decode(data, packet, data[2] << 8 | data[3], size & 1, 5, palette, custom, true);
    image.ResizeSubImage(int(size % 64), 8);
  }
#elif ZUV_FUZZ_PICTURE == 2
  TXSubImage image;
  image.Decode(data, int(size));
#elif ZUV_FUZZ_PICTURE == 3
  TBCCritSec lock;
  TSmiAnalysis model(&lock);
  // The first half is index text and the rest packet data: 101 bytes split into 50 and 51.
  const qsizetype split = qsizetype(size / 2);
  model.FIdxList = QString::fromLatin1(reinterpret_cast<const char*>(data), split).split(u'\n');
  model.ReadIdx(true, 0, 0);
  model.ReadIdx(false, 0, 0);
  model.FStream = std::make_unique<std::vector<std::uint8_t>>(data + split, data + size);
  model.FCaptionMode = 1;
  for (int c = 0; c < model.ClassCount(); ++c) {
    const TMyWideStrings& list = *model.FClassList[std::size_t(c)].SmiList;
    for (int k = 0; k < list.GetCount() && k < 16; ++k) {
      // Entries take turns by index: 0 is decoded as a plain sub-picture, 1 as XSUB, 2 with the
      // custom flag, then 3 as plain again.
      model.FIsXSub = k % 3 == 1;
      model.FIsCustomVob = k % 3 == 2;
      if (model.DecodeSub(list.Get(k))) blit(model);
    }
  }
#elif ZUV_FUZZ_PICTURE == 4
  std::int64_t total = 0;
  auto count = [&](int kind, const std::uint8_t* p, std::int64_t s) {
    // Reads every byte of each entry handed over, so an entry reaching past the input is touched
    // and noticed. The test of the sum below keeps these reads in use.
    for (std::int64_t i = 0; i < s; ++i) total += p[i] + kind;
  };
  ForEachGab1Entry(data, n, count);
  ForEachGab2Entry(data, n, count);
  if (total == -1) return 1;
#elif ZUV_FUZZ_PICTURE == 5
  auto* stream = new TBitmapSubStream(AV_CODEC_ID_HDMV_PGS_SUBTITLE, QByteArray(), QStringLiteral("x"));
  // The stream is reference counted: this reference is given back by the release at the end, and
  // there is no delete.
  stream->NonDelegatingAddRef();
  const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
  stream->LoadSup(bytes);
  stream->Add(data, int(size), 0, 50'000'000);
  std::vector<std::uint32_t> layer(360 * 240, 0xFF000000u);
  SIZE frame{0, 0};
  stream->GetPictureSize(&frame);
  // Pictures are numbered from 1, and each is rendered at its own start time.
  for (int i = 1; i <= stream->Count() && i <= 4; ++i) {
    std::int64_t s = 0, e = 0;
    stream->GetSubTimes(i, &s, &e);
    stream->Render(layer.data(), 360, 240, 360 * 4, RECT{0, 0, 360, 240}, RECT{}, s, 25);
  }
  stream->NonDelegatingRelease();
#endif
  return 0;
}
