// The compressor against ffprobe and ffmpeg: every built-in encoder and every format tag of the
// compression manager, fed 16-bit PCM in blocks as the capture window feeds it.
#include <gtest/gtest.h>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <cmath>
#include <cstring>
#include "audio/capture/AudioCompressor.h"
#include "outside/acm/AcmApi.h"
#include "outside/audiolibs/AudioLibraryModules.h"
#include "outside/lame/LameEncApi.h"
#include "outside/pproc/PProcModules.h"
#include "platform/win32/Program.h"
#include "tests/support/TestChildProcess.h"

namespace {

// Registers the modules the compressor's encoders come from and skips each test when ffprobe
// cannot be run, since the results are judged by outside programs.
class AudioCompressorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    QByteArray v;
    if (RunTestProgram(QStringLiteral("ffprobe"), {QStringLiteral("-version")}, &v) != 0) GTEST_SKIP() << "no ffprobe";
    SetProgramFolder(QStringLiteral(ZUV_BINARY_DIR "/bin/"));
    RegisterAcmModule();
    RegisterLameEncModule();
    RegisterPProcModules();
    RegisterAudioLibraryModules();
  }
  void TearDown() override { SetProgramFolder(QString()); }

  QTemporaryDir dir;
};

// A 1 kHz tone of the channels (each a little quieter than the one before).
std::vector<std::int16_t> tone(int rate, int channels, double seconds) {
  // The frame count is cut to a whole number before it is multiplied by the channels, so the
  // vector never ends inside a frame.
  std::vector<std::int16_t> s(std::size_t(rate * seconds) * std::size_t(channels));
  for (std::size_t i = 0; i < s.size(); ++i) {
    const std::size_t frame = i / std::size_t(channels), c = i % std::size_t(channels);
    // The peak is 12000 in channel 0 and 7000 in the sixth. All channels are in phase, so a
    // downmix adds them up and does not cancel the tone.
    s[i] = std::int16_t(std::lround((12000 - 1000.0 * double(c)) * std::sin(2 * M_PI * 1000.0 * double(frame) / rate)));
  }
  return s;
}

// BuiltInType answers only for the selected type, so each is selected in turn. The type found
// stays selected; on -1 the last one does.
int typeOf(TAudioCompressor& c, TBuiltInAudioType type) {
  for (int i = 0; i < c.TypeCount(); ++i) {
    c.SelectType(i);
    if (c.BuiltInType() == type) return i;
  }
  return -1;
}

// The whole run in 4096-byte calls, then the tail; the output of every call kept.
QByteArray compressAll(TAudioCompressor& c, const std::vector<std::int16_t>& pcm, int rate, int channels, int room = 1 << 20) {
  QByteArray out;
  std::vector<std::uint8_t> buf(static_cast<std::size_t>(room));
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(pcm.data());
  const int total = int(pcm.size() * 2);
  bool pack = false;
  // The position moves by what the call took, not by what was offered: a call that hands out held
  // output takes nothing, and the same bytes are offered again. 4096 bytes are 1024 stereo frames
  // but no whole number of six-channel frames, which have 12 bytes.
  for (int at = 0; at < total;) {
    const int n = std::min(4096, total - at);
    int used = 0;
    const int w = c.Compress(rate, 16, channels, n, used, bytes + at, room, buf.data(), pack);
    out.append(reinterpret_cast<const char*>(buf.data()), w);
    at += used;
  }
  // Drain gives at most room bytes a call, so it is repeated until it returns 0.
  for (int w; (w = c.Drain(room, buf.data(), pack)) > 0;) out.append(reinterpret_cast<const char*>(buf.data()), w);
  return out;
}

// Describes the first stream of the file. Without one the object is empty, and its fields then
// read as an empty text or 0, which fails the callers' comparisons.
QJsonObject probeStream(const QString& file) {
  QByteArray out;
  RunTestProgram(QStringLiteral("ffprobe"), {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-show_streams"),
                                             QStringLiteral("-of"), QStringLiteral("json"), file},
                 &out);
  const QJsonArray streams = QJsonDocument::fromJson(out).object()[QStringLiteral("streams")].toArray();
  return streams.isEmpty() ? QJsonObject() : streams[0].toObject();
}

// tone is in Hz and rms in 16-bit sample units. Everything stays 0 when no usable stream is found.
struct TDecoded {
  double seconds = 0, tone = 0, rms = 0;
  int channels = 0;
};

// ffmpeg's decode of the file to 16-bit PCM: its length, and the first channel's tone and level
// over the middle.
TDecoded decode(const QString& file) {
  TDecoded d;
  d.channels = probeStream(file)[QStringLiteral("channels")].toInt();
  const int rate = probeStream(file)[QStringLiteral("sample_rate")].toString().toInt();
  QByteArray pcm;
  RunTestProgram(QStringLiteral("ffmpeg"), {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-i"), file, QStringLiteral("-f"),
                                            QStringLiteral("s16le"), QStringLiteral("-")},
                 &pcm, 60000);
  // Both values are divisors below.
  if (d.channels <= 0 || rate <= 0) return d;
  const auto* s = reinterpret_cast<const qint16*>(pcm.constData());
  const qsizetype frames = pcm.size() / 2 / d.channels;
  d.seconds = double(frames) / rate;
  // Only the middle half is measured, which leaves out the encoder's start and the padding of the
  // last frame.
  const qsizetype from = frames / 4, to = frames * 3 / 4;
  int crossings = 0;
  double sum = 0;
  for (qsizetype i = from; i < to; ++i) {
    sum += double(s[i * d.channels]) * s[i * d.channels];
    // A crossing is a change of sign between neighbouring samples of the first channel, with 0
    // counted as positive. The first sample has no neighbour inside the range.
    if (i > from && (s[(i - 1) * d.channels] < 0) != (s[i * d.channels] < 0)) ++crossings;
  }
  // A sine crosses zero twice a cycle: for a 5 s file the middle 2.5 s hold about 5000 crossings,
  // and 5000 / 2 / 2.5 gives 1000 Hz.
  d.tone = crossings / 2.0 / (double(to - from) / rate);
  d.rms = std::sqrt(sum / double(std::max<qsizetype>(1, to - from)));
  return d;
}

// The QFile closes as the function returns, so the bytes are in the file before another program
// reads it.
QString writeFile(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes) {
  const QString path = dir.filePath(name);
  QFile f(path);
  f.open(QIODevice::WriteOnly);
  f.write(bytes);
  return path;
}

// A WAVE file of the compressed data with the format record as its "fmt " chunk.
QByteArray waveFile(const QByteArray& format, const QByteArray& data) {
  // Copies the number as it lies in memory, which is RIFF's byte order on a little-endian machine.
  auto le32 = [](quint32 v) { return QByteArray(reinterpret_cast<const char*>(&v), 4); };
  QByteArray fmt = format;
  // RIFF chunks start at even offsets. The pad byte is not part of the chunk's length, so the
  // length below is taken from format and not from fmt.
  if (fmt.size() % 2) fmt.append('\0');
  QByteArray body = "WAVEfmt " + le32(quint32(format.size())) + fmt + "data" + le32(quint32(data.size())) + data;
  return "RIFF" + le32(quint32(body.size())) + body;
}

}  // namespace

// Runs five seconds of tone through each built-in encoder and compares what ffprobe reports with
// the row's codec, channels and rate, then checks the decoded sound, since a readable file could
// still hold silence or the wrong pitch.
TEST_F(AudioCompressorTest, BuiltInEncodersMakeFilesFfmpegReadsAsTheTone) {
  struct TCase {
    TBuiltInAudioType type;
    int channels;
    const char* codec;
    int wantChannels, wantRate;
    const char* extension;
  };
  // The AC-3 rows expect 48000 Hz from 44100 Hz input, so they cover the resampler as well; the
  // other rows keep their rate.
  const TCase cases[] = {{batMP3, 2, "mp3", 2, 44100, "mp3"}, {batMP3, 6, "mp3", 2, 44100, "mp3"},  // downmixed
                         {batAAC, 2, "aac", 2, 44100, "aac"}, {batAAC, 1, "aac", 2, 44100, "aac"},  // made stereo
                         {batAC3, 2, "ac3", 2, 48000, "ac3"}, {batAC3, 6, "ac3", 6, 48000, "ac3"},
                         {batVorbis, 2, "vorbis", 2, 44100, "ogg"}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.codec << " from " << c.channels << " channels");
    // A fresh compressor for each row, so no held PCM or encoder state passes from one to the
    // next.
    TAudioCompressor compressor;
    const int type = typeOf(compressor, c.type);
    ASSERT_GE(type, 0) << "the built-in encoder is not listed";
    compressor.SelectType(type);
    ASSERT_EQ(compressor.FormatCount(), 1);
    EXPECT_TRUE(compressor.FormatName(0).startsWith(u'*'));
    compressor.SelectFormat(0, 44100, 16, c.channels, true);
    const QByteArray data = compressAll(compressor, tone(44100, c.channels, 5), 44100, c.channels);
    ASSERT_FALSE(data.isEmpty());
    // Vorbis: the header pages stand behind the format record.
    const QByteArray head = c.type == batVorbis ? compressor.FormatBytes().mid(18) : QByteArray();
    // The 18 bytes left out of the head are the WAVEFORMATEX itself. The Vorbis headers have to
    // come before the audio, or a reader cannot decode it.
    const QString file = writeFile(dir, QStringLiteral("out.%1").arg(QLatin1String(c.extension)), head + data);
    const QJsonObject stream = probeStream(file);
    EXPECT_EQ(stream[QStringLiteral("codec_name")].toString(), QLatin1String(c.codec));
    EXPECT_EQ(stream[QStringLiteral("channels")].toInt(), c.wantChannels);
    EXPECT_EQ(stream[QStringLiteral("sample_rate")].toString().toInt(), c.wantRate);
    const TDecoded d = decode(file);
    EXPECT_NEAR(d.seconds, 5.0, 0.07);  // the encoders' priming and the last frame
    EXPECT_NEAR(d.tone, 1000, 10);
    // A sine of peak 12000 has an RMS of about 8485, so 5000 leaves room for the level lost in
    // mixing but not for a nearly silent file.
    EXPECT_GT(d.rms, 5000);
    // An AC-3 frame holds 1536 samples, 32 ms at 48000 Hz, which at 384 kbit/s makes 1536 bytes. A
    // remainder would mean a frame cut short.
    if (c.type == batAC3 && c.channels == 2) EXPECT_EQ(data.size() % 1536, 0);  // whole 384 kbit/s frames
  }
}

// Compresses the same PCM twice, once with ample room and once with 1000 bytes a call, and expects
// equally long output: held bytes must neither get lost nor be handed out twice.
TEST_F(AudioCompressorTest, OutputNeverPassesTheRoomGivenAndNothingIsLost) {
  for (TBuiltInAudioType t : {batMP3, batAC3, batAAC, batVorbis}) {
    SCOPED_TRACE(t);
    const std::vector<std::int16_t> pcm = tone(8000, 2, 2);
    TAudioCompressor whole, narrow;
    for (TAudioCompressor* c : {&whole, &narrow}) {
      c->SelectType(typeOf(*c, t));
      c->SelectFormat(0, 8000, 16, 2, false);
    }
    const QByteArray reference = compressAll(whole, pcm, 8000, 2);
    ASSERT_GT(reference.size(), 1000);  // more than one call's room
    // 1000 bytes of room and a canary behind it; the whole input offered at once.
    std::vector<std::uint8_t> buf(1000 + 64, 0xA5);
    QByteArray out;
    bool pack = false;
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(pcm.data());
    int at = 0;
    // The guard ends the loop if the compressor stops making progress, so a fault shows as a
    // failed test and not as a hang.
    for (int guard = 0; guard < 100000 && at < int(pcm.size() * 2); ++guard) {
      int used = 0;
      // The first call offers all 64000 bytes, far more than 1000 bytes of output can answer, so
      // output has to be held over between calls.
      const int w = narrow.Compress(8000, 16, 2, int(pcm.size() * 2) - at, used, bytes + at, 1000, buf.data(), pack);
      ASSERT_LE(w, 1000);
      out.append(reinterpret_cast<const char*>(buf.data()), w);
      at += used;
    }
    for (int w, guard = 0; guard < 100000 && (w = narrow.Drain(1000, buf.data(), pack)) > 0; ++guard) out.append(reinterpret_cast<const char*>(buf.data()), w);
    // The canary is never refilled between calls, so one look at the end covers all of them.
    for (int i = 1000; i < 1064; ++i) ASSERT_EQ(buf[std::size_t(i)], 0xA5) << "written past the room";
    if (t == batVorbis) continue;  // the encoder's blocks depend on how the input was cut
    EXPECT_EQ(out.size(), reference.size());
  }
}

// Takes each format tag the manager lists through a whole run and wraps the result in a WAVE file,
// which also tests the format record, as ffprobe depends on it to choose the decoder.
TEST_F(AudioCompressorTest, EveryManagerFormatTagMakesAWaveFileFfprobeReads) {
  TAudioCompressor compressor;
  compressor.ScanACMList();
  const std::pair<int, const char*> tags[] = {{6, "pcm_alaw"}, {7, "pcm_mulaw"}, {2, "adpcm_ms"}, {0x11, "adpcm_ima_wav"},
                                              {0x50, "mp2"}, {0x55, "mp3"}};
  int listed = 0;
  for (int i = 0; i < compressor.TypeCount(); ++i) {
    compressor.SelectType(i);
    // The built-in types stand in the same list and have their own test.
    if (compressor.BuiltInType() != batNone) continue;
    ++listed;
    ASSERT_GT(compressor.FormatCount(), 0) << compressor.TypeName(i).toStdString();
    // The stereo 44.1 kHz format (or the last), "44,100hz -> …".
    int pick = compressor.FormatCount() - 1;
    for (int f = 0; f < compressor.FormatCount(); ++f)
      if (compressor.FormatName(f).startsWith(QStringLiteral("44,100hz -> ")) && compressor.FormatName(f).contains(QStringLiteral("Stereo")))
        pick = f;
    compressor.SelectFormat(pick, 44100, 16, 2, false);
    const WAVEFORMATEX format = compressor.Format();
    SCOPED_TRACE(compressor.FormatName(pick).toStdString());
    // The tone is made at the target's own rate and channel count, so this run tests the codec
    // without resampling or mixing.
    const QByteArray data = compressAll(compressor, tone(int(format.nSamplesPerSec), format.nChannels, 2), int(format.nSamplesPerSec),
                                        format.nChannels);
    compressor.CloseCompress();
    const QString file = writeFile(dir, QStringLiteral("acm%1.wav").arg(format.wFormatTag), waveFile(compressor.FormatBytes(), data));
    const char* want = nullptr;
    for (const auto& [tag, codec] : tags)
      if (tag == format.wFormatTag) want = codec;
    // A tag missing from the table stops the test here, before the null name is used.
    ASSERT_NE(want, nullptr);
    const QJsonObject stream = probeStream(file);
    EXPECT_EQ(stream[QStringLiteral("codec_name")].toString(), QLatin1String(want));
    EXPECT_NEAR(decode(file).seconds, 2.0, 0.1);
    EXPECT_NEAR(decode(file).tone, 1000, 15);
  }
  // Without the count the test would also pass on an empty list, as the loop would check nothing.
  EXPECT_EQ(listed, 6);
}

TEST_F(AudioCompressorTest, AManagerFormatOfOtherChannelsConvertsAndCountsTheCallersBytes) {
  TAudioCompressor compressor;
  compressor.ScanACMList();
  // The loop's result is the selection it leaves behind: it stops with the A-law type selected,
  // and the formats below are that type's.
  for (int i = 0; i < compressor.TypeCount(); ++i) {
    compressor.SelectType(i);
    if (compressor.BuiltInType() == batNone && compressor.TypeName(i).contains(QStringLiteral("A-Law"))) break;
  }
  int mono = -1;
  for (int f = 0; f < compressor.FormatCount(); ++f)
    if (compressor.FormatName(f).startsWith(QStringLiteral("8,000hz")) && compressor.FormatName(f).contains(QStringLiteral("Mono"))) mono = f;
  ASSERT_GE(mono, 0);
  compressor.SelectFormat(mono, 8000, 16, 2, false);
  const std::vector<std::int16_t> pcm = tone(8000, 2, 1);
  std::vector<std::uint8_t> out(65536);
  int used = 0;
  bool pack = false;
  // 4000 bytes are 1000 stereo frames. Mixed to mono they are only 2000 bytes, yet iused has to
  // count what the caller passed, or the caller would offer half of it again.
  const int w = compressor.Compress(8000, 16, 2, 4000, used, pcm.data(), int(out.size()), out.data(), pack);
  EXPECT_EQ(used, 4000);
  EXPECT_EQ(w, 1000);  // 1000 stereo frames, one A-law byte each
}
