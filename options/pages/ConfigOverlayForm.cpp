/*
 * Builds a settings page with two tabs: hardware colour controls and software picture properties.
 * The software controls are plain rows registered through TEffectRows. The hardware bars carry a
 * handler as well: a change calls OverlayChange, which gathers all six positions and passes them
 * to the host while CheckBox100 is checked. Unchecking that box sends the host a null pointer
 * instead of a colour structure.
 */
#include "options/pages/ConfigOverlayForm.h"
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QSlider>
#include <QTabWidget>
#include <QVBoxLayout>
#include "foundation/options/OptionKeys.h"
#include "options/ConfigHost.h"
#include "options/ConfigPages.h"
#include "options/pages/EffectRows.h"
#include "pipeline/dshowutil/DShowExtras.h"

TConfigOverlayForm::TConfigOverlayForm(QWidget* owner, TConfigHost* host)
    : TRowsConfigForm(owner, host, QStringLiteral("ConfigOverlayForm")) {
  MainPageControl->setTabText(0, QStringLiteral("하드웨어"));
  TEffectRows rows(FRows);
  {
    auto* v = new QVBoxLayout(MainTabSheet);
    auto* g = new QGroupBox(QStringLiteral("EVR/VMR/Overlay Mixer"), MainTabSheet);
    g->setObjectName(QStringLiteral("GroupBox1"));
    auto* gv = new QVBoxLayout(g);
    // The last number is the divider for the figure in the label, and the one before it is the
    // value the button sets. For brightness 750 / 7.5 gives 100, for contrast 10000 / 100 gives
    // 100. The bar itself keeps the undivided value.
    const TEffectRows::TBarSpec bars[] = {
        {"TrackBar17", "Label_TrackBar17", u"밝기(%.0n%%):", "OverlayBrightness", 0, 10000, "Button28", 750, 7.5},
        {"TrackBar18", "Label_TrackBar18", u"명암(%.n%%):", "OverlayContrast", 0, 20000, "Button29", 10000, 100},
        {"TrackBar19", "Label_TrackBar19", u"색조(%.n%%):", "OverlayHUE", -180, 180, "Button30", 0, 1},
        {"TrackBar20", "Label_TrackBar20", u"색감(%.0n%%):", "OverlaySaturation", 0, 20000, "Button31", 10000, 100},
        {"TrackBar21", "Label_TrackBar21", u"감마(%.0n):", "OverlayGamma", 1, 500, "Button32", 1, 1},
        {"TrackBar22", "Label_TrackBar22", u"선명(%.0n):", "OverlaySharpness", 0, 10, "Button33", 5, 1}};
    // Addresses of the members the loop fills, in the same order as bars. Reordering one without
    // the other would make OverlayChange send a value in the wrong field.
    QSlider** made[] = {&TrackBar17, &TrackBar18, &TrackBar19, &TrackBar20, &TrackBar21, &TrackBar22};
    // No value in memory: the renderer holds them.
    for (int i = 0; i < 6; ++i) {
      const TEffectRows::TBarSpec& b = bars[i];
      // The table's default serves twice: as the option's default when nothing is stored, and as
      // the value of the reset button. It is set before the bar's row is registered.
      TOptionRows::OutsideDefault(QString::fromLatin1(b.option), std::int32_t(b.def));
      *made[i] = rows.Bar(g, gv, b.bar, b.label, b.format, b.option, b.low, b.high, b.button, b.def, b.divider,
                          [this](int) { OverlayChange(); }).bar;
    }
    // Filled after the bars, so an area with the controls on applies its colours once.
    CheckBox100 = rows.Box(g, gv, "CheckBox100", u"설정", "OverlayControlUse");
    gv->insertWidget(0, CheckBox100);  // shown above the bars
    connect(CheckBox100, &QCheckBox::toggled, this, [this](bool on) {
      if (on) OverlayChange();
      else if (FHost) FHost->ApplyHardwareColor(nullptr);
    });
    v->addWidget(g);
    v->addStretch(1);
  }
  {
    QWidget* t = PageTab(MainPageControl, "TntTabSheet1", u"소프트웨어");
    auto* v = new QVBoxLayout(t);
    auto* g = new QGroupBox(QStringLiteral("기본 밝기/그림 속성(S/W 밝기/명암)"), t);
    g->setObjectName(QStringLiteral("GroupBox2"));
    auto* gv = new QVBoxLayout(g);
    rows.Box(g, gv, "CheckBox85", u"사용합니다.", "PictureProperty");
    // The dividers bring these defaults to round percentages too: 64 / 0.64 and 128 / 1.28 both
    // show 100, while a hue of -180 / 1.8 shows -100.
    rows.Bars(g, gv, {
        {"TrackBar3", "Label_TrackBar3", u"기본 밝기(%.0n%%):", "BrightnessAmp", 0, 256, "Button9", 64, 0.64},
        {"TrackBar29", "Label_TrackBar29", u"명암(%.0n%%):", "LumGain", 0, 256, "Button11", 128, 1.28},
        {"TrackBar30", "Label_TrackBar30", u"밝기(%.0n%%):", "LumOffset", -256, 256, "Button15", 0, 1},
        {"TrackBar31", "Label_TrackBar31", u"감마(%.0n%%):", "GammaCorrection", 1, 400, "Button16", 100, 1},
        {"TrackBar32", "Label_TrackBar32", u"색조(%.0n%%):", "HUE", -180, 180, "Button17", 0, 1.8},
        {"TrackBar33", "Label_TrackBar33", u"색감(%.0n%%):", "Saturation", 0, 128, "Button18", 64, 0.64},
        {"StatusTrackBar1", "Label_StatusTrackBar1", u"Red 감마(%.0n%%):", "GammaCorrectionR", 1, 400, "TntButton1", 100, 1},
        {"StatusTrackBar2", "Label_StatusTrackBar2", u"Green 감마(%.0n%%):", "GammaCorrectionG", 1, 400, "TntButton2", 100, 1},
        {"StatusTrackBar3", "Label_StatusTrackBar3", u"Blue 감마(%.0n%%):", "GammaCorrectionB", 1, 400, "TntButton3", 100, 1}});
    v->addWidget(g);
    v->addStretch(1);
  }
  FormCreate();
}

// Sends the complete set of six values even when one bar moved. It reads CheckBox100 and all six
// sliders, so it must not run before the constructor has assigned them. Without a host it does
// nothing.
void TConfigOverlayForm::OverlayChange() {
  if (!CheckBox100->isChecked() || !FHost) return;
  DDCOLORCONTROL c{};
  c.dwSize = sizeof c;
  c.dwFlags = 0x3F;
  // The fields take the raw bar positions, not the divided figures in the labels. Sharpness comes
  // from TrackBar22 and gamma from TrackBar21, so the fields do not follow the bars' numbering
  // here.
  c.lBrightness = TrackBar17->value();
  c.lContrast = TrackBar18->value();
  c.lHue = TrackBar19->value();
  c.lSaturation = TrackBar20->value();
  c.lSharpness = TrackBar22->value();
  c.lGamma = TrackBar21->value();
  c.lColorEnable = 1;
  FHost->ApplyHardwareColor(&c);
}

void RegisterConfigOverlayForm() {
  RegisterConfigPage(20, [](QWidget* owner, TConfigHost* host) { return new TConfigOverlayForm(owner, host); });
}
