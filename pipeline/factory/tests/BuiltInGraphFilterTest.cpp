// The factory's table: what each class id is made with, and how unregistered classes fail.
#include <gtest/gtest.h>

#include "pipeline/factory/BuiltInGraphFilter.h"
#include "pipeline/factory/GraphWindow.h"
#include "platform/com/ComObject.h"
#include "platform/dshow/BCBaseFilter.h"
#include "platform/dshow/MediaGuids.h"

namespace {

// The log of constructor calls: record appends the arguments it was given, and the tests read them
// back. It outlives a single test, which is why SetUp clears it.
std::vector<TBuiltInFilterArgs>& made() {
  static std::vector<TBuiltInFilterArgs> m;
  return m;
}

// The smallest filter that can be handed out: no pins, only a class id. Its constructor and
// destructor keep the alive count, so a reference leaked anywhere on the creation path shows up as
// a count above zero at the end of a test.
class TStubFilter : public TBCBaseFilter {
 public:
  explicit TStubFilter(const GUID& clsid) : TBCBaseFilter("Stub", nullptr, &FLock, clsid) { ++alive; }
  ~TStubFilter() override { --alive; }
  int GetPinCount() override { return 0; }
  TBCBasePin* GetPin(int) override { return nullptr; }
  static inline int alive = 0;

 private:
  TBCCritSec FLock;
};

// The succeeding constructor: logs the arguments, then hands out a stub carrying the requested
// class id.
HRESULT record(const TBuiltInFilterArgs& args, IBaseFilter** filter) {
  made().push_back(args);
  return HandOutBuiltInFilter(new TStubFilter(args.clsid), filter);
}

HRESULT refuse(const TBuiltInFilterArgs&, IBaseFilter** filter) {
  // A constructor that reports a failure after making its object.
  ComPtr<IBaseFilter> f;
  // The stub is really stored in *filter before the error is returned, so the caller has a
  // reference to drop. E_OUTOFMEMORY differs from the E_FAIL the tests expect, which shows that
  // the constructor's own code is not passed on.
  HandOutBuiltInFilter(new TStubFilter(GUID_NULL), f.ReleaseAndGetAddressOf());
  *filter = f.Detach();
  return E_OUTOFMEMORY;
}

struct TRow {
  GUID clsid;
  const char16_t* name;  // expected object name (nullptr: none)
  bool window;           // receives the main window
  bool file;             // receives the driver file
};

// The expected arguments for each class id. The fixture also uses these rows to decide which
// registrations to save, so a test that registers an id not listed here would leave its stub
// constructor behind for later tests.
const TRow kRows[] = {
    {CLSID_ZuvVideoCodec, u"Zuv Video Codec", false, false},
    {CLSID_ZuvAudioCodec, u"Zuv Audio Codec", false, false},
    {CLSID_ZuvAudioCodec2, u"Zuv AC3 Compressor", false, false},
    {CLSID_CCRendererFilter, u"Zuv CC Renderer", true, false},
    {CLSID_AVI2DTSTransform, u"Zuv AVI<->AC3/DTS Transform", false, false},
    {CLSID_SwitcherInPlace, nullptr, false, false},
    {CLSID_StreamSwitcherCopy, nullptr, false, false},
    {CLSID_WavAC3DTSSource, u"Zuv Wav AC3/DTS Parser", false, false},
    {CLSID_MP3SourceMP3, u"MP3", false, false},
    {CLSID_MP3SourceOGG, u"OGG", false, false},
    {CLSID_MP3SourceAAC, u"AAC", false, false},
    {CLSID_MP3SourceTTA, u"TTA", false, false},
    {CLSID_CaptionRenderFilter, u"Zuv Caption Renderer", true, false},
    {CLSID_NullTextRenderer, nullptr, false, false},
    {CLSID_CrossfadingDirectSoundRenderer, u"Zuv DSound Render(Crossfading)", false, false},
    {CLSID_TPWriteFilter, u"TP Writer", false, false},
    {CLSID_SplitterASF, nullptr, true, false},
    {CLSID_SplitterAVI, nullptr, true, false},
    {CLSID_SplitterMOV, nullptr, true, false},
    {CLSID_SplitterMPEGPS, nullptr, true, false},
    {CLSID_SplitterOgg, nullptr, true, false},
    {CLSID_SplitterMPEGTS, nullptr, true, false},
    {CLSID_SplitterMKV, nullptr, true, false},
    {CLSID_SplitterMPEGAudio, nullptr, true, false},
    {CLSID_SplitterAAC, nullptr, true, false},
    {CLSID_SplitterRM, nullptr, true, false},
    {CLSID_SplitterFLV, nullptr, true, false},
    {CLSID_SplitterRawDV, nullptr, true, false},
    {CLSID_SplitterFFmpeg, nullptr, true, false},
    {CLSID_VCMDecoderFilter, nullptr, false, true},
    {CLSID_ACMDecoderFilter, nullptr, false, true},
    {CLSID_NullVideoRenderer, u"Null", false, false},
    {CLSID_NullUVideoRenderer, u"Null", false, false},
    {CLSID_NullAudioRenderer, u"Null", false, false},
    {CLSID_NullUAudioRenderer, u"Null", false, false},
};

// Puts the registration table and the installed window back after each test, since both are
// process-wide. The constructors found before the test, nullptr included, are saved in SetUp and
// registered again in TearDown.
struct FactoryTest : ::testing::Test {
  std::vector<std::pair<GUID, TBuiltInFilterConstructor>> saved;
  TGraphWindow window;
  void SetUp() override {
    for (const TRow& r : kRows) saved.emplace_back(r.clsid, FindBuiltInFilter(r.clsid));
    // Just a recognisable value to compare with the window argument; no real window stands behind
    // it.
    window.FHandle = reinterpret_cast<HWND>(0x1234);
    SetGraphWindow(&window);
    made().clear();
  }
  void TearDown() override {
    for (auto& [clsid, ctor] : saved) RegisterBuiltInFilter(clsid, ctor);
    // The window is a member of the fixture, so it must be withdrawn before the fixture is
    // destroyed, or GraphWindow() would return a dangling reference.
    SetGraphWindow(nullptr);
  }
};

TEST_F(FactoryTest, EveryRowMakesItsClassWithItsArguments) {
  for (const TRow& r : kRows) RegisterBuiltInFilter(r.clsid, &record);
  for (const TRow& r : kRows) {
    // Adds the class id to a failure message, as the loop otherwise hides which row failed.
    SCOPED_TRACE(GuidToString(r.clsid).toStdString());
    made().clear();
    // Every row gets a driver file and runs with a window installed, so the checks below also
    // prove that classes which should not receive them do not.
    TBuiltInGraphFilter c(r.clsid, nullptr, QStringLiteral("candidate"), MeritAboveSystem, QStringLiteral("/drivers/x.dll"));
    // Both out variables start as non-null garbage: the checks pass only if CreateFilter
    // overwrites them, the second with nullptr because no separate IUnknown is handed out.
    IBaseFilter* f = reinterpret_cast<IBaseFilter*>(1);
    IUnknown* unk = reinterpret_cast<IUnknown*>(1);
    ASSERT_EQ(c.CreateFilter(&f, &unk), S_OK);
    EXPECT_EQ(unk, nullptr);
    ASSERT_NE(f, nullptr);
    // Drops the caller's reference; the log keeps only the arguments, not the object.
    f->Release();
    ASSERT_EQ(made().size(), 1u);
    const TBuiltInFilterArgs& a = made().front();
    EXPECT_EQ(a.clsid, r.clsid);
    EXPECT_EQ(a.name, r.name ? QString::fromUtf16(r.name) : QString());
    EXPECT_EQ(a.window, r.window ? window.FHandle : nullptr);
    EXPECT_EQ(a.fileName, r.file ? QStringLiteral("/drivers/x.dll") : QString());
  }
  // Checked while no candidate is left in scope, so a stub still alive here means a lost reference
  // count.
  EXPECT_EQ(TStubFilter::alive, 0);
}

TEST_F(FactoryTest, UnregisteredAndFailingClassesGiveNoObject) {
  // Registering nullptr withdraws a constructor, so each row now behaves like a class whose owner
  // never registered it.
  for (const TRow& r : kRows) RegisterBuiltInFilter(r.clsid, nullptr);
  for (const TRow& r : kRows) {
    TBuiltInGraphFilter c(r.clsid, nullptr, QString(), 0);
    IBaseFilter* f = reinterpret_cast<IBaseFilter*>(1);
    EXPECT_EQ(c.CreateFilter(&f, nullptr), E_FAIL);
    EXPECT_EQ(f, nullptr);
  }
  RegisterBuiltInFilter(CLSID_VCMDecoderFilter, &refuse);
  TBuiltInGraphFilter vcm(CLSID_VCMDecoderFilter, nullptr, QString(), 0, QStringLiteral("/missing/driver.dll"));
  IBaseFilter* f = nullptr;
  // The failing constructor left an object behind; the result must be E_FAIL with a null pointer,
  // and the alive count below shows that the object was released.
  EXPECT_EQ(vcm.CreateFilter(&f, nullptr), E_FAIL);
  EXPECT_EQ(f, nullptr);
  EXPECT_EQ(TStubFilter::alive, 0);
  // No out variable: nothing is made.
  RegisterBuiltInFilter(CLSID_ZuvVideoCodec, &record);
  TBuiltInGraphFilter codec(CLSID_ZuvVideoCodec, nullptr, QString(), 0);
  // Here the constructor is registered and would succeed, so the missing out pointer is the only
  // reason for E_FAIL. The log is still empty from SetUp, as refuse does not write to it.
  EXPECT_EQ(codec.CreateFilter(nullptr, nullptr), E_FAIL);
  EXPECT_TRUE(made().empty());
  // An id outside the table.
  TBuiltInGraphFilter other("{00000000-1111-2222-3333-444444444444}"_guid, nullptr, QString(), 0);
  EXPECT_EQ(other.CreateFilter(&f, nullptr), E_FAIL);
}

TEST_F(FactoryTest, DecodersTakeEveryFormatOnlyAtTheirTwoMerits) {
  RegisterBuiltInFilter(CLSID_ZuvVideoCodec, &record);
  RegisterBuiltInFilter(CLSID_ZuvAudioCodec2, &record);
  // The video codec takes every format at MeritAboveSystem + 100 and at MakeLongMerit(0x200001),
  // but not at MeritAboveSystem + 10. The AC-3 compressor's flag is set at the second of these
  // merits and stays off at the first, so the two classes must not share one condition.
  const struct {
    GUID clsid;
    LONGLONG merit;
    bool all;
  } cases[] = {{CLSID_ZuvVideoCodec, MeritAboveSystem + 100, true},
               {CLSID_ZuvVideoCodec, MeritAboveSystem + 10, false},
               {CLSID_ZuvVideoCodec, MakeLongMerit(0x200001), true},
               {CLSID_ZuvAudioCodec2, MakeLongMerit(0x200001), true},
               {CLSID_ZuvAudioCodec2, MeritAboveSystem + 100, false}};
  for (const auto& k : cases) {
    made().clear();
    TBuiltInGraphFilter c(k.clsid, nullptr, QString(), k.merit);
    ComPtr<IBaseFilter> f;
    ASSERT_EQ(c.CreateFilter(f.ReleaseAndGetAddressOf(), nullptr), S_OK);
    ASSERT_EQ(made().size(), 1u);
    EXPECT_EQ(made().front().allCodec, k.all) << k.merit;
  }
}

TEST_F(FactoryTest, NoCrossfadingRendererBesideATunerAndListsStayApart) {
  // With a working constructor registered, the failure below can come only from the tuner, and the
  // empty log shows that the constructor was not even called.
  RegisterBuiltInFilter(CLSID_CrossfadingDirectSoundRenderer, &record);
  ComPtr<IBaseFilter> tuner;
  // Any object will do as the tuner; only its presence in FDBVTuner matters to this test.
  HandOutBuiltInFilter(new TStubFilter(GUID_NULL), tuner.ReleaseAndGetAddressOf());
  window.FDBVTuner = tuner;
  TBuiltInGraphFilter c(CLSID_CrossfadingDirectSoundRenderer, nullptr, QString(), 0);
  ComPtr<IBaseFilter> f;
  EXPECT_EQ(c.CreateFilter(f.ReleaseAndGetAddressOf(), nullptr), E_FAIL);
  EXPECT_FALSE(f);
  EXPECT_TRUE(made().empty());
  window.FDBVTuner.Reset();
  tuner.Reset();

  // Two candidates are made from one list, then the caller's list and the first candidate's are
  // cleared. The second must still count 2 entries, which holds only if each candidate has its own
  // copy.
  TGUIDArray list{MEDIATYPE_Video, GUID_NULL};
  TBuiltInGraphFilter a(CLSID_ZuvVideoCodec, &list, QString(), 0);
  TBuiltInGraphFilter b(CLSID_ZuvVideoCodec, &list, QString(), 0);
  list.Clear();
  a.FGuidList.Clear();
  EXPECT_EQ(b.FGuidList.Count(), 2);
}

}  // namespace
