// The candidate list of a list-only call under one setting change each: the entries that must
// appear (name, class id, merit) and those that must not.
#include <functional>
#include "pipeline/extfilters/ExtFilterEntries.h"
#include "pipeline/factory/BuiltInClassIds.h"
#include "pipeline/policy/tests/PolicyTestSupport.h"
#include "platform/dshow/MediaGuids.h"

namespace {

const GUID kLAVSplitter = "{171252A0-8820-4AFE-9DF8-5C92B2D66B04}"_guid;
const GUID kLAVVideo = "{EE30215D-164F-4A92-A4EB-9D4C13390F9F}"_guid;
const GUID kLAVAudio = "{E8E73B6B-4CB3-44A4-BE99-4F7BCB96E491}"_guid;
const GUID kMorgan = "{D3CD7858-971A-4838-ACEC-40CA5D529DC8}"_guid;
const GUID kAC3Ext = "{7E2E0DC1-31FD-11D2-9C21-00104B3801F6}"_guid;
const GUID kMpeg2Dec = "{39F498AF-1A09-4275-B193-673B0BA3D478}"_guid;
// Joined to the expected names below, because Count compares a non-empty name in full.
const QString P = QStringLiteral("Zuv");

// One setting change and its expected result. The row is applied to a cleared option area, then
// one list-only call is checked against both entry lists.
struct TCase {
  const char* what;
  std::vector<std::pair<QString, int>> stored;
  // Runs after the globals and the window fields are reset and just before the call; null when the
  // stored values are enough.
  std::function<void(TGraphWindow&)> setup;
  // List passes ten times this number as the detail type, so 4 goes in with 40.
  int fileType = 4;
  QString file;
  bool dvd = false;
  std::vector<TEntry> present;
  // Absent means absent at this exact merit. In the AVI row the program stream splitter must be
  // there at Reg(0x600000) and must not be there at Forced(0), so the pair pins down which merit
  // was chosen.
  std::vector<TEntry> absent;
};

const std::vector<TCase>& cases() {
  static const std::vector<TCase> table = {
      {"defaults pick the own filters",
       {},
       nullptr,
       4,
       {},
       false,
       {{P + " Video Codec", CLSID_ZuvVideoCodec, Forced(10)},
        {P + " Video Codec(low merit)", CLSID_ZuvVideoCodec, LowMerit},
        {P + " Audio Codec", CLSID_ZuvAudioCodec, Forced(10)},
        {"NULL Audio Codec", CLSID_NullAudioRenderer, LowMerit},
        {P + " MOV/MP4 Splitter", CLSID_SplitterMOV, Forced(0)},
        {P + " MPEG2(PS) Splitter", CLSID_SplitterMPEGPS, Reg(0x600000)},
        {P + " MPEG2(TS) Splitter", CLSID_SplitterMPEGTS, Reg(0x600000)},
        {P + " MKV Splitter", CLSID_SplitterMKV, Forced(0)},
        {P + " MP3 Splitter", CLSID_SplitterMPEGAudio, Forced(1)},
        {P + " AAC Splitter", CLSID_SplitterAAC, LowMerit + 10},
        {{}, CLSID_DSoundRender, Forced(1)},
        {{}, CLSID_VideoMixingRenderer9, Forced(10)},
        {{}, CLSID_VideoRenderer, Forced(8)},
        {P + " Caption Renderer", CLSID_CaptionRenderFilter, Forced(0)},
        {P + " Stream Switcher(Copy Transform)", CLSID_StreamSwitcherCopy, Forced(10)},
        {{}, kMorgan, Reg(0x200000)}},
       {{"Zuv Built-in LAV Video Codec", kLAVVideo, Forced(10)},
        {"Zuv Built-in LAV Audio Codec", kLAVAudio, Forced(10)},
        {P + " AVI Splitter", CLSID_SplitterAVI, LowMerit}}},
      {"stored LAV choices keep their meaning",
       {{"UseVideoCodecKind", 0}, {"UseAudioCodecKind", 0}, {"MPEG4Splitter", 0}, {"ExtMP3Splitter", 0}},
       nullptr,
       4,
       {},
       false,
       {{"Zuv Built-in LAV Video Codec", kLAVVideo, Forced(10)},
        {"Zuv Built-in LAV Audio Codec", kLAVAudio, Forced(10)},
        {"Zuv Built-in LAV Splitter", kLAVSplitter, Forced(0)}},
       {{P + " Video Codec", CLSID_ZuvVideoCodec, Forced(10)}, {P + " MOV/MP4 Splitter", CLSID_SplitterMOV, Forced(0)}}},
      {"UseSmartConnect on with the own renderer",
       {{"AudioUseSelfRender", 1}},
       nullptr,
       4,
       {},
       false,
       {{P + " DirectSound Renderer", CLSID_CrossfadingDirectSoundRenderer, Forced(2)}, {{}, CLSID_DSoundRender, Forced(1)}},
       {}},
      {"UseCodecMode 0 turns ext/low into low merit",
       {{"UseCodecMode", 0}},
       nullptr,
       4,
       {},
       false,
       {{"Pellard MPEG Video Deocder for MPEG2(low merit)", kMpeg2Dec, LowMerit},
        {P + " AVI<->AC3/DTS Transform(low merit)", CLSID_AVI2DTSTransform, LowMerit},
        {P + " Video Codec(low merit)", CLSID_ZuvVideoCodec, LowMerit}},
       {{P + " Video Codec", CLSID_ZuvVideoCodec, Forced(10)},
        {"Pellard MPEG Video Deocder for MPEG2", kMpeg2Dec, LowMerit + 1},
        {"Zuv Built-in LAV Video Codec", kLAVVideo, Forced(10)}}},
      {"an unrecognised container forces four families",
       {},
       nullptr,
       0,
       {},
       false,
       {{P + " MPEG2(PS) Splitter", CLSID_SplitterMPEGPS, Forced(0)},
        {P + " MPEG2(TS) Splitter", CLSID_SplitterMPEGTS, Forced(0)},
        {P + " MOV/MP4 Splitter", CLSID_SplitterMOV, Forced(0)},
        {P + " OGG/OGM Splitter", CLSID_SplitterOgg, Forced(0)},
        {P + " AVI Splitter", CLSID_SplitterAVI, LowMerit},
        {"Zuv Built-in LAV Splitter", kLAVSplitter, Reg(0x600000) + 1}},
       {}},
      {"an AVI file keeps the other families ordinary",
       {},
       nullptr,
       6,
       {},
       false,
       {{P + " MPEG2(PS) Splitter", CLSID_SplitterMPEGPS, Reg(0x600000)},
        {P + " MOV/MP4 Splitter", CLSID_SplitterMOV, Reg(0x600000)},
        {P + " OGG/OGM Splitter", CLSID_SplitterOgg, Reg(0x600000)},
        {P + " AVI Splitter", CLSID_SplitterAVI, LowMerit}},
       {{P + " MPEG2(PS) Splitter", CLSID_SplitterMPEGPS, Forced(0)}}},
      {"AudioStreamSelector 3",
       {{"AudioStreamSelector", 3}},
       nullptr,
       4,
       {},
       false,
       {{"Morgan Stream Switcher", kMorgan, Forced(10)},
        {P + " Stream Switcher(Copy Transform)", CLSID_StreamSwitcherCopy, Forced(9)}},
       {{{}, kMorgan, Reg(0x200000)}, {P + " Stream Switcher(Copy Transform)", CLSID_StreamSwitcherCopy, Forced(10)}}},
      {"CaptionCCToSub 2 with the VMR-9",
       {},
       [](TGraphWindow&) { CaptionCCToSub = 2; },
       4,
       {},
       false,
       {{{}, CLSID_Line21Decoder, Forced(1)}},
       {{{}, CLSID_Line21Decoder2, Forced(1)}}},
      {"CaptionCCToSub 2 with device 2",
       {{"VideoRenderDevice", 2}},
       [](TGraphWindow&) { CaptionCCToSub = 2; },
       4,
       {},
       false,
       {{{}, CLSID_Line21Decoder2, Forced(1)}, {{}, CLSID_VideoMixingRenderer, Forced(10)}},
       {{{}, CLSID_Line21Decoder, Forced(1)}}},
      {"a capture graph",
       {},
       [](TGraphWindow& w) {
         // Setting 1 alone brings the closed caption renderer at Forced(210), as the row for own
         // captions expects. Set here too, it shows that the capture graph is what keeps the
         // renderer out.
         CaptionCCToSub = 1;
         // A non-null capture builder is what marks this row; the loop below also uses it to
         // decide whether to check FUse_CC.
         w.FWDMGraphBuilder = w.FMediaGraphBuilder;
       },
       4,
       {},
       false,
       {{P + " Video Codec(low merit)", CLSID_ZuvVideoCodec, LowMerit}, {P + " Audio Codec", CLSID_ZuvAudioCodec, Forced(10)}},
       {{P + " Video Codec", CLSID_ZuvVideoCodec, Forced(10)},
        {P + " Closed Caption Renderer", CLSID_CCRendererFilter, Forced(210)}}},
      {"own closed captions",
       {},
       [](TGraphWindow&) { CaptionCCToSub = 1; },
       4,
       {},
       false,
       {{P + " Closed Caption Renderer", CLSID_CCRendererFilter, Forced(210)}},
       {}},
      {"a DVD call",
       {},
       nullptr,
       0,
       {},
       true,
       {{P + " Built-in LAV Video Codec for DVD", kLAVVideo, Forced(100)},
        {P + " Built-in LAV Audio Codec for DVD", kLAVAudio, Forced(100)}},
       {{P + " Video Codec", CLSID_ZuvVideoCodec, Forced(10)}, {{}, CLSID_CMpegVideoCodec, Forced(0)}}},
      {"ExternalDecoderMode 3",
       {},
       [](TGraphWindow& w) { w.ExternalDecoderMode = 3; },
       4,
       {},
       false,
       {{{}, "{8ACD52ED-9C2D-4008-9129-DCE955D86065}"_guid, Forced(0)},
        {{}, "{9BC1B781-85E3-11D2-98D0-0080C84E9C39}"_guid, Forced(0)},
        {{}, "{284DC28A-4A7D-442C-BC2E-D7480556E4D8}"_guid, Forced(0)}},
       {{"Pellard MPEG Video Deocder for MPEG2", kMpeg2Dec, LowMerit + 1}}},
      {"ExternalDecoderMode 4",
       {},
       [](TGraphWindow& w) { w.ExternalDecoderMode = 4; },
       4,
       {},
       false,
       {{{}, "{0246CA20-776D-11D2-8010-00104B9B8592}"_guid, Forced(0)}, {{}, kAC3Ext, Forced(0)}},
       {{{}, "{8ACD52ED-9C2D-4008-9129-DCE955D86065}"_guid, Forced(0)}}},
      {"a BUGS:// address forces Ogg",
       {},
       nullptr,
       6,
       QStringLiteral("bugs://radio/x"),
       false,
       {{P + " OGG/OGM Splitter", CLSID_SplitterOgg, Forced(0)}},
       {}},
      {"a .spx file gets no Ogg library splitter",
       {},
       nullptr,
       5,
       QStringLiteral("/music/a.spx"),
       false,
       {},
       {{P + " OGG Splitter(BASS)", CLSID_MP3SourceOGG, Forced(1)}}},
      {"a .ogg file gets it",
       {},
       nullptr,
       5,
       QStringLiteral("/music/a.ogg"),
       false,
       {{P + " OGG Splitter(BASS)", CLSID_MP3SourceOGG, Forced(1)}},
       {}},
      {"ExtAACSplitter 3 adds no AAC splitter",
       {{"ExtAACSplitter", 3}},
       nullptr,
       4,
       {},
       false,
       {},
       {{P + " AAC Splitter", CLSID_SplitterAAC, LowMerit + 10}}},
  };
  return table;
}

struct CandidateListTest : PolicyTest {
  void SetUp() override {
    PolicyTest::SetUp();
    window.FMediaGraphBuilder = graph;
  }
};

TEST_F(CandidateListTest, EachSettingShapesTheList) {
  // The rows share one fixture and one store, so whatever a row changes has to be undone before
  // the next one.
  for (const TCase& k : cases()) {
    SCOPED_TRACE(k.what);
    {
      TStoreKeyBlock key(OptionAreaPath());
      ASSERT_TRUE(key.Open());
      // Names are gathered before deleting, so the enumeration does not run over a list that is
      // shrinking.
      QStringList names;
      SettingsStore->GetValueNames(names);
      // Without this a value would leak into later rows: UseCodecMode 0 from its own row would
      // still hold in the rows after it and lower their codecs.
      for (const QString& n : names) SettingsStore->DeleteValue(n);
      for (const auto& [name, value] : k.stored) SettingsStore->WriteInteger(name, value);
    }
    // Clearing the option area does not touch these, since the setup functions write them
    // directly. They go back before setup runs, so a row without one sees the plain state.
    CaptionCCToSub = 0;
    window.ExternalDecoderMode = 0;
    window.FWDMGraphBuilder.Reset();
    if (k.setup) k.setup(window);
    auto b = List(k.fileType, k.file, k.dvd);
    // One match is enough here; an entry may be offered more than once at the same merit.
    for (const TEntry& e : k.present)
      EXPECT_GE(Count(*b, e), 1) << "missing " << e.name.toStdString() << " " << GuidToString(e.clsid).toStdString()
                                 << " " << e.merit;
    for (const TEntry& e : k.absent)
      EXPECT_EQ(Count(*b, e), 0) << "unexpected " << e.name.toStdString() << " " << GuidToString(e.clsid).toStdString();
    // Checked in the capture row alone, where the call must also have turned captions off in the
    // builder.
    if (k.setup && window.FWDMGraphBuilder) EXPECT_FALSE(b->FUse_CC);
  }
}

// The table expects the own renderer at Forced(2) when smart connect is on. Here it must take the
// merit the builder reports, and the system's renderer must not be offered at Forced(1).
TEST_F(CandidateListTest, SmartConnectOffUsesTheBuildersRendererMerit) {
  UseSmartConnect = false;
  Store(QStringLiteral("AudioUseSelfRender"), 1);
  auto b = List();
  EXPECT_EQ(Count(*b, {P + " DirectSound Renderer", CLSID_CrossfadingDirectSoundRenderer, b->MaxARMerit()}), 1);
  EXPECT_EQ(Count(*b, {{}, CLSID_DSoundRender, Forced(1)}), 0);
  // A global outlives the fixture, so it goes back on for the tests that follow.
  UseSmartConnect = true;
}

// Entries of the user's external list, written as the options dialog writes them.
void writeExternal(int index, const GUID& clsid, DWORD mask, const QString& path) {
  TFakeFilter f;
  f.ftype = ftEXTERNAL;
  f.clsid = clsid;
  f.name = QStringLiteral("External %1").arg(index);
  f.path = path;
  f.dwMerit = mask;
  f.guids.AddArray({MEDIATYPE_Audio, GUID_NULL});
  TStoreKeyBlock key(IdentityKeyPath() + u'\\' + ExtFilterListKey + u'\\' + QString::asprintf("%.5d", index));
  // A failed ASSERT leaves this helper alone and not the calling test, which goes on with the
  // entry missing.
  ASSERT_TRUE(key.Open());
  WriteExtFilterEntry(f, SettingsStore.get());
}

// Entry 0 has the mask 0x80 and is the program stream choice; entries 1 and 2 share 0x20 and are
// the first and second AC-3 choice. An option picks by position among entries of the same kind, so
// ExtCodecAC3 1 means External 1 although that is the second entry stored.
TEST_F(CandidateListTest, ExternalEntriesAreChosenByKindAndPosition) {
  writeExternal(0, "{11111111-0000-0000-0000-000000000001}"_guid, 0x80, QStringLiteral("/opt/filters/ps.ax"));
  writeExternal(1, kAC3Ext, 0x20, QStringLiteral("/opt/filters/ac3.ax"));
  // Same kind as entry 1 but with a relative path, so picking it must yield no candidate.
  writeExternal(2, "{11111111-0000-0000-0000-000000000003}"_guid, 0x20, QStringLiteral("relative/ac3.ax"));
  Store(QStringLiteral("MPEG2SeekFix"), 4);  // the first program-stream entry
  Store(QStringLiteral("ExtCodecAC3"), 1);   // the first AC-3 entry
  {
    auto b = List(7);
    EXPECT_EQ(Count(*b, {QStringLiteral("External 0"), "{11111111-0000-0000-0000-000000000001}"_guid, Forced(0)}), 1);
    EXPECT_EQ(Count(*b, {QStringLiteral("External 1"), kAC3Ext, Forced(0)}), 1);
    // That AC-3 decoder brings the AVI transform a second time.
    EXPECT_EQ(Count(*b, {P + " AVI<->AC3/DTS Transform", CLSID_AVI2DTSTransform, Forced(1)}), 1);
    // The merit tells the two transforms apart: this one has a registered merit, while the extra
    // one above is forced.
    EXPECT_EQ(Count(*b, {P + " AVI<->AC3/DTS Transform", CLSID_AVI2DTSTransform, Reg(0x680000) + 1}), 1);
  }
  // The second program-stream entry does not exist: no program-stream splitter at all; a module
  // named by a relative path is never offered.
  Store(QStringLiteral("MPEG2SeekFix"), 5);
  // The second entry with mask 0x20 is External 2, the one with the relative path.
  Store(QStringLiteral("ExtCodecAC3"), 2);
  auto b = List(7);
  // The candidates are walked directly because Count needs an exact merit, and these must be
  // missing at any merit.
  for (const TBaseGraphFilter* c : b->Candidates()) {
    EXPECT_NE(c->FClsID, "{11111111-0000-0000-0000-000000000001}"_guid);
    EXPECT_NE(c->FClsID, "{11111111-0000-0000-0000-000000000003}"_guid);
    EXPECT_NE(c->FFilterName, P + " MPEG2(PS) Splitter");
  }
}

// Checks a side effect of the call: the external mode is written back to the stored decoder
// options, which are read here from the store.
TEST_F(CandidateListTest, StoredDvdDecoderOptionsFollowTheExternalMode) {
  window.ExternalDecoderMode = 1;
  List();
  TStoreKeyBlock key(OptionAreaPath());
  ASSERT_TRUE(key.Open());
  // The fallback is the opposite of the expected value, so a value that was never stored fails the
  // check.
  EXPECT_TRUE(ReadOptionBool(QStringLiteral("CodecA52"), false));
  key.Close();
  window.ExternalDecoderMode = 2;
  List();
  TStoreKeyBlock again(OptionAreaPath());
  EXPECT_FALSE(ReadOptionBool(QStringLiteral("CodecMPG2"), true));
}

}  // namespace
