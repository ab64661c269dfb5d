// A seek before playback, in every container: the first picture shown is one ffmpeg decodes at
// or before the target (at most two groups of pictures before it, equal to ffmpeg's picture:
// the decoder started from a key frame) and carries ffmpeg's time for it, and every picture
// after it follows; a seek past the end shows nothing.
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include "IntegrationSupport.h"

#ifdef GRAPHPLAY
namespace {

struct TOurs {
  std::vector<TFrameLine> frames;
  double first = -1;  // seconds: the first picture's time on the player's clock
};

// Played from the start (seek < 0) or after a seek.
TOurs ours(const QString& path, double seek) {
  QTemporaryDir dir;
  const QString md5 = dir.filePath(QStringLiteral("frames.md5"));
  QByteArray out, errors;
  // MPEG through the general library, whose pictures are ffmpeg's bit for bit.
  QStringList args{QStringLiteral("--policy"), QStringLiteral("--null"), QStringLiteral("--fast"), QStringLiteral("--json"),
                   QStringLiteral("--option"), QStringLiteral("CodecMPEG1DLL=0"), QStringLiteral("--framemd5"), md5};
  if (seek >= 0) args << QStringLiteral("--seek") << QString::number(seek);
  if (RunGraphplay(args << path, &out, &errors) != 0) ADD_FAILURE() << errors.constData();
  TOurs r;
  r.frames = FrameMd5Lines(FileBytes(md5));
  for (const QJsonValue& v : QJsonDocument::fromJson(out).object().value(QStringLiteral("streams")).toArray()) {
    const QJsonObject s = v.toObject();
    if (s.value(QStringLiteral("major")).toString() != QLatin1String("video")) continue;
    // The first sample after the seek's flush, on the clock (its segment's start added).
    const qint64 t = s.value(seek >= 0 ? QStringLiteral("seek_start") : QStringLiteral("first_start")).toInteger(-1);
    if (t >= 0) r.first = double(t) / 1e7;
  }
  return r;
}

// ffmpeg's pictures with their times in seconds from its first one.
std::vector<std::pair<double, QString>> theirs(const QString& path) {
  const QByteArray out = FfmpegFrameMd5(path, "yuv420p", true);
  double base = 1;  // the time base from the header line "#tb 0: 1/90000"
  for (const QByteArray& line : out.split('\n'))
    if (line.startsWith("#tb 0:")) {
      const QList<QByteArray> r = line.mid(6).trimmed().split('/');
      if (r.size() == 2 && r[1].toDouble() > 0) base = r[0].toDouble() / r[1].toDouble();
    }
  std::vector<std::pair<double, QString>> list;
  for (const TFrameLine& f : FrameMd5Lines(out)) list.emplace_back(double(f.pts) * base, f.md5);
  for (auto& f : list) f.first -= list.front().first;
  return list;
}

struct TCase {
  const char* fixture;
  double seek;
  bool timed = false;  // the first picture's time is checked against ffmpeg's (MPEG streams)
};

}  // namespace

TEST(SeekToPicture, LandsAtOrBeforeTheTargetOnADecodablePicture) {
  // Program streams of every kind: VOB with MPEG audio, AC-3, LPCM and none, MPEG-1 and MPEG-2
  // system streams with sound and without.
  for (const TCase c : {TCase{"seek-gop.mp4", 3.7}, TCase{"seek-gop.mkv", 3.7}, TCase{"seek-gop.webm", 3.7},
                        TCase{"seek-gop.ts", 3.7, true}, TCase{"seek-gop.avi", 3.7}, TCase{"seek-gop.mpg", 3.7, true},
                        TCase{"seek-gop.ogv", 3.7}, TCase{"seek-gop-2s.mp4", 1.5}, TCase{"one-key.mp4", 0.745},
                        TCase{"seek-gop-ac3.vob", 2.7, true}, TCase{"seek-gop-lpcm.vob", 3.7, true},
                        TCase{"seek-gop-mpeg1.mpg", 2.2, true}, TCase{"seek-gop-silent.vob", 3.7, true},
                        TCase{"seek-gop-silent.vob", 1.2, true}, TCase{"seek-gop-silent.mpg", 2.7, true},
                        TCase{"seek-gop-silent-mpeg2.mpg", 3.7, true}, TCase{"seek-gop-silent.ts", 2.7, true}}) {
    SCOPED_TRACE(std::string(c.fixture) + " to " + std::to_string(c.seek));
    INTEGRATION_FIXTURE(c.fixture, path, probe);
    const auto want = theirs(path);
    const TOurs start = ours(path, -1);
    const TOurs got = ours(path, c.seek);
    ASSERT_FALSE(want.empty());
    ASSERT_FALSE(start.frames.empty());
    ASSERT_FALSE(got.frames.empty());
    // Where in ffmpeg's pictures the first one shown is.
    std::size_t at = want.size();
    for (std::size_t i = 0; i < want.size() && at == want.size(); ++i)
      if (want[i].second == got.frames.front().md5) at = i;
    ASSERT_LT(at, want.size()) << "the first picture is none ffmpeg decodes";
    // The target and the times shown are on the player's clock, whose first picture may lie
    // after 0 (a program stream counts from the whole second before its first time stamp).
    const double shown = want[at].first + start.first;
    EXPECT_LE(shown, c.seek + 0.041);
    EXPECT_LE(c.seek - shown, 2.05);
    if (c.timed) EXPECT_NEAR(got.first - start.first, want[at].first, 0.002) << "the first picture's time";
    ASSERT_EQ(got.frames.size(), want.size() - at);
    for (std::size_t i = 0; i < got.frames.size(); ++i) EXPECT_EQ(got.frames[i].md5, want[at + i].second) << "picture " << i;
  }
}

TEST(SeekToPicture, PastTheEndShowsNothing) {
  for (const char* name : {"seek-gop.mp4", "seek-gop.mkv", "seek-gop.ts", "seek-gop.avi", "seek-gop.mpg",
                           "seek-gop-silent.vob", "seek-gop-silent.mpg"}) {
    SCOPED_TRACE(name);
    INTEGRATION_FIXTURE(name, path, probe);
    EXPECT_TRUE(ours(path, 6.0).frames.empty());
  }
}
#endif
