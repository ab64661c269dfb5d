// The outside subtitle library as the model binds it, through a recording stand-in module:
// classes per stream, the extension list, the style handed over only when something changed,
// the text cache, stream samples, and the release at a clear.
#include <QString>
#include <vector>
#include "SubtitleTestSupport.h"
#include "platform/com/ComApi.h"
#include "platform/com/ComObject.h"
#include "platform/win32/Library.h"
#include "demux/common/CaptionPosts.h"
#include "subtitles/CaptionRendering.h"
#include "subtitles/ExternalWideStrings.h"

namespace {

// Plays the library's stream object with two languages, the second one current. Its answers are
// fixed, so a test can tell from a result which method the model asked.
class TFakeStream final : public TComObject<TBCUnknown, ISubStream, ISubRenderCaption> {
 public:
  // Constructions minus destructions; 0 after a clear proves that the last reference was released.
  static inline int alive = 0;
  CLSID id = CLSID_IndexedSubStreamA;
  int count = 3;
  TFakeStream() { ++alive; }
  ~TFakeStream() override { --alive; }
  HRESULT GetClassID(CLSID* c) override { return *c = id, S_OK; }
  int GetLanguageCount() override { return 2; }
  // By COM convention the caller frees the returned name, so it has to come from the task
  // allocator.
  HRESULT GetLanguageInfo(int i, char16_t** name, int*) override {
    *name = reinterpret_cast<char16_t*>(CoTaskMemAllocString(i ? QStringLiteral("eng") : QStringLiteral("kor")));
    return S_OK;
  }
  int GetLanguage() override { return 1; }
  HRESULT SetLanguage(int) override { return S_OK; }
  HRESULT Reserved() override { return S_OK; }
  // Times are in units of 100 ns: entry 2 is current from 2 s up to but not including 3 s, entry 0
  // otherwise.
  int GetSubIndexAt(std::int64_t t, double) override { return t >= 20'000'000 && t < 30'000'000 ? 2 : 0; }
  HRESULT GetSubTimes(int, std::int64_t* s, std::int64_t* e) override { return *s = 20'000'000, *e = 30'000'000, S_OK; }
  BOOL IsAnimated(int) override { return FALSE; }
  BOOL GetPictureSize(SIZE*) override { return TRUE; }
  HRESULT Render(std::uint32_t*, int, int, int, const RECT&, const RECT&, std::int64_t, double) override { return S_OK; }
};

struct TCalls {
  TFakeStream* stream = nullptr;
  int texts = 0, styles = 0;
  std::vector<std::int64_t> added;
  int lastAlign = 0;
} calls;

// The added reference belongs to the caller. The pointer in calls holds none of its own, so it
// must not be used once the model has released the object.
void openByFile(const char16_t*, IUnknown** out, int) {
  calls.stream = new TFakeStream;
  calls.stream->NonDelegatingAddRef();
  *out = static_cast<ISubStream*>(calls.stream);
}
int subCount(IUnknown*) { return calls.stream ? calls.stream->count : 0; }
// Copies the closing zero as well, hence size + 1. Entry i starts at 1000 * (i + 1) ms, and the
// end time is left unwritten.
void subText(IUnknown*, int i, double, char16_t* text, int* start, int*) {
  ++calls.texts;
  const QString t = QStringLiteral("line %1").arg(i);
  std::copy_n(t.utf16(), t.size() + 1, text);
  *start = 1000 * (i + 1);
}
// The larger count lets a test see that the model asks for it again after adding a sample.
void addSub(int, IUnknown*, const void*, int, std::int64_t s, std::int64_t e) {
  calls.added = {s, e};
  if (calls.stream) ++calls.stream->count;
}
void applyStyle(IUnknown*, const RECT*, int align, int, double, double, int, int, int, int, int, int, int, int, int,
                const char16_t*, double, double, double, double, int, BOOL, BOOL, BOOL, BOOL, BOOL) {
  ++calls.styles;
  calls.lastAlign = align;
}
int subKind(IUnknown*) { return 7; }

class ExternalLibrary : public ::testing::Test {
 protected:
  // The module is registered after f has been constructed, so the model must find the library at
  // load time and not in its constructor.
  void SetUp() override {
    calls = TCalls{};
    RegisterVirtualModule(QStringLiteral("utils.dll"), {{"OpenSubtitleByFile", ExportAddress(&openByFile)},
                                                        {"GetSubCount", ExportAddress(&subCount)},
                                                        {"GetSubText", ExportAddress(&subText)},
                                                        {"AddSubtitle", ExportAddress(&addSub)},
                                                        {"ApplySubStyle", ExportAddress(&applyStyle)},
                                                        {"GetSubKind", ExportAddress(&subKind)}});
  }
  // Runs before f is destroyed, so the model goes away with the module already unregistered.
  void TearDown() override { UnregisterVirtualModule(QStringLiteral("utils.dll")); }
  TModelFixture f;
};

TEST_F(ExternalLibrary, WithoutTheLibraryEveryLoadFails) {
  UnregisterVirtualModule(QStringLiteral("utils.dll"));
  // Something has to be loaded first, otherwise the class count of 0 below would not show that the
  // failed load cleared the model.
  ASSERT_TRUE(f.Load(QStringLiteral("<SYNC Start=1000><P Class=KRCC>a")));
  EXPECT_FALSE(f.Model->LoadExternalSubByFile(QStringLiteral("/x/movie.ass"), 949));
  EXPECT_EQ(f.Model->ClassCount(), 0) << "the model stays cleared";
  EXPECT_FALSE(f.Model->LoadExternalSubByMem(stASS, "x", 1, QStringLiteral("eng"), 949));
  const AM_MEDIA_TYPE mt{};
  EXPECT_FALSE(f.Model->LoadExternalSubCreate(stHDMVSUB, 949, mt));
  EXPECT_FALSE(f.Model->FSubDLL);
}

TEST_F(ExternalLibrary, EachStreamIsAClassWithTheLibrarysEntries) {
  ASSERT_TRUE(f.Model->LoadExternalSubByFile(QStringLiteral("/x/movie.ass"), 949));
  EXPECT_EQ(f.Model->FCaptionMode, 2);
  EXPECT_EQ(f.Model->FExternalSubKind, 7);
  EXPECT_EQ(f.Model->FSmiType, 1);
  ASSERT_EQ(f.Model->ClassCount(), 2);
  EXPECT_EQ(f.Model->GetClassNames(0), QStringLiteral("kor"));
  EXPECT_EQ(f.Model->GetClassNames(1), QStringLiteral("eng"));
  // The index is the stream's own GetLanguage answer.
  EXPECT_EQ(f.Model->FDefaultIndex, 1);
  EXPECT_EQ(f.Model->FClassList[0].SmiList->GetCount(), 3);
  EXPECT_EQ(f.Model->FClassList[1].SmiList->GetCount(), 3);
  // Texts and starts come from the library once and are kept.
  TMyWideStrings& list = *f.Model->FClassList[0].SmiList;
  EXPECT_EQ(list.Get(1), QStringLiteral("line 1"));
  EXPECT_EQ(EntryStart(list, 1), 2000);
  // Text and start of entry 1 were both read, yet the library was called once: one fetch fills
  // both.
  EXPECT_EQ(calls.texts, 1);
  // Shrinking to one entry drops the kept entry 1, and growing back does not restore it.
  list.SetCount(1);
  list.SetCount(3);
  list.Get(1);
  EXPECT_EQ(calls.texts, 2) << "a shortened cache fetches afresh";
  // The lookup: the library's index, its text, the model as the picture source.
  EXPECT_EQ(f.Caption(2500), QStringLiteral("line 2"));
  // 1000 ms lies outside the 2 s to 3 s that GetSubTimes reports, so no text is expected.
  EXPECT_EQ(f.Caption(1000), QString());
  f.Model->Clear();
  EXPECT_EQ(TFakeStream::alive, 0) << "a clear releases the object";
  EXPECT_FALSE(f.Model->GetSubText);
}

TEST_F(ExternalLibrary, ObjectsOfOtherClassesAreLookedUpByTime) {
  ASSERT_TRUE(f.Model->LoadExternalSubByFile(QStringLiteral("/x/movie.sup"), 0));
  // For an unknown class id the text comes from entry 1, which starts at 2000 ms, and not from
  // index 2, which GetSubIndexAt would give.
  calls.stream->id = GUID{1, 2, 3, {}};
  EXPECT_EQ(f.Caption(2500), QStringLiteral("line 1")) << "the entry starting inside the library's times";
  calls.stream->id = CLSID_OpaqueSubStream;
  EXPECT_EQ(f.Caption(2500), QString());
  // No text is returned for this class, but the reported index is still the 2 from GetSubIndexAt.
  EXPECT_EQ(f.LastNormal.at(0), 2);
}

TEST_F(ExternalLibrary, StreamSamplesGoToTheLibraryInHundredNanoseconds) {
  ASSERT_TRUE(f.Model->LoadExternalSubByFile(QStringLiteral("/x/movie.ass"), 0));
  const char sample[] = "x";
  f.Model->AddVobStream(sample, 1, 5000, 4000);
  // 5000 ms is 50,000,000 units of 100 ns; the end of 4000 ms is replaced by 5000 + 10000 ms,
  // which is 150,000,000.
  EXPECT_EQ(calls.added, (std::vector<std::int64_t>{50'000'000, 150'000'000})) << "an end before the start: +10 s";
  EXPECT_EQ(f.Model->FClassList[0].SmiList->GetCount(), 4);
}

TEST_F(ExternalLibrary, TheExtensionListAndTheStyleHandOver) {
  // Extensions may be separated by blanks or semicolons, and case does not matter.
  EXPECT_TRUE(f.Model->IsExternalFile(QStringLiteral(".ass .ssa;.ssf"), QStringLiteral("/m/movie.SSA")));
  EXPECT_FALSE(f.Model->IsExternalFile(QStringLiteral(".ass .ssa;.ssf"), QStringLiteral("/m/movie.smi")));
  ASSERT_TRUE(f.Model->LoadExternalSubByFile(QStringLiteral("/x/movie.srt"), 0));
  TExternalCaptionStyle style;
  style.position = 0;
  style.align = 2;
  f.Model->SetExternalStyle(style);
  f.Model->SetExternalStyle(style);
  EXPECT_EQ(calls.styles, 1) << "an unchanged style is handed over once";
  // Nine is the top right key of a numeric keypad, the layout this alignment number follows.
  EXPECT_EQ(calls.lastAlign, 9) << "top, right";
  style.widest = QStringLiteral("W");
  f.Model->SetExternalStyle(style);
  EXPECT_EQ(calls.styles, 1) << "the widest character alone changes nothing";
  style.primaryColour = 0x00FF00;
  f.Model->SetExternalStyle(style);
  EXPECT_EQ(calls.styles, 2);
  // The new load alone hands no style over, and the count stays at 2 until force is set.
  ASSERT_TRUE(f.Model->LoadExternalSubByFile(QStringLiteral("/x/x.ass"), 0));
  f.Model->SetExternalStyle(style);
  EXPECT_EQ(calls.styles, 2) << "a script brings its own styles";
  style.force = true;
  f.Model->SetExternalStyle(style);
  EXPECT_EQ(calls.styles, 3);
}

}  // namespace
