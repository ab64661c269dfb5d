/*
 * Tests TASyncReaderStream, which presents an IAsyncReader as a seekable stream. Most tests run it
 * over FakeReader, whose lengths and result code they change to play a growing or failing source;
 * the last one uses the pin of a real file reader. Expected bytes are slices of the same pattern
 * the source serves. FakeReader sits on the stack and its Release deletes nothing, so it is
 * declared before the stream that refers to it.
 */
#include <gtest/gtest.h>
#include <atomic>
#include "AsyncTestSupport.h"
#include "foundation/streams/BufferedStreamReader.h"
#include "foundation/streams/ASyncReaderStream.h"
#include "sources/async/AsyncReader.h"

using namespace asynctest;

namespace {

// An IAsyncReader with a settable total and available length. SyncRead answers S_OK for a
// whole range inside the available bytes, S_FALSE after copying what there is, or a forced code.
class FakeReader final : public IAsyncReader {
 public:
  // data is sized once from the first total, so a test must not raise available above that.
  FakeReader(std::int64_t total, std::int64_t available) : data(Pattern(std::size_t(total))), total(total), available(available) {}
  HRESULT QueryInterface(REFIID riid, void** ppv) override {
    if (riid == IID_IUnknown || riid == IAsyncReader::iid) return GetInterface(this, ppv);
    *ppv = nullptr;
    return E_NOINTERFACE;
  }
  ULONG AddRef() override { return ULONG(++refs); }
  ULONG Release() override { return ULONG(--refs); }

  HRESULT RequestAllocator(IMemAllocator*, ALLOCATOR_PROPERTIES*, IMemAllocator**) override { return E_NOTIMPL; }
  HRESULT Request(IMediaSample*, DWORD_PTR) override { return E_NOTIMPL; }
  HRESULT WaitForNext(DWORD, IMediaSample**, DWORD_PTR*) override { return E_NOTIMPL; }
  HRESULT SyncReadAligned(IMediaSample*) override { return E_NOTIMPL; }
  HRESULT SyncRead(LONGLONG pos, LONG len, BYTE* buf) override {
    ++reads;
    if (forced != S_OK) return forced;
    // With 400 bytes available, 100 bytes from 350 give n = 50 and S_FALSE. A position past the
    // available bytes goes negative, is clamped to 0 and copies nothing.
    const std::int64_t n = std::clamp<std::int64_t>(available - pos, 0, len);
    if (n > 0) std::memcpy(buf, data.data() + pos, std::size_t(n));
    return n == len ? S_OK : S_FALSE;
  }
  HRESULT Length(LONGLONG* t, LONGLONG* a) override {
    if (t) *t = total;
    if (a) *a = available;
    return S_OK;
  }
  HRESULT BeginFlush() override { return S_OK; }
  HRESULT EndFlush() override { return S_OK; }

  std::vector<std::uint8_t> data;
  std::int64_t total, available;
  HRESULT forced = S_OK;
  int reads = 0;
  std::atomic<int> refs{1};
};

TEST(ASyncReaderStream, SeeksStayInsideTheData) {
  FakeReader r(1000, 1000);
  TASyncReaderStream s(&r);
  // One reference is the test's own, the other is taken by the stream.
  EXPECT_EQ(r.refs.load(), 2);
  struct Case {
    std::int64_t offset;
    TSeekOrigin origin;
    std::int64_t expected;
  };
  // The cases run in order on one stream, since each soCurrent case starts where the one before it
  // ended: 500 + 100 = 600, then 600 - 700 stops at 0.
  const Case cases[] = {{2000, soBeginning, 1000}, {-5, soBeginning, 0},   {500, soBeginning, 500},
                        {100, soCurrent, 600},     {-700, soCurrent, 0},   {-10, soEnd, 990},
                        {10, soEnd, 1000},         {0, soCurrent, 1000}};
  for (const Case& c : cases) EXPECT_EQ(s.Seek(c.offset, c.origin), c.expected) << c.offset;
  EXPECT_EQ(s.GetSize(), 1000);
}

TEST(ASyncReaderStream, ShortReadAtTheEndReturnsWhatIsLeft) {
  FakeReader r(1000, 1000);
  TASyncReaderStream s(&r);
  std::vector<std::uint8_t> buf(100);
  s.Seek(950, soBeginning);
  EXPECT_EQ(s.Read(buf.data(), 100), 50);
  EXPECT_EQ(Slice(buf, 0, 50), Slice(r.data, 950, 50));
  // The position moves by the 50 bytes delivered, not the 100 asked for.
  EXPECT_EQ(s.GetPosition(), 1000);
  EXPECT_EQ(s.Read(buf.data(), 100), 0);
  EXPECT_EQ(s.Read(buf.data(), 0), 0);
  EXPECT_EQ(s.Read(buf.data(), -3), 0);
}

TEST(ASyncReaderStream, AFailedReadGivesNothingAndKeepsThePosition) {
  // Once with all data present and once with part of it. Bytes 100 to 149 are available both
  // times, so only the forced code can make the read fail.
  for (std::int64_t available : {std::int64_t(1000), std::int64_t(600)}) {
    SCOPED_TRACE(available);
    FakeReader r(1000, available);
    TASyncReaderStream s(&r);
    s.Seek(100, soBeginning);
    r.forced = E_FAIL;
    std::vector<std::uint8_t> buf(50);
    EXPECT_EQ(s.Read(buf.data(), 50), 0);
    EXPECT_EQ(s.GetPosition(), 100);
  }
}

TEST(ASyncReaderStream, WhileDownloadingReadsOnlyWhatHasArrived) {
  FakeReader r(1000, 400);
  TASyncReaderStream s(&r);
  std::vector<std::uint8_t> buf(100);
  s.Seek(350, soBeginning);
  EXPECT_EQ(s.Read(buf.data(), 100), 50);
  EXPECT_EQ(Slice(buf, 0, 50), Slice(r.data, 350, 50));
  EXPECT_EQ(s.Read(buf.data(), 100), 0);
  // The same stream must notice the new length, so it cannot rely on the available length it saw
  // earlier. The next slice starts at 400, which shows that the empty read did not move the
  // position.
  r.available = 1000;  // the rest arrived
  EXPECT_EQ(s.Read(buf.data(), 100), 100);
  EXPECT_EQ(buf, Slice(r.data, 400, 100));
}

TEST(ASyncReaderStream, ATotalBelowTheAvailableLengthIsRaised) {
  FakeReader r(1000, 1000);
  // Set before the stream is made; available stays at 1000 and becomes the end to seek to.
  r.total = 0;  // a source that cannot tell its total
  TASyncReaderStream s(&r);
  EXPECT_EQ(s.Seek(0, soEnd), 1000);
}

TEST(ASyncReaderStream, ReadsAFileThroughTheReaderPin) {
  QTemporaryDir dir;
  // Longer than the 64 KiB buffer used below and no multiple of 4096: 17 full reads cover 69632
  // bytes and the last one brings 369.
  const auto data = Pattern(70001);
  const QString path = dir.filePath("data.bin");
  {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(reinterpret_cast<const char*>(data.data()), qint64(data.size()));
  }
  HRESULT hr = S_OK;
  auto* reader = new TAsyncFileReader("Zuv async reader", nullptr, new TAsyncIo(nullptr), &hr, 0);
  // Keeps the filter alive for the whole test; the matching release is its last step.
  reader->NonDelegatingAddRef();
  ASSERT_EQ(reader->Load(reinterpret_cast<LPCOLESTR>(path.utf16()), nullptr), S_OK);
  IAsyncReader* pull = nullptr;
  ASSERT_EQ(reader->GetPin(0)->QueryInterface(IAsyncReader::iid, reinterpret_cast<void**>(&pull)), S_OK);
  {
    TASyncReaderStream s(pull);
    // The loop asks for 4096 bytes even when all the data is in, so the buffer needs that much
    // room beyond the end.
    std::vector<std::uint8_t> all(data.size() + 4096);
    std::size_t got = 0;
    for (std::int32_t n; (n = s.Read(all.data() + got, 4096)) > 0;) got += std::size_t(n);
    EXPECT_EQ(got, data.size());
    all.resize(got);
    EXPECT_EQ(all, data);
  }
  {
    // As a parser reads it: through a 64 KiB buffer, jumping about.
    TBufferedStreamReader buffered(new TASyncReaderStream(pull), 0x10000);
    EXPECT_EQ(buffered.GetSize(), std::int64_t(data.size()));
    // 69000 leaves only 1001 bytes, 10 jumps back, 65530 reads across the 64 KiB mark, and 70000
    // leaves a single byte.
    for (std::int64_t pos : {std::int64_t(69000), std::int64_t(10), std::int64_t(65530), std::int64_t(70000)}) {
      std::vector<std::uint8_t> b(2000);
      buffered.Seek(pos, soBeginning);
      const std::int32_t n = buffered.Read(b.data(), 2000);
      EXPECT_EQ(n, std::int32_t(std::min<std::int64_t>(2000, std::int64_t(data.size()) - pos)));
      EXPECT_EQ(Slice(b, 0, std::size_t(n)), Slice(data, std::size_t(pos), std::size_t(n)));
    }
  }
  // The pin's interface goes before the filter that owns the pin.
  pull->Release();
  reader->NonDelegatingRelease();
}

}  // namespace
