/*
 * Builds a settings page of 18 check boxes from the kBoxes table. One loop creates each box,
 * places it in a grid and registers it with the inherited FRows, either as an option applied in
 * memory or as one with a default from the table. Loading and saving are left to the base class.
 */
#include "options/pages/ConfigOutCSPForm.h"
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QTabWidget>
#include <QVBoxLayout>
#include "foundation/options/OptionKeys.h"
#include "options/ConfigPages.h"
#include "options/pages/PageControls.h"

namespace {

// The def field is read just for rows with atOnce false. The other rows are registered without a
// default from here, so changing def on them has no effect.
struct TOutBox {
  const char* box;
  const char* option;
  const char16_t* caption;
  bool def;
  bool atOnce;
};
// Order decides the layout: the first 14 entries go in pairs, the remaining four take a full line
// each. The count of 18 is repeated in the loop and in the Boxes array of the class, so a new
// entry means changing all three.
const TOutBox kBoxes[18] = {
    {"CheckBox16", "OutputYUY2", u"YUY2", true, false},          {"CheckBox17", "Output_YV12", u"YV12", true, false},
    {"TntCheckBox5", "Output_NV12", u"NV12", false, false},      {"CheckBox18", "OutputIYUV", u"IYUV(I420)", false, false},
    {"CheckBox19", "OutputYVYU", u"YVYU", true, false},          {"CheckBox20", "OutputUYVY", u"UYVY", true, false},
    {"CheckBox21", "OutputRGB32", u"RGB32", true, false},        {"CheckBox128", "OutputRGB32BF", u"RGB32-BF", true, false},
    {"CheckBox22", "OutputRGB24", u"RGB24", true, false},        {"CheckBox129", "OutputRGB24BF", u"RGB24-BF", true, false},
    {"CheckBox23", "OutputRGB565", u"RGB16", true, false},       {"CheckBox130", "OutputRGB565BF", u"RGB16-BF", true, false},
    {"CheckBox24", "OutputRGB555", u"RGB15", true, false},       {"CheckBox131", "OutputRGB555BF", u"RGB15-BF", true, false},
    {"CheckBox111", "GeFYV12Fix", u"GeForce(TNT)의 색 번짐을 수정합니다.", false, true},
    {"TntCheckBox1", "HQYV12RGB", u"고품질 RGB24/32변환", true, true},
    {"TntCheckBox2", "REC709", u"ITU Rec.709 (Y: 16:235 -> 0:255)", false, true},
    {"TntCheckBox3", "OutVIH2Header", u"VIDEOINFOHEADER2로 연결을 먼저 시도 합니다.", false, false},
};

}  // namespace

TConfigOutCSPForm::TConfigOutCSPForm(QWidget* owner, TConfigHost* host)
    : TRowsConfigForm(owner, host, QStringLiteral("ConfigOutCSPForm")) {
  MainPageControl->setTabText(0, QStringLiteral("출력 컬러 스페이스"));
  auto* v = new QVBoxLayout(MainTabSheet);
  auto* g = new QGroupBox(QStringLiteral("출력 컬러 스페이스"), MainTabSheet);
  g->setObjectName(QStringLiteral("GroupBox1"));
  auto* grid = new QGridLayout(g);
  for (int i = 0; i < 18; ++i) {
    Boxes[i] = new QCheckBox(QString::fromUtf16(kBoxes[i].caption), g);
    Boxes[i]->setObjectName(QString::fromLatin1(kBoxes[i].box));
    // Entry 5 lands in row 2, column 1. The 14 paired entries fill rows 0 to 6, so entry 14 starts
    // at row 7 and entry 17 ends at row 10, each spanning both columns.
    if (i < 14) grid->addWidget(Boxes[i], i / 2, i % 2);
    else grid->addWidget(Boxes[i], 7 + (i - 14), 0, 1, 2);
    const QString option = QString::fromLatin1(kBoxes[i].option);
    if (kBoxes[i].atOnce) FRows.Check(option, Boxes[i], TRowApply::InMemory);
    else FRows.Check(option, Boxes[i], kBoxes[i].def);
  }
  v->addWidget(g);
  v->addStretch(1);
  FormCreate();
}

void RegisterConfigOutCSPForm() {
  RegisterConfigPage(31, [](QWidget* owner, TConfigHost* host) { return new TConfigOutCSPForm(owner, host); });
}
