// Caption pictures of text on the caption make thread: the blur mode's reduction onto the key
// colour, the rasterizer's transparent background, turned pictures, stereoscopic copies, and
// jobs that still end when the text is empty or the thread is ending.
#include <gtest/gtest.h>
#include "foundation/options/OptionVariables.h"
#include "video/text/CaptionImages.h"
#include "video/text/CaptionMakeThread.h"
#include "video/text/TextDrawing.h"

namespace {

// Puts the global caption options into a known state for one scope. The destructor writes fixed
// values rather than the earlier ones, and CaptionBlur and CaptionDirectWrite stay as the
// constructor left them, so a test that depends on those two needs a TModes of its own.
struct TModes {
  TModes(int render, bool blur) {
    CaptionRenderMode = render;
    CaptionBlur = blur;
    CaptionDirectWrite = true;
    Caption3DMode = 0;
    CaptionRotate[0] = 0;
  }
  ~TModes() {
    CaptionRenderMode = 1;
    Caption3DMode = 0;
    CaptionRotate[0] = 0;
  }
};

// A job of text at 400 x 300.
std::unique_ptr<TFastDIB> runJob(TCaptionMakeThread& t, const QString& text, int* result = nullptr) {
  TCaptionJob job;
  job.text = text;
  job.wid = 400;
  job.hei = 300;
  TCaptionJobResult made = t.Make(job);
  if (result) *result = made.result;
  EXPECT_TRUE(t.sText.isEmpty()) << "cleared after the job";
  // The picture is a member of a local, which a plain return would try to copy, and a unique_ptr
  // can only be moved.
  return std::move(made.picture);
}

// Both sides are masked, so a mask of 0xFFFFFF leaves the top byte out of the comparison whatever
// the background carries there.
int countOther(const TFastDIB& d, std::uint32_t background, std::uint32_t mask = 0xFFFFFFFF) {
  int n = 0;
  for (int y = 0; y < d.Height(); ++y)
    for (int x = 0; x < d.Width(); ++x) n += (d.GetPixel(x, y) & mask) != (background & mask);
  return n;
}

TEST(CaptionImages, BlurModeReducesOntoTheKeyColourAndTheRasterizerOntoTransparency) {
  TCaptionMakeThread thread;
  {
    TModes m(0, true);
    int result = 0;
    const auto dib = runJob(thread, QStringLiteral("자막 하나"), &result);
    ASSERT_TRUE(dib);
    EXPECT_EQ(result, 2);
    // Widths are multiples of 16. The area's 400 is 25 x 16 already and so comes through
    // unchanged.
    EXPECT_EQ(dib->Width() % 16, 0);
    EXPECT_EQ(dib->Width(), 400);
    EXPECT_EQ(dib->Height() % 2, 0);
    // The key has red in its low byte while pixels have it in the third, so the two are swapped
    // before the comparison.
    const std::uint32_t key = SwapRedBlue(CaptionKeyColor(0));
    EXPECT_EQ(dib->GetPixel(0, 0) & 0xFFFFFF, key);
    // A picture filled with the key colour alone would pass the corner check, so some ink is
    // required as well.
    EXPECT_GT(countOther(*dib, key, 0xFFFFFF), 100);
  }
  {
    TModes m(1, true);
    int result = 0;
    const auto dib = runJob(thread, QStringLiteral("자막 하나"), &result);
    ASSERT_TRUE(dib);
    EXPECT_EQ(result, 1);
    // The whole value counts here: a top byte of 0xFF is full transparency, over black.
    EXPECT_EQ(dib->GetPixel(0, 0), 0xFF000000u);
    EXPECT_GT(countOther(*dib, 0xFF000000u), 100);
  }
}

TEST(CaptionImages, TurnedAndStereoscopicPictures) {
  TCaptionMakeThread thread;
  TModes m(1, true);
  const auto plain = runJob(thread, QStringLiteral("Lj하"));
  ASSERT_TRUE(plain);
  CaptionRotate[0] = 3;
  const auto turned = runJob(thread, QStringLiteral("Lj하"));
  ASSERT_TRUE(turned);
  ASSERT_EQ(turned->Width(), plain->Width());
  ASSERT_EQ(turned->Height(), plain->Height());
  bool same = true;
  // A half turn keeps the size, so with the sizes asserted first both reads stay in bounds. At 400
  // pixels wide, column 0 is compared with column 399 of the mirrored row.
  for (int y = 0; y < plain->Height(); ++y)
    for (int x = 0; x < plain->Width(); ++x)
      same = same && turned->GetPixel(x, y) == plain->GetPixel(plain->Width() - 1 - x, plain->Height() - 1 - y);
  EXPECT_TRUE(same) << "upside down and mirrored";
  // The rotation is global and the stereoscopic pictures are measured against the unturned one, so
  // it goes back to 0 first.
  CaptionRotate[0] = 0;

  Caption3DMode = 1;
  const auto side = runJob(thread, QStringLiteral("Lj하"));
  ASSERT_TRUE(side);
  EXPECT_EQ(side->Width(), plain->Width());
  EXPECT_EQ(side->Height(), plain->Height());
  // Side by side, the two copies share the unchanged width: at 400 pixels, column x must equal
  // column x + 200.
  const int half = side->Width() / 2;
  bool halves = true;
  for (int y = 0; y < side->Height(); ++y)
    for (int x = 0; x < half; ++x) halves = halves && side->GetPixel(x, y) == side->GetPixel(x + half, y);
  EXPECT_TRUE(halves);
  // Two blank halves would be equal too, so the picture must also hold ink.
  EXPECT_GT(countOther(*side, 0xFF000000u), 20);

  Caption3DMode = 2;
  const auto stacked = runJob(thread, QStringLiteral("Lj하"));
  ASSERT_TRUE(stacked);
  const int rows = plain->Height() / 2;
  // The second copy starts 150 rows down, half of the area's 300, and the sum is rounded up to an
  // even height: 21 rows give 171, then 172. Rows y + 150 in the loop below therefore stay inside
  // the picture.
  EXPECT_EQ(stacked->Height(), (rows + 150 + 1) & ~1);
  bool copies = true;
  for (int y = 0; y < rows; ++y)
    for (int x = 0; x < stacked->Width(); ++x) copies = copies && stacked->GetPixel(x, y) == stacked->GetPixel(x, y + 150);
  EXPECT_TRUE(copies);
}

TEST(CaptionImages, JobsEndForEmptyTextsAndForAnEndingThread) {
  TModes m(0, false);
  TCaptionMakeThread thread;
  const auto empty = runJob(thread, QString());
  ASSERT_TRUE(empty);
  // The corner serves as reference, so the check holds for whatever background the mode uses: the
  // picture must be one flat colour.
  EXPECT_EQ(countOther(*empty, empty->GetPixel(0, 0)), 0);
  thread.Terminate();
  // Held while sText is written and the job runs. Declared after the thread, the lock is released
  // before the thread is destroyed.
  TBCAutoLock l(&thread.FLock);
  thread.sText = QStringLiteral("late");
  thread.RunJob();  // returns: the thread ended
  SUCCEED();
}

}  // namespace

namespace {

// Texts and areas at the edges: a 10,000-character line, a 500-line cue, a 1-pixel area and an
// area beyond any picture give pictures within bounds, or none, and never fail.
TEST(CaptionImages, LongTextsAndExtremeAreas) {
  TCaptionMakeThread thread;
  struct TCase {
    const char* name;
    QString text;
    int w, h;
  };
  QString lines;
  for (int i = 0; i < 500; ++i) lines += QStringLiteral("줄 %1\r").arg(i);
  const TCase cases[] = {{"long line", QString(10000, u'가'), 640, 480},
                         {"many lines", lines, 640, 480},
                         {"one pixel", QStringLiteral("자막"), 1, 1},
                         {"huge area", QStringLiteral("자막"), 100000, 100000}};
  for (int render : {0, 1}) {
    TModes m(render, true);
    for (const TCase& c : cases) {
      SCOPED_TRACE(c.name);
      TCaptionJob job;
      job.text = c.text;
      job.wid = c.w;
      job.hei = c.h;
      const std::unique_ptr<TFastDIB> picture = thread.Make(job).picture;
      // No picture is an accepted outcome, so only a picture that was made is measured.
      if (picture) {
        // The bound allows for rounding up to 16: a width of 1 gives 16, 640 gives 655, and 100000
        // is first cut to 8192 and gives 8207. The height below allows one row for evenness and at
        // least 8 rows: 1 gives 8, 480 gives 481.
        EXPECT_LE(picture->Width(), std::max(16, std::min(c.w, 8192) + 15)) << "no wider than the area";
        EXPECT_LE(picture->Height(), std::max(8, std::min(c.h, 8192) + 1)) << "no higher than the area";
      }
    }
  }
}

}  // namespace
