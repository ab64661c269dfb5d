// A visualisation plug-in in the program: the module the settings name starts when the window
// opens and draws what the sound output plays, row by row as numpy reads the same samples.
#include <QElapsedTimer>
#include <QtEndian>
#include "app/tests/ProgramTestSupport.h"
#include "audio/visual/tests/WinampVisReference.h"
#include "tests/support/TestChildProcess.h"

using namespace startup_test;

namespace {

class ProgramVisualisationTest : public ProgramFolderTest {};

// The 16-bit stereo samples of a WAV file written by the sound output.
QByteArray wavSamples(const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return {};
  const QByteArray all = f.readAll();
  return all.size() > 44 ? all.mid(44) : QByteArray();
}

// The frame where 1152 frames of the samples reduce to the two waveform rows; -1 when none does.
int findWindow(const std::vector<int>& c0, const std::vector<int>& c1, const std::vector<int>& row0, const std::vector<int>& row1) {
  const int frames = int(c0.size()) - 1152;
  for (int o = 0; o < frames; ++o) {
    bool same = true;
    for (int j = 0; j < 576 && same; ++j)
      same = (c0[std::size_t(o + 2 * j)] + c0[std::size_t(o + 2 * j + 1)]) / 2 == row0[std::size_t(j)] &&
             (c1[std::size_t(o + 2 * j)] + c1[std::size_t(o + 2 * j + 1)]) / 2 == row1[std::size_t(j)];
    if (same) return o;
  }
  return -1;
}

TEST_F(ProgramVisualisationTest, TheStoredModuleDrawsTheSoundThatPlays) {
  const QString wav = Media() + QStringLiteral("/tones.wav");
  QByteArray out;
  ASSERT_EQ(RunTestProgram(QStringLiteral("ffmpeg"),
                           {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                            QStringLiteral("sine=f=440:d=3:r=44100"), QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                            QStringLiteral("sine=f=1500:d=3:r=44100"), QStringLiteral("-filter_complex"), QStringLiteral("amerge=inputs=2"),
                            QStringLiteral("-c:a"), QStringLiteral("pcm_s16le"), wav},
                           &out, 60000, nullptr),
            0);
  const QString plugins = folder_.path() + QStringLiteral("/visuals");
  QDir().mkpath(plugins);
  ASSERT_TRUE(QFile::copy(QStringLiteral(ZUV_VIS_TEST_PLUGINS "/vis_good.so"), plugins + QStringLiteral("/vis_good.so")));
  const QString log = folder_.path() + QStringLiteral("/vis.log");
  // Closed at the end of the sound, its level untouched.
  Options({{QStringLiteral("AudioCompOperation"), QStringLiteral("int:3")},
           {QStringLiteral("VideoCompOperation"), QStringLiteral("int:3")},
           {QStringLiteral("AudioUseAutoGain_2"), QStringLiteral("int:0")},
           {QStringLiteral("WinampVisPlugInPath"), QStringLiteral("str:") + plugins},
           {QStringLiteral("VisFPS"), QStringLiteral("int:20")}});
  {
    TMemIniFile ini(Ini());
    ini.WriteString(Identity() + QStringLiteral("\\WinampVis"), QStringLiteral("Test Visuals"), QStringLiteral("int:0"));
    ini.UpdateFile();
  }
  TestChildProcess p;
  QList<QByteArray> env = Env();
  env << "VIS_TEST_LOG=" + log.toLocal8Bit();
  ASSERT_TRUE(p.Start(program_, {wav}, env, false, true));
  QByteArray errors;
  ASSERT_EQ(p.Wait(60000, nullptr, &errors), 0) << errors.constData();

  QFile f(log);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  QList<QList<QByteArray>> renders;
  int inits = 0, quits = 0;
  for (const QByteArray& line : f.readAll().split('\n')) {
    const QList<QByteArray> fields = line.split(' ');
    if (fields[0] == "init") ++inits;
    if (fields[0] == "quit") ++quits;
    if (fields[0] == "render" && fields.size() == 9) renders << fields;
  }
  EXPECT_EQ(inits, 1);
  EXPECT_EQ(quits, 1);
  // Drawn about 20 times a second at least while the 3 s play.
  EXPECT_GE(renders.size(), 45);

  const QByteArray pcm = wavSamples(folder_.path() + QStringLiteral("/1.wav"));
  ASSERT_GT(pcm.size(), 44100 * 4);
  // The sound as the module may see it: silence before and after.
  const QByteArray sound = QByteArray(1152 * 4, '\0') + pcm;
  std::vector<int> c0, c1;
  const auto* s = reinterpret_cast<const qint16*>(sound.constData());
  for (qsizetype i = 0; i + 1 < sound.size() / 2; i += 2) {
    c0.push_back(s[i] / 256);
    c1.push_back(s[i + 1] / 256);
  }
  c0.resize(c0.size() + 1152, 0);
  c1.resize(c1.size() + 1152, 0);
  std::vector<int> offsets;
  std::vector<const QList<QByteArray>*> drawn;
  QByteArray last;
  for (const auto& r : renders) {
    if (r[5] == last) continue;  // an idle render of the same block
    last = r[5];
    const std::vector<int> row0 = visref::SignedHex(r[5], 576), row1 = visref::SignedHex(r[6], 576);
    if (row0 == std::vector<int>(576, 0) && row1 == row0) continue;  // before the first block
    EXPECT_EQ(r[3], "44100");
    EXPECT_EQ(r[4], "2");
    const int o = findWindow(c0, c1, row0, row1);
    EXPECT_GE(o, 0) << "render " << offsets.size() << " matches no 1152 frames of the sound";
    if (o < 0) continue;
    offsets.push_back(o);
    drawn.push_back(&r);
  }
  ASSERT_GE(offsets.size(), 20u);
  QTemporaryDir dir;
  const QString raw = dir.filePath(QStringLiteral("sink.raw"));
  {
    QFile rawFile(raw);
    ASSERT_TRUE(rawFile.open(QIODevice::WriteOnly));
    rawFile.write(sound);
  }
  const std::vector<visref::TRows> want = visref::Reference(raw, 16, 2, false, 2, offsets);
  ASSERT_EQ(want.size(), offsets.size());
  for (std::size_t i = 0; i < offsets.size(); ++i) {
    SCOPED_TRACE(testing::Message() << "frames from " << offsets[i]);
    EXPECT_EQ(visref::SignedHex((*drawn[i])[5], 576), want[i].wave[0]);
    for (int row = 0; row < 2; ++row) {
      const std::vector<int> got = visref::SignedHex((*drawn[i])[7 + row], 512);
      for (int k = 0; k < 512; ++k) ASSERT_NEAR(got[std::size_t(k)], want[i].spec[row][std::size_t(k)], 1) << "row " << row << " bin " << k;
    }
  }
}

}  // namespace
