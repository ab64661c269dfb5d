// The video transform's effect stages through graphplay, picture for picture: the deinterlacers
// against ffmpeg's pp filter, every picture effect against a numpy transcription of its
// description, the resizer against its tables, and sanity bounds beside ffmpeg's own filters.
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <cmath>
#include "IntegrationSupport.h"

#ifdef GRAPHPLAY
namespace {

// Planar 4:2:0 pictures stored back to back without headers: a full luma plane, then two
// quarter-size chroma planes. At 320x240 a picture takes 115200 bytes.
struct TRaw {
  QByteArray bytes;
  int w = 0, h = 0;
  // The division drops an incomplete picture at the end, and a missing size gives no pictures
  // instead of a division by zero.
  int frames() const { return w && h ? int(bytes.size() / (w * h * 3 / 2)) : 0; }
  const std::uint8_t* frame(int i) const {
    // The index is widened first so that the whole product is computed in that type; at 720x576 an
    // int would overflow after some 1700 pictures.
    return reinterpret_cast<const std::uint8_t*>(bytes.constData()) + std::ptrdiff_t(i) * w * h * 3 / 2;
  }
};

// Ours and Ffmpeg each write a raw file into the test's own directory and return its path. Load
// brings such a file into memory for Psnr and Comb, while Oracle hands paths to a script. A name
// used twice overwrites the earlier file, so two results needed on disk together must have
// different names.
class VideoEffects : public ::testing::Test {
 protected:
  // What the renderer received with the transform in place and these settings.
  QString Ours(const QString& fixture, const QStringList& options, const QString& name) {
    const QString out = FDir.filePath(name);
    // MPEG through the general library: the transform starts from ffmpeg's own pictures.
    QStringList args{FixturePath(fixture), QStringLiteral("--null"), QStringLiteral("--fast"), QStringLiteral("--transform"),
                     QStringLiteral("--rawvideo"), out, QStringLiteral("--option"), QStringLiteral("CodecMPEG1DLL=0")};
    // Each setting needs a switch of its own, which is why the tables below split their option
    // text at spaces.
    for (const QString& o : options) args << QStringLiteral("--option") << o;
    QByteArray stdOut, stdErr;
    // A fatal assertion can't be used in a function that returns a value. A failed run is recorded
    // here and the test goes on with whatever file there is.
    EXPECT_EQ(RunGraphplay(args, &stdOut, &stdErr), 0) << stdErr.constData();
    return out;
  }
  // ffmpeg's decode of the fixture through a filter ("" for none), as raw yuv420p.
  QString Ffmpeg(const QString& fixture, const QString& filter, const QString& name) {
    const QString out = FDir.filePath(name);
    // Overwriting has to be allowed because loops reuse file names from one case to the next.
    QStringList args{QStringLiteral("-loglevel"), QStringLiteral("error"), QStringLiteral("-y"), QStringLiteral("-i"), FixturePath(fixture)};
    if (!filter.isEmpty()) args << QStringLiteral("-vf") << filter;
    // The pixel format fixes the layout that TRaw computes its picture size from.
    args << QStringLiteral("-f") << QStringLiteral("rawvideo") << QStringLiteral("-pix_fmt") << QStringLiteral("yuv420p") << out;
    QProcess p;
    p.start(QStringLiteral("ffmpeg"), args);
    EXPECT_TRUE(p.waitForFinished(120000) && p.exitCode() == 0) << p.readAllStandardError().constData();
    return out;
  }
  // The file carries no dimensions, so a wrong width or height gives wrong pictures, not an error.
  // An unreadable file gives no bytes and therefore no pictures, which the callers' count checks
  // catch.
  static TRaw Load(const QString& path, int w, int h) {
    QFile f(path);
    TRaw r;
    if (f.open(QIODevice::ReadOnly)) r.bytes = f.readAll();
    r.w = w, r.h = h;
    return r;
  }
  // The numpy transcription's verdict: {"frames", "max", "count"}.
  static QJsonObject Oracle(const char* script, const QStringList& args) {
    QProcess p;
    p.start(QStringLiteral("/usr/bin/python3"),
            QStringList{QStringLiteral(ZUV_SOURCE_DIR "/tests/integration/tests/oracles/") + QLatin1String(script)} + args);
    p.waitForFinished(300000);
    const QJsonObject o = QJsonDocument::fromJson(p.readAllStandardOutput()).object();
    // This check matters to the callers: a missing "max" reads as 0, which would otherwise look
    // like a perfect match when the script failed.
    EXPECT_FALSE(o.isEmpty()) << p.readAllStandardError().constData();
    return o;
  }
  // Peak signal-to-noise ratio in dB over all compared samples together, not averaged per picture.
  // A mean squared error of 1 gives about 48.1 dB, and 45 dB allows about 2.06. The inset counts
  // only together with lumaOnly.
  static double Psnr(const TRaw& a, const TRaw& b, bool lumaOnly = false, int inset = 0) {
    double sum = 0;
    long long n = 0;
    // Only the pictures both clips have are compared, so a lost picture does not lower the result;
    // callers check the counts themselves.
    const int frames = std::min(a.frames(), b.frames());
    for (int f = 0; f < frames; ++f) {
      const std::uint8_t *p = a.frame(f), *q = b.frame(f);
      // Luma comes first in a picture, so stopping after w * h samples leaves the chroma out.
      const int size = lumaOnly ? a.w * a.h : a.w * a.h * 3 / 2;
      for (int i = 0; i < size; ++i) {
        // These coordinates hold for the luma plane only, as chroma rows are half as wide.
        const int x = i % a.w, y = i / a.w;
        if (lumaOnly && (x < inset || x >= a.w - inset || y < inset || y >= a.h - inset)) continue;
        const double d = double(p[i]) - q[i];
        sum += d * d, ++n;
      }
    }
    // Nothing to compare gives 0 and so fails a lower bound. Identical pictures would divide by
    // zero and get 99 instead, above the bounds used here.
    return n == 0 ? 0 : sum == 0 ? 99 : 10 * std::log10(255.0 * 255.0 / (sum / double(n)));
  }
  // Mean |2Y(y) - Y(y-1) - Y(y+1)| / 2 over the last picture: how combed it looks.
  static double Comb(const TRaw& r) {
    // The clip must hold at least one picture, otherwise the index is -1. Rows alternating between
    // 100 and 120 give |240 - 200| / 2 = 20, while a flat area or an even vertical ramp gives 0.
    const std::uint8_t* y = r.frame(r.frames() - 1);
    double sum = 0;
    for (int row = 1; row < r.h - 1; ++row)
      for (int x = 0; x < r.w; ++x)
        sum += std::abs(2 * y[row * r.w + x] - y[(row - 1) * r.w + x] - y[(row + 1) * r.w + x]);
    // The first and last rows lack a neighbour on one side and are not summed, hence h - 2.
    return sum / (double(r.w) * (r.h - 2)) / 2;
  }
  void SetUp() override {
    // A skip raised in SetUp keeps the test body from running, so no test starts a tool that is
    // absent.
    if (!FfmpegToolsAvailable()) GTEST_SKIP() << "the ffmpeg and ffprobe tools are not installed";
  }
  QTemporaryDir FDir;
};

TEST_F(VideoEffects, DeinterlacersMatchThePostProcessorAndRemoveTheCombing) {
  // Woven by the decoder's choice: with a deinterlacer of the transform on it weaves by itself.
  const TRaw plain =
      Load(Ours(QStringLiteral("interlaced-bars.mpg"), {QStringLiteral("lm2Deinterlace=1")}, QStringLiteral("plain.yuv")), 720, 576);
  ASSERT_GT(plain.frames(), 20);
  const double combed = Comb(plain);
  // The limit for the deinterlaced clips is a share of this value and would mean little if the
  // source were hardly combed.
  ASSERT_GT(combed, 2.0) << "the fixture should be combed";
  // Mode 4 is missing because it is compared with the untouched clip after the loop.
  const struct {
    int mode;
    const char* filter;
  } cases[] = {{1, "pp=li"}, {2, "pp=lb"}, {3, "pp=ci"}, {5, "pp=md"}, {6, "pp=fd"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.filter);
    const TRaw ours = Load(Ours(QStringLiteral("interlaced-bars.mpg"), {QStringLiteral("DeInterlace=%1").arg(c.mode)},
                                QStringLiteral("di%1.yuv").arg(c.mode)),
                           720, 576);
    const TRaw ff = Load(Ffmpeg(QStringLiteral("interlaced-bars.mpg"), QLatin1String(c.filter), QStringLiteral("ff%1.yuv").arg(c.mode)), 720, 576);
    ASSERT_EQ(ours.frames(), plain.frames());
    EXPECT_GE(Psnr(ours, ff), 45.0);
    // Closeness to ffmpeg is not enough on its own; the combing must fall too. With a source at
    // 2.0 the result has to stay below 0.3.
    EXPECT_LT(Comb(ours), 0.15 * combed);
  }
  // The library's cubic blend does nothing.
  const TRaw four = Load(Ours(QStringLiteral("interlaced-bars.mpg"), {QStringLiteral("DeInterlace=4")}, QStringLiteral("di4.yuv")), 720, 576);
  // Comparing the bytes covers chroma and the number of pictures as well.
  EXPECT_EQ(four.bytes, plain.bytes);
}

// The filters of the outside library stand on ffmpeg's nearest: each gives what that filter
// gives with the same settings.
TEST_F(VideoEffects, OutsideLibraryFiltersGiveWhatTheirFfmpegFiltersGive) {
  // The bound is the PSNR in dB that our output must reach against ffmpeg's filter. It differs by
  // row, according to how closely the two algorithms agree.
  const struct {
    const char* fixture;
    int w, h;
    const char* options;
    const char* filter;
    double bound;
  } cases[] = {
      // The motion-compensated deinterlacer: yadif, which sees the picture after where ours
      // has the picture itself (without the spatial check that shows more).
      {"interlaced-bars.mpg", 720, 576, "DeInterlace=7", "yadif=mode=send_frame", 45.0},
      {"interlaced-bars.mpg", 720, 576, "DeInterlace=7 TomsMoSearchF=0", "yadif=mode=send_frame_nospatial", 36.0},
      // The adaptive sharpener at its default strength of 2.0.
      {"effects-420.mkv", 320, 240, "SharpenMode=4", "cas=strength=0.5:planes=1", 50.0},
      // The second deblocker: luma only, its horizontal then its vertical threshold; strength
      // 512 makes the constant quantiser 10.
      {"blocky-420.mkv", 320, 240,
       "PostProcessMode=2 PostProcMPlayer=0 PostProcNic=1 NicXThr=24 NicYThr=48 ChromHoriLock=0 ChromVertLock=0 "
       "LumDering=0 ChromDering=0 DeBlockStrenth_1=512",
       "pp=hb|y|24|39/fq|10,pp=vb|y|48|39/fq|10", 60.0},
      // The XviD post-processor: the accurate deblockers on all planes and luma deringing.
      {"blocky-420.mkv", 320, 240, "PostProcessMode=2 PostProcMPlayer=0 XVIDPostProcess=1 XVIDPPDeringY=1 DeBlockStrenth_1=512",
       "pp=ha|c|128|7/va|c/dr|y/fq|10", 60.0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.options);
    const QString fixture = QLatin1String(c.fixture);
    // The three clips are in memory once loaded, so the next case may overwrite their files.
    const TRaw plain = Load(Ffmpeg(fixture, {}, QStringLiteral("o-plain.yuv")), c.w, c.h);
    const TRaw ours = Load(Ours(fixture, QString::fromLatin1(c.options).split(QLatin1Char(' ')), QStringLiteral("o-ours.yuv")), c.w, c.h);
    const TRaw ff = Load(Ffmpeg(fixture, QLatin1String(c.filter), QStringLiteral("o-ff.yuv")), c.w, c.h);
    ASSERT_EQ(ours.frames(), ff.frames());
    // This keeps the next check from passing for nothing. With a bound of 45 the unfiltered clip
    // must score below 40, so a transform that left the pictures alone could not reach 45.
    EXPECT_LT(Psnr(plain, ff), c.bound - 5) << "the filter should change the picture";
    EXPECT_GE(Psnr(ours, ff), c.bound);
  }
}

TEST_F(VideoEffects, EachPictureEffectIsItsDescription) {
  // Both clips stay on disk for the whole test, since the script reads them by path in each case;
  // no later output may take their names.
  const QString clean = Ffmpeg(QStringLiteral("effects-420.mkv"), {}, QStringLiteral("clean.yuv"));
  const QString noisy = Ffmpeg(QStringLiteral("noisy-420.mkv"), {}, QStringLiteral("noisy.yuv"));
  // Without effects the transform hands the decoded pictures on unchanged.
  ASSERT_EQ(Load(Ours(QStringLiteral("effects-420.mkv"), {}, QStringLiteral("none.yuv")), 320, 240).bytes,
            Load(clean, 320, 240).bytes);
  // The reference is the script's first argument, an effect with its parameters after the colon,
  // and must be kept in step with the options. Parameters that the options don't set test the
  // transform's defaults: "HueSat:-120,64" sets only HUE, so the 64 has to be the default
  // saturation. Changing such a default means changing the row.
  const struct {
    const char* reference;
    bool noisyClip;
    const char* options;
    int frames;  // 0: all
  } cases[] = {
      {"LowPassFilter", false, "LowPassFilter=1", 0},
      {"HighPassFilter", false, "HighPassFilter=1", 0},
      {"SharpenFilter", false, "SharpenFilter=1", 0},
      {"EdgeEnhanceFilter", false, "EdgeEnhanceFilter=1", 0},
      {"LaplaceFilter", false, "LaplaceFilter=1", 0},
      {"EdgeFindFilter", false, "EdgeFindFilter=1", 0},
      {"ColorEmbossFilter", false, "ColorEmbossFilter=1", 0},
      {"MeanFilterY", false, "MeanFilterY=1", 0},
      {"MeanFilterUV", false, "MeanFilterUV=1", 0},
      {"MedianBlockFilter", true, "MedianBlockFilter=1", 0},
      {"MedianCrossFilter", true, "MedianCrossFilter=1", 0},
      {"ChangeLRFilter", false, "ChangeLRFilter=1", 0},
      {"GrayScaleFilter", false, "GrayScaleFilter=1", 0},
      {"InverseFilter", false, "InverseFilter=1", 0},
      {"AutoLevelFilter", false, "AutoLevelFilter=1", 0},
      {"MotionBlur", false, "MotionBlur=1", 0},
      {"Gamma:150", false, "PictureProperty=1 GammaCorrection=150", 0},
      {"Gamma:60", false, "PictureProperty=1 GammaCorrection=60", 0},
      {"RGBGamma:120,100,80", false, "PictureProperty=1 GammaCorrectionR=120 GammaCorrectionB=80", 0},
      {"HueSat:30,90", false, "PictureProperty=1 HUE=30 Saturation=90", 0},
      {"HueSat:-120,64", false, "PictureProperty=1 HUE=-120", 0},
      {"GainOffset:150,-20", false, "PictureProperty=1 LumGain=150 LumOffset=-20", 0},
      {"Levels:0,30,200,10,240,130,0,0", false, "LevelControl=1 LevelMode=0 LevelInMin=30 LevelInMax=200 LevelOutMin=10 LevelOutMax=240 LevelGamma=130", 0},
      {"Levels:1,30,200,10,240,130,0,0", false, "LevelControl=1 LevelMode=1 LevelInMin=30 LevelInMax=200 LevelOutMin=10 LevelOutMax=240 LevelGamma=130", 0},
      {"Levels:2,30,200,10,240,130,0,0", false, "LevelControl=1 LevelMode=2 LevelInMin=30 LevelInMax=200 LevelOutMin=10 LevelOutMax=240 LevelGamma=130", 0},
      {"Levels:3,30,200,10,240,130,0,0", false, "LevelControl=1 LevelMode=3 LevelInMin=30 LevelInMax=200 LevelOutMin=10 LevelOutMax=240 LevelGamma=130", 0},
      {"Levels:4,30,200,10,240,130,0,0", false, "LevelControl=1 LevelMode=4 LevelInMin=30 LevelInMax=200 LevelOutMin=10 LevelOutMax=240 LevelGamma=130", 0},
      {"Levels:1,16,235,0,255,100,1,1", false, "LevelControl=1 LevelMode=1 FullLuma=1 OnlyLuma=1", 0},
      {"Offsets:4,-3,-2,5", false, "ImageOffset=1 LumOffsetX=4 LumOffsetY=-3 ChromOffsetX=-2 ChromOffsetY=5", 0},
      {"Xsharpen:20,150", true, "SharpenMode=1", 0},
      {"Unsharpen:40", true, "SharpenMode=2", 0},
      {"Msharpen:100,15,1", true, "SharpenMode=3", 0},
      {"Msharpen:100,15,0", true, "SharpenMode=3 MsharpenHQ=0", 0},
      {"Soften:100", true, "Soften=1", 0},
      {"Denoise:100", true, "Denoise=1", 0},
      {"Warpsharp:40,128", false, "UseWarSharpen=1 WarSharpenMode=0", 0},
      {"Denoise3D:200,150,300,0", true, "Denoise3DUse=1 Denoise3DHQ=0", 10},
      {"Denoise3D:200,150,300,1", true, "Denoise3DUse=1", 10},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.reference);
    const QString fixture = c.noisyClip ? QStringLiteral("noisy-420.mkv") : QStringLiteral("effects-420.mkv");
    // The running number gives each case its own output file, so a failed run can't leave an
    // earlier case's pictures to be judged.
    const QString ours = Ours(fixture, QString::fromLatin1(c.options).split(u' '), QStringLiteral("fx%1.yuv").arg(n++));
    QStringList args{QLatin1String(c.reference), QStringLiteral("320"), QStringLiteral("240"), c.noisyClip ? noisy : clean, ours};
    if (c.frames) args << QString::number(c.frames);
    const QJsonObject v = Oracle("effect_reference.py", args);
    // A count is required because a comparison of no pictures would also report a maximum
    // difference of 0.
    EXPECT_GE(v.value(QLatin1String("frames")).toInt(), c.frames ? c.frames : 12);
    // The match is exact: one sample off by one fails the case.
    EXPECT_EQ(v.value(QLatin1String("max")).toInt(), 0) << v.value(QLatin1String("count")).toInt() << " samples differ";
  }
}

TEST_F(VideoEffects, TheBuiltInResizerFollowsItsTables) {
  const QString clean = Ffmpeg(QStringLiteral("effects-420.mkv"), {}, QStringLiteral("clean.yuv"));
  // The two strings go to the script as its fifth and sixth arguments, so each mode is checked
  // with its own pair.
  for (const auto& [mode, h, v] : {std::tuple{11, "1.0", "1.0"}, {12, "1.15", "0.95"}}) {
    SCOPED_TRACE(mode);
    // The output is expected at twice the fixture's size, 640x480 from 320x240, and the script is
    // given both sizes.
    const QString ours = Ours(QStringLiteral("effects-420.mkv"), {QStringLiteral("DoubleSampling=1"), QStringLiteral("ResizeMode=%1").arg(mode)},
                              QStringLiteral("resize%1.yuv").arg(mode));
    const QJsonObject o = Oracle("resize_reference.py", {QStringLiteral("320"), QStringLiteral("240"), QStringLiteral("640"),
                                                         QStringLiteral("480"), QLatin1String(h), QLatin1String(v), clean, ours});
    EXPECT_EQ(o.value(QLatin1String("frames")).toInt(), 12);
    EXPECT_EQ(o.value(QLatin1String("max")).toInt(), 0);
    // Only mode 11 is also held against ffmpeg's bilinear scaler, on luma alone and with a
    // tolerance; mode 12 rests on the script.
    if (mode == 11) {
      const TRaw bilinear = Load(Ffmpeg(QStringLiteral("effects-420.mkv"), QStringLiteral("scale=640:480:flags=bilinear"), QStringLiteral("bl.yuv")), 640, 480);
      EXPECT_GE(Psnr(Load(ours, 640, 480), bilinear, true), 40.0);
    }
  }
}

TEST_F(VideoEffects, StrongFiltersStayNearFfmpegsOwn) {
  // The lambda returns nothing, so a fatal assertion may be used in it. It leaves only the lambda,
  // and the calls after it still run.
  const auto close = [&](const char* fixture, const QStringList& options, const char* filter, bool lumaInside, double bound) {
    SCOPED_TRACE(filter);
    const TRaw ours = Load(Ours(QLatin1String(fixture), options, QStringLiteral("s-ours.yuv")), 320, 240);
    const TRaw ff = Load(Ffmpeg(QLatin1String(fixture), QLatin1String(filter), QStringLiteral("s-ff.yuv")), 320, 240);
    ASSERT_EQ(ours.frames(), 12);
    // With lumaInside a border of 4 samples is left out on every side, so that differing edge
    // handling does not count: 312x232 of the 320x240 samples remain.
    EXPECT_GE(Psnr(ours, ff, lumaInside, lumaInside ? 4 : 0), bound);
  };
  // The options are in hundredths of ffmpeg's strengths: 800, 600 and 1200 stand against 8, 6 and
  // 12. The fourth, 9, follows from the others as 12 * 6 / 8.
  close("noisy-420.mkv", {QStringLiteral("Denoise3DUse=1"), QStringLiteral("Denoise3DLum=800"), QStringLiteral("Denoise3DCrom=600"),
                          QStringLiteral("Denoise3DTime=1200")},
        "hqdn3d=8:6:12:9", false, 45.0);
  close("effects-420.mkv", {QStringLiteral("SharpenMode=2")}, "unsharp=3:3:1.25:3:3:0", true, 36.0);
  close("effects-420.mkv", {QStringLiteral("PictureProperty=1"), QStringLiteral("GammaCorrection=150")}, "eq=gamma=1.5", false, 40.0);
  // Film grain: the same noise power as ffmpeg's at that strength (within 1 dB).
  const TRaw clean = Load(Ffmpeg(QStringLiteral("effects-420.mkv"), {}, QStringLiteral("c.yuv")), 320, 240);
  const TRaw ours = Load(Ours(QStringLiteral("effects-420.mkv"), {QStringLiteral("AddNoise=1")}, QStringLiteral("grain.yuv")), 320, 240);
  const TRaw ff = Load(Ffmpeg(QStringLiteral("effects-420.mkv"), QStringLiteral("noise=alls=30:allf=t+u"), QStringLiteral("fgrain.yuv")), 320, 240);
  // Grain is random, so the two noisy clips can't be compared with each other sample by sample.
  // Each is measured against the clean clip, which turns its PSNR into a measure of noise power.
  const double a = Psnr(ours, clean, true), b = Psnr(ff, clean, true);
  // Without any grain the clips would be identical and the result 99.
  EXPECT_LT(a, 40.0) << "no grain was added";
  // 1 dB allows the noise power to differ by about a quarter.
  EXPECT_NEAR(a, b, 1.0);
}

}  // namespace
#endif
