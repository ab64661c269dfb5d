// The archive, disc-image and IStream readers: ZIP members by name, index and both, with a
// comma in the archive's path; RAR members by index through the UnRAR module; the first playable
// member of an xorriso image; streams handed over by code.
#include <gtest/gtest.h>
#include "outside/pproc/PProcModules.h"
#include "foundation/zip/UnrarApi.h"
#include "sources/archive/ContainerReaders.h"
#include "foundation/zip/RarReader.h"
#include "tests/support/PackedBytes.h"
#include "tests/support/RarBuilder.h"
#include "tests/support/TestChildProcess.h"
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <random>

namespace {

bool writeFile(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// The bytes the reader's engine hands out from the start.
QByteArray streamed(TAsyncFileReader* reader) {
  // The cast fails, and the result is empty, when the engine holds no stream, as after a failed
  // Load.
  auto* s = dynamic_cast<TAsyncFileStream*>(reader->Io()->Stream());
  if (!s) return {};
  // Rewinds first, so the result does not depend on what was read from the stream before.
  s->SetPointer(0);
  std::int64_t available = 0;
  const std::int64_t size = s->Size(available);
  QByteArray out(int(size), '\0');
  DWORD got = 0;
  if (size > 0 && s->Read(out.data(), DWORD(size), FALSE, got) != S_OK) return {};
  return out.left(int(got));
}

// Holds a reader by one reference for the length of a scope. A new reader starts without any, so
// the constructor adds the first and the release in the destructor frees it.
template <class Reader>
struct TReaderRef {
  Reader* r;
  TReaderRef() {
    HRESULT hr = S_OK;
    r = new Reader("Reader", nullptr, new TAsyncIo(nullptr), &hr);
    r->NonDelegatingAddRef();
  }
  ~TReaderRef() { r->NonDelegatingRelease(); }
  HRESULT Load(const QString& name) { return r->Load(reinterpret_cast<LPCOLESTR>(name.utf16()), nullptr); }
};

}  // namespace

TEST(ArchiveFileReader, ZipMembersByNameIndexAndBoth) {
  QTemporaryDir dir;
  const QString folder = dir.filePath(QStringLiteral("a,b"));
  QDir().mkpath(folder);
  std::vector<QByteArray> members;
  for (int i = 0; i < 4; ++i) {
    // Each member has its own length (3000, 3100, 3200, 3300) and its own seed, so the bytes of a
    // wrong member cannot pass for the right ones.
    members.push_back(RandomBytes(3000 + i * 100, unsigned(i)));
    ASSERT_TRUE(writeFile(folder + QStringLiteral("/m%1.bin").arg(i), members.back()));
  }
  ASSERT_TRUE(writeFile(folder + QStringLiteral("/3"), QByteArray("named three")));
  const QString zip = dir.filePath(QStringLiteral("x,y.zip"));
  // The -j option drops the folders, so the members are listed as m0.bin to m3.bin in the order
  // given, which is what the indexes below rely on.
  ASSERT_EQ(RunTestProgram(QStringLiteral("zip"), {QStringLiteral("-q"), QStringLiteral("-0"), QStringLiteral("-j"), zip,
                                                    folder + QStringLiteral("/m0.bin"), folder + QStringLiteral("/m1.bin"),
                                                    folder + QStringLiteral("/m2.bin"), folder + QStringLiteral("/m3.bin")},
                           nullptr, 20000),
            0);
  // In order: index alone; name alone; name in other case; both, where the name m0.bin wins over
  // index 1; both, where the name is missing and index 2 steps in; and an empty selector, which
  // means the first member. The comma in x,y.zip also makes each case go through the search for
  // the archive's end.
  struct TCase {
    QString selector;
    QByteArray want;
  } cases[] = {
      {QStringLiteral(",2"), members[2]},
      {QStringLiteral(",m1.bin"), members[1]},
      {QStringLiteral(",M3.BIN"), members[3]},
      {QStringLiteral(",1") + QChar(1) + QStringLiteral("m0.bin"), members[0]},
      {QStringLiteral(",2") + QChar(1) + QStringLiteral("none.bin"), members[2]},
      {QStringLiteral(","), members[0]},
  };
  for (const TCase& c : cases) {
    TReaderRef<TArchiveFileReader> reader;
    ASSERT_EQ(reader.Load(QStringLiteral("zip://") + zip + c.selector), S_OK) << c.selector.toStdString();
    EXPECT_EQ(streamed(reader.r), c.want) << c.selector.toStdString();
    ASSERT_TRUE(reader.r->GetStream());
  }
  TReaderRef<TArchiveFileReader> missing;
  // Three ways to fail on one reader: "9" is neither a name nor an index among four members, a
  // bare path lacks the prefix, and the last archive does not exist.
  EXPECT_EQ(missing.Load(QStringLiteral("zip://") + zip + QStringLiteral(",9")), E_FAIL);
  EXPECT_EQ(missing.Load(zip), E_FAIL);
  EXPECT_EQ(missing.Load(QStringLiteral("zip://") + dir.filePath(QStringLiteral("none.zip"))), E_FAIL);
}

TEST(ArchiveFileReader, RarMembersByIndexThroughTheUnrarModule) {
  RegisterUnrarModule();
  QTemporaryDir dir;
  // The position in this list is the member's index; the backslash in the third name stands for a
  // folder inside the archive.
  const std::vector<std::pair<QByteArray, QByteArray>> members = {
      {"first.txt", "one"}, {"movie.avi", RandomBytes(70000, 5)}, {"dir\\third.srt", RandomBytes(1000, 6)}};
  const QString rar = dir.filePath(QStringLiteral("a.rar"));
  ASSERT_TRUE(writeFile(rar, RarStored(members)));
  TRARReader names;
  ASSERT_TRUE(names.LoadRarFile(rar));
  QStringList list;
  // The return value is false although the list is filled, so callers have to go by the list, as
  // rarMemberFileName does.
  EXPECT_FALSE(names.GetFileList(list));
  EXPECT_EQ(list.size(), 3);
  EXPECT_TRUE(list.contains(QStringLiteral("movie.avi")));
  TRARReader byExtension;
  ASSERT_TRUE(byExtension.LoadRarFile(rar));
  // An extension is matched without regard to case: ".AVI" finds movie.avi, recognised by its
  // 70,000 bytes.
  ASSERT_TRUE(byExtension.OpenFileAtArchive(QStringLiteral(".AVI")));
  EXPECT_EQ(byExtension.FStream->GetSize(), 70000);
  // No suffix means no comma, which rarSelector reads as index 0.
  for (const auto& [suffix, index] : {std::pair{"", 0}, std::pair{",1", 1}, std::pair{",2", 2}}) {
    TReaderRef<TArchiveFileReader> reader;
    ASSERT_EQ(reader.Load(QStringLiteral("rar://") + rar + QLatin1String(suffix)), S_OK) << suffix;
    EXPECT_EQ(streamed(reader.r), members[std::size_t(index)].second) << suffix;
  }
  TReaderRef<TArchiveFileReader> beyond;
  // The archive has indexes 0 to 2, so 5 opens nothing.
  EXPECT_EQ(beyond.Load(QStringLiteral("rar://") + rar + QStringLiteral(",5")), E_FAIL);
  QByteArray damaged = RarStored(members);
  // An XOR with a non-zero value always changes the byte, so the archive surely differs from the
  // one that loaded above.
  damaged[30] = char(damaged[30] ^ 0x55);
  ASSERT_TRUE(writeFile(rar, damaged));
  TReaderRef<TArchiveFileReader> broken;
  EXPECT_EQ(broken.Load(QStringLiteral("rar://") + rar + QStringLiteral(",1")), E_FAIL);
  // With the module gone, even a plain request for the first member must fail instead of crashing.
  // Whatever runs later in this process has to register the module again.
  UnregisterVirtualModule(QStringLiteral("Unrardll.dll"));
  TReaderRef<TArchiveFileReader> noLibrary;
  EXPECT_EQ(noLibrary.Load(QStringLiteral("rar://") + rar), E_FAIL);
}

// The image's third member is the first one a player plays: the reader serves its bytes.
TEST(ISOFileReader, PlaysTheFirstPlayableMember) {
  RegisterPProcModules();
  QTemporaryDir dir;
  QDir().mkpath(dir.filePath(QStringLiteral("tree")));
  const QByteArray movie = RandomBytes(150000, 7);
  // The leading digits give the order in the image's directory. 4.avi is playable too, so serving
  // the bytes of 3.mpg shows that the search stops at the first match.
  ASSERT_TRUE(writeFile(dir.filePath(QStringLiteral("tree/1.txt")), "text"));
  ASSERT_TRUE(writeFile(dir.filePath(QStringLiteral("tree/2.nfo")), "info"));
  ASSERT_TRUE(writeFile(dir.filePath(QStringLiteral("tree/3.mpg")), movie));
  ASSERT_TRUE(writeFile(dir.filePath(QStringLiteral("tree/4.avi")), "later"));
  const QString image = dir.filePath(QStringLiteral("d.iso"));
  // Any non-zero result of the tool skips the test, so a machine without it does not report a
  // failure.
  if (RunTestProgram(QStringLiteral("xorriso"), {QStringLiteral("-as"), QStringLiteral("mkisofs"), QStringLiteral("-quiet"), QStringLiteral("-J"),
                                                 QStringLiteral("-R"), QStringLiteral("-o"), image, dir.filePath(QStringLiteral("tree"))},
                     nullptr, 30000) != 0)
    GTEST_SKIP() << "no xorriso";
  TReaderRef<TISOFileReader> reader;
  ASSERT_EQ(reader.Load(image), S_OK);
  EXPECT_EQ(streamed(reader.r), movie);
  TReaderRef<TISOFileReader> plain;
  // An existing file that is no image has to be refused as well, not just a missing one.
  EXPECT_EQ(plain.Load(dir.filePath(QStringLiteral("tree/1.txt"))), E_FAIL);
}

TEST(IStreamReader, ServesAStreamHandedOver) {
  const QByteArray bytes = QByteArray("RIFF") + RandomBytes(5000, 8);
  IStream* com = nullptr;
  ASSERT_EQ(CreateMemoryStream(bytes.constData(), SIZE_T(bytes.size()), &com), S_OK);
  HRESULT hr = S_OK;
  auto* reader = new TIStreamReader(com, &hr);
  // The reader's wrapper holds its own reference, so the stream must stay usable after the creator
  // lets go.
  com->Release();
  // The reader starts without a reference; this one is its first, and the release at the end frees
  // it.
  reader->NonDelegatingAddRef();
  ASSERT_TRUE(reader->GetStream());
  // The stream reports no size: the engine's length is 0, reads still go through.
  EXPECT_EQ(reader->GetStream()->GetSize(), 0);
  char head[4] = {};
  // This read goes straight to the COM stream and is not limited by the reported size of 0.
  EXPECT_EQ(reader->GetStream()->Read(head, 4), 4);
  reader->NonDelegatingRelease();
}

// A .bin that is no disc image fails to load; the process lives on.
TEST(ISOFileReader, RefusesABinThatIsNoDiscImage) {
  RegisterPProcModules();
  QTemporaryDir dir;
  const QString bin = dir.filePath(QStringLiteral("noise.bin"));
  // Ten bytes are far less than one 2048-byte sector, so no directory can be read from them.
  ASSERT_TRUE(writeFile(bin, RandomBytes(10, 3)));
  TReaderRef<TISOFileReader> reader;
  EXPECT_EQ(reader.Load(bin), E_FAIL);
}
