// "Stream Pass": a reader's bytes copied in 64 KiB blocks into a downstream IStream, progress
// in bytes, reruns from byte 0, pause and stop while copying, and refused connections.
#include <gtest/gtest.h>
#include <QFile>
#include <QTemporaryDir>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <functional>
#include <thread>
#include "platform/dshow/MediaGuids.h"
#include "platform/dshow/filters/FileWriter.h"
#include "sources/async/AsyncReader.h"
#include "sources/streampass/StreamDriveThru.h"

namespace {

class TSinkFilter;

// A downstream pin that takes an IStream and records every write; writes can be held.
class TSinkPin : public TBCBaseInputPin, public IStream {
 public:
  TSinkPin(TBCBaseFilter* f, TBCCritSec* lock, HRESULT* phr, bool stream)
      : TBCBaseInputPin("sink", f, lock, phr, QStringLiteral("In")), FOffersStream(stream) {}
  ZUV_DECLARE_IUNKNOWN
  HRESULT NonDelegatingQueryInterface(REFIID riid, void** ppv) override {
    // With FOffersStream false the pin hides its IStream and stands for a downstream that Stream
    // Pass must refuse.
    if (FOffersStream && riid == IStream::iid) return GetInterface(static_cast<IStream*>(this), ppv);
    return TBCBaseInputPin::NonDelegatingQueryInterface(riid, ppv);
  }
  HRESULT CheckMediaType(const AM_MEDIA_TYPE*) override { return S_OK; }
  HRESULT EndOfStream() override {
    std::lock_guard l(FMutex);
    ++FEnds;
    FChanged.notify_all();
    return S_OK;
  }
  HRESULT Read(void*, ULONG, ULONG*) override { return E_NOTIMPL; }
  HRESULT Write(const void* pv, ULONG cb, ULONG* written) override {
    std::unique_lock l(FMutex);
    // While held, the worker stays inside this call and keeps the filter lock it took for the
    // block. Waiting frees FMutex, so Hold and the tests can still get at the pin.
    FChanged.wait(l, [&] { return !FHold; });
    // Grows the data only where a write passes the end; writing over existing bytes keeps what
    // lies beyond, so an old tail would show if the copy did not cut it.
    if (FData.size() < FPos + cb) FData.resize(FPos + cb);
    std::memcpy(FData.data() + FPos, pv, cb);
    FPos += cb;
    FWrites.push_back(cb);
    FChanged.notify_all();
    if (written) *written = cb;
    return S_OK;
  }
  // The origin is ignored: the move counts from byte 0, which fits Copy, as it seeks with
  // STREAM_SEEK_SET.
  HRESULT Seek(LARGE_INTEGER move, DWORD, ULARGE_INTEGER*) override {
    std::lock_guard l(FMutex);
    FPos = std::size_t(move.QuadPart);
    return S_OK;
  }
  HRESULT SetSize(ULARGE_INTEGER size) override {
    std::lock_guard l(FMutex);
    FData.resize(std::size_t(size.QuadPart));
    return S_OK;
  }
  HRESULT CopyTo(IStream*, ULARGE_INTEGER, ULARGE_INTEGER*, ULARGE_INTEGER*) override { return E_NOTIMPL; }
  HRESULT Commit(DWORD) override { return S_OK; }
  HRESULT Revert() override { return E_NOTIMPL; }
  HRESULT LockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override { return E_NOTIMPL; }
  HRESULT UnlockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override { return E_NOTIMPL; }
  HRESULT Stat(STATSTG*, DWORD) override { return E_NOTIMPL; }
  HRESULT Clone(IStream**) override { return E_NOTIMPL; }

  // The predicate runs with FMutex held, so it may read the pin's fields and must not lock again.
  // False means that 20 seconds passed without it coming true.
  bool WaitFor(const std::function<bool()>& done) {
    std::unique_lock l(FMutex);
    return FChanged.wait_for(l, std::chrono::seconds(20), done);
  }
  void Hold(bool hold) {
    std::lock_guard l(FMutex);
    FHold = hold;
    FChanged.notify_all();
  }

  std::mutex FMutex;
  std::condition_variable FChanged;
  std::vector<char> FData;
  std::size_t FPos = 0;
  std::vector<ULONG> FWrites;
  int FEnds = 0;
  bool FHold = false;
  bool FOffersStream;
};

class TSinkFilter : public TBCBaseFilter {
 public:
  explicit TSinkFilter(bool stream = true) : TBCBaseFilter("sink", nullptr, &FLock, GUID_NULL) {
    HRESULT hr = S_OK;
    FPin = std::make_unique<TSinkPin>(this, &FLock, &hr, stream);
  }
  int GetPinCount() override { return 1; }
  TBCBasePin* GetPin(int n) override { return n == 0 ? FPin.get() : nullptr; }
  TBCCritSec FLock;
  std::unique_ptr<TSinkPin> FPin;
};

template <class T>
T* Held(T* f) {
  f->NonDelegatingAddRef();
  return f;
}

class StreamPassTest : public ::testing::Test {
 protected:
  void SetUp() override { setenv("ZUV_CONFIG_HOME", FDir.path().toUtf8().constData(), 1); }
  void TearDown() override {
    // Returns the reference that keep() took for each filter. FDir still exists at this point, so
    // the filters are let go before their directory is removed.
    for (auto* f : FFilters) f->NonDelegatingRelease();
  }
  TAsyncFileReader* source(int size) {
    FSource.resize(std::size_t(size));
    // Multiplying by 13 alone repeats every 256 bytes, and 65,536 is a multiple of 256, so each
    // full block would look the same. The i / 977 term shifts the pattern: byte 0 is 0 and byte
    // 65,536 is 67, so swapped or repeated blocks are noticed.
    for (int i = 0; i < size; ++i) FSource[std::size_t(i)] = char((i * 13 + i / 977) & 0xFF);
    const QString path = FDir.filePath(QStringLiteral("source.bin"));
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(FSource.data(), size);
    f.close();
    HRESULT hr = S_OK;
    auto* r = keep(new TAsyncFileReader("reader", nullptr, new TAsyncIo(nullptr), &hr, 0));
    EXPECT_EQ(r->Load(reinterpret_cast<LPCOLESTR>(path.utf16()), nullptr), S_OK);
    return r;
  }
  template <class T>
  T* keep(T* f) {
    FFilters.push_back(Held(f));
    return f;
  }
  // Downstream first, as the graph does.
  void run(TBCBaseFilter* sink, TStreamDriveThruFilter* pass) {
    ASSERT_EQ(sink->Pause(), S_OK);
    ASSERT_EQ(pass->Pause(), S_OK);
    ASSERT_EQ(sink->Run(0), S_OK);
    ASSERT_EQ(pass->Run(0), S_OK);
  }
  void stop(TBCBaseFilter* sink, TStreamDriveThruFilter* pass) {
    sink->Stop();
    pass->Stop();
  }

  QTemporaryDir FDir;
  std::vector<char> FSource;
  std::vector<TBCUnknown*> FFilters;
};

}  // namespace

TEST_F(StreamPassTest, CopiesInBlocksAndRerunsFromTheStart) {
  TAsyncFileReader* reader = source(200000);
  auto* pass = keep(new TStreamDriveThruFilter);
  auto* sink = keep(new TSinkFilter);
  LONGLONG duration = 0;
  EXPECT_EQ(pass->GetDuration(&duration), VFW_E_NOT_CONNECTED);
  ASSERT_EQ(reader->GetPin(0)->Connect(pass->GetPin(0), nullptr), S_OK);
  ASSERT_EQ(pass->GetPin(1)->Connect(sink->GetPin(0), nullptr), S_OK);
  ASSERT_EQ(pass->GetDuration(&duration), S_OK);
  EXPECT_EQ(duration, 200000);
  GUID format{};
  pass->GetTimeFormat(&format);
  EXPECT_EQ(format, TIME_FORMAT_BYTE);
  for (int round = 0; round < 2; ++round) {
    run(sink, pass);
    // FEnds adds up over both rounds, hence round + 1. The end of stream comes after the final
    // SetSize, so the data is complete here.
    ASSERT_TRUE(sink->FPin->WaitFor([&] { return sink->FPin->FEnds == round + 1; }));
    stop(sink, pass);
    {
      std::lock_guard l(sink->FPin->FMutex);
      EXPECT_EQ(sink->FPin->FData, FSource) << "round " << round;
      const std::vector<ULONG> blocks = {65536, 65536, 65536, 3392};
      // 200,000 = 3 * 65,536 + 3,392. FWrites also adds up, so the last four entries are this
      // round's, and the total must be 4, then 8.
      EXPECT_EQ(std::vector<ULONG>(sink->FPin->FWrites.end() - 4, sink->FPin->FWrites.end()), blocks);
      EXPECT_EQ(sink->FPin->FWrites.size(), std::size_t(4 * (round + 1)));
    }
    LONGLONG copied = 0;
    pass->GetCurrentPosition(&copied);
    EXPECT_EQ(copied, 200000);
  }
}

// Pause and stop reach the worker while it copies, and neither waits on the block it is writing.
TEST_F(StreamPassTest, PauseAndStopWhileCopying) {
  // 200 whole blocks with no short one at the end, so the sizes compared below are multiples of
  // 65,536.
  TAsyncFileReader* reader = source(200 * 65536);
  auto* pass = keep(new TStreamDriveThruFilter);
  auto* sink = keep(new TSinkFilter);
  ASSERT_EQ(reader->GetPin(0)->Connect(pass->GetPin(0), nullptr), S_OK);
  ASSERT_EQ(pass->GetPin(1)->Connect(sink->GetPin(0), nullptr), S_OK);
  TSinkPin* pin = sink->FPin.get();
  // The state change comes while a block is being written, and so while the worker holds the lock.
  auto changeWhileWriting = [&](const std::function<HRESULT()>& change) {
    pin->Hold(true);
    // The change cannot finish before the held write does, so another thread has to lift the hold.
    // The 50 ms give the change time to start waiting.
    std::thread release([&] {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      pin->Hold(false);
    });
    EXPECT_EQ(change(), S_OK);
    release.join();
  };
  pin->Hold(true);
  run(sink, pass);
  changeWhileWriting([&] { return pass->Pause(); });
  // Pause returned after the worker's answer, and the worker then sits in GetRequest, so the count
  // taken here must not move until Run.
  std::size_t paused = 0;
  {
    std::lock_guard l(pin->FMutex);
    paused = pin->FWrites.size();
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  {
    std::lock_guard l(pin->FMutex);
    EXPECT_EQ(pin->FWrites.size(), paused);  // nothing copied while paused
  }
  // Held before Run, so the copy is caught at its first block after the pause instead of running
  // on.
  pin->Hold(true);
  EXPECT_EQ(pass->Run(0), S_OK);
  changeWhileWriting([&] { return pass->Stop(); });
  // One end in all: the pause sent none, and the stop sends its own.
  ASSERT_TRUE(pin->WaitFor([&] { return pin->FEnds == 1; }));
  std::lock_guard l(pin->FMutex);
  // The stream ends where the copy stopped.
  EXPECT_LT(pin->FData.size(), FSource.size());
  // FWrites holds the blocks from before and after the pause, so together with the comparison
  // below this shows that none was lost or written again at the seam.
  EXPECT_EQ(pin->FData.size(), std::size_t(pin->FWrites.size()) * 65536);
  EXPECT_TRUE(std::equal(pin->FData.begin(), pin->FData.end(), FSource.begin()));
}

TEST_F(StreamPassTest, RefusesPinsWithoutReaderOrStream) {
  TAsyncFileReader* reader = source(1000);
  auto* pass = keep(new TStreamDriveThruFilter);
  auto* plain = keep(new TSinkFilter(false));
  auto* other = keep(new TStreamDriveThruFilter);
  // The sink has no IStream to offer, so the output pin's CheckConnect turns it down.
  EXPECT_EQ(pass->GetPin(1)->Connect(plain->GetPin(0), nullptr), E_NOINTERFACE);
  // A Stream Pass output offers no IAsyncReader to another one's input.
  ASSERT_EQ(reader->GetPin(0)->Connect(pass->GetPin(0), nullptr), S_OK);
  EXPECT_NE(pass->GetPin(1)->Connect(other->GetPin(0), nullptr), S_OK);
  GUID a{}, b{};
  pass->GetClassID(&a);
  other->GetClassID(&b);
  EXPECT_NE(a, b);
}

// Into the File Writer: the file holds the source, and a second run writes it from byte 0.
TEST_F(StreamPassTest, WritesAFileThroughTheFileWriter) {
  TAsyncFileReader* reader = source(150000);
  auto* pass = keep(new TStreamDriveThruFilter);
  auto* writer = keep(new TFileWriter);
  const QString out = FDir.filePath(QStringLiteral("copy.bin"));
  {
    QFile old(out);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write(QByteArray(300000, 'x'));  // longer than the copy: cut to it
  }
  ASSERT_EQ(writer->SetFileName(reinterpret_cast<LPCOLESTR>(out.utf16()), nullptr), S_OK);
  ASSERT_EQ(reader->GetPin(0)->Connect(pass->GetPin(0), nullptr), S_OK);
  ASSERT_EQ(pass->GetPin(1)->Connect(writer->GetPin(0), nullptr), S_OK);
  ASSERT_EQ(writer->Pause(), S_OK);
  ASSERT_EQ(pass->Pause(), S_OK);
  ASSERT_EQ(writer->Run(0), S_OK);
  ASSERT_EQ(pass->Run(0), S_OK);
  LONGLONG copied = 0;
  // Polls the position for about 2000 * 5 ms = 10 s at the longest. The 150,000 bytes go over in
  // blocks of 65,536, 65,536 and 18,928.
  for (int i = 0; i < 2000 && copied < 150000; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    pass->GetCurrentPosition(&copied);
  }
  // The count reaches 150,000 before Copy makes its final SetSize and sends the end of stream, so
  // it does not yet mean that the run is over.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  pass->Stop();
  writer->Stop();
  QFile f(out);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QByteArray bytes = f.readAll();
  // The comparison covers the length too, so a rest of the 300,000 old bytes would fail it.
  EXPECT_TRUE(bytes == QByteArray(FSource.data(), qsizetype(FSource.size())));
}
