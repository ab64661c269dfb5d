/*
 * Builds the page that decides whether and by which path subtitles are drawn. The constructor lays
 * out the controls, selects fallback radio buttons, then binds everything through FRows and calls
 * FormCreate. A change goes into memory and is followed by a redraw; hiding subtitles and
 * switching the draw mode have an extra step of their own.
 */
#include "options/pages/ConfigCaptionForm.h"
#include <QCheckBox>
#include <QGroupBox>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>
#include "foundation/options/OptionKeys.h"
#include "options/ConfigHost.h"
#include "options/ConfigPages.h"
#include "options/pages/PageControls.h"

TConfigCaptionForm::TConfigCaptionForm(QWidget* owner, TConfigHost* host)
    : TRowsConfigForm(owner, host, QStringLiteral("ConfigCaptionForm")) {
  using A = TRowApply;
  MainPageControl->setTabText(0, QStringLiteral("자막 처리"));
  QWidget* t = MainTabSheet;
  auto* v = new QVBoxLayout(t);
  CheckBox109 = PageCheckBox(t, v, "CheckBox109", u"체크되어 있으면 자막을 보여줍니다.");
  auto* draw = new QGroupBox(t);
  draw->setObjectName(QStringLiteral("GroupBox_DrawMode"));
  auto* dv = new QVBoxLayout(draw);
  RadioButton20 = PageRadio(draw, dv, "RadioButton20", u"오버레이 화면에 표시");
  RadioButton21 = PageRadio(draw, dv, "RadioButton21", u"이미지에 표시(권장)");
  RadioButton55 = PageRadio(draw, dv, "RadioButton55", u"VMR/Direct3D 렌더러로 이미지 자막 출력");
  CheckBox179 = PageCheckBox(draw, dv, "CheckBox179", u"DDSurface에 출력(VMR Windowed Mode)");
  TntCheckBox56 = PageCheckBox(draw, dv, "TntCheckBox56", u"부드럽게 출력 합니다.(VMR Renderless Mode)");
  v->addWidget(draw);
  auto* render = new QGroupBox(t);
  render->setObjectName(QStringLiteral("GroupBox_RenderMode"));
  auto* rv = new QVBoxLayout(render);
  RadioButton110 = PageRadio(render, rv, "RadioButton110", u"Windows 기본 출력 방식");
  RadioButton111 = PageRadio(render, rv, "RadioButton111", u"Rasterizer 출력(DirectVOBSub, MPC 방식)");
  v->addWidget(render);
  v->addStretch(1);
  // What a stored mode no button stands for leaves selected.
  RadioButton20->setChecked(true);
  // The two modes sit in separate group boxes, and Qt makes radio buttons exclusive per parent, so
  // both groups can hold a selection at once.
  RadioButton110->setChecked(true);

  // Set before the first row, so the rows that follow share this redraw.
  FRows.SetAfterChange([this] { RefreshCaption(false); });
  FRows.Check(QStringLiteral("CaptionVisible"), CheckBox109, A::InMemory, [this](bool on) {
    // Only a user's click takes the overlay away; filling the page with a stored "off" runs the
    // same handler but must not touch the display.
    if (!on && !FIsLoading && FHost) FHost->HideSubtitleOverlay();
  });
  // The order of the buttons in the list is the order of the mode values. The extra handler passes
  // true to RefreshCaption, where the shared redraw passes false.
  FRows.Choice(QStringLiteral("CaptionDrawMode"), {RadioButton20, RadioButton21, RadioButton55}, A::InMemory,
               [this](int) { RefreshCaption(true); });
  FRows.Check(QStringLiteral("CaptionVMRDSurface"), CheckBox179, A::InMemory);
  FRows.Check(QStringLiteral("CaptionVMRBiLiner2"), TntCheckBox56, A::InMemory);
  FRows.Choice(QStringLiteral("CaptionRenderMode"), {RadioButton110, RadioButton111}, A::InMemory);
  FormCreate();
}

// Ties page number 49 to a function that builds the form when asked.
void RegisterConfigCaptionForm() {
  RegisterConfigPage(49, [](QWidget* owner, TConfigHost* host) { return new TConfigCaptionForm(owner, host); });
}
