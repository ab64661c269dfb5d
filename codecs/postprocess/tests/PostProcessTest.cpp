// The post-processing binding's helpers, and disc images made by xorriso and vcdimager read back
// through the archive interface and the member stream.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <cstring>
#include <random>
#include "foundation/pproc/ISOStream.h"
#include "foundation/pproc/PProcBindings.h"
#include "codecs/postprocess/PostProcessor.h"
#include "outside/pproc/PProcModules.h"
#include "tests/support/TestChildProcess.h"

namespace {

TEST(PostProcess, MediaMembersAndCapabilities) {
  // Letter case does not matter, but the separator does: the last path differs from the first only
  // in its forward slash and is refused.
  for (auto [path, media] : {std::pair{"MPEGAV\\AVSEQ01.DAT", true}, {"x\\mpeg2\\Music01.mpg", true},
                             {"VIDEO\\CLIP.AVI", true}, {"mpegav\\avseq02.dat", true}, {"SONGS\\a.mp3", false},
                             {"MPEGAV/AVSEQ01.DAT", false}})
    EXPECT_EQ(IsISOMediaFile(QString::fromLatin1(path)), media) << path;
  // 0x17 has bits 0, 1, 2 and 4 set and yields the top three result bits. The loop after it shows
  // that bit 1, 3 or 5 alone yields nothing.
  EXPECT_EQ(std::uint32_t(CPUFlagsToPPCaps(0x17)), 0xE0000000u);
  for (std::uint8_t alone : {0x02, 0x08, 0x20}) EXPECT_EQ(CPUFlagsToPPCaps(alone), 0) << int(alone);
  TPPMode m;
  // Filling the record with 0x7F first keeps a field that PPModeDefault leaves alone from passing
  // by chance, above all lumMode, which is expected to be 0.
  std::memset(&m, 0x7F, sizeof m);
  TPostProcessor::PPModeDefault(m);
  EXPECT_EQ(m.lumMode, 0);
  EXPECT_EQ(m.maxTmpNoise[2], 3000);
  EXPECT_EQ(m.minAllowedY, 16);
  EXPECT_EQ(m.maxAllowedY, 234);
  EXPECT_EQ(m.flatnessThreshold, 39);
  EXPECT_FLOAT_EQ(m.maxClippedThreshold, 0.01f);
}

TEST(PostProcess, BindingsLoadOnceAndReset) {
  RegisterPProcModules();
  LoadPProcDLL();
  const auto open = PProcBindings().OpenArchive;
  ASSERT_TRUE(open);
  LoadPProcDLL();
  EXPECT_EQ(PProcBindings().OpenArchive, open) << "a second call keeps the binding";
  EXPECT_TRUE(PProcBindings().src_new && PProcBindings().src_reset);
  EXPECT_TRUE(PProcBindings().CreateRasterizer && PProcBindings().Ras_Draw && PProcBindings().Ras_Transform);
  for (void* context : PProcBindings().Rasterizer) EXPECT_TRUE(context);
  EXPECT_FALSE(PProcBindings().UtilsLibraryPresent);
  int fallback = 0;
  // The address of a local serves as a recognisable pointer. It is only compared after the unload,
  // not called.
  SetPProcFallback(TPProcFallback::audio_resample_init, &fallback);
  FreePProcDLL();
  EXPECT_FALSE(PProcBindings().OpenArchive);
  EXPECT_FALSE(PProcBindings().src_new);
  EXPECT_FALSE(PProcBindings().Rasterizer[0]);
  EXPECT_EQ(PProcBindings().audio_resample_init, &fallback) << "reset to the built-in routine";
  // The fallback is cleared before the local it points to goes out of scope, and the bindings are
  // loaded again so that the test ends with them in place.
  SetPProcFallback(TPProcFallback::audio_resample_init, nullptr);
  LoadPProcDLL();
  EXPECT_TRUE(PProcBindings().OpenArchive);
}

// Gives each test a temporary folder and one archive handle. A test builds an image with run,
// opens it once with open, then reads members through TISOStream on that handle. The streams are
// locals of the test body, so they are gone before TearDown closes the archive.
class DiscImage : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterPProcModules();
    LoadPProcDLL();
    // A fatal failure in SetUp keeps the test body from running, so the bodies may call the
    // bindings without checking them again.
    ASSERT_TRUE(PProcBindings().OpenArchive) << "the archive interface is bound";
  }
  void TearDown() override {
    if (archive) PProcBindings().CloseArchive(archive);
  }
  // A result other than 0 gives false, which the tests turn into a skip, so a tool that reports an
  // error does not count as a failed test.
  bool run(const QString& program, const QStringList& args) {
    QByteArray out;
    return RunTestProgram(program, args, &out, 120000) == 0;
  }
  // Opens the image; its members by name.
  std::map<QString, int> open(const QString& image) {
    const TPProcBindings& b = PProcBindings();
    EXPECT_TRUE(b.CanYouHandleThisFile(image.toStdU16String().c_str()));
    archive = b.OpenArchive(image.toStdU16String().c_str());
    std::map<QString, int> members;
    // The empty map makes the callers' checks on members fail before any stream is made on a null
    // archive.
    if (!archive) return members;
    const int n = b.LoadDirectory(archive);
    // Each stream is a temporary made just to ask for the member's name. The index kept with it is
    // what later streams are opened by; for a repeated name the last index would stay.
    for (int i = 0; i < n; ++i) members[TISOStream(archive, i, 0).Name()] = i;
    return members;
  }
  QTemporaryDir dir;
  void* archive = nullptr;
};

// The generator's sequence is fixed by the C++ standard, so a seed gives the same bytes on each
// run and a mismatch can be reproduced.
QByteArray randomBytes(int n, unsigned seed) {
  std::mt19937 gen(seed);
  QByteArray b(n, '\0');
  for (char& c : b) c = char(gen());
  return b;
}

TEST_F(DiscImage, XorrisoIsoReadsBack) {
  QDir(dir.path()).mkpath(QStringLiteral("tree/SUB"));
  // Neither size is a multiple of the 2048-byte sector: 100000 is 48 sectors and 1696 bytes, 5000
  // is 2 sectors and 904 bytes. Both files thus end inside a sector.
  const QByteArray a = randomBytes(100000, 1), b = randomBytes(5000, 2);
  for (auto [name, data] : {std::pair{"tree/a.mpg", &a}, {"tree/SUB/B.AVI", &b}}) {
    QFile f(dir.filePath(QString::fromLatin1(name)));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The file is flushed and closed by its destructor at the end of each pass, before xorriso
    // reads the tree.
    f.write(*data);
  }
  const QString image = dir.filePath(QStringLiteral("t.iso"));
  // The Joliet (-J) and Rock Ridge (-R) names keep lower case, which plain ISO 9660 names do not;
  // a.mpg is looked up below as written.
  if (!run(QStringLiteral("xorriso"), {"-as", "mkisofs", "-quiet", "-J", "-R", "-o", image, dir.filePath("tree")}))
    GTEST_SKIP() << "no xorriso";
  const std::map<QString, int> members = open(image);
  // Two members for two files: the folder SUB shows up only as part of a name.
  ASSERT_EQ(members.size(), 2u);
  ASSERT_TRUE(members.count(QStringLiteral("a.mpg")));
  ASSERT_TRUE(members.count(QStringLiteral("SUB\\B.AVI")));

  TISOStream s(archive, members.at(QStringLiteral("a.mpg")), 0);
  EXPECT_EQ(s.GetSize(), a.size());
  QByteArray back(a.size() + 100, '\0');
  // Odd pieces across sector edges; the read past the end gives what there is.
  int at = 0;
  // 1 + 2047 ends exactly on a sector edge, and 2049 more ends one byte past the next, at 4097.
  // After 30000 the position is 34097.
  for (int piece : {1, 2047, 2049, 30000}) at += s.Read(back.data() + at, piece);
  // Asks for 100100 - 34097 = 66003 bytes, of which 65903 are left; the 100 spare bytes in the
  // buffer make room for the larger request.
  at += s.Read(back.data() + at, int(back.size()) - at);
  EXPECT_EQ(at, a.size());
  EXPECT_EQ(back.left(at), a);
  EXPECT_EQ(s.Read(back.data(), 10), 0) << "at the end";
  // Seeks outside the member are clamped, to 0 before the start and to the size past the end, and
  // the clamped position is returned.
  EXPECT_EQ(s.Seek(-1, soBeginning), 0);
  EXPECT_EQ(s.Seek(10, soEnd), a.size());
  EXPECT_EQ(s.Seek(-5000, soEnd), a.size() - 5000);
  ASSERT_EQ(s.Read(back.data(), 5000), 5000);
  EXPECT_EQ(back.left(5000), a.right(5000));
  EXPECT_EQ(s.Write("x", 1), 0);

  TISOStream t(archive, members.at(QStringLiteral("SUB\\B.AVI")), 0);
  QByteArray small(5000, '\0');
  ASSERT_EQ(t.Read(small.data(), 5000), 5000);
  EXPECT_EQ(small, b);
}

TEST_F(DiscImage, VideoCdRawSectors) {
  const QString mpg = dir.filePath(QStringLiteral("v.mpg"));
  if (!run(QStringLiteral("ffmpeg"), {"-v", "error", "-f", "lavfi", "-i", "testsrc=size=352x288:rate=25", "-f", "lavfi",
                                      "-i", "sine", "-t", "2", "-target", "pal-vcd", mpg}))
    GTEST_SKIP() << "no ffmpeg";
  const QString cue = dir.filePath(QStringLiteral("v.cue")), bin = dir.filePath(QStringLiteral("v.bin"));
  if (!run(QStringLiteral("vcdimager"), {"-t", "vcd2", "-c", cue, "-b", bin, mpg})) GTEST_SKIP() << "no vcdimager";
  const std::map<QString, int> members = open(cue);
  ASSERT_TRUE(members.count(QStringLiteral("MPEGAV\\AVSEQ01.DAT")));
  // With 1 as the last argument the stream gives whole 2352-byte sectors, headers included; the
  // streams of the ISO test pass 0 and give file bytes only.
  TISOStream raw(archive, members.at(QStringLiteral("MPEGAV\\AVSEQ01.DAT")), 1);
  ASSERT_GT(raw.GetSize(), 0);
  EXPECT_EQ(raw.GetSize() % 2352, 0) << "whole raw sectors";
  QFile f(mpg);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QByteArray firstPack = f.read(2324);
  // Each sector: sync, address, mode 2; the first pack of the program lies in the form-2 data
  // of a sector near the start.
  const QByteArray sync = QByteArray::fromHex("00FFFFFFFFFFFFFFFFFFFF00");
  bool found = false;
  QByteArray sector(2352, '\0');
  for (int i = 0; i < 64 && !found; ++i) {
    // A short read or a missing sync ends the test at once, as the sectors after it would be out
    // of step too.
    ASSERT_EQ(raw.Read(sector.data(), 2352), 2352);
    ASSERT_EQ(sector.left(12), sync) << "sector " << i;
    EXPECT_EQ(sector[15], 2);
    // The 12 sync and 3 address bytes put the mode at offset 15. An 8-byte subheader follows, so
    // the data starts at 24 and runs for 2324 bytes, the size of one pack.
    found = sector.mid(24, 2324) == firstPack;
  }
  EXPECT_TRUE(found);
}

}  // namespace
