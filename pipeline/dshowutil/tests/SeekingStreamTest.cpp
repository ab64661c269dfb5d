// The seekable source pin's answers and its position rules.
#include <gtest/gtest.h>

#include <vector>
#include "pipeline/dshowutil/SeekingStream.h"
#include "platform/dshow/MediaGuids.h"

namespace {

class TTestSourceFilter : public TBCSource {
 public:
  TTestSourceFilter() : TBCSource("TestSource", nullptr, GUID_NULL) {}
};

// Logs which change hooks SetPositions and SetRate call, and in what order. The two streaming
// overrides are minimal stubs, as these tests deal with seeking alone.
class TTestPin : public TBCSeekingStream {
 public:
  TTestPin(HRESULT* phr, TBCSource* s) : TBCSeekingStream("TestPin", phr, s, QStringLiteral("Out")) {}
  HRESULT FillBuffer(IMediaSample*) override { return S_FALSE; }
  HRESULT DecideBufferSize(IMemAllocator*, ALLOCATOR_PROPERTIES*) override { return S_OK; }
  HRESULT ChangeStart() override {
    calls.push_back("start");
    return S_OK;
  }
  HRESULT ChangeStop() override {
    calls.push_back("stop");
    // Differs from the S_OK of the other hooks, so a test can tell whose result SetPositions
    // passed on.
    return S_FALSE;
  }
  HRESULT ChangeRate() override {
    calls.push_back("rate");
    return S_OK;
  }
  std::vector<std::string> calls;
};

struct SeekingStream : ::testing::Test {
  TTestSourceFilter* source = new TTestSourceFilter;
  TTestPin* pin = nullptr;
  void SetUp() override {
    // Taken before the pin is built, so that a passing AddRef and Release on the source cannot
    // bring its count to zero and delete it. TearDown gives this reference back.
    source->NonDelegatingAddRef();
    HRESULT hr = S_OK;
    pin = new TTestPin(&hr, source);
  }
  void TearDown() override { source->NonDelegatingRelease(); }
};

TEST_F(SeekingStream, AnswersInMediaTime) {
  DWORD caps = 0;
  EXPECT_EQ(pin->GetCapabilities(&caps), S_OK);
  EXPECT_EQ(caps, 0x37u);
  caps = AM_SEEKING_CanGetCurrentPos;
  // The current-position flag, 0x8, is not among the bits of 0x37, so the check gives S_FALSE and
  // leaves the mask as it was. GetCurrentPosition agrees by answering E_NOTIMPL.
  EXPECT_EQ(pin->CheckCapabilities(&caps), S_FALSE);
  EXPECT_EQ(caps, AM_SEEKING_CanGetCurrentPos);
  caps = AM_SEEKING_CanSeekAbsolute | AM_SEEKING_CanGetDuration;
  EXPECT_EQ(pin->CheckCapabilities(&caps), S_OK);
  const GUID frames = TIME_FORMAT_FRAME;
  EXPECT_EQ(pin->IsFormatSupported(&TIME_FORMAT_MEDIA_TIME), S_OK);
  EXPECT_EQ(pin->IsFormatSupported(&frames), S_FALSE);
  EXPECT_EQ(pin->SetTimeFormat(&frames), E_INVALIDARG);
  LONGLONG v = 0;
  EXPECT_EQ(pin->GetDuration(&v), S_OK);
  // No stop or duration has been set at this point, so this is the value the pin starts with.
  EXPECT_EQ(v, LONGLONG(0x15555554D5555556ll));
  EXPECT_EQ(pin->GetCurrentPosition(&v), E_NOTIMPL);
  // A null format stands for the pin's current one, so source and target are the same and 1234
  // comes back unchanged.
  EXPECT_EQ(pin->ConvertTimeFormat(&v, nullptr, 1234, nullptr), S_OK);
  EXPECT_EQ(v, 1234);
  EXPECT_EQ(pin->ConvertTimeFormat(&v, &frames, 1, nullptr), E_INVALIDARG);
  EXPECT_EQ(pin->SetRate(-2.5), S_OK);
  double rate = 0;
  pin->GetRate(&rate);
  EXPECT_EQ(rate, -2.5);
  // The queries and the refused SetTimeFormat must not reach a hook; SetRate alone adds an entry.
  EXPECT_EQ(pin->calls, std::vector<std::string>{"rate"});
}

TEST_F(SeekingStream, PositionsAndWhichChangesAreCalled) {
  LONGLONG stop = 50000000;
  // Only a stop: ChangeStop alone, and its result.
  EXPECT_EQ(pin->SetPositions(nullptr, 0, &stop, AM_SEEKING_AbsolutePositioning), S_FALSE);
  EXPECT_EQ(pin->calls, std::vector<std::string>{"stop"});
  pin->calls.clear();
  LONGLONG cur = 30000000;
  // The key-frame modifier is accepted beside absolute positioning for the current position,
  // whereas a modifier on the stop is refused further down.
  EXPECT_EQ(pin->SetPositions(&cur, AM_SEEKING_AbsolutePositioning | AM_SEEKING_SeekToKeyFrame, nullptr, 0), S_OK);
  EXPECT_EQ(pin->calls, std::vector<std::string>{"start"});
  LONGLONG back = -10000000;
  // A relative move counts from the stored start: 30000000 - 10000000 = 20000000. The stop stays
  // at 50000000.
  EXPECT_EQ(pin->SetPositions(&back, AM_SEEKING_RelativePositioning, nullptr, 0), S_OK);
  LONGLONG a = 0, b = 0;
  pin->GetPositions(&a, &b);
  EXPECT_EQ(a, 20000000);
  EXPECT_EQ(b, 50000000);
  // Incremental current, or a stop with higher bits: refused, nothing changed.
  pin->calls.clear();
  EXPECT_EQ(pin->SetPositions(&cur, AM_SEEKING_IncrementalPositioning, nullptr, 0), E_INVALIDARG);
  EXPECT_EQ(pin->SetPositions(nullptr, 0, &stop, AM_SEEKING_AbsolutePositioning | AM_SEEKING_ReturnTime), E_INVALIDARG);
  EXPECT_TRUE(pin->calls.empty());
  // An incremental stop counts from the new start.
  LONGLONG len = 5000000;
  // The start moves from 20000000 to 30000000 in the same call, so the stop becomes 30000000 +
  // 5000000 = 35000000. Counting from the old start would give 25000000.
  EXPECT_EQ(pin->SetPositions(&cur, AM_SEEKING_AbsolutePositioning, &len, AM_SEEKING_IncrementalPositioning), S_OK);
  // The stop hook runs before the start hook. Its S_FALSE is not a failure, so the start hook
  // still runs and its S_OK is what the call returns.
  EXPECT_EQ(pin->calls, (std::vector<std::string>{"stop", "start"}));
  pin->GetPositions(&a, &b);
  EXPECT_EQ(b, 35000000);
}

}  // namespace
