// A seek before playback, in every container: the first picture shown is one ffmpeg decodes at
// or before the target (at most two groups of pictures before it, equal to ffmpeg's picture:
// the decoder started from a key frame), and every picture after it follows; a seek past the
// end shows nothing.
#include "IntegrationSupport.h"

#ifdef GRAPHPLAY
namespace {

std::vector<TFrameLine> ours(const QString& path, double seek) {
  QByteArray out, errors;
  // MPEG through the general library, whose pictures are ffmpeg's bit for bit.
  if (RunGraphplay({QStringLiteral("--policy"), QStringLiteral("--null"), QStringLiteral("--fast"), QStringLiteral("--seek"),
                    QString::number(seek), QStringLiteral("--option"), QStringLiteral("CodecMPEG1DLL=0"),
                    QStringLiteral("--framemd5"), QStringLiteral("-"), path},
                   &out, &errors) != 0)
    ADD_FAILURE() << errors.constData();
  return FrameMd5Lines(out);
}

// ffmpeg's pictures with their times in seconds from its first one.
std::vector<std::pair<double, QString>> theirs(const QString& path) {
  const QByteArray out = FfmpegFrameMd5(path, "yuv420p");
  double base = 1;  // the time base from the header line "#tb 0: 1/25"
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
};

}  // namespace

TEST(SeekToPicture, LandsAtOrBeforeTheTargetOnADecodablePicture) {
  for (const TCase c : {TCase{"seek-gop.mp4", 3.7}, TCase{"seek-gop.mkv", 3.7}, TCase{"seek-gop.webm", 3.7},
                        TCase{"seek-gop.ts", 3.7}, TCase{"seek-gop.avi", 3.7}, TCase{"seek-gop.mpg", 3.7},
                        TCase{"seek-gop.ogv", 3.7}, TCase{"seek-gop-2s.mp4", 1.5}, TCase{"one-key.mp4", 0.745}}) {
    SCOPED_TRACE(std::string(c.fixture) + " to " + std::to_string(c.seek));
    INTEGRATION_FIXTURE(c.fixture, path, probe);
    const auto want = theirs(path);
    const auto got = ours(path, c.seek);
    ASSERT_FALSE(want.empty());
    ASSERT_FALSE(got.empty());
    // Where in ffmpeg's pictures the first one shown is.
    std::size_t at = want.size();
    for (std::size_t i = 0; i < want.size() && at == want.size(); ++i)
      if (want[i].second == got.front().md5) at = i;
    ASSERT_LT(at, want.size()) << "the first picture is none ffmpeg decodes";
    EXPECT_LE(want[at].first, c.seek + 0.041);
    EXPECT_LE(c.seek - want[at].first, 2.05);
    ASSERT_EQ(got.size(), want.size() - at);
    for (std::size_t i = 0; i < got.size(); ++i) EXPECT_EQ(got[i].md5, want[at + i].second) << "picture " << i;
  }
}

TEST(SeekToPicture, PastTheEndShowsNothing) {
  for (const char* name : {"seek-gop.mp4", "seek-gop.mkv", "seek-gop.ts", "seek-gop.avi"}) {
    SCOPED_TRACE(name);
    INTEGRATION_FIXTURE(name, path, probe);
    EXPECT_TRUE(ours(path, 6.0).empty());
  }
}
#endif
