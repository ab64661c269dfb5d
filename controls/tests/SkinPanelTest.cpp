// Skin controls placed from skin coordinates, the panel's three-slice background, transparent
// panels and controls composed in order, the window region's states and splitter drags.
#include <QApplication>
#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>
#include "controls/BaseSkin.h"
#include "controls/SkinPanel.h"

namespace {

// The fixture for tests that need a QApplication. It is made once before the tests of a suite and
// reused if one already exists. Nothing here deletes it, so it lives on to the end of the process.
class Skin : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // QApplication keeps using argc and argv for as long as it lives, so these are static; plain
    // locals would be gone once this function returns.
    static int argc = 1;
    static char name[] = "controls_tests";
    static char* argv[] = {name, nullptr};
    if (!QApplication::instance()) new QApplication(argc, argv);
  }
};

// A control that fills its rectangle with one colour.
class TColourControl : public TBaseSkinControl {
 public:
  TColourControl(TWinControl* owner, std::uint32_t colour) : TBaseSkinControl(owner), FColour(colour) {}
  void DrawTo(TFastDIB& dib) override {
    TBaseSkinControl::DrawTo(dib);
    // NeedPaint() gates the fill, so a control hidden by its parent's width leaves the pixels
    // under it as they were.
    if (NeedPaint()) dib.FillRect(Left(), Top(), Width(), Height(), FColour);
  }
  std::uint32_t FColour;
};

void fill(TFastDIB& dib, int w, int h, std::uint32_t colour) {
  dib.SetSize(w, h);
  dib.FillRect(0, 0, w, h, colour);
}

QImage paint(TSkinPanel& panel) {
  // An RGB32 image reports alpha 255 for each pixel, so a spot that nothing draws on reads as
  // 0xFF000000. The limits test takes that value to mean "not drawn".
  QImage image(panel.Width(), panel.Height(), QImage::Format_RGB32);
  image.fill(0);
  QPainter dc(&image);
  panel.PaintWindow(dc, QRect(0, 0, panel.Width(), panel.Height()), true);
  return image;
}

TEST_F(Skin, PositionFromTheSkinsCoordinates) {
  // A negative left or top counts from the panel's far edge; a negative width or height is the gap
  // kept to that edge. In the 300-wide panel, -50 and -10 give left 300 - 50 = 250 and width 300 -
  // 10 - 250 = 40. Centring takes (300 - 101) / 2 = 99 in whole numbers, then adds the offset -5
  // for 94.
  struct Case {
    int absLeft, absWidth, absTop, absHeight;
    bool hCenter;
    int hOffset;
    int left, width, top, height;
  } cases[] = {
      {20, -10, 5, 30, false, 0, 20, 270, 5, 30},
      {-50, -10, 5, 30, false, 0, 250, 40, 5, 30},
      {0, 101, 5, 30, true, -5, 94, 101, 5, 30},
      {10, 50, -40, -10, false, 0, 10, 50, 160, 30},
  };
  TSkinPanel panel;
  panel.SetBounds(0, 0, 300, 200);
  for (const Case& c : cases) {
    TBaseSkinControl control(&panel);
    control.AbsLeft = c.absLeft, control.AbsWidth = c.absWidth, control.AbsTop = c.absTop, control.AbsHeight = c.absHeight;
    control.HoriCenter = c.hCenter, control.HoriOffset = c.hOffset;
    control.CalulatePosition();
    EXPECT_EQ(std::vector<int>({control.Left(), control.Width(), control.Top(), control.Height()}),
              std::vector<int>({c.left, c.width, c.top, c.height}));
  }
  TBaseSkinControl untouched(&panel);
  untouched.SetBounds(7, 8, 9, 10);
  untouched.CalulatePosition();  // all four skin values 0: bounds stay
  EXPECT_EQ(untouched.Left(), 7);
  TBaseSkinControl aligned(&panel);
  aligned.SetHeight(12);
  // Under alTop the width belongs to the alignment, so AbsWidth 50 gives way to the panel's 300,
  // while AbsHeight 15 still replaces the 12 set above.
  aligned.SetAlign(alTop);
  aligned.AbsLeft = 30, aligned.AbsWidth = 50, aligned.AbsTop = 4, aligned.AbsHeight = 15;
  aligned.CalulatePosition();
  EXPECT_EQ(aligned.Width(), 300);  // the alignment's width stays
  EXPECT_EQ(aligned.Height(), 15);
  // A resize of the panel places every skin control again.
  auto* right = new TBaseSkinControl(&panel);
  // The test makes no CalulatePosition call of its own here; -50 against the new width of 500
  // gives 450.
  right->AbsLeft = -50, right->AbsTop = 0, right->AbsWidth = 40, right->AbsHeight = 10;
  panel.SetBounds(0, 0, 500, 200);
  EXPECT_EQ(right->Left(), 450);
}

// The limits are compared with the parent's width, not the control's own. A lower limit of 400
// hides the control at 399 and shows it at 400; an upper limit of 400 hides it at 401.
TEST_F(Skin, LimitsHideControlsAndLetClicksThrough) {
  TSkinPanel panel;
  panel.SetBounds(0, 0, 399, 50);
  auto* control = new TColourControl(&panel, 0xFF00FF00);
  control->SetBounds(10, 10, 20, 20);
  control->LimitParentWidth = 400;
  int panelClicks = 0, controlClicks = 0;
  panel.OnMouseDown = [&](TControl*, TMouseButton, TShiftState, int, int) { ++panelClicks; };
  control->OnMouseDown = [&](TControl*, TMouseButton, TShiftState, int, int) { ++controlClicks; };
  EXPECT_EQ(paint(panel).pixel(15, 15), 0xFF000000);
  // (15, 15) lies inside the control's rectangle, so the press reaches the panel's handler only
  // because the control is hidden. The release ends this press before the next one starts.
  panel.DispatchMouseDown(mbLeft, ssLeft, 15, 15);
  panel.DispatchMouseUp(mbLeft, 0, 15, 15);
  EXPECT_EQ(panelClicks, 1);
  EXPECT_EQ(controlClicks, 0);
  panel.SetWidth(400);
  EXPECT_EQ(paint(panel).pixel(15, 15), 0xFF00FF00);
  panel.DispatchMouseDown(mbLeft, ssLeft, 15, 15);
  EXPECT_TRUE(control->IsMouseDown());
  panel.DispatchMouseUp(mbLeft, 0, 15, 15);
  EXPECT_FALSE(control->IsMouseDown());
  EXPECT_EQ(controlClicks, 1);
  control->MaximumParentWidth = 400;
  panel.SetWidth(401);
  EXPECT_EQ(paint(panel).pixel(15, 15), 0xFF000000);
}

TEST_F(Skin, ThreeSliceBackgroundMatchesAReference) {
  TSkinPanel panel;
  TFastDIB& image = panel.ActiveBitmap();
  image.SetSize(100, 40);
  // Each source pixel carries its column in green and its row in blue, so a mismatch tells which
  // source pixel was drawn instead.
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 100; ++x) image.SetPixel(x, y, 0xFF000000u | std::uint32_t(x) << 8 | std::uint32_t(y));
  panel.SetSkinMargin1(10);
  panel.SetSkinMargin2(10);
  panel.SetBounds(0, 0, 1000, 90);
  const QImage shown = paint(panel);
  for (int y = 0; y < 90; ++y)
    for (int x = 0; x < 1000; ++x) {
      // The outer ten columns are copied once and the 80 between them repeat. Column 995 comes
      // from 95, column 90 starts the second repeat at 10, and column 989 comes from 10 + 979 % 80
      // = 29, so the last repeat is cut short. Rows repeat whole: row 89 comes from 9.
      const int sx = x < 10 ? x : x >= 990 ? x - 900 : 10 + (x - 10) % 80;
      const QRgb want = 0xFF000000u | QRgb(sx) << 8 | QRgb(y % 40);
      ASSERT_EQ(panel.BackBmp().GetPixel(x, y), want) << x << "," << y;
      ASSERT_EQ(shown.pixel(x, y), want) << x << "," << y;
    }
  // Vertical layout for a left-aligned panel: top and bottom slices.
  TSkinPanel side;
  // ForceVert turns the slices from columns into rows. With a margin of 5 in a height of 100, rows
  // 95 to 99 take the red end of the image, so row 97 is red and row 60 shows the blue middle.
  side.ForceVert = true;
  fill(side.ActiveBitmap(), 20, 30, 0xFF0000FF);
  side.ActiveBitmap().FillRect(0, 25, 20, 5, 0xFFFF0000);
  side.SetSkinMargin2(5);
  side.SetBounds(0, 0, 20, 100);
  paint(side);
  EXPECT_EQ(side.BackBmp().GetPixel(3, 97), 0xFFFF0000u);
  EXPECT_EQ(side.BackBmp().GetPixel(3, 60), 0xFF0000FFu);
}

TEST_F(Skin, TransparentPanelsAndLaterControlsOnTop) {
  TSkinPanel parent;
  fill(parent.ActiveBitmap(), 50, 50, 0xFFFF0000);
  parent.SetBounds(0, 0, 50, 50);
  paint(parent);

  auto* keyed = new TSkinPanel(&parent);
  keyed->SetParent(&parent);
  // With 1, pixels of the key colour are left out. The key fills the left ten columns, so (2, 2)
  // shows the parent and (15, 2) the panel itself.
  keyed->Transparent = 1;
  fill(keyed->ActiveBitmap(), 20, 20, 0xFF00FF00);
  keyed->ActiveBitmap().FillRect(0, 0, 10, 20, 0x00FFFFFF);  // the key, written with alpha 0 as GDI does
  keyed->SetBounds(5, 5, 20, 20);
  const QImage k = paint(*keyed);
  EXPECT_EQ(k.pixel(2, 2), 0xFFFF0000);   // the parent shows through the key colour
  EXPECT_EQ(k.pixel(15, 2), 0xFF00FF00);

  auto* blended = new TSkinPanel(&parent);
  blended->SetParent(&parent);
  // With 1000, the panel blends by its alpha. The colour is not premultiplied: alpha 128 of 255
  // turns blue 255 into 128 and leaves 127 of the parent's red. The tolerance of 2 allows for
  // rounding.
  blended->Transparent = 1000;
  fill(blended->ActiveBitmap(), 10, 10, 0x800000FF);  // half-covering blue
  blended->ActiveBitmap().EnsureAlphaMap();
  blended->SetBounds(30, 30, 10, 10);
  const QRgb mixed = paint(*blended).pixel(5, 5);
  EXPECT_NEAR(qRed(mixed), 127, 2);
  EXPECT_NEAR(qBlue(mixed), 128, 2);

  // Controls draw in child order: the later one covers the earlier.
  auto* first = new TColourControl(&parent, 0xFF111111);
  first->SetBounds(0, 0, 30, 30);
  auto* second = new TColourControl(&parent, 0xFF222222);
  // The two controls share only columns and rows 20 to 29, so (25, 25) tests the order and (5, 5)
  // shows that the first one was drawn at all.
  second->SetBounds(20, 20, 30, 30);
  const QImage both = paint(parent);
  EXPECT_EQ(both.pixel(25, 25), 0xFF222222);
  EXPECT_EQ(both.pixel(5, 5), 0xFF111111);
}

TEST_F(Skin, WindowRegionStates) {
  TSkinPanel panel;
  panel.UsingTransRgn = true;
  fill(panel.ActiveBitmap(), 40, 20, 0xFF123456);
  panel.ActiveBitmap().FillRect(0, 0, 10, 20, 0xFF000000);  // the transparent part, keyed by pixel (0,0)
  panel.SetBounds(0, 0, 40, 20);
  paint(panel);
  panel.ApplyRgn(true, true);
  EXPECT_FALSE(panel.WindowRegion().isEmpty());
  EXPECT_FALSE(panel.WindowRegion().contains(QPoint(5, 5)));
  EXPECT_TRUE(panel.WindowRegion().contains(QPoint(20, 5)));
  EXPECT_FALSE(panel.OldApplyVal());
  EXPECT_TRUE(panel.OldForce());
  // The state moves on with a resize, so each width here differs from the one before. The last
  // one, at 43, brings the region back because the full state is set.
  panel.SetBounds(0, 0, 41, 20);  // the next resize applies it again and clears the force
  EXPECT_FALSE(panel.WindowRegion().isEmpty());
  EXPECT_FALSE(panel.OldForce());
  panel.SetBounds(0, 0, 42, 20);  // and the one after drops it
  EXPECT_TRUE(panel.WindowRegion().isEmpty());
  panel.SetFullState(true);
  panel.SetBounds(0, 0, 43, 20);
  EXPECT_FALSE(panel.WindowRegion().isEmpty());
}

TEST_F(Skin, AlignmentStacksByCurrentPlace) {
  // Declared before the controls, the form is destroyed after them, so no control outlives its
  // parent.
  TWinControl form;
  form.SetBounds(0, 0, 200, 100);
  form.DisableAlign();
  TControl top1, top2, bottom, left, right, client;
  top2.SetBounds(0, 50, 10, 10);
  top1.SetBounds(0, 5, 10, 20);
  bottom.SetHeight(15);
  left.SetWidth(30);
  right.SetWidth(25);
  // top2 gets its parent and its alignment before top1, so the order expected below can come only
  // from their Top values, 5 and 50.
  for (TControl* c : {&top2, &top1, &bottom, &left, &right, &client}) c->SetParent(&form);
  top1.SetAlign(alTop), top2.SetAlign(alTop), bottom.SetAlign(alBottom), left.SetAlign(alLeft), right.SetAlign(alRight),
      client.SetAlign(alClient);
  EXPECT_EQ(client.Width(), 0);  // nothing moves while alignment is off
  form.EnableAlign();
  EXPECT_EQ(top1.Top(), 0);  // it stood higher, so it comes first
  EXPECT_EQ(top2.Top(), 20);
  // The two top controls use rows 0 to 29 and the bottom one starts at 100 - 15 = 85, which leaves
  // left and right 55 rows. The client gets the remaining 200 - 30 - 25 = 145 columns.
  EXPECT_EQ(bottom.Top(), 85);
  EXPECT_EQ(left.BoundsRect().left, 0);
  EXPECT_EQ(left.Top(), 30);
  EXPECT_EQ(left.Height(), 55);
  EXPECT_EQ(right.Left(), 175);
  EXPECT_EQ(client.BoundsRect().left, 30);
  EXPECT_EQ(client.Width(), 145);
  form.SetBounds(0, 0, 300, 100);
  EXPECT_EQ(client.Width(), 245);
  // A hidden control gives up its place: without the ten rows of top2, the left control moves from
  // 30 up to 20.
  top2.SetVisible(false);
  EXPECT_EQ(left.Top(), 20);
}

class SplitterDrag : public Skin {
 protected:
  void SetUp() override {
    Form.SetBounds(0, 0, 300, 300);
    Top = new TSkinPanel(&Form);
    Top->SetParent(&Form);
    Top->SetHeight(100);
    Top->SetAlign(alTop);
    Splitter = new TSkinSplitter(&Form);
    Splitter->SetParent(&Form);
    // Controls with the same alignment stack by their current Top, so the splitter must stand at
    // 100 before it gets alTop; otherwise it would not be sure to land below the panel it resizes.
    Splitter->SetTop(100);
    Splitter->SetAlign(alTop);
    Client = new TSkinPanel(&Form);
    Client->SetParent(&Form);
    Client->SetAlign(alClient);
    Splitter->OnPosChanged = [this](TControl*) { ++Changed; };
  }
  TWinControl Form;
  TSkinPanel* Top = nullptr;
  TSkinPanel* Client = nullptr;
  TSkinSplitter* Splitter = nullptr;
  int Changed = 0;
};

TEST_F(SplitterDrag, DragResizesStopsAtTheLimitAndEscapeCancels) {
  ASSERT_EQ(Splitter->ControlFirst(), Top);  // the neighbour above
  EXPECT_EQ(Splitter->Height(), 3);
  EXPECT_EQ(Splitter->Cursor(), crVSplit);
  // Mouse positions are relative to the splitter, and only the distance from the press counts: 31
  // - 1 = 30 rows take the top panel from 100 to 130. The client follows below the three-row
  // splitter, at 133.
  Splitter->DispatchMouseDown(mbLeft, ssLeft, 50, 1);
  Splitter->DispatchMouseMove(ssLeft, 50, 31);
  Splitter->DispatchMouseUp(mbLeft, 0, 50, 31);
  EXPECT_EQ(Top->Height(), 130);
  EXPECT_EQ(Splitter->Top(), 130);
  EXPECT_EQ(Client->Top(), 133);
  EXPECT_EQ(Changed, 1);

  Splitter->DispatchMouseDown(mbLeft, ssLeft, 50, 1);
  Splitter->DispatchMouseMove(ssLeft, 50, 1000);
  EXPECT_TRUE(Splitter->NoDropCursor());
  Splitter->DispatchMouseUp(mbLeft, 0, 50, 1000);
  // The client keeps at least 20 rows, so the splitter ends at 280 and stands at 277, however far
  // the mouse went.
  EXPECT_EQ(Splitter->Top() + Splitter->Height(), 300 - 20);

  const int before = Top->Height();
  Splitter->DispatchMouseDown(mbLeft, ssLeft, 50, 1);
  Splitter->DispatchMouseMove(ssLeft, 50, -40);
  // The key goes to the form, not to the splitter. The release that follows must then do nothing:
  // the height stays at 277 and Changed stays at 2.
  Form.DispatchKeyDown(0x1B, 0);
  EXPECT_FALSE(Splitter->Sizing());
  Splitter->DispatchMouseUp(mbLeft, 0, 50, -40);
  EXPECT_EQ(Top->Height(), before);
  EXPECT_EQ(Changed, 2);

  // Refused moves keep the line where it was.
  Top->SetHeight(100);
  // The move to 11 is allowed and the one to 60 refused, so the release at 60 still applies the
  // last allowed distance: 100 + 10 = 110.
  Splitter->OnPosChanging = [](TControl*, int, int y, bool& allow) { allow = y < 20; };
  Splitter->DispatchMouseDown(mbLeft, ssLeft, 50, 1);
  Splitter->DispatchMouseMove(ssLeft, 50, 11);
  Splitter->DispatchMouseMove(ssLeft, 50, 60);
  EXPECT_EQ(Splitter->Cursor(), crNoDrop);
  Splitter->DispatchMouseUp(mbLeft, 0, 50, 60);
  EXPECT_EQ(Top->Height(), 110);
  // The splitter must forget a neighbour that is deleted, or it would keep a dangling pointer. Top
  // itself dangles from here on, so this stays the last step.
  delete Top;
  EXPECT_EQ(Splitter->ControlFirst(), nullptr);
}

TEST_F(Skin, TransparentBlitSkipsTheKeyColour) {
  QImage dest(4, 1, QImage::Format_ARGB32), src(4, 1, QImage::Format_ARGB32);
  dest.fill(0xFF0000FF);
  src.setPixel(0, 0, 0xFFFFFFFF);
  src.setPixel(1, 0, 0x00FFFFFF);  // the key without alpha still counts
  src.setPixel(2, 0, 0xFF00FF00);
  src.setPixel(3, 0, 0xFFFFFFFE);
  // The width of 10 exceeds both four-pixel images, so the copy has to be clipped. The key must
  // match exactly in its colour bits: 0xFFFFFE is one off and is copied.
  DrawTransparentBitmap(dest, 0, 0, 10, 1, src, 0, 0, 0xFFFFFF);
  EXPECT_EQ(dest.pixel(0, 0), 0xFF0000FFu);
  EXPECT_EQ(dest.pixel(1, 0), 0xFF0000FFu);
  EXPECT_EQ(dest.pixel(2, 0), 0xFF00FF00u);
  EXPECT_EQ(dest.pixel(3, 0), 0xFFFFFFFEu);
}

}  // namespace
