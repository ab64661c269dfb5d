/*
 * Checks the rows of TWinampVisFill against numpy's and drives plug-in libraries through
 * TDCWAVisualPluginList and its items. The host tests see inside a plug-in through a log:
 * TVisFolder names the file in VIS_TEST_LOG before the list loads anything, and logLines() reads
 * it back while the plug-in's thread may still be running. The format goes in through the list's
 * Init(), samples through Process(), and the rows drawn come back as hexadecimal fields of the
 * render lines.
 */
#include <gtest/gtest.h>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <cmath>
#include <cstring>
#include "audio/visual/WinampVisFill.h"
#include "audio/visual/WinampVisPlugins.h"
#include "audio/visual/tests/WinampVisReference.h"
#include "platform/win32/Thread.h"

namespace {
const QString kPlugins = QStringLiteral(ZUV_VIS_TEST_PLUGINS);

TDSStream format(int bits, int channels, bool isFloat, int rate = 44100) {
  TDSStream s;
  s.Bits = bits;
  s.Channels = channels;
  s.Float = isFloat;
  s.Frequency = rate;
  return s;
}

// Each channel its own pair of tones at the level, little-endian samples of the width.
QByteArray tones(int frames, int channels, int bits, bool isFloat, double level = 0.45) {
  QByteArray out;
  for (int f = 0; f < frames; ++f)
    for (int c = 0; c < channels; ++c) {
      // The weights 0.6 and 0.4 add up to 1, so no sample exceeds the level. Channel 0 sounds 440
      // and 3000 Hz, channel 1 660 and 3500 Hz, so swapped channels give different rows.
      const double x = level * (0.6 * std::sin(2 * M_PI * (440.0 + 220 * c) * f / 44100) +
                                0.4 * std::sin(2 * M_PI * (3000.0 + 500 * c) * f / 44100));
      if (isFloat) {
        const float v = float(x);
        out.append(reinterpret_cast<const char*>(&v), 4);
        continue;
      }
      // 64-bit arithmetic, because 1 << 31 for 32-bit samples does not fit an int. For 16 bits
      // full is 32767; 8-bit samples are unsigned, with silence at 128.
      const std::int64_t full = (std::int64_t(1) << (bits - 1)) - 1;
      std::int64_t v = std::llround(x * double(full));
      if (bits == 8) v += 128;
      for (int b = 0; b < bits / 8; ++b) out += char((v >> (8 * b)) & 0xFF);
    }
  return out;
}

QString writeRaw(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes) {
  const QString path = dir.filePath(name);
  QFile f(path);
  f.open(QIODevice::WriteOnly);
  f.write(bytes);
  return path;
}

// The lines the test plug-in logged, split into fields.
QList<QList<QByteArray>> logLines(const QString& path, const QByteArray& kind = {}) {
  QFile f(path);
  QList<QList<QByteArray>> lines;
  if (!f.open(QIODevice::ReadOnly)) return lines;
  // Fields are the kind, the module index and the thread id, then rate and channels for init, or
  // the rows from field 5 on for render. The empty piece after the last newline has one field and
  // drops out.
  for (const QByteArray& line : f.readAll().split('\n')) {
    const QList<QByteArray> fields = line.split(' ');
    if (fields.size() >= 5 && (kind.isEmpty() || fields[0] == kind)) lines << fields;
  }
  return lines;
}

// Polls every 5 ms on the calling thread; a condition that already holds returns at once, without
// a sleep.
bool waitFor(const std::function<bool()>& done, int ms = 5000) {
  QElapsedTimer t;
  t.start();
  while (!done()) {
    if (t.elapsed() > ms) return false;
    QThread::msleep(5);
  }
  return true;
}

// A folder of plug-ins beside files that are none, and the log the plug-in writes.
struct TVisFolder {
  TVisFolder() {
    // Only vis_badver.so and vis_good.so are expected in the list. The others are a library
    // without the entry, a real library whose name lacks the vis_ prefix, and a text file with a
    // fitting name.
    for (const char* name : {"vis_good.so", "vis_badver.so", "vis_noentry.so"})
      QFile::copy(kPlugins + u'/' + QLatin1String(name), dir.filePath(QLatin1String(name)));
    QFile::copy(kPlugins + QStringLiteral("/vis_good.so"), dir.filePath(QStringLiteral("other.so")));
    QFile text(dir.filePath(QStringLiteral("vis_x.so")));
    text.open(QIODevice::WriteOnly);
    text.write("not a library\n");
    log = dir.filePath(QStringLiteral("calls.log"));
    qputenv("VIS_TEST_LOG", log.toLocal8Bit());
  }
  // The tests declare the folder before the list, so libraries and log outlive the list, and the
  // variable does not leak into the next test.
  ~TVisFolder() { qunsetenv("VIS_TEST_LOG"); }
  QTemporaryDir dir;
  QString log;
};
}  // namespace

TEST(WinampVisFill, RowsMatchNumpyForEveryWidthAndLayout) {
  QTemporaryDir dir;
  struct TCase {
    int bits, channels;
    bool isFloat;
  };
  const TCase cases[] = {{8, 2, false}, {16, 1, false}, {16, 2, false}, {16, 6, false}, {24, 2, false},
                         {32, 2, false}, {32, 2, true},  {32, 6, true},  {24, 1, false}};
  for (const TCase& c : cases)
    for (int moduleChannels : {1, 2}) {
      SCOPED_TRACE(testing::Message() << c.bits << " bits, " << c.channels << " ch, float " << c.isFloat << ", module "
                                      << moduleChannels);
      const QByteArray block = tones(1152, c.channels, c.bits, c.isFloat);
      const QString raw = writeRaw(dir, QStringLiteral("block.raw"), block);
      const std::vector<visref::TRows> want = visref::Reference(raw, c.bits, c.channels, c.isFloat, moduleChannels, {0});
      // Stops here when Python gave no rows, before want[0] is read.
      ASSERT_EQ(want.size(), 1u);
      TWinampVisFill fill;
      TWinampVisRows wave{}, spec{};
      const TDSStream s = format(c.bits, c.channels, c.isFloat);
      ASSERT_TRUE(fill.Waveform(reinterpret_cast<const std::uint8_t*>(block.constData()), std::size_t(block.size()), s, moduleChannels, wave));
      ASSERT_TRUE(fill.Spectrum(reinterpret_cast<const std::uint8_t*>(block.constData()), std::size_t(block.size()), s, moduleChannels, spec));
      for (int row = 0; row < moduleChannels; ++row) {
        EXPECT_EQ(visref::Signed(wave[row], 576), want[0].wave[row]) << "waveform row " << row;
        // The waveform must agree exactly, but two FFTs may round a value close to a half to
        // different sides, so bins get a tolerance of one.
        const std::vector<int> got = visref::Signed(spec[row], 512);
        for (int k = 0; k < 512; ++k) ASSERT_NEAR(got[std::size_t(k)], want[0].spec[row][std::size_t(k)], 1) << "row " << row << " bin " << k;
      }
      // Positions past the 512 bins are not written.
      EXPECT_EQ(spec[0][600 - 64], 0);
    }
}

TEST(WinampVisFill, ScaleLimitsShortBlocksAndOtherWidths) {
  TWinampVisFill fill;
  // Full scale: ±127 in 16 bits, and a mono stream gives a two-row module two equal rows; the
  // 24-bit scale is twice as large and saturates at −128 and 127.
  for (int bits : {16, 24}) {
    SCOPED_TRACE(bits);
    // By the script's scale a full 16-bit sample is 32767 / 256 = 127, while a full 24-bit one is
    // 8388607 / 32768 = 255, which the clip brings to 127.
    const QByteArray block = tones(1152, 1, bits, false, 1.0);
    TWinampVisRows wave{};
    ASSERT_TRUE(fill.Waveform(reinterpret_cast<const std::uint8_t*>(block.constData()), std::size_t(block.size()), format(bits, 1, false), 2, wave));
    EXPECT_EQ(std::memcmp(wave[0], wave[1], 576), 0);
    const std::vector<int> row = visref::Signed(wave[0], 576);
    const auto [lo, hi] = std::minmax_element(row.begin(), row.end());
    if (bits == 16) {
      EXPECT_GE(*hi, 120);
      EXPECT_LE(*lo, -120);
    } else {
      EXPECT_EQ(*hi, 127);
      EXPECT_EQ(*lo, -128);
    }
  }
  // A block of 100 frames reads as followed by silence.
  const QByteArray shortBlock = tones(100, 2, 16, false);
  TWinampVisRows wave{}, spec{};
  // Two frames make one waveform position, so 100 frames fill positions 0 to 49 and the other 526
  // are silence.
  ASSERT_TRUE(fill.Waveform(reinterpret_cast<const std::uint8_t*>(shortBlock.constData()), std::size_t(shortBlock.size()), format(16, 2, false), 2, wave));
  ASSERT_TRUE(fill.Spectrum(reinterpret_cast<const std::uint8_t*>(shortBlock.constData()), std::size_t(shortBlock.size()), format(16, 2, false), 2, spec));
  EXPECT_NE(visref::Signed(wave[0], 50), std::vector<int>(50, 0));
  EXPECT_EQ(visref::Signed(wave[0] + 50, 526), std::vector<int>(526, 0));
  // Other widths leave the rows as they were.
  std::memset(wave, 7, sizeof wave);
  EXPECT_FALSE(fill.Waveform(reinterpret_cast<const std::uint8_t*>(shortBlock.constData()), std::size_t(shortBlock.size()), format(12, 2, false), 2, wave));
  // Zero channels are refused too. The target is wave again, so the marker 7 in its last position
  // watches both calls.
  EXPECT_FALSE(fill.Spectrum(reinterpret_cast<const std::uint8_t*>(shortBlock.constData()), std::size_t(shortBlock.size()), format(16, 0, false), 2, wave));
  EXPECT_EQ(wave[1][575], 7);
  // A 1 kHz sine at amplitude 1280 peaks at bin 23 (1000 / 44100 × 1024).
  QByteArray sine;
  for (int f = 0; f < 1152; ++f) {
    // 1280 / 256 is 5 on the 8-bit scale; 512 such samples reach at most about 5 × 512 / 2 / 20 =
    // 64, so clipping at 127 does not flatten the peak.
    const auto v = std::int16_t(std::lround(1280 * std::sin(2 * M_PI * 1000.0 * f / 44100)));
    sine.append(reinterpret_cast<const char*>(&v), 2);
  }
  ASSERT_TRUE(fill.Spectrum(reinterpret_cast<const std::uint8_t*>(sine.constData()), std::size_t(sine.size()), format(16, 1, false), 1, spec));
  const std::vector<int> bins = visref::Signed(spec[0], 512);
  EXPECT_NEAR(std::max_element(bins.begin(), bins.end()) - bins.begin(), 23, 1);
}

TEST(WinampVisHost, IdleWaitsAndPriorities) {
  // From 5 to 50 the wait is 1000 / fps, so 20 gives 50 ms. Lower rates, 0 included, give 200, and
  // above 50 the wait drops straight to 10: 51 does not give 19.
  const std::pair<int, int> waits[] = {{0, 200}, {3, 200}, {5, 200}, {20, 50}, {50, 20}, {51, 10}, {1000, 10}};
  for (const auto& [fps, ms] : waits) EXPECT_EQ(VisIdleWaitMs(fps), ms) << fps;
  EXPECT_EQ(VisThreadPriorityValue(0), THREAD_PRIORITY_IDLE);
  EXPECT_EQ(VisThreadPriorityValue(3), THREAD_PRIORITY_NORMAL);
  EXPECT_EQ(VisThreadPriorityValue(6), THREAD_PRIORITY_TIME_CRITICAL);
  EXPECT_EQ(VisThreadPriorityValue(-1), THREAD_PRIORITY_IDLE);
}

TEST(WinampVisHost, FolderListsTheLibrariesWithModulesAndTheirNames) {
  TVisFolder folder;
  TDCWAVisualWrapper wrapper;
  TDCWAVisualPluginList& list = wrapper.Plugins();
  list.SetDirectory(folder.dir.path());
  EXPECT_EQ(list.Directory(), folder.dir.path() + u'/');
  // The bad-version library passes the probe (it has a module) but its load ends the thread.
  ASSERT_EQ(list.Count(), 2);
  // Items stand in name order, so vis_badver.so comes first.
  TDCWAVisualPluginItem* bad = list.Items(0);
  TDCWAVisualPluginItem* good = list.Items(1);
  EXPECT_TRUE(bad->Filename().endsWith(QStringLiteral("/vis_badver.so")));
  EXPECT_FALSE(bad->ThreadRunning());
  EXPECT_EQ(bad->PluginCount(), 0);
  EXPECT_EQ(bad->PluginName(), QString());
  bad->Init(0);
  EXPECT_EQ(bad->PluginCurrentIndex(), -1);
  EXPECT_TRUE(good->Filename().endsWith(QStringLiteral("/vis_good.so")));
  EXPECT_EQ(good->PluginName(), QStringLiteral("Test Visuals"));
  EXPECT_EQ(good->PluginCount(), 2);
  EXPECT_EQ(good->SubPluginName(0), QStringLiteral("Two Rows"));
  EXPECT_EQ(good->SubPluginName(1), QStringLiteral("One Row"));
  EXPECT_EQ(good->SubPluginName(2), QString());
  EXPECT_EQ(good->SubPluginName(-1), QString());
  // An index past the modules starts nothing.
  good->Init(2);
  good->Init(-1);
  EXPECT_EQ(good->PluginCurrentIndex(), -1);
  // The empty log also shows that listing the folder and asking for names initialise no module.
  EXPECT_TRUE(logLines(folder.log, "init").isEmpty());

  TDCWAVisualPluginItem single;
  single.SetFilename(kPlugins + QStringLiteral("/vis_single.so"));
  EXPECT_EQ(single.PluginCount(), 1);
  EXPECT_EQ(single.SubPluginName(1), QString());
  // A missing file keeps the old name and runs no thread.
  single.SetFilename(folder.dir.filePath(QStringLiteral("vis_gone.so")));
  EXPECT_FALSE(single.ThreadRunning());
  EXPECT_TRUE(single.Filename().endsWith(QStringLiteral("/vis_single.so")));
  EXPECT_EQ(single.PluginCount(), 1);  // asking restarts it
}

TEST(WinampVisHost, TheRunningModuleDrawsEachBlockOnItsHostThreadAndBetweenBlocksAtTheFrameRate) {
  TVisFolder folder;
  QFile::remove(folder.dir.filePath(QStringLiteral("vis_badver.so")));
  TDCWAVisualPluginList list;
  list.SetFPS(20);
  list.SetDirectory(folder.dir.path());
  ASSERT_EQ(list.Count(), 1);
  TDCWAVisualPluginItem* item = list.Items(0);
  // The format goes to the list before the module starts, since the module reads rate and channels
  // at its init, as the logged 48000 and 2 show.
  list.Init(format(16, 2, false, 48000));
  item->Init(0);
  ASSERT_EQ(item->PluginCurrentIndex(), 0);
  const QList<QList<QByteArray>> inits = logLines(folder.log, "init");
  ASSERT_EQ(inits.size(), 1);
  EXPECT_NE(inits[0][2].toLong(), long(GetCurrentThreadId()));
  EXPECT_EQ(inits[0][3], "48000");
  EXPECT_EQ(inits[0][4], "2");

  // A block: the next render holds its rows, as numpy reads them.
  const QByteArray block = tones(1152, 2, 16, false);
  list.Process(block.constData(), int(block.size()));
  QTemporaryDir dir;
  const std::vector<visref::TRows> want =
      visref::Reference(writeRaw(dir, QStringLiteral("b.raw"), block), 16, 2, false, 2, {0});
  // The module may have drawn before the block arrived, so any matching render line will do; the
  // size check passes over a line not yet written in full.
  ASSERT_TRUE(waitFor([&] {
    for (const auto& r : logLines(folder.log, "render"))
      if (r.size() == 9 && visref::SignedHex(r[5], 576) == want[0].wave[0]) return true;
    return false;
  }));
  for (const auto& r : logLines(folder.log, "render")) EXPECT_EQ(r[2], inits[0][2]);
  const auto drawn = logLines(folder.log, "render").last();
  EXPECT_EQ(visref::SignedHex(drawn[6], 576), want[0].wave[1]);
  for (int k = 0; k < 512; ++k) ASSERT_NEAR(visref::SignedHex(drawn[7], 512)[std::size_t(k)], want[0].spec[0][std::size_t(k)], 1);

  // Without blocks the same rows are drawn again at about the frame rate.
  const int before = int(logLines(folder.log, "render").size());
  // 20 frames a second mean a wait of 50 ms, about 20 renders in this second; the wide bounds
  // allow for a busy machine.
  QThread::msleep(1000);
  const int idle = int(logLines(folder.log, "render").size()) - before;
  EXPECT_GE(idle, 8);
  EXPECT_LE(idle, 30);
  EXPECT_EQ(logLines(folder.log, "render").last()[5], drawn[5]);

  // A format without bits or channels posts nothing new.
  list.Init(format(0, 2, false));
  // A lower level, so that these rows would differ from the drawn ones if the block got through.
  // The 200 ms below cover about four idle frames.
  const QByteArray other = tones(1152, 2, 16, false, 0.1);
  list.Process(other.constData(), int(other.size()));
  QThread::msleep(200);
  EXPECT_EQ(logLines(folder.log, "render").last()[5], drawn[5]);

  // Switching modules quits the first on its thread and starts the second on a fresh one.
  list.Init(format(16, 2, false));
  item->Init(1);
  EXPECT_EQ(item->PluginCurrentIndex(), 1);
  // Read without waiting: the first module has quit by the time Init(1) returns. Field 1 is the
  // module index.
  const auto quits = logLines(folder.log, "quit");
  ASSERT_EQ(quits.size(), 1);
  EXPECT_EQ(quits[0][1], "0");
  // Unlike init and render, the configuration call runs on the caller's thread.
  item->Config(1);
  EXPECT_EQ(logLines(folder.log, "config").size(), 1);
  EXPECT_EQ(logLines(folder.log, "config")[0][2].toLong(), long(GetCurrentThreadId()));
  // Here the quit line may come later than the return, hence the wait.
  list.Quit();
  ASSERT_TRUE(waitFor([&] { return logLines(folder.log, "quit").size() == 2; }));
  EXPECT_EQ(item->PluginCurrentIndex(), -1);
}

TEST(WinampVisHost, BlocksAndFormatChangesAgainstModuleSwitches) {
  TVisFolder folder;
  qunsetenv("VIS_TEST_LOG");
  TDCWAVisualPluginList list;
  list.SetFPS(100);
  list.SetDirectory(folder.dir.path());
  ASSERT_EQ(list.Count(), 2);
  std::atomic<bool> stop{false};
  std::thread streaming([&] {
    // Blocks of exactly, below and above 1152 frames. Init and Process are called in pairs from
    // this one thread, so the bytes match the format given just before.
    const QByteArray blocks[] = {tones(1152, 2, 16, false), tones(300, 6, 32, true), tones(2000, 1, 24, false)};
    const TDSStream formats[] = {format(16, 2, false), format(32, 6, true), format(24, 1, false)};
    for (int n = 0; !stop; ++n) {
      list.Init(formats[n % 3]);
      list.Process(blocks[n % 3].constData(), int(blocks[n % 3].size()));
      QThread::msleep(2);
    }
  });
  TDCWAVisualPluginItem* item = list.Items(1);
  for (int i = 0; i < 12; ++i) {
    item->Init(i % 2);
    QThread::msleep(40);
    // Rebuilds the list while blocks arrive; the item is fetched again below rather than kept
    // across the rebuild.
    if (i == 6) list.SetDirectory(folder.dir.path());
    item = list.Items(1);
  }
  // The thread uses stop and list by reference, so it is joined before they go; a std::thread
  // destroyed while joinable ends the program.
  stop = true;
  streaming.join();
  EXPECT_GE(item->PluginCurrentIndex(), 0);
}
