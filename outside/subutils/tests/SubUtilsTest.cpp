// The subtitle library through the model, as the player uses it: ASS scripts from files and
// streams, Blu-ray pictures from ".sup" files, what it refuses, and damaged input.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include "SupWriter.h"
#include "demux/common/CaptionPosts.h"
#include "outside/subutils/SubUtilsModule.h"
#include "subtitles/CaptionRendering.h"
#include "subtitles/SmiAnalysis.h"
#include "subtitles/SubtitleMediaTypes.h"

namespace {

// Ends after the events' Format line, so a test can append Dialogue lines to make a file, or pass
// it alone as the header of a stream.
const char* kHeader =
    "[Script Info]\nScriptType: v4.00+\nPlayResX: 640\nPlayResY: 360\n\n[V4+ Styles]\n"
    "Format: Name, Fontname, Fontsize, PrimaryColour, SecondaryColour, OutlineColour, BackColour, Bold, Italic, "
    "Underline, StrikeOut, ScaleX, ScaleY, Spacing, Angle, BorderStyle, Outline, Shadow, Alignment, MarginL, MarginR, "
    "MarginV, Encoding\nStyle: Default,DejaVu Sans,30,&H00FFFFFF,&H00FFFFFF,&H00000000,&H00000000,0,0,0,0,100,100,0,"
    "0,1,2,0,2,10,10,10,1\n\n[Events]\nFormat: Layer, Start, End, Style, Name, MarginL, MarginR, MarginV, Effect, Text\n";

class SubUtils : public ::testing::Test {
 protected:
  // The model finds the library's entry points in the registered module, so this must come before
  // the first load.
  void SetUp() override { RegisterSubUtilsModule(); }
  QString write(const QString& name, const QByteArray& bytes) {
    const QString path = dir.filePath(name);
    // Closes when the function returns, so the bytes are written out before the caller opens the
    // path.
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    return path;
  }
  QTemporaryDir dir;
  // Declared before the model, which keeps to its address: members are destroyed in reverse order,
  // so the lock outlives it.
  TBCCritSec lock;
  TSmiAnalysis model{&lock};
};

TEST_F(SubUtils, ScriptFilesGiveTheirEventsWithoutOverrideTags) {
  // The event that starts later is written first, so the list shows whether entries are sorted by
  // start.
  const QString ass = write(QStringLiteral("a.ass"), QByteArray(kHeader) +
                            "Dialogue: 0,0:00:05.00,0:00:06.00,Default,,0,0,0,,second\n"
                            "Dialogue: 0,0:00:01.00,0:00:02.50,Default,,0,0,0,,{\\b1}first{\\b0}\\Nline\n");
  ASSERT_TRUE(model.LoadExternalSubByFile(ass, 949));
  EXPECT_EQ(model.FCaptionMode, 2);
  ASSERT_EQ(model.ClassCount(), 1);
  const TMyWideStrings& list = *model.FClassList[0].SmiList;
  ASSERT_EQ(list.GetCount(), 2);
  EXPECT_EQ(list.Get(0), QStringLiteral("first\rline")) << "in start order, tags gone";
  EXPECT_EQ(EntryStart(list, 0), 1000);
  EXPECT_EQ(EntryStart(list, 1), 5000);
  QString text;
  TCaptionStyleList styles;
  TSmiArrayOfInt normal, force;
  TSmiAnalysis* img = nullptr;
  // 15,000,000 units of 100 ns are 1,500 ms, inside the first event's 1,000 to 2,500.
  model.GetCurrentInfo(15'000'000, false, text, styles, normal, force, img);
  EXPECT_EQ(text, QStringLiteral("first\rline"));
  EXPECT_EQ(img, &model);
  // SSF, USF and text files stay with the player's own loaders.
  EXPECT_FALSE(model.LoadExternalSubByFile(write(QStringLiteral("a.ssf"), "<SSF/>"), 0));
  // A refused file also leaves nothing of the subtitle loaded before it.
  EXPECT_EQ(model.ClassCount(), 0);
}

// Scales and sizes past any picture are held before libass sees them: the event draws as the
// held value does, and a sane value draws as written.
TEST_F(SubUtils, VastScaleAndSizeOverridesDrawAsTheirLimits) {
  // Loads a one-event script into a fresh model and returns the whole layer drawn at 2 s, in the
  // middle of the event, so two override strings can be compared pixel by pixel.
  auto layerOf = [&](const char* overrides, const char* style = "Default") {
    TSmiAnalysis one{&lock};
    const QString ass = write(QStringLiteral("s.ass"),
                              QByteArray(kHeader).replace("Style: Default,DejaVu Sans,30,", QByteArray("Style: ") + style + ",DejaVu Sans,30,") +
                                  "Dialogue: 0,0:00:01.00,0:00:03.00," + style + ",,0,0,0,,{" + overrides + "}Hi\n");
    // The top byte is transparency, so this starts fully transparent. It is also what comes back
    // when loading fails.
    std::vector<std::uint32_t> layer(640 * 360, 0xFF000000u);
    if (!one.LoadExternalSubByFile(ass, 949)) return layer;
    ISubRenderCaption* render = nullptr;
    if (FAILED(one.FSubStream->QueryInterface(ISubRenderCaption::iid, reinterpret_cast<void**>(&render)))) return layer;
    render->Render(layer.data(), 640, 360, 640 * 4, RECT{0, 0, 640, 360}, RECT{}, 20'000'000, 25);
    render->Release();
    return layer;
  };
  // Scale is held at 500 percent and font size at 360 in this 640 x 360 script.
  EXPECT_TRUE(layerOf("\\fscx300000\\fscy300000") == layerOf("\\fscx500\\fscy500"));
  EXPECT_TRUE(layerOf("\\fs100000") == layerOf("\\fs360"));
  // The limits also reach values inside an animation tag and values written with an exponent: 1e9
  // draws as 500 and 2e7 as 360.
  EXPECT_TRUE(layerOf("\\t(\\fscx1e9)\\fs2e7") == layerOf("\\t(\\fscx500)\\fs360"));
  // These pairs must differ. Without them the equalities above could pass on two blank layers, or
  // with a limit that is too low.
  EXPECT_FALSE(layerOf("\\fscx150") == layerOf("\\fscx100"));
  EXPECT_FALSE(layerOf("\\fscx500\\fscy500") == layerOf("\\fscx400\\fscy400"));
}

TEST_F(SubUtils, ScriptStreamsTakeTheirEventsSampleBySample) {
  const TSubtitleMediaType mt(stASS, QStringLiteral("kor"), kHeader);
  ASSERT_TRUE(model.LoadExternalSubCreate(stASS, 949, mt.Type()));
  EXPECT_EQ(model.GetClassNames(0), QStringLiteral("kor"));
  // The header brings the styles but no events, so the list starts empty.
  EXPECT_EQ(model.FClassList[0].SmiList->GetCount(), 0);
  // A stream's event has no times of its own: it starts with the read order and the layer, and the
  // times come with the call.
  const QString event = QStringLiteral("0,0,Default,,0,0,0,,안녕 {\\i1}세계");
  // The length is in bytes, two for each UTF-16 unit.
  model.AddVobStream(event.utf16(), int(event.size()) * 2, 2000, 3000);
  ASSERT_EQ(model.FClassList[0].SmiList->GetCount(), 1);
  EXPECT_EQ(model.FClassList[0].SmiList->Get(0), QStringLiteral("안녕 세계"));
  // Drawn where libass puts it: bottom centre of the picture.
  ISubRenderCaption* render = nullptr;
  ASSERT_TRUE(SUCCEEDED(model.FSubStream->QueryInterface(ISubRenderCaption::iid, reinterpret_cast<void**>(&render))));
  std::vector<std::uint32_t> layer(640 * 360, 0xFF000000u);
  render->Render(layer.data(), 640, 360, 640 * 4, RECT{0, 0, 640, 360}, RECT{}, 25'000'000, 25);
  int top = 360, drawn = 0;
  // Counts the pixels that are more than half opaque and keeps the highest row that has one.
  for (int y = 0; y < 360; ++y)
    for (int x = 0; x < 640; ++x)
      if ((layer[std::size_t(y) * 640 + std::size_t(x)] >> 24) < 128) ++drawn, top = std::min(top, y);
  render->Release();
  EXPECT_GT(drawn, 100);
  EXPECT_GT(top, 250);
}

// Where the box the model draws at a time stands: its left edge, -1 when nothing shows.
int boxLeftAt(TSmiAnalysis& model, std::int64_t ms) {
  // A missing stream or interface gives -2, so it can't pass for an empty screen, which is -1.
  ISubRenderCaption* render = nullptr;
  if (!model.FSubStream || FAILED(model.FSubStream->QueryInterface(ISubRenderCaption::iid, reinterpret_cast<void**>(&render))))
    return -2;
  // The layer has the size of the pictures' own frame, so a box is drawn unscaled and its left
  // edge is the x given to ShowSet.
  std::vector<std::uint32_t> layer(720 * 480, 0xFF000000u);
  render->Render(layer.data(), 720, 480, 720 * 4, RECT{0, 0, 720, 480}, RECT{}, ms * 10000, 25);
  render->Release();
  int left = -1;
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 720; ++x)
      if ((layer[std::size_t(y) * 720 + std::size_t(x)] >> 24) < 128 && (left < 0 || x < left)) left = x;
  return left;
}

// Three boxes, each replacing the one before, then a set that clears the screen: shown the same
// whichever order the sets come in, from a file or sample by sample; a set that comes twice is
// one entry.
TEST_F(SubUtils, PictureSetsOutOfOrderShowAsInOrder) {
  // The 90 kHz clock puts the three boxes at 1, 2 and 3 s and the clearing set at 4 s.
  const std::vector<QByteArray> sets = {sup_writer::ShowSet(1 * 90000, 0, 40), sup_writer::ShowSet(2 * 90000, 1, 240),
                                        sup_writer::ShowSet(3 * 90000, 2, 440), sup_writer::ClearSet(4 * 90000, 3)};
  // Half a second before the first set, then half a second after each set.
  const std::vector<std::int64_t> times = {500, 1500, 2500, 3500, 4500};
  const std::vector<int> lefts = {-1, 40, 240, 440, -1};
  auto shown = [&](TSmiAnalysis& m) {
    std::vector<int> got;
    for (std::int64_t t : times) got.push_back(boxLeftAt(m, t));
    return got;
  };
  QByteArray forward, backward;
  // The order of the sets is reversed, but the bytes within each set stay as they are.
  for (std::size_t i = 0; i < sets.size(); ++i) forward += sets[i], backward += sets[sets.size() - 1 - i];
  for (const QByteArray& file : {forward, backward}) {
    ASSERT_TRUE(model.LoadExternalSubByFile(write(QStringLiteral("order.sup"), file), 0));
    EXPECT_EQ(shown(model), lefts) << (&file == &forward ? "in order" : "backwards");
    // The clearing set ends the third box and makes no entry of its own.
    EXPECT_EQ(model.FClassList[0].SmiList->GetCount(), 3);
  }
  const TSubtitleMediaType mt(stHDMVSUB, QStringLiteral("eng"), QByteArray());
  ASSERT_TRUE(model.LoadExternalSubCreate(stHDMVSUB, 949, mt.Type()));
  // The clearing set arrives first, so an end is known before the picture it belongs to.
  for (auto set = sets.rbegin(); set != sets.rend(); ++set) {
    const QByteArray body = sup_writer::DisplaySets(*set).front();
    // Bytes 2 to 5 of the set's first header are its time, high byte first, in 90 kHz ticks:
    // 270,000 / 90 = 3,000 ms.
    const auto ms = std::int32_t(((std::uint8_t(set->at(2)) << 24 | std::uint8_t(set->at(3)) << 16 |
                                   std::uint8_t(set->at(4)) << 8 | std::uint8_t(set->at(5))) / 90));
    // The stop lies before the start, so the ends expected below can come only from the sets that
    // follow in time.
    model.AddVobStream(body.constData(), int(body.size()), ms, -1000);
    // Sends the box at 440 a second time; the count below must still be 3.
    if (set == sets.rbegin() + 1) model.AddVobStream(body.constData(), int(body.size()), ms, -1000);
  }
  EXPECT_EQ(shown(model), lefts) << "sample by sample, backwards";
  EXPECT_EQ(model.FClassList[0].SmiList->GetCount(), 3);
}

TEST_F(SubUtils, DamagedPictureFilesLoadWhatTheyHoldOrNothing) {
  const QByteArray sup = sup_writer::BoxSup();
  ASSERT_TRUE(model.LoadExternalSubByFile(write(QStringLiteral("box.sup"), sup), 0));
  EXPECT_EQ(model.FExternalSubKind, 2);
  // The cuts leave an empty file, part of the first 13-byte header, part of the second segment's
  // header (bytes 32 to 44), part of the picture data, and a last end segment that lacks three
  // bytes.
  for (qsizetype cut : {qsizetype(0), qsizetype(5), qsizetype(40), sup.size() / 2, sup.size() - 3}) {
    const QString name = write(QStringLiteral("cut%1.sup").arg(cut), sup.left(cut));
    // The result is left open, as a cut file may load or be refused. What counts is that loading
    // and drawing return.
    model.LoadExternalSubByFile(name, 0);
    ISubRenderCaption* render = nullptr;
    if (model.FSubStream && SUCCEEDED(model.FSubStream->QueryInterface(ISubRenderCaption::iid,
                                                                       reinterpret_cast<void**>(&render)))) {
      std::vector<std::uint32_t> layer(720 * 480, 0xFF000000u);
      // 4 s, while the undamaged file's box is on screen.
      render->Render(layer.data(), 720, 480, 720 * 4, RECT{0, 0, 720, 480}, RECT{}, 40'000'000, 25);
      render->Release();
    }
  }
  QByteArray flipped = sup;
  // Starts beyond the first header, inside the first payload, and then changes every 37th byte,
  // which reaches headers as well as payloads.
  for (qsizetype i = 20; i < flipped.size(); i += 37) flipped[i] = char(flipped[i] ^ 0x5A);
  // Refusing the file is accepted too; if it loads, drawing it must also return.
  if (model.LoadExternalSubByFile(write(QStringLiteral("flip.sup"), flipped), 0)) {
    ISubRenderCaption* render = nullptr;
    ASSERT_TRUE(SUCCEEDED(model.FSubStream->QueryInterface(ISubRenderCaption::iid, reinterpret_cast<void**>(&render))));
    std::vector<std::uint32_t> layer(720 * 480, 0xFF000000u);
    render->Render(layer.data(), 720, 480, 720 * 4, RECT{0, 0, 720, 480}, RECT{}, 40'000'000, 25);
    render->Release();
  }
}

}  // namespace
