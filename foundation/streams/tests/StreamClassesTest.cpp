/*
 * Checks the stream classes and the integer list against known bytes, sizes and error texts.
 * ProbeStream plays a source that can fail or overstate its size and records what a wrapper asks
 * of it, while FakeClock drives the size refresh without real waiting. File tests write into a
 * temporary directory that disappears with the test. Wrappers receive probes as raw pointers that
 * the tests never delete, and a probe is inspected only while its wrapper is alive.
 */
#include "foundation/streams/BufferedStreamReader.h"
#include "foundation/streams/CachedStream.h"
#include "foundation/streams/FileListStream.h"
#include "foundation/streams/Int64List.h"
#include "foundation/streams/MyWideFileStream.h"
#include "foundation/streams/StreamClock.h"
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <mutex>
#include <random>
#include <stdexcept>
#include <vector>

namespace {

// A fixed seed gives the same bytes in each run, so a failure can be repeated; different seeds
// keep neighbouring files and appended parts distinguishable.
std::vector<std::uint8_t> pattern(std::size_t n, std::uint32_t seed = 1) {
  std::vector<std::uint8_t> v(n);
  std::mt19937 rng(seed);
  for (auto& b : v) b = std::uint8_t(rng());
  return v;
}

// A stream over a vector that logs each read (position, count) and can be told to fail or to
// claim more size than it holds.
class ProbeStream : public TStream {
 public:
  explicit ProbeStream(std::vector<std::uint8_t> data) : data_(std::move(data)) {}
  std::int32_t Read(void* buffer, std::int32_t count) override {
    if (failReads) throw EReadError(QStringLiteral("probe failure"));
    {
      std::lock_guard lock(readsLock_);
      // The requested count is logged, not the number of bytes delivered.
      reads_.emplace_back(pos_, count);
    }
    const std::int64_t n = std::max<std::int64_t>(0, std::min<std::int64_t>(count, std::int64_t(data_.size()) - pos_));
    if (n > 0) std::memcpy(buffer, data_.data() + pos_, std::size_t(n));
    pos_ += n;
    return std::int32_t(n);
  }
  std::int32_t Write(const void*, std::int32_t) override { return 0; }
  std::int64_t Seek(std::int64_t offset, TSeekOrigin origin) override {
    pos_ = origin == soBeginning ? offset : origin == soCurrent ? pos_ + offset : GetSize() + offset;
    return pos_;
  }
  std::int64_t GetSize() override { return std::int64_t(data_.size()) + extraClaimedSize; }

  // The reads so far; a cache's thread may be adding to them.
  std::vector<std::pair<std::int64_t, std::int32_t>> Reads() {
    std::lock_guard lock(readsLock_);
    return reads_;
  }
  std::atomic<bool> failReads{false};
  // Added to GetSize, and so to seeks from the end, while Read still stops at the real data.
  std::int64_t extraClaimedSize = 0;

 private:
  std::vector<std::uint8_t> data_;
  std::int64_t pos_ = 0;
  std::mutex readsLock_;
  std::vector<std::pair<std::int64_t, std::int32_t>> reads_;
};

// Global because a tick source is a plain function pointer and cannot carry state. Atomic so that
// a reader thread may ask for the time as well.
std::atomic<std::uint32_t> fakeTicks{100000};
std::uint32_t fakeTickSource() { return fakeTicks.load(); }

// Installs the fake source for its lifetime. Declare it before the streams, so that they take
// their first tick from it and are gone before the system clock returns.
class FakeClock {
 public:
  FakeClock() { SetStreamTickSource(fakeTickSource); }
  ~FakeClock() { SetStreamTickSource(nullptr); }
  void Advance(std::uint32_t ms) { fakeTicks += ms; }
};

// Returns the path so that a call can be nested in an open. The file is closed when f goes out of
// scope, so the bytes are there for the next reader.
QString writeFile(const QString& path, const std::vector<std::uint8_t>& bytes, bool append = false) {
  QFile f(path);
  EXPECT_TRUE(f.open(append ? QIODevice::Append : QIODevice::WriteOnly));
  f.write(reinterpret_cast<const char*>(bytes.data()), qint64(bytes.size()));
  return path;
}

// Reads the whole stream with the given chunk sizes in turn.
std::vector<std::uint8_t> readAll(TStream& s, const std::vector<std::int32_t>& chunks) {
  std::vector<std::uint8_t> out;
  std::vector<std::uint8_t> buf;
  // Only a read of 0 ends the loop, so short reads are allowed and a chunk size of 0 would stop it
  // at once. The sizes repeat: {4, 3, 1} asks for 4, 3, 1, 4 and so on.
  for (std::size_t i = 0;; ++i) {
    const std::int32_t want = chunks[i % chunks.size()];
    buf.resize(std::size_t(want));
    const std::int32_t got = s.Read(buf.data(), want);
    out.insert(out.end(), buf.begin(), buf.begin() + got);
    if (got == 0) return out;
  }
}

// Returns the text of an expected exception. The sentinel makes a missing throw show up as a text
// mismatch; an exception of an unrelated type passes through and fails the test.
template <class E>
QString messageOf(const std::function<void()>& f) {
  try {
    f();
  } catch (const E& e) {
    return e.Message();
  }
  return QStringLiteral("<no exception>");
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// TCachedStream

TEST(CachedStream, CacheSizeRoundsToWholeUnitsAndRefusesLessThanOne) {
  // The unit is 32768 bytes: 40000 holds one, 98303 is one byte short of three and gives two, and
  // 20000 holds none, which raises.
  struct Case { std::int32_t requested; std::int32_t expected; };  // 0: "Out of memory!"
  for (const Case& c : {Case{40000, 32768}, Case{65536, 65536}, Case{98303, 65536}, Case{20000, 0}, Case{0, 0}, Case{-5, 0}}) {
    SCOPED_TRACE(c.requested);
    auto* probe = new ProbeStream(pattern(80000));
    if (c.expected == 0) {
      EXPECT_EQ(messageOf<EOutOfMemory>([&] { TCachedStream s(probe, c.requested, nullptr); }), "Out of memory!");
    } else {
      TCachedStream s(probe, c.requested, nullptr);
      EXPECT_EQ(s.CacheSize(), c.expected);
      EXPECT_EQ(s.GetSize(), 80000);
    }
  }
}

TEST(CachedStream, FirstReadWaitsForTheThreadAndSeekBackStaysInCache) {
  const auto data = pattern(80000);
  auto* probe = new ProbeStream(data);
  TCachedStream s(probe, 40000, nullptr);
  std::vector<std::uint8_t> buf(1000);
  ASSERT_EQ(s.Read(buf.data(), 1000), 1000);
  EXPECT_TRUE(std::equal(buf.begin(), buf.end(), data.begin()));
  EXPECT_EQ(s.Seek(0, soBeginning), 0);
  ASSERT_EQ(s.Read(buf.data(), 1000), 1000);
  EXPECT_TRUE(std::equal(buf.begin(), buf.end(), data.begin()));
  // Every read of the wrapped stream was a read-ahead step in order: no restart happened.
  std::int64_t expectPos = 0;
  // Once the end is reached the expected position stays at 80000, so further reads there are
  // accepted.
  for (auto [pos, count] : probe->Reads()) {
    EXPECT_EQ(pos, expectPos);
    EXPECT_LE(count, 32768);
    expectPos = std::min<std::int64_t>(pos + count, 80000);
  }
}

// The chunk lists cover single bytes, sizes beyond the 65536-byte cache, and 5 MiB, which is more
// than the whole 1 MiB stream.
TEST(CachedStream, SequentialReadsOfAnySizeGiveTheStreamExactly) {
  const auto data = pattern(1 << 20, 7);
  for (const std::vector<std::int32_t>& chunks :
       {std::vector<std::int32_t>{1}, {4, 3, 1}, {4096}, {50000}, {100000, 17}, {5 << 20}}) {
    SCOPED_TRACE(chunks.front());
    TCachedStream s(new ProbeStream(data), 65536, nullptr);
    EXPECT_EQ(readAll(s, chunks), data);
  }
}

// As the demuxer layer's network streams use it: no reads outside the cache, only waiting.
class WaitingCachedStream : public TCachedStream {
 public:
  WaitingCachedStream(TStream* stream, std::int32_t cacheSize) : TCachedStream(stream, cacheSize, nullptr) {
    FUsingDirectRead = false;
  }
};

TEST(CachedStream, WithoutDirectReadsTheReaderWaitsForTheThread) {
  const auto data = pattern(400000, 11);
  for (const std::vector<std::int32_t>& chunks : {std::vector<std::int32_t>{1, 4}, {4096}, {100000}}) {
    SCOPED_TRACE(chunks.front());
    WaitingCachedStream s(new ProbeStream(data), 32768);
    EXPECT_EQ(readAll(s, chunks), data);
    // readAll leaves the position at the end, 400000, so this goes back much further than the
    // 32768-byte cache reaches.
    s.Seek(123456, soBeginning);
    std::vector<std::uint8_t> buf(1000);
    ASSERT_EQ(s.Read(buf.data(), 1000), 1000);
    EXPECT_TRUE(std::equal(buf.begin(), buf.end(), data.begin() + 123456));
  }
}

TEST(CachedStream, RandomSeeksAndReadsMatchTheData) {
  const auto data = pattern(300000, 3);
  TCachedStream s(new ProbeStream(data), 32768, nullptr);
  std::mt19937 rng(42);
  std::vector<std::uint8_t> buf;
  for (int i = 0; i < 300; ++i) {
    // Positions run to 309999, past the 300000 bytes, and counts to 69999, about twice the cache.
    // A seek to 305000 must land on 300000, where 0 bytes are expected.
    const std::int64_t pos = std::int64_t(rng() % 310000);
    const std::int32_t count = std::int32_t(rng() % 70000);
    const std::int64_t target = s.Seek(pos, soBeginning);
    ASSERT_EQ(target, std::min<std::int64_t>(pos, 300000));
    buf.resize(std::size_t(count));
    const std::int32_t got = s.Read(buf.data(), count);
    const std::int64_t expected = std::min<std::int64_t>(count, 300000 - target);
    ASSERT_EQ(got, expected) << "at " << target;
    ASSERT_TRUE(std::equal(buf.begin(), buf.begin() + got, data.begin() + target));
  }
}

TEST(CachedStream, SeekClampsToTheStream) {
  struct Case { std::int64_t offset; TSeekOrigin origin; std::int64_t expected; };
  TCachedStream s(new ProbeStream(pattern(5000)), 32768, nullptr);
  s.Seek(100, soBeginning);
  // The cases run in order on one stream, and the relative ones depend on it: from 5000, -6000
  // clamps to 0, and 250 more gives 250.
  for (const Case& c : {Case{-5, soBeginning, 0}, Case{6000, soBeginning, 5000}, Case{-10, soEnd, 4990},
                        Case{10, soEnd, 5000}, Case{-6000, soCurrent, 0}, Case{250, soCurrent, 250}}) {
    EXPECT_EQ(s.Seek(c.offset, c.origin), c.expected);
  }
  s.Seek(0, soEnd);
  char b;
  EXPECT_EQ(s.Read(&b, 1), 0);
  EXPECT_EQ(s.Write("x", 1), 0);
}

TEST(CachedStream, AFailingWrappedStreamEndsReadsInsteadOfHanging) {
  auto* probe = new ProbeStream(pattern(100000));
  // Set before the cache is built, as its thread may start reading at once.
  probe->failReads = true;
  TCachedStream s(probe, 32768, nullptr);
  std::vector<std::uint8_t> buf(4096);
  EXPECT_EQ(s.Read(buf.data(), 4096), 0);
}

// ---------------------------------------------------------------------------------------------
// TBufferedStreamReader

TEST(BufferedStreamReader, ReadLargerThanBufferGoesDirectThenRefills) {
  const auto data = pattern(200000);
  auto* probe = new ProbeStream(data);
  TBufferedStreamReader r(probe, 65536);
  std::vector<std::uint8_t> buf(70000);
  ASSERT_EQ(r.Read(buf.data(), 70000), 70000);
  EXPECT_TRUE(std::equal(buf.begin(), buf.end(), data.begin()));
  using Read = std::pair<std::int64_t, std::int32_t>;
  // The first 65536 bytes are one read; the second supplies the remaining 4464 and leaves the
  // buffer covering 65536 to 131071.
  EXPECT_EQ(probe->Reads(), (std::vector<Read>{{0, 65536}, {65536, 65536}}));
  // The next small reads come from that fill without touching the wrapped stream.
  std::uint8_t four[4];
  ASSERT_EQ(r.Read(four, 4), 4);
  EXPECT_TRUE(std::equal(four, four + 4, data.begin() + 70000));
  EXPECT_EQ(probe->Reads().size(), 2u);
}

TEST(BufferedStreamReader, SmallReadsGiveTheStreamExactly) {
  // 300001 is one more than a multiple of 4, so chunks of 4 end in a short read of 1. The sizes
  // also sit on and just above the 65536-byte buffer.
  const auto data = pattern(300001, 5);
  for (const std::vector<std::int32_t>& chunks :
       {std::vector<std::int32_t>{1}, {4}, {3, 4, 1, 2}, {4096}, {65536}, {65537, 1}, {200000}}) {
    SCOPED_TRACE(chunks.front());
    TBufferedStreamReader r(new ProbeStream(data), 65536);
    EXPECT_EQ(readAll(r, chunks), data);
  }
}

TEST(BufferedStreamReader, PositionsAreNotClampedAndOutsideReadsGiveNothing) {
  TBufferedStreamReader r(new ProbeStream(pattern(1000)), 65536);
  char b[8];
  EXPECT_EQ(r.Seek(-5, soBeginning), -5);
  EXPECT_EQ(r.Read(b, 1), 0);
  EXPECT_EQ(r.Seek(10, soEnd), 1010);
  EXPECT_EQ(r.Read(b, 1), 0);
  // Returning to 0 from 1010 also shows that the empty read did not move the position.
  EXPECT_EQ(r.Seek(-1010, soCurrent), 0);
  EXPECT_EQ(r.Read(b, -1), 0);
  EXPECT_EQ(r.GetSize(), 1000);
  EXPECT_EQ(r.Seek(996, soBeginning), 996);
  EXPECT_EQ(r.Read(b, 8), 4);
}

TEST(BufferedStreamReader, RefusesWrites) {
  // Unlike the cached stream, which answers a write with 0, this one raises.
  TBufferedStreamReader r(new ProbeStream(pattern(10)), 65536);
  EXPECT_EQ(messageOf<Exception>([&] { r.Write("x", 1); }), "Internal Error: class can not write.");
}

TEST(BufferedStreamReader, StreamShorterThanItsSizeGivesOnlyRealBytes) {
  const auto data = pattern(100000);
  auto* probe = new ProbeStream(data);
  // The stream now claims 150000 bytes but holds 100000, so a reader that trusted the size would
  // report 50000 bytes it never got.
  probe->extraClaimedSize = 50000;
  TBufferedStreamReader r(probe, 65536);
  std::vector<std::uint8_t> buf(150000);
  EXPECT_EQ(r.Read(buf.data(), 150000), 100000);
  EXPECT_TRUE(std::equal(data.begin(), data.end(), buf.begin()));
}

TEST(BufferedStreamReader, FailedFillEmptiesTheBufferAndPassesTheError) {
  auto* probe = new ProbeStream(pattern(1000));
  TBufferedStreamReader r(probe, 65536);
  probe->failReads = true;
  char b[4];
  EXPECT_THROW(r.Read(b, 4), EReadError);
  probe->failReads = false;
  // Had the failed fill left the buffer marked as loaded, this read would return bytes that were
  // never read.
  EXPECT_EQ(r.Read(b, 4), 4);
}

// ---------------------------------------------------------------------------------------------
// Growing files, file opening

TEST(GrowingFile, SizeIsReReadOnlyAfterTheInterval) {
  FakeClock clock;
  QTemporaryDir dir;
  const QString path = writeFile(dir.filePath("grow.bin"), pattern(100));
  TMyWideFileStream file(path, fmOpenRead | fmShareDenyNone);
  auto* cachedFile = new TMyWideFileStream(path, fmOpenRead | fmShareDenyNone);
  auto* bufferedFile = new TMyWideFileStream(path, fmOpenRead | fmShareDenyNone);
  TCachedStream cached(cachedFile, 32768, nullptr);
  TBufferedStreamReader buffered(bufferedFile, 65536);
  writeFile(path, pattern(100, 9), true);

  // The gap is now exactly 2000, which is not enough; the next step makes it 2001 and the appended
  // 100 bytes appear.
  clock.Advance(2000);
  EXPECT_EQ(file.GetSize(), 100);
  EXPECT_EQ(cached.GetSize(), 100);
  EXPECT_EQ(cached.Seek(150, soBeginning), 100);
  char b[100];
  buffered.Seek(150, soBeginning);
  EXPECT_EQ(buffered.Read(b, 100), 0);

  clock.Advance(1);
  EXPECT_EQ(file.GetSize(), 200);
  EXPECT_EQ(cached.Seek(150, soBeginning), 150);
  // The position stayed at 150 through the empty read, so 200 - 150 = 50 bytes are available
  // without another seek.
  EXPECT_EQ(buffered.Read(b, 100), 50);
}

TEST(GrowingFile, TickCountWrapCountsAsElapsed) {
  FakeClock clock;
  // Only 512 ms pass across the wrap, but the plain difference is 4294966784, so the refresh is
  // due at once. The second call sees a difference of 0.
  std::uint32_t old = 0xFFFFFF00u;
  fakeTicks = 0x100;
  EXPECT_TRUE(StreamSizeRefreshDue(old));
  EXPECT_EQ(old, 0x100u);
  EXPECT_FALSE(StreamSizeRefreshDue(old));
  // Puts the shared count back to its starting value for tests that run later.
  fakeTicks = 100000;
}

TEST(MyWideFileStream, ModesAndErrorTexts) {
  QTemporaryDir dir;
  const QString existing = writeFile(dir.filePath("a.bin"), pattern(10));
  const QString missing = dir.filePath("missing.bin");
  const QString sys = ". ";
  struct Case { QString name; std::uint32_t mode; QString prefix; };  // empty prefix: opens
  // Modes 3 and 0x50 must be refused although the file exists. With fmCreate, the missing parent
  // directory is what fails.
  for (const Case& c : {Case{existing, 0, ""}, Case{existing, 2 | 0x40, ""}, Case{existing, 0x40, ""},
                        Case{existing, 3, "Cannot open file \"" + existing + "\". "},
                        Case{existing, 0x50, "Cannot open file \"" + existing + "\". "},
                        Case{missing, 0, "Cannot open file \"" + missing + "\". "},
                        Case{dir.filePath("new.bin"), fmCreate, ""},
                        Case{dir.filePath("no/such/dir.bin"), fmCreate,
                             "Cannot create file \"" + dir.filePath("no/such/dir.bin") + "\". "}}) {
    SCOPED_TRACE(c.name.toStdString() + " " + std::to_string(c.mode));
    try {
      TMyWideFileStream s(c.name, c.mode);
      EXPECT_TRUE(c.prefix.isEmpty());
    } catch (const EFOpenError& e) {
      EXPECT_TRUE(e.Message().startsWith(c.prefix) && c.mode != fmCreate) << e.Message().toStdString();
      EXPECT_GT(e.Message().size(), c.prefix.size());  // the system's message follows
    } catch (const EFCreateError& e) {
      EXPECT_TRUE(e.Message().startsWith(c.prefix) && c.mode == fmCreate) << e.Message().toStdString();
    }
  }
  // Created files replace an old one.
  TMyWideFileStream created(existing, fmCreate);
  EXPECT_EQ(QFileInfo(existing).size(), 0);
}

// ---------------------------------------------------------------------------------------------
// TFileListStream

TEST(FileListStream, FilesReadAsOneStream) {
  QTemporaryDir dir;
  const auto a = pattern(10, 1), b = pattern(20, 2);
  TFileListStream s;
  s.AddFile(writeFile(dir.filePath("a"), a));
  s.AddFile(writeFile(dir.filePath("empty"), {}));
  s.AddFile(writeFile(dir.filePath("b"), b));
  EXPECT_EQ(s.GetSize(), 30);
  EXPECT_EQ(s.Count(), 3);

  std::vector<std::uint8_t> expected(a);
  expected.insert(expected.end(), b.begin(), b.end());
  std::vector<std::uint8_t> buf(15);
  EXPECT_EQ(s.Seek(5, soBeginning), 5);
  // The 15 bytes take 5 from the first file, pass the empty one, and take 10 from the last.
  ASSERT_EQ(s.Read(buf.data(), 15), 15);
  EXPECT_TRUE(std::equal(buf.begin(), buf.end(), expected.begin() + 5));
  EXPECT_EQ(s.GetPosition(), 20);

  struct Case { std::int64_t offset; std::int32_t index; };
  // Start offsets are 0, 10 and 10. Offset 10 belongs to index 2, since the last matching start
  // wins and the empty file is skipped.
  for (const Case& c : {Case{10, 2}, Case{9, 0}, Case{0, 0}, Case{29, 2}, Case{-1, 0}, Case{1000, 2}})
    EXPECT_EQ(s.SizeToIndex(c.offset), c.index) << c.offset;
  EXPECT_EQ(s.IndexToOffset(2), 10);
  EXPECT_EQ(messageOf<EListError>([&] { s.IndexToOffset(3); }), "List index out of bounds (3)");
  EXPECT_EQ(s.Seek(-1, soBeginning), 0);
  EXPECT_EQ(s.Seek(5, soEnd), 30);
  EXPECT_EQ(s.Write("x", 1), 0);
  s.Seek(0, soBeginning);
  EXPECT_EQ(readAll(s, {7}), expected);
}

TEST(FileListStream, LongListsKeepFewCachesOpen) {
  QTemporaryDir dir;
  TFileListStream s;
  std::vector<std::uint8_t> expected;
  for (int i = 0; i < 12; ++i) {
    // Lengths from 1000 to 1407 do not line up with the 777-byte requests, so these span file
    // borders, and a seed per file would expose a wrong order.
    const auto part = pattern(std::size_t(1000 + i * 37), std::uint32_t(i));
    s.AddFile(writeFile(dir.filePath(QString::number(i)), part));
    expected.insert(expected.end(), part.begin(), part.end());
  }
  EXPECT_EQ(s.LiveCacheCount(), 0u);
  EXPECT_EQ(readAll(s, {777}), expected);
  EXPECT_LE(s.LiveCacheCount(), TFileListStream::LiveCaches);
  EXPECT_THROW(s.AddFile(dir.filePath("missing")), EFOpenError);
}

// ---------------------------------------------------------------------------------------------
// TInt64List

TEST(Int64List, GrowthStepsAndBounds) {
  TInt64List list;
  std::vector<std::int32_t> capacities;
  for (int i = 0; i < 77; ++i) {
    list.Add(i * 10);
    if (capacities.empty() || capacities.back() != list.Capacity()) capacities.push_back(list.Capacity());
  }
  // Adding item 77 to a full list of 76 takes 76 / 4 = 19 more slots, hence 95.
  EXPECT_EQ(capacities, (std::vector<std::int32_t>{4, 8, 12, 28, 44, 60, 76, 95}));
  EXPECT_EQ(list.Get(76), 760);
  list.Put(3, -7);
  EXPECT_EQ(list[3], -7);

  struct Case { std::function<void()> call; const char* text; };
  // The list holds 77 items, so 77 is the first index past the end, 76 slots would be too few, and
  // 134217728 is one above MaxListSize.
  for (const Case& c : {Case{[&] { list.Get(-1); }, "List index out of bounds (-1)"},
                        Case{[&] { list.Put(77, 0); }, "List index out of bounds (77)"},
                        Case{[&] { list.SetCapacity(76); }, "List capacity out of bounds (76)"},
                        Case{[&] { list.SetCapacity(134217728); }, "List capacity out of bounds (134217728)"}})
    EXPECT_EQ(messageOf<EListError>(c.call), c.text);
  list.Clear();
  EXPECT_EQ(list.Count(), 0);
  EXPECT_EQ(list.Capacity(), 0);
}
