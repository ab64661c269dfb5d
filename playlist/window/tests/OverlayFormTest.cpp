// The caption overlay's picture: the owner's painting on the key colour, with key pixels fully
// transparent and the others at the caption opacity; placing it again at the same place does
// not present it again.
#include <QApplication>
#include <gtest/gtest.h>
#include "foundation/options/OptionVariables.h"
#include "playlist/window/OverlayForm.h"

namespace {

class GuiEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    static int argc = 1;
    static char name[] = "overlay_tests";
    static char* argv[] = {name, nullptr};
    if (!QApplication::instance()) new QApplication(argc, argv);
    InitializeOptionVariables();
  }
};
const auto* const gGui = ::testing::AddGlobalTestEnvironment(new GuiEnvironment);

TEST(OverlayForm, CaptionsOpaqueOnATransparentKey) {
  int paints = 0;
  // A white square on the key, painted in the bitmap's order (the key's red and blue swapped).
  TOverlayForm form(nullptr, [&](TFastDIB& work) {
    ++paints;
    work.FillRect(10, 10, 20, 20, 0xFFFFFF);
  });
  form.FColorKey = 0x0000FF;  // red, as a Windows colour
  form.TSSize(QRect(0, 0, 64, 48));
  const int before = paints;
  CaptionTrans = false;
  form.DrawOverlayCaption(true);
  EXPECT_EQ(paints, before + 1);
  QImage p = form.Presented();
  ASSERT_EQ(p.size(), QSize(64, 48));
  EXPECT_EQ(p.pixel(15, 15), 0xFFFFFFFFu) << "opaque caption";
  EXPECT_EQ(p.pixel(2, 2), 0u) << "transparent key";

  // Translucent captions take "CaptionBlendVal" as their alpha.
  CaptionTrans = true;
  const int blend = CaptionBlendVal;
  CaptionBlendVal = 128;
  form.DrawOverlayCaption(true);
  EXPECT_EQ(qAlpha(form.Presented().pixel(15, 15)), 128);
  EXPECT_EQ(qAlpha(form.Presented().pixel(2, 2)), 0);
  CaptionBlendVal = blend;
  CaptionTrans = false;

  // The same place again presents nothing new; without refresh nothing is painted.
  form.TSSize(QRect(0, 0, 64, 48));
  form.DrawOverlayCaption(false);
  EXPECT_EQ(paints, before + 2);
  form.ClearOverlayCaption();
  form.DrawOverlayCaption(false);
  EXPECT_EQ(qAlpha(form.Presented().pixel(15, 15)), 0) << "a cleared picture shows nothing";
}

}  // namespace
