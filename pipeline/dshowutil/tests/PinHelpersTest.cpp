/*
 * Checks the pin and filter lookup helpers, the interface search along connections and the
 * TDSPinList container against fake filters wired together in memory. Chain links four fakes in
 * SetUp and leaves the splitter's second output open, so one fixture offers both linked and open
 * pins. Expected pins and filters are compared by address, so a helper must return that very
 * object and not an equal one. Tests that need another shape, such as two inputs or a loop, build
 * their own filters.
 */
#include <gtest/gtest.h>

#include "pipeline/dshowutil/PinHelpers.h"
#include "pipeline/dshowutil/tests/FakeFilters.h"
#include "platform/dshow/MediaGuids.h"

namespace {
using fake::Filter;
using fake::Link;

const GUID kDecoderClass = "{3C1B2E10-7A55-4F0E-9D22-1B7C0E000001}"_guid;

// source -> splitter (two outputs) -> decoder -> renderer
struct Chain : ::testing::Test {
  Filter source{QStringLiteral("source")};
  Filter splitter{QStringLiteral("splitter")};
  // The other three fakes are built without a class id, which is what makes the lookup on source
  // end in GUID_NULL.
  Filter decoder{QStringLiteral("decoder"), kDecoderClass};
  Filter renderer{QStringLiteral("renderer")};
  fake::Graph graph;
  void SetUp() override {
    source.AddPin(PINDIR_OUTPUT, QStringLiteral("Output"));
    splitter.AddPin(PINDIR_INPUT, QStringLiteral("Input"));
    splitter.AddPin(PINDIR_OUTPUT, QStringLiteral("Video"));
    splitter.AddPin(PINDIR_OUTPUT, QStringLiteral("Audio"));
    decoder.AddPin(PINDIR_INPUT);
    decoder.AddPin(PINDIR_OUTPUT);
    renderer.AddPin(PINDIR_INPUT);
    Link(source.Out(), splitter.In());
    // Out(0) is Video, the first output added. Out(1), Audio, must stay open here, because the
    // open-pin and counting expectations rely on it.
    Link(splitter.Out(0), decoder.In());
    Link(decoder.Out(), renderer.In());
  }
};

TEST_F(Chain, PinsAndTheirFilters) {
  EXPECT_EQ(GetFilterFromPin(decoder.In()).Get(), &decoder);
  EXPECT_EQ(GetFilterFromPin(nullptr), nullptr);
  EXPECT_EQ(GetPinFilterClassID(decoder.Out()), kDecoderClass);
  EXPECT_EQ(GetFilterClassID(&source), GUID_NULL);  // GetClassID fails
  EXPECT_EQ(GetFilterClassID(nullptr), GUID_NULL);
  EXPECT_EQ(GetConnectedPin(nullptr, decoder.In()).Get(), splitter.Out(0));
  EXPECT_EQ(GetConnectedPin(nullptr, splitter.Out(1)), nullptr);
  EXPECT_EQ(GetPinName(splitter.Out(1)), QStringLiteral("Audio"));
  EXPECT_EQ(GetPinName(nullptr), QString());
}

TEST_F(Chain, PinsByDirectionAndConnection) {
  EXPECT_EQ(FindPinByDirection(&splitter, PINDIR_OUTPUT).Get(), splitter.Out(0));
  EXPECT_EQ(GetOutputPin(&splitter, 1).Get(), splitter.Out(1));
  // Indexes count from 0 within one direction: the decoder has a single output, so index 1 is past
  // the end and gives null.
  EXPECT_EQ(GetPinByDirection(PINDIR_OUTPUT, 1, &decoder), nullptr);
  EXPECT_EQ(GetInputPin(&source, 0), nullptr);
  EXPECT_EQ(GetUnconnectedPin(PINDIR_OUTPUT, &splitter).Get(), splitter.Out(1));
  EXPECT_EQ(GetUnconnectedPin(PINDIR_INPUT, &splitter), nullptr);
  EXPECT_EQ(GetConnectedPinByDirection(PINDIR_OUTPUT, &splitter).Get(), splitter.Out(0));
  EXPECT_EQ(CountConnectedPins(PINDIR_OUTPUT, &splitter), 1);
  EXPECT_EQ(CountConnectedPins(PINDIR_OUTPUT, nullptr), 0);

  int in, out, cin, cout;
  EXPECT_EQ(CountFilterPins(&splitter, in, out, cin, cout), 3);
  EXPECT_EQ(in, 1);
  EXPECT_EQ(out, 2);
  EXPECT_EQ(cin, 1);
  EXPECT_EQ(cout, 1);
  // A null filter must still write the four counters. They hold 1, 2, 1 and 1 from the call above,
  // so a sum of 0 shows that they were reset.
  EXPECT_EQ(CountFilterPins(nullptr, in, out, cin, cout), 0);
  EXPECT_EQ(in + out + cin + cout, 0);

  EXPECT_TRUE(HasMultiplePins(&splitter, false));
  // With true, open pins are left out. One input and one output are linked at this point, so the
  // false answer also shows that the two directions are not added together.
  EXPECT_FALSE(HasMultiplePins(&splitter, true));
  Link(splitter.Out(1), renderer.AddPin(PINDIR_INPUT));
  EXPECT_TRUE(HasMultiplePins(&splitter, true));
}

TEST_F(Chain, UpstreamAndNeighbours) {
  EXPECT_EQ(GetUpstreamPin(&decoder).Get(), splitter.Out(0));
  EXPECT_EQ(GetUpstreamFilter(&decoder).Get(), &splitter);
  // Given an explicit pin, the helper returns that pin's peer whatever its direction: the
  // decoder's output leads to the renderer's input.
  EXPECT_EQ(GetUpstreamPin(&decoder, decoder.Out()).Get(), renderer.In());
  EXPECT_EQ(GetPrevFilter(&graph, &decoder).Get(), &splitter);
  EXPECT_EQ(GetNextFilter(&graph, &decoder).Get(), &renderer);
  EXPECT_EQ(GetPrevFilter(nullptr, &decoder), nullptr);
  EXPECT_EQ(GetNextFilter(&graph, &renderer), nullptr);
}

TEST(PinHelpers, PrevFilterLooksOnlyAtTheFirstInput) {
  Filter mixer(QStringLiteral("mixer")), up(QStringLiteral("up"));
  mixer.AddPin(PINDIR_INPUT);
  mixer.AddPin(PINDIR_INPUT);
  up.AddPin(PINDIR_OUTPUT);
  // The first input stays open and the second is linked, which is the case where the two searches
  // give different answers.
  Link(up.Out(), mixer.In(1));
  fake::Graph graph;
  EXPECT_EQ(GetPrevFilter(&graph, &mixer), nullptr);
  // The upstream search, in contrast, takes the first input that is connected.
  EXPECT_EQ(GetUpstreamFilter(&mixer).Get(), &up);
}

// An input pin sends the search upstream and an output pin sends it downstream. From the
// renderer's input it passes the decoder and the splitter before the source answers for the id put
// in its extra set.
TEST_F(Chain, FindInterfaceThroughPinWalksInThePinsDirection) {
  const GUID wanted = "{3C1B2E10-7A55-4F0E-9D22-1B7C0E0000AA}"_guid;
  source.extra.insert(wanted);
  ComPtr<IUnknown> found;
  EXPECT_EQ(FindInterfaceThroughPin(renderer.In(), wanted, reinterpret_cast<void**>(found.ReleaseAndGetAddressOf())),
            S_OK);
  // The cast goes through IBaseFilter to name one particular IUnknown base, since the comparison
  // is by address.
  EXPECT_EQ(found.Get(), static_cast<IUnknown*>(static_cast<IBaseFilter*>(&source)));

  // Downstream from the source: nobody answers; the last refusal is returned.
  EXPECT_EQ(FindInterfaceThroughPin(source.Out(), wanted, reinterpret_cast<void**>(found.ReleaseAndGetAddressOf())),
            E_NOINTERFACE);
  EXPECT_EQ(found, nullptr);
  // Audio has no peer, so there is nothing to walk to; the source, which would answer, lies in the
  // other direction.
  EXPECT_EQ(FindInterfaceThroughPin(splitter.Out(1), wanted, reinterpret_cast<void**>(found.ReleaseAndGetAddressOf())),
            E_NOINTERFACE);
}

// Both filters are linked in a ring and neither answers for the id, so the walk comes back to
// where it began. It has to notice this and return the refusal; otherwise the test would not
// finish.
TEST(PinHelpers, FindInterfaceThroughPinSurvivesACycle) {
  Filter a(QStringLiteral("a")), b(QStringLiteral("b"));
  a.AddPin(PINDIR_INPUT);
  a.AddPin(PINDIR_OUTPUT);
  b.AddPin(PINDIR_INPUT);
  b.AddPin(PINDIR_OUTPUT);
  Link(a.Out(), b.In());
  Link(b.Out(), a.In());
  ComPtr<IUnknown> found;
  EXPECT_EQ(FindInterfaceThroughPin(a.In(), "{3C1B2E10-7A55-4F0E-9D22-1B7C0E0000AB}"_guid,
                                    reinterpret_cast<void**>(found.ReleaseAndGetAddressOf())),
            E_NOINTERFACE);
}

TEST_F(Chain, PinList) {
  TDSPinList list(&splitter);
  ASSERT_EQ(list.Count(), 3);
  EXPECT_EQ(list.First().Get(), splitter.In());
  EXPECT_EQ(list.Last().Get(), splitter.Out(1));
  // The list keeps the order in which the pins were added: Input 0, Video 1, Audio 2. Index 3 is
  // therefore the first one out of range.
  EXPECT_EQ(list.IndexOf(splitter.Out(0)), 1);
  EXPECT_EQ(list.GetPin(3), nullptr);

  PIN_INFO info;
  ASSERT_TRUE(list.GetPinInfo(2, info));
  EXPECT_EQ(info.pFilter, &splitter);
  EXPECT_EQ(info.dir, PINDIR_OUTPUT);
  // PIN_INFO carries a counted reference to the filter, as with QueryPinInfo, so a successful call
  // obliges the caller to release it.
  info.pFilter->Release();
  EXPECT_FALSE(list.GetPinInfo(9, info));

  // Remove returns the index the pin had, and the later pins move down by one.
  EXPECT_EQ(list.Remove(splitter.In()), 0);
  EXPECT_EQ(list.Count(), 2);
  list.Insert(0, decoder.In());
  EXPECT_EQ(list.First().Get(), decoder.In());

  // Assign replaces the contents: three pins before, then just the renderer's one. Update does not
  // clear first, so the same pin is then listed twice.
  list.Assign(&renderer);
  EXPECT_EQ(list.Count(), 1);
  EXPECT_EQ(list.Filter(), &renderer);
  list.Update();  // appends again
  EXPECT_EQ(list.Count(), 2);
}

// The list takes references while it lives and gives them back in its destructor; the inner scope
// ends it before the counts are read.
TEST(PinHelpers, PinListHoldsReferences) {
  Filter f(QStringLiteral("f"));
  f.AddPin(PINDIR_INPUT);
  {
    TDSPinList list(&f);
    EXPECT_GT(f.In()->refs, 0);
  }
  EXPECT_EQ(f.In()->refs, 0);
  EXPECT_EQ(f.refs, 0);
}

}  // namespace
