// The ASF reader on damaged files: cut short, with flipped bits, or random bytes after a good
// header. Each is refused or plays to an end; none crashes or hangs. Also the seeking rules the
// pins answer for the filter.
#include <gtest/gtest.h>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include "platform/dshow/MediaGuids.h"
#include "platform/win32/Program.h"
#include "sources/asf/AsfReaderFilter.h"
#include "tests/integration/PlaybackGraph.h"
#include "tests/support/TestChildProcess.h"

namespace {

// Sets the program folder for the life of the object. As the reset sits in the destructor, a test
// that leaves early through an ASSERT drops the setting too.
struct TRuntimeFolder {
  TRuntimeFolder() { SetProgramFolder(QStringLiteral(WMVCORE_FOLDER)); }
  ~TRuntimeFolder() { SetProgramFolder(QString()); }
};

// Makes a two-second clip with one video and one audio stream. An empty array stands for every
// failure here, be it a nonzero exit code or a file that does not open.
QByteArray wmv(const QTemporaryDir& dir) {
  const QString path = dir.filePath(QStringLiteral("good.wmv"));
  if (RunTestProgram(QStringLiteral("ffmpeg"), {"-v", "error", "-y", "-f", "lavfi", "-i", "testsrc=size=96x64:rate=25:duration=2", "-f",
                                                "lavfi", "-i", "sine=duration=2", "-c:v", "wmv2", "-c:a", "wmav2", path},
                     nullptr, 60000) != 0)
    return {};
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

}  // namespace

TEST(AsfReaderDamage, DamagedFilesEndCleanly) {
  QTemporaryDir dir;
  const QByteArray good = wmv(dir);
  ASSERT_FALSE(good.isEmpty()) << "ffmpeg made no file";
  TRuntimeFolder folder;
  // The fixed seed gives the same damage on each run over the same clip, so the index in a failure
  // trace names a repeatable case.
  QRandomGenerator random(11);
  std::vector<QByteArray> damaged;
  for (qsizetype cut : {qsizetype(64), good.size() / 2, good.size() - 7}) damaged.push_back(good.left(cut));
  for (int k = 0; k < 5; ++k) {
    QByteArray b = good;
    // Flips one bit per round: bounded(8) gives 0 to 7, and 3, for example, toggles the bit of
    // value 8. A bit hit twice is back to its old value.
    for (int n = 0; n < 30; ++n) b[qsizetype(random.bounded(int(b.size())))] ^= char(1 << random.bounded(8));
    damaged.push_back(b);
  }
  QByteArray noise = good.left(4096);
  for (int i = 0; i < 40000; ++i) noise.append(char(random.bounded(256)));
  damaged.push_back(noise);
  for (std::size_t i = 0; i < damaged.size(); ++i) {
    SCOPED_TRACE(i);
    const QString path = dir.filePath(QStringLiteral("d%1.wmv").arg(i));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(damaged[i]);
    f.close();
    auto* reader = new TASFSplitter(CLSID_SplitterASF);
    ComPtr<IBaseFilter> ref(static_cast<IBaseFilter*>(reader));
    ASSERT_TRUE(reader->FReader) << "no runtime";
    // Refusing a damaged file is a valid outcome, so the case ends here without a failure, as it
    // does when the graph cannot open the source.
    if (reader->Load(reinterpret_cast<LPCOLESTR>(path.utf16()), nullptr) != S_OK) continue;
    TPlaybackGraph g;
    QString error;
    if (!g.OpenSource(ref.Get(), &error)) continue;
    EXPECT_NE(g.RunToEnd(), E_ABORT) << "no end";
  }
}

TEST(AsfReaderSeeking, CapabilitiesFlagsAndTheSeekerPin) {
  QTemporaryDir dir;
  const QByteArray good = wmv(dir);
  ASSERT_FALSE(good.isEmpty());
  TRuntimeFolder folder;
  const QString path = dir.filePath(QStringLiteral("s.wmv"));
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(good);
  f.close();
  auto* reader = new TASFSplitter(CLSID_SplitterASF);
  ComPtr<IBaseFilter> ref(static_cast<IBaseFilter*>(reader));
  ASSERT_EQ(reader->Load(reinterpret_cast<LPCOLESTR>(path.utf16()), nullptr), S_OK);
  ASSERT_EQ(reader->FpOutputs.size(), 2u);
  TASFOutputPin* first = reader->FpOutputs[0];
  TASFOutputPin* second = reader->FpOutputs[1];
  DWORD caps = 0;
  EXPECT_EQ(first->GetCapabilities(&caps), S_OK);
  EXPECT_EQ(caps, 0x37u);
  // 0x37 is made of 0x01, 0x02, 0x04, 0x10 and 0x20. The whole set expects S_OK, 0x01 alone
  // S_FALSE, and 0x08, which is not in it, E_FAIL.
  struct {
    DWORD asked;
    HRESULT hr;
  } checks[] = {{AM_SEEKING_CanSeekAbsolute, S_FALSE}, {0x37, S_OK}, {AM_SEEKING_CanGetCurrentPos, E_FAIL}};
  for (auto c : checks) EXPECT_EQ(first->CheckCapabilities(&c.asked), c.hr) << c.asked;
  EXPECT_EQ(first->SetRate(0), E_INVALIDARG);
  EXPECT_EQ(first->SetRate(-1), E_INVALIDARG);
  // The first pin to seek is obeyed; the other's requests change nothing.
  LONGLONG at = 5000000, stop = 2000000;
  // In units of 100 ns this seeks to 0.5 s with a stop 0.2 s later, hence the stop at 0.7 s below.
  EXPECT_EQ(first->SetPositions(&at, AM_SEEKING_AbsolutePositioning, &stop, AM_SEEKING_IncrementalPositioning), S_OK);
  LONGLONG current = 0;
  first->GetPositions(&current, nullptr);
  EXPECT_EQ(current, 5000000);
  EXPECT_EQ(reader->FrtNewStop, 7000000);  // incremental: from the new current position; taken at the next run
  LONGLONG other = 9000000;
  // The second pin is still told S_OK, so a caller learns that its request was dropped only by
  // reading the position back.
  EXPECT_EQ(second->SetPositions(&other, AM_SEEKING_AbsolutePositioning, nullptr, 0), S_OK);
  first->GetPositions(&current, nullptr);
  EXPECT_EQ(current, 5000000);
  LONGLONG next = 6000000;
  // A relative current position is refused even from the pin that is obeyed, though the stop was
  // accepted in that form above.
  EXPECT_EQ(first->SetPositions(&next, AM_SEEKING_IncrementalPositioning, nullptr, 0), E_INVALIDARG);
}
