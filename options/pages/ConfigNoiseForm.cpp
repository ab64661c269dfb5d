/*
 * Builds a settings page with three groups: stepwise denoising, 3D denoising and added noise. A
 * local TEffectRows creates each control and registers it with the inherited FRows in the same
 * call, so the constructor is all the page needs besides the inherited load and save.
 */
#include "options/pages/ConfigNoiseForm.h"
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTabWidget>
#include <QVBoxLayout>
#include "foundation/options/OptionKeys.h"
#include "options/ConfigPages.h"
#include "options/pages/EffectRows.h"

TConfigNoiseForm::TConfigNoiseForm(QWidget* owner, TConfigHost* host)
    : TRowsConfigForm(owner, host, QStringLiteral("ConfigNoiseForm")) {
  MainPageControl->setTabText(0, QStringLiteral("잡음 제거/추가"));
  auto* v = new QVBoxLayout(MainTabSheet);
  TEffectRows rows(FRows);
  // Adds the group to the page at once, so the order of the calls is the order on screen. The
  // group and its layout are returned together because the row helpers need both, one as parent
  // and one as the place to add to.
  const auto group = [&](const char* name, const char16_t* title) {
    auto* g = new QGroupBox(QString::fromUtf16(title), MainTabSheet);
    g->setObjectName(QString::fromLatin1(name));
    v->addWidget(g);
    return std::pair{g, new QVBoxLayout(g)};
  };
  auto [steps, sv] = group("GroupBox1", u"단계적 잡음 제거");
  rows.Box(steps, sv, "CheckBox95", u"사용합니다.", "Denoise");
  // The numbers are the lowest and highest bar positions, and the last one, after the button's
  // name, is the value that button sets: here 0 to 255 with 100.
  rows.Bar(steps, sv, "TrackBar43", "TntLabel1", u"수준(%.0n):", "DenoiseVal", 0, 255, "Button46", 100);
  // The three "기본" buttons set 100, not the values a missing setting reads as.
  auto [three, tv] = group("GroupBox2", u"3D 잡음 제거");
  rows.Box(three, tv, "CheckBox254", u"사용합니다.", "Denoise3DUse");
  rows.Box(three, tv, "CheckBox255", u"고품질 처리", "Denoise3DHQ");
  rows.Bar(three, tv, "TrackBar70", "TntLabel2", u"명암(%.0n):", "Denoise3DLum", 0, 1000, "Button99", 100);
  rows.Bar(three, tv, "TrackBar71", "TntLabel3", u"색감(%.0n):", "Denoise3DCrom", 0, 1000, "Button100", 100);
  rows.Bar(three, tv, "TrackBar72", "TntLabel4", u"시간(%.0n):", "Denoise3DTime", 0, 1000, "Button101", 100);
  auto [add, av] = group("GroupBox3", u"잡음(노이즈) 추가");
  rows.Box(add, av, "TntCheckBox34", u"사용합니다.", "AddNoise");
  rows.Box(add, av, "TntCheckBox35", u"컬러 노이즈 ", "ColorNoise");
  rows.Box(add, av, "TntCheckBox1", u"패턴 노이즈", "NoisePattern");
  rows.Bar(add, av, "StatusTrackBar1", "TntLabel5", u"수준(%.0n):", "NoiseValue", 0, 200, "TntButton19", 30);
  v->addStretch(1);
  FormCreate();
}

void RegisterConfigNoiseForm() {
  RegisterConfigPage(41, [](QWidget* owner, TConfigHost* host) { return new TConfigNoiseForm(owner, host); });
}
