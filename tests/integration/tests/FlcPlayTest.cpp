// FLI and FLC animations written here, played through the program's graph: every picture
// equals ffmpeg's decoding of the same file as rgb24.
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include "IntegrationSupport.h"
#include "sources/flc/FlcFormat.h"
#include "tests/support/FlcBuilder.h"

#ifdef GRAPHPLAY
namespace {

TFlcTestPicture pattern(int x, int y, int seed) {
  TFlcTestPicture p{x, y, std::vector<std::uint8_t>(std::size_t(x) * y)};
  for (int r = 0; r < y; ++r)
    for (int c = 0; c < x; ++c) p.At(c, r) = std::uint8_t(((r + seed) / 3 * 5 + c / 6) % 16);
  return p;
}

// Sixteen colours; FLI's are six-bit values below 16.
std::vector<std::uint8_t> palette(int seed, bool sixBit) {
  std::vector<std::uint8_t> rgb;
  for (int i = 0; i < 16; ++i)
    for (int k = 0; k < 3; ++k) rgb.push_back(std::uint8_t(sixBit ? (i + k * 5 + seed) % 16 : (i * 16 + k * 80 + seed) % 256));
  return rgb;
}

// A full first frame, deltas with a moving band, a palette change, then BLACK, COPY and a final
// delta: each picture kind the files carry.
QByteArray animation(bool fli, int x) {
  const int y = 40;
  const std::uint16_t color = fli ? FlcColor64 : FlcColor256;
  const std::uint16_t delta = fli ? FlcDeltaFli : FlcDeltaFlc;
  auto deltaChunk = [&](const TFlcTestPicture& a, const TFlcTestPicture& b) {
    return fli ? FlcDeltaFliChunk(a, b) : FlcDeltaFlcChunk(a, b);
  };
  std::vector<TFlcTestFrame> frames;
  TFlcTestPicture prev = pattern(x, y, 0);
  frames.push_back({{color, FlcColorChunk(0, palette(0, fli))}, {FlcByteRun, FlcByteRunChunk(prev)}});
  for (int i = 1; i < 12; ++i) {
    TFlcTestPicture next = prev;
    for (int c = i; c < x - i; ++c) next.At(c, (i * 3) % y) = std::uint8_t(i);
    // A change far to the right: a line's packets then skip more than a byte can say.
    if (x > 300) next.At(x - 2, (i * 5) % y) = std::uint8_t(15 - i);
    TFlcTestFrame f;
    if (i == 6) {
      std::vector<std::uint8_t> five = palette(7, fli);
      five.resize(15);
      f.push_back({color, FlcColorChunk(4, five)});
    }
    f.push_back({delta, deltaChunk(prev, next)});
    frames.push_back(f);
    prev = next;
  }
  frames.push_back({{FlcBlack, FlcBlackChunk()}});
  prev = TFlcTestPicture{x, y, std::vector<std::uint8_t>(std::size_t(x) * y, 0)};
  TFlcTestPicture copy = pattern(x, y, 9);
  frames.push_back({{FlcCopy, FlcCopyChunk(copy)}});
  TFlcTestPicture last = copy;
  for (int c = 0; c < x; c += 2) last.At(c, y / 2) = 3;
  frames.push_back({{delta, deltaChunk(copy, last)}});
  frames.push_back({{FlcByteRun, FlcByteRunChunk(pattern(x, y, 4))}});
  return FlcFile(fli, x, y, fli ? 5 : 70, frames, !fli);
}

}  // namespace

TEST(FlcPlay, PicturesEqualFfmpegsDecoding) {
  for (const auto& [fli, width] : {std::pair{false, 64}, std::pair{true, 64}, std::pair{false, 320}, std::pair{true, 320}}) {
    SCOPED_TRACE((fli ? "FLI " : "FLC ") + std::to_string(width));
    QTemporaryDir dir;
    const QString path = WriteFile(dir, fli ? QStringLiteral("a.fli") : QStringLiteral("a.flc"), animation(fli, width));
    QByteArray out, errors;
    ASSERT_EQ(RunGraphplay({QStringLiteral("--policy"), QStringLiteral("--null"), QStringLiteral("--fast"),
                            QStringLiteral("--framemd5"), QStringLiteral("-"), QStringLiteral("--json"), path},
                           &out, &errors),
              0)
        << errors.constData();
    // The source itself hands RGB32 to the renderer: no splitter, no decoder.
    const QJsonObject run = QJsonDocument::fromJson(out.mid(out.indexOf('{'))).object();
    EXPECT_EQ(run["filters"].toArray().size(), 2) << out.constData();
    EXPECT_EQ(run["streams"].toArray().at(0)["subtype"].toString(), QStringLiteral("{E436EB7E-524F-11CE-9F53-0020AF0BA770}"));
    const std::vector<TFrameLine> ours = FrameMd5Lines(out.left(out.indexOf('{')));
    const std::vector<TFrameLine> theirs = FrameMd5Lines(FfmpegFrameMd5(path, "rgb24"));
    ASSERT_EQ(ours.size(), 16u);
    ASSERT_EQ(ours.size(), theirs.size());
    for (std::size_t i = 0; i < ours.size(); ++i) EXPECT_EQ(ours[i].md5, theirs[i].md5) << "picture " << i;
  }
}
#endif
