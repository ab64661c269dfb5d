// Both audio stream switchers: the types they pass, their growing inputs and names, the copy's
// time stamps, and a switch while two streams play (behind one two-output source, where the
// idle input refuses, and behind two sources, where the copy switcher holds it).
#include <gtest/gtest.h>
#include <chrono>
#include <thread>
#include "LevelFilters.h"
#include "pipeline/dshowutil/PinHelpers.h"
#include "platform/com/ClassTable.h"
#include "platform/com/ComApi.h"
#include "platform/dshow/BCAllocator.h"
#include "platform/dshow/FormatBlocks.h"
#include "platform/dshow/MediaGuids.h"
#include "platform/dshow/graph/GraphClasses.h"
#include "sources/switchers/InPlaceStreamSwitch.h"
#include "sources/switchers/StreamSwitcher.h"
#include "sources/switchers/SwitcherCommon.h"

namespace {

// The block align uses integer division: 2 channels of 16 bits give 4 bytes, 2 channels of 4 bits
// give 1. The tag goes into the format block alone. The subtype stays PCM for tag 3, 0x55 or
// 0xFFFE too, so a case that needs another subtype sets it afterwards.
TBCMediaType pcm(WORD tag, int channels, int rate, int bits) {
  WAVEFORMATEX w{};
  w.wFormatTag = tag;
  w.nChannels = WORD(channels);
  w.nSamplesPerSec = DWORD(rate);
  w.wBitsPerSample = WORD(bits);
  w.nBlockAlign = WORD(channels * bits / 8);
  TBCMediaType mt;
  mt.SetType(&MEDIATYPE_Audio);
  mt.SetSubtype(&MEDIASUBTYPE_PCM);
  mt.SetFormatType(&FORMAT_WaveFormatEx);
  mt.SetFormat(reinterpret_cast<const BYTE*>(&w), sizeof w);
  return mt;
}

QString streamName(IAMStreamSelect* s, LONG i, DWORD* flags = nullptr) {
  WCHAR* name = nullptr;
  AM_MEDIA_TYPE* mt = nullptr;
  if (FAILED(s->Info(i, &mt, flags, nullptr, nullptr, &name, nullptr, nullptr))) return QStringLiteral("<none>");
  const QString n = QString::fromUtf16(reinterpret_cast<const char16_t*>(name));
  CoTaskMemFree(name);
  if (mt) DeleteMediaType(mt);
  return n;
}

// Stops at the first index without a pin, so the size of the result is the number of input pins,
// the free one at the end included.
std::vector<QString> pinNames(IBaseFilter* f) {
  std::vector<QString> names;
  for (int i = 0;; ++i) {
    ComPtr<IPin> p = GetInputPin(f, i);
    if (!p) break;
    names.push_back(GetPinName(p.Get()));
  }
  return names;
}

// A graph of level sources, a switcher and the level renderer.
struct TSwitchGraph {
  ComPtr<IGraphBuilder> graph;
  ComPtr<IBaseFilter> switcher, renderer;
  // Not counted: the object lives as long as renderer holds its reference.
  TLevelRenderer* levels = nullptr;
  std::vector<ComPtr<IBaseFilter>> sources;

  // Adds the filters but connects nothing, because the tests connect the pins in different orders.
  // The switcher member keeps its own reference, so the caller may pass the pointer of a
  // temporary.
  TSwitchGraph(IBaseFilter* sw, bool oneSource) : switcher(sw) {
    RegisterGraphClasses();
    // EXPECT, since the ASSERT macros return from the function and cannot be used in a
    // constructor.
    EXPECT_EQ(CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IGraphBuilder::iid,
                               reinterpret_cast<void**>(graph.GetAddressOf())),
              S_OK);
    levels = new TLevelRenderer();
    renderer = QueryAs<IBaseFilter>(levels->GetNonDelegatingUnknown());
    graph->AddFilter(switcher.Get(), u"switcher");
    graph->AddFilter(renderer.Get(), u"renderer");
    if (oneSource) {
      sources.push_back(QueryAs<IBaseFilter>((new TLevelSource(2))->GetNonDelegatingUnknown()));
    } else {
      // Two one-stream sources: the second one's level is 2.
      sources.push_back(QueryAs<IBaseFilter>((new TLevelSource(1))->GetNonDelegatingUnknown()));
      sources.push_back(QueryAs<IBaseFilter>((new TLevelSource(1, 2))->GetNonDelegatingUnknown()));
    }
    for (auto& s : sources) graph->AddFilter(s.Get(), nullptr);
  }
  // The index k is an output pin of the single source, or else the number of the source. Stream 1
  // is thus output 1 of sources[0] or output 0 of sources[1].
  ComPtr<IPin> streamPin(int k) {
    return sources.size() == 1 ? GetOutputPin(sources[0].Get(), k) : GetOutputPin(sources[std::size_t(k)].Get(), 0);
  }
  // ConnectDirect puts no other filter in between, so the two pins have to agree on a type
  // themselves.
  HRESULT ConnectInput(int k, IPin* input) { return graph->ConnectDirect(streamPin(k).Get(), input, nullptr); }
  // Plays in real time, switches to stream index `to` once a few samples are rendered, and plays
  // to the end.
  HRESULT PlayAndSwitch(LONG to, HRESULT* enabled) {
    auto control = QueryAs<IMediaControl>(graph.Get());
    auto events = QueryAs<IMediaEvent>(graph.Get());
    if (FAILED(control->Run())) return E_FAIL;
    // One deadline covers both waits. If it passes in the first loop the switch is still tried,
    // but the second loop is not entered and the result is E_ABORT.
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // A sample lasts 100 ms and the medium has 12 of them, so a switch after five leaves enough of
    // the stream to see the new level.
    while (levels->Rendered().size() < 5 && std::chrono::steady_clock::now() < limit)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    *enabled = QueryAs<IAMStreamSelect>(switcher.Get())->Enable(to, AMSTREAMSELECTENABLE_ENABLE);
    HRESULT hr = E_ABORT;
    while (std::chrono::steady_clock::now() < limit) {
      LONG code;
      LONG_PTR a, b;
      // The wait is kept to 10 ms so that the deadline is looked at again even when no event
      // comes.
      if (events->GetEvent(&code, &a, &b, 10) != S_OK) continue;
      // Each event's parameters are released, whatever its code; the code itself is a plain number
      // and can still be compared afterwards.
      events->FreeEventParams(code, a, b);
      if (code == EC_COMPLETE) {
        hr = S_OK;
        break;
      }
    }
    // Stops on a timeout as well, so the graph no longer runs when the caller reads the rendered
    // samples.
    control->Stop();
    return hr;
  }
};

// Level 1, then only level 2 up to the stream's end.
void expectSwitched(const std::vector<TRendered>& r) {
  // Lists the samples for a failure message as level@start, with the start in units of 10 ms:
  // level 2 at 3'000'000 prints as "2@30".
  std::string seen;
  for (const TRendered& x : r) seen += std::to_string(x.level) + "@" + std::to_string(x.start / 100000) + " ";
  SCOPED_TRACE(seen);
  // Five samples come before the switch and at least one after it. The assertion also keeps
  // front() and back() away from an empty list.
  ASSERT_GE(r.size(), 6u);
  EXPECT_EQ(r.front().level, 1);
  EXPECT_EQ(r.back().level, 2);
  // Index of the first sample that is not level 1, hence the number of samples from the old
  // stream. With five of them, seven or eight of level 2 must follow to make 12 or 13 in all.
  std::size_t first2 = 0;
  while (first2 < r.size() && r[first2].level == 1) ++first2;
  // Starting at the change, this also catches a late sample of the old stream that slips in after
  // the new one.
  for (std::size_t i = first2; i < r.size(); ++i) EXPECT_EQ(r[i].level, 2) << "sample " << i;
  // The new stream goes on from where the graph was (its stamps start again at the seek), not
  // from its beginning, and runs to its end.
  const std::size_t after = r.size() - first2;
  // Had the new stream begun at its start, all 12 of its samples would follow the switch.
  EXPECT_LT(after, 12u);
  for (std::size_t i = first2; i < r.size(); ++i) EXPECT_EQ(r[i].start, REFERENCE_TIME(i - first2) * 1'000'000);
  // The whole medium: a sample under way at the switch may come again from the new stream.
  EXPECT_GE(first2 + after, 12u);
  // Twelve samples plus at most the one that was repeated.
  EXPECT_LE(first2 + after, 13u);
}

}  // namespace

TEST(StreamSwitcher, AudioTypesEachSwitcherPasses) {
  struct TCase {
    TBCMediaType mt;
    HRESULT copy, inPlace;
  };
  // Differs from the accepted first row in the major type alone, so that is what must get it
  // refused.
  TBCMediaType video = pcm(1, 2, 44100, 16);
  video.SetType(&MEDIATYPE_Video);
  TBCMediaType mp3 = pcm(0x55, 2, 44100, 16);
  const GUID mp3Subtype = FourCCGuid(0x55);
  mp3.SetSubtype(&mp3Subtype);
  // The rows come in contrasts. Six channels fail under tag 1 and pass under 0xFFFE; 3000 and 2000
  // Hz fail for the copy switcher only; 4 bits and a rate of 0 are refused by both, but with
  // different codes.
  const TCase cases[] = {
      {pcm(1, 2, 44100, 16), S_OK, S_OK},
      {pcm(1, 6, 48000, 16), VFW_E_INVALIDMEDIATYPE, VFW_E_INVALIDMEDIATYPE},
      {pcm(0xFFFE, 6, 48000, 24), S_OK, S_OK},
      {pcm(1, 2, 3000, 16), VFW_E_INVALIDMEDIATYPE, S_OK},
      {pcm(1, 2, 2000, 16), VFW_E_INVALIDMEDIATYPE, S_OK},
      {pcm(1, 2, 44100, 4), VFW_E_INVALIDMEDIATYPE, VFW_E_TYPE_NOT_ACCEPTED},
      {pcm(1, 2, 44100, 12), VFW_E_TYPE_NOT_ACCEPTED, VFW_E_TYPE_NOT_ACCEPTED},
      {pcm(3, 2, 48000, 32), S_OK, S_OK},
      {pcm(1, 2, 0, 16), VFW_E_INVALIDMEDIATYPE, VFW_E_TYPE_NOT_ACCEPTED},
      {video, VFW_E_TYPE_NOT_ACCEPTED, VFW_E_TYPE_NOT_ACCEPTED},
      {mp3, VFW_E_TYPE_NOT_ACCEPTED, VFW_E_TYPE_NOT_ACCEPTED},
  };
  for (const TCase& c : cases) {
    // Reads the format block of each row, which is why the type without one is tested after the
    // loop and not as a row.
    const auto* wf = reinterpret_cast<const WAVEFORMATEX*>(c.mt.pbFormat);
    SCOPED_TRACE(std::to_string(wf->wFormatTag) + " " + std::to_string(wf->nChannels) + "ch " +
                 std::to_string(wf->nSamplesPerSec) + " Hz " + std::to_string(wf->wBitsPerSample) + " bits");
    EXPECT_EQ(CheckSwitcherAudioType(&c.mt, true), c.copy);
    EXPECT_EQ(CheckSwitcherAudioType(&c.mt, false), c.inPlace);
  }
  // Loses the format block but keeps its type and subtype. The two switchers report this
  // differently, so the exact code is checked for each.
  TBCMediaType bare = pcm(1, 2, 44100, 16);
  bare.ResetFormatBuffer();
  EXPECT_EQ(CheckSwitcherAudioType(&bare, true), E_POINTER);
  EXPECT_EQ(CheckSwitcherAudioType(&bare, false), VFW_E_TYPE_NOT_ACCEPTED);
}

TEST(StreamSwitcher, UnstampedSamplesContinueFromTheLastStamp) {
  ComPtr<IBaseFilter> hold;
  // The filter is called directly, without a graph; hold takes the reference that keeps it alive.
  TStreamSwitcherFilter* f = TStreamSwitcherFilter::Create2();
  hold = QueryAs<IBaseFilter>(f->GetNonDelegatingUnknown());
  TBCMediaType mt = pcm(1, 2, 44100, 16);
  // Without a type the filter could not turn a byte count into a duration: 17640 bytes at 4 bytes
  // a frame are 4410 frames, or 100 ms at 44100 Hz.
  f->GetInputPin()->SetMediaType(&mt);
  ComPtr<IMemAllocator> a;
  a.Attach(TBCMemAllocator::CreateInstance());
  // Both samples are held at the same time, so at least two buffers are needed, or the second
  // GetBuffer would wait forever. Each buffer holds exactly 100 ms.
  ALLOCATOR_PROPERTIES want{3, 17640, 1, 0}, got{};
  a->SetProperties(&want, &got);
  // GetBuffer hands out samples only after the allocator is committed.
  a->Commit();
  ComPtr<IMediaSample> in, out;
  a->GetBuffer(in.GetAddressOf(), nullptr, nullptr, 0);
  a->GetBuffer(out.GetAddressOf(), nullptr, nullptr, 0);
  in->SetActualDataLength(17640);
  REFERENCE_TIME s = 0, e = 1'000'000;
  in->SetTime(&s, &e);
  ASSERT_EQ(f->Transform(in.Get(), out.Get()), S_OK);
  // Null pointers take the stamp off the sample, while its data and length stay the same.
  in->SetTime(nullptr, nullptr);
  ASSERT_EQ(f->Transform(in.Get(), out.Get()), S_OK);
  EXPECT_EQ(out->GetTime(&s, &e), S_OK);
  // The start is the end of the stamped sample, and the length of the data adds another 1'000'000
  // units.
  EXPECT_EQ(s, 1'000'000);
  EXPECT_EQ(e, 2'000'000);
  EXPECT_EQ(out->GetActualDataLength(), 17640);
  a->Decommit();
}

TEST(StreamSwitcher, CopySwitcherGrowsNamesAndSwitchesWhilePlaying) {
  for (const bool oneSource : {true, false}) {
    SCOPED_TRACE(oneSource ? "one two-output source" : "two sources");
    TSwitchGraph g(QueryAs<IBaseFilter>(TStreamSwitcherFilter::Create2()->GetNonDelegatingUnknown()).Get(), oneSource);
    // Inputs grow as they are connected, so the second one is looked up only after the first
    // connection is made.
    ASSERT_EQ(g.ConnectInput(0, GetInputPin(g.switcher.Get(), 0).Get()), S_OK);
    ASSERT_EQ(g.ConnectInput(1, GetInputPin(g.switcher.Get(), 1).Get()), S_OK);
    ASSERT_EQ(g.graph->ConnectDirect(GetOutputPin(g.switcher.Get(), 0).Get(), GetInputPin(g.renderer.Get(), 0).Get(), nullptr),
              S_OK);
    auto select = QueryAs<IAMStreamSelect>(g.switcher.Get());
    // Two connected inputs and the free one that was added after them.
    EXPECT_EQ(pinNames(g.switcher.Get()).size(), 3u);
    EXPECT_EQ(pinNames(g.switcher.Get()).back(), QStringLiteral("Audio Channel 3"));
    DWORD count = 0, flags = 0;
    select->Count(&count);
    // Only the connected inputs count as streams, so index 2 below is a pin but not a stream.
    EXPECT_EQ(count, 2u);
    EXPECT_EQ(streamName(select.Get(), 0, &flags), oneSource ? QStringLiteral("movie.mkv / Audio 1") : QStringLiteral("movie.mkv"));
    // Behind two sources the idle input holds its upstream thread; behind one splitter it refuses.
    EXPECT_EQ(flags, DWORD(AMSTREAMSELECTINFO_EXCLUSIVE));
    // Called for the flags alone; the name is not needed.
    streamName(select.Get(), 1, &flags);
    EXPECT_EQ(flags, 0u);
    EXPECT_EQ(streamName(select.Get(), 2), QStringLiteral("<none>"));
    // The index is valid here, so it is the missing enable flag that is refused; the next line has
    // the flag but an index past the end.
    EXPECT_EQ(select->Enable(0, 0), E_NOTIMPL);
    EXPECT_EQ(select->Enable(5, AMSTREAMSELECTENABLE_ENABLE), E_INVALIDARG);
    // Starts as a failure, so a run that ends before the switch cannot pass for a successful one.
    HRESULT enabled = E_FAIL;
    ASSERT_EQ(g.PlayAndSwitch(1, &enabled), S_OK);
    EXPECT_EQ(enabled, S_OK);
    expectSwitched(g.levels->Rendered());
    // The exclusive flag has moved to the stream that was switched to.
    streamName(select.Get(), 1, &flags);
    EXPECT_EQ(flags, DWORD(AMSTREAMSELECTINFO_EXCLUSIVE));
  }
}

// The in-place switcher seeks the graph through its master input only: it switches the streams
// of one splitter, which seeks all its pins together.
TEST(StreamSwitcher, InPlaceSwitcherSwitchesOnlyOnceStreamingAndStopsGrowingAt100) {
  {
    auto* sw = new TSwitcherInPlaceFilter();
    TSwitchGraph g(QueryAs<IBaseFilter>(sw->GetNonDelegatingUnknown()).Get(), true);
    ASSERT_EQ(g.ConnectInput(0, GetInputPin(g.switcher.Get(), 0).Get()), S_OK);
    // Here the output is connected before the second input, so that input joins a switcher whose
    // output is already in use.
    ASSERT_EQ(g.graph->ConnectDirect(GetOutputPin(g.switcher.Get(), 0).Get(), GetInputPin(g.renderer.Get(), 0).Get(), nullptr),
              S_OK);
    ASSERT_EQ(g.ConnectInput(1, GetInputPin(g.switcher.Get(), 1).Get()), S_OK);
    EXPECT_EQ(pinNames(g.switcher.Get()), (std::vector<QString>{QStringLiteral("movie.mkv / Audio 1"),
                                                                  QStringLiteral("movie.mkv / Audio 2"), QStringLiteral("Audio In 3")}));
    auto select = QueryAs<IAMStreamSelect>(g.switcher.Get());
    DWORD count = 0;
    select->Count(&count);
    EXPECT_EQ(count, 2u);
    // Stream 1 is already listed at this point, so the refusal comes from the graph not running
    // and not from the index.
    EXPECT_EQ(select->Enable(1, AMSTREAMSELECTENABLE_ENABLE), E_INVALIDARG) << "before streaming";
    HRESULT enabled = E_FAIL;
    EXPECT_EQ(g.PlayAndSwitch(1, &enabled), S_OK);
    EXPECT_EQ(enabled, S_OK);
    expectSwitched(g.levels->Rendered());
  }
  // The master and 99 extra inputs connect; the 100th extra input does not.
  auto* sw = new TSwitcherInPlaceFilter();
  ComPtr<IBaseFilter> hold = QueryAs<IBaseFilter>(sw->GetNonDelegatingUnknown());
  // One output for each of the 100 connections that succeed and one for the connection that must
  // fail.
  ComPtr<IBaseFilter> many = QueryAs<IBaseFilter>((new TLevelSource(101))->GetNonDelegatingUnknown());
  ComPtr<IGraphBuilder> graph;
  CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IGraphBuilder::iid, reinterpret_cast<void**>(graph.GetAddressOf()));
  graph->AddFilter(hold.Get(), u"switcher");
  graph->AddFilter(many.Get(), u"levels");
  // Looks up the free input in every round, since each connection uses one up and adds the next.
  // Round 0 takes the master, rounds 1 to 99 the extra inputs.
  for (int k = 0; k < 100; ++k)
    ASSERT_EQ(graph->ConnectDirect(GetOutputPin(many.Get(), k).Get(), GetUnconnectedPin(PINDIR_INPUT, hold.Get()).Get(), nullptr), S_OK) << k;
  // A free pin is still there after 100 connections and has its name, so the failure below is a
  // refusal and not a missing pin.
  ComPtr<IPin> last = GetUnconnectedPin(PINDIR_INPUT, hold.Get());
  EXPECT_EQ(GetPinName(last.Get()), QStringLiteral("Audio In 101"));
  EXPECT_FALSE(SUCCEEDED(graph->ConnectDirect(GetOutputPin(many.Get(), 100).Get(), last.Get(), nullptr)));
}
