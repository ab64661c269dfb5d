// Picture subtitles per shown picture: a full 720x576 DVD sub-picture decoded and scaled into a
// 1920x1080 caption layer by the model, and a Blu-ray picture drawn at 1080p by the subtitle
// library, beside libavcodec's dvdsub and pgssub decoders (avcodec_decode_subtitle2) with a plain
// palette-to-RGBA copy of the same packets, in the same run; and the load of a ".sup" of 10,000
// display sets whose times decrease. Medians of 20.
//
//   zuv_bench_picture_subtitles
#include <QFile>
#include <QGuiApplication>
#include <algorithm>
#include <chrono>
#include <cstring>
#include <cstdio>
#include <vector>
extern "C" {
#include <libavcodec/avcodec.h>
}
#include "outside/subutils/SubUtilsModule.h"
#include "outside/subutils/tests/SupWriter.h"
#include "subtitles/CaptionRendering.h"
#include "subtitles/SmiAnalysis.h"

namespace {

constexpr int kW = 720, kH = 576, kOutW = 1920, kOutH = 1080;

// Two text-like lines of colour 1 in the lower part, gaps of colour 0, and a dot in each corner
// so that the picture keeps its whole frame.
int pixel(int x, int y) {
  if ((x == 0 || x == kW - 1) && (y == 0 || y == kH - 1)) return 1;
  const bool line = (y >= 430 && y < 475) || (y >= 490 && y < 535);
  return x >= 60 && x < 660 && line && ((x / 7 + y / 11) % 3) ? 1 : 0;
}

struct TNibbles {
  std::vector<std::uint8_t> bytes;
  bool high = true;
  void put(int n) {
    if (high) bytes.push_back(std::uint8_t(n << 4));
    else bytes.back() |= std::uint8_t(n);
    high = !high;
  }
  void code(int value, int nibbles) {
    for (int i = nibbles - 1; i >= 0; --i) put((value >> (4 * i)) & 0xF);
  }
  void align() { high = true; }
};

void encodeLine(TNibbles& out, int y) {
  for (int x = 0; x < kW;) {
    const int c = pixel(x, y);
    int n = 1;
    while (x + n < kW && n < 255 && pixel(x + n, y) == c) ++n;
    if (x + n == kW) {
      out.code(c, 4);  // to the end of the line
    } else {
      const int code = n << 2 | c;
      out.code(code, n < 4 ? 1 : n < 16 ? 2 : n < 64 ? 3 : 4);
    }
    x += n;
  }
  out.align();
}

std::vector<std::uint8_t> fullUnit() {
  TNibbles top, bottom;
  for (int y = 0; y < kH; y += 2) encodeLine(top, y);
  for (int y = 1; y < kH; y += 2) encodeLine(bottom, y);
  std::vector<std::uint8_t> u(4, 0);
  const int f0 = 4, f1 = f0 + int(top.bytes.size()), ctrl = f1 + int(bottom.bytes.size());
  u.insert(u.end(), top.bytes.begin(), top.bytes.end());
  u.insert(u.end(), bottom.bytes.begin(), bottom.bytes.end());
  const int second = ctrl + 24;
  const std::uint8_t seq[] = {0, 0, std::uint8_t(second >> 8), std::uint8_t(second), 0x01, 0x03, 0x00, 0x10, 0x04, 0x0F,
                              0xF0, 0x05, 0x00, 0x02, 0xCF, 0x00, 0x02, 0x3F, 0x06, std::uint8_t(f0 >> 8),
                              std::uint8_t(f0), std::uint8_t(f1 >> 8), std::uint8_t(f1), 0xFF};
  u.insert(u.end(), std::begin(seq), std::end(seq));
  const std::uint8_t stop[] = {0, 200, std::uint8_t(second >> 8), std::uint8_t(second), 0x02, 0xFF};
  u.insert(u.end(), std::begin(stop), std::end(stop));
  u[0] = std::uint8_t(u.size() >> 8), u[1] = std::uint8_t(u.size());
  u[2] = std::uint8_t(ctrl >> 8), u[3] = std::uint8_t(ctrl);
  return u;
}

template <class F>
double medianMs(F run) {
  std::vector<double> t;
  for (int i = 0; i < 20; ++i) {
    const auto a = std::chrono::steady_clock::now();
    run();
    t.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - a).count());
  }
  std::sort(t.begin(), t.end());
  return t[t.size() / 2];
}

// libavcodec decodes the packet; its indexed picture is copied to RGBA through the palette.
double avcodecMs(AVCodecID id, const std::vector<std::vector<std::uint8_t>>& packets, const char* extradata) {
  const AVCodec* codec = avcodec_find_decoder(id);
  AVCodecContext* ctx = avcodec_alloc_context3(codec);
  if (extradata) {
    const std::size_t n = std::strlen(extradata);
    ctx->extradata = static_cast<std::uint8_t*>(av_mallocz(n + AV_INPUT_BUFFER_PADDING_SIZE));
    std::memcpy(ctx->extradata, extradata, n);
    ctx->extradata_size = int(n);
  }
  avcodec_open2(ctx, codec, nullptr);
  std::vector<std::uint32_t> rgba;
  AVPacket* pkt = av_packet_alloc();
  const double ms = medianMs([&] {
    for (const auto& bytes : packets) {
      av_new_packet(pkt, int(bytes.size()));
      std::memcpy(pkt->data, bytes.data(), bytes.size());
      AVSubtitle sub{};
      int got = 0;
      avcodec_decode_subtitle2(ctx, &sub, &got, pkt);
      av_packet_unref(pkt);
      for (unsigned r = 0; got && r < sub.num_rects; ++r) {
        const AVSubtitleRect* rect = sub.rects[r];
        rgba.resize(std::size_t(rect->w) * std::size_t(rect->h));
        const auto* pal = reinterpret_cast<const std::uint32_t*>(rect->data[1]);
        for (int y = 0; y < rect->h; ++y)
          for (int x = 0; x < rect->w; ++x)
            rgba[std::size_t(y) * std::size_t(rect->w) + std::size_t(x)] = pal[rect->data[0][y * rect->linesize[0] + x]];
      }
      if (got) avsubtitle_free(&sub);
    }
  });
  av_packet_free(&pkt);
  avcodec_free_context(&ctx);
  return ms;
}

// The display sets that show a picture, as byte vectors.
std::vector<std::vector<std::uint8_t>> pgsSets(const QByteArray& sup) {
  std::vector<std::vector<std::uint8_t>> sets;
  for (const QByteArray& set : sup_writer::DisplaySets(sup)) sets.emplace_back(set.begin(), set.end());
  sets.pop_back();  // the clearing set
  return sets;
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  RegisterSubUtilsModule();
  const std::vector<std::uint8_t> unit = fullUnit();
  TBCCritSec lock;
  TSmiAnalysis model(&lock);
  const char* index = "size: 720x576\npalette: 000000, ffffff, 808080, 000000, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0";
  model.OpenCustomVobStream(QStringLiteral("bench"), QString::fromLatin1(index));
  model.AddVobStream(unit.data(), int(unit.size()), 0, 2000);
  const QString key = model.FClassList[0].SmiList->Get(0);
  std::vector<std::uint32_t> layer(std::size_t(kOutW) * kOutH, 0xFF000000u);
  const RECT full{0, 0, kOutW, kOutH};
  const double decode = medianMs([&] { model.DecodeSub(key); });
  const double blit = medianMs([&] { model.BltSub(layer.data(), kOutW, full, kOutW * 4, kOutH); });
  const double ours = medianMs([&] {
    model.DecodeSub(key);
    model.BltSub(layer.data(), kOutW, full, kOutW * 4, kOutH);
  });
  const double dvd = avcodecMs(AV_CODEC_ID_DVD_SUBTITLE, {unit}, index);

  TSmiAnalysis pgs(&lock);
  const QString supFile = QStringLiteral("/tmp/zuv-bench-box.sup");
  QFile f(supFile);
  f.open(QIODevice::WriteOnly);
  // Two pictures one after the other, so that each render decodes one.
  const QByteArray twoSets = sup_writer::ShowSet(3 * 90000, 0) + sup_writer::ShowSet(4 * 90000, 1) +
                             sup_writer::ClearSet(5 * 90000 + 45000, 2);
  f.write(twoSets);
  f.close();
  pgs.LoadExternalSubByFile(supFile, 0);
  ISubRenderCaption* render = nullptr;
  if (!pgs.FSubStream || FAILED(pgs.FSubStream->QueryInterface(ISubRenderCaption::iid, reinterpret_cast<void**>(&render)))) {
    std::fprintf(stderr, "the subtitle library did not load the picture\n");
    return 1;
  }
  // Each render another picture: the library decodes the one it shows.
  const double library = medianMs([&] {
    render->Render(layer.data(), kOutW, kOutH, kOutW * 4, full, RECT{}, 35'000'000, 25);
    render->Render(layer.data(), kOutW, kOutH, kOutW * 4, full, RECT{}, 45'000'000, 25);
  }) / 2;
  render->Release();
  const double pgsPeer = avcodecMs(AV_CODEC_ID_HDMV_PGS_SUBTITLE, pgsSets(twoSets), nullptr) / 2;
  // Sets in the file from the last time to the first.
  QByteArray backwards;
  for (int i = 10000; i > 0; --i) backwards += sup_writer::ShowSet(std::uint32_t(i) * 900, i, 40 + i % 400);
  f.open(QIODevice::WriteOnly);
  f.write(backwards);
  f.close();
  const double load = medianMs([&] { pgs.LoadExternalSubByFile(supFile, 0); });
  QFile::remove(supFile);

  std::printf("DVD sub-picture 720x576 into a 1920x1080 layer, ms per picture:\n");
  std::printf("  program decode + BltSub   %8.3f  (decode %.3f, BltSub %.3f)\n", ours, decode, blit);
  std::printf("  libavcodec dvdsub + copy  %8.3f  (ratio %.2fx)\n", dvd, ours / dvd);
  std::printf("Blu-ray picture drawn at 1920x1080 by the subtitle library, ms per picture:\n");
  std::printf("  program library render   %8.3f\n", library);
  std::printf("  libavcodec pgssub + copy  %8.3f  (ratio %.2fx)\n", pgsPeer, library / pgsPeer);
  std::printf("A .sup of 10,000 display sets in decreasing time, ms per load:\n");
  std::printf("  program library load      %8.3f\n", load);
  std::printf("targets: at most 1x per subtitle, BltSub under 2 ms, the load well under 1000 ms\n");
  return 0;
}
