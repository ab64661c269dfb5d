/*
 * Builds the page for the look of subtitle text and keeps the options in memory in step with it
 * while the user edits. Most controls are bound by rows that apply their value themselves; the
 * colour panels and the blur field are bound without that, so ColourClick and BlurChanged write
 * their options and ask for the redraw. The blur arrows only change the field's text, and its
 * textChanged signal then leads to BlurChanged, which is the one place where that number is
 * checked and passed on. Slot settings go through FSlotRows, while full transparency goes through
 * FCommonRows.
 */
#include "options/pages/ConfigCaptionFontForm.h"
#include <QCheckBox>
#include <QComboBox>
#include <QFontComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QSlider>
#include <QSpinBox>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include "foundation/options/OptionVariables.h"
#include "options/ColorPanel.h"
#include "options/ConfigPages.h"
#include "options/pages/PageControls.h"

namespace {

// Makes a toggle out of a tool button. Being checkable is what lets the bold, italic and underline
// buttons be bound with Check rows just like check boxes.
QToolButton* StyleButton(QWidget* parent, const char* name, const QString& caption) {
  auto* b = new QToolButton(parent);
  b->setObjectName(QString::fromLatin1(name));
  b->setText(caption);
  b->setCheckable(true);
  return b;
}

}  // namespace

TConfigCaptionFontForm::TConfigCaptionFontForm(QWidget* owner, TConfigHost* host)
    : TStyleSlotPage(owner, host, QStringLiteral("ConfigCaptionFontForm")) {
  using A = TRowApply;
  MainPageControl->setTabText(0, QStringLiteral("자막 글꼴"));
  QWidget* body = SlotBody();
  auto* v = new QVBoxLayout(body);
  v->setContentsMargins(0, 0, 0, 0);
  TntCheckBox1 = PageCheckBox(body, v, "TntCheckBox1", u"기본 자막 특성을 따름니다.");
  GroupBox15 = new QGroupBox(body);
  GroupBox15->setObjectName(QStringLiteral("GroupBox15"));
  v->addWidget(GroupBox15);
  {
    QWidget* g = GroupBox15;
    auto* gv = new QVBoxLayout(g);
    auto* form = new QFormLayout;
    gv->addLayout(form);
    FontComboBox1 = PageFontComboBox(g, form, "FontComboBox1", u"자막 글꼴:");
    FontComboBox2 = PageFontComboBox(g, form, "FontComboBox2", u"대체 글꼴:");
    auto* style = new QHBoxLayout;
    FlatSpeedButton8 = StyleButton(g, "FlatSpeedButton8", QStringLiteral("B"));
    FlatSpeedButton1 = StyleButton(g, "FlatSpeedButton1", QStringLiteral("I"));
    FlatSpeedButton2 = StyleButton(g, "FlatSpeedButton2", QStringLiteral("U"));
    for (QToolButton* b : {FlatSpeedButton8, FlatSpeedButton1, FlatSpeedButton2}) style->addWidget(b);
    style->addWidget(PageLabel(g, "Label_SpinEdit8", u"한 줄당:"));
    // PageSpin leaves the placing to the caller, which this line needs because it mixes buttons,
    // labels and a spin box; PageSpinBox, used further down, takes the form and a label text
    // instead.
    SpinEdit8 = PageSpin(g, "SpinEdit8", 10, 100);
    style->addWidget(SpinEdit8);
    style->addWidget(PageLabel(g, "Label_SpinEdit8_Unit", u"자"));
    style->addStretch(1);
    form->addRow(style);
    // Bound by index, so the position in this list is what the setting means. Inserting or sorting
    // entries would change the character set behind values already stored.
    TntComboBox22 = PageComboBox(g, form, "TntComboBox22", u"문자셋:",
                                 {u"HANGEUL", u"ANSI", u"DEFAULT", u"SYMBOL", u"SHIFTJIS", u"GB2312_CHARSET", u"CHINESEBIG5", u"OEM",
                                  u"JOHAB", u"HEBREW", u"ARABIC", u"GREEK", u"TURKISH", u"VIETNAMESE", u"THAI", u"EASTEUROPE",
                                  u"RUSSIAN", u"MAC", u"BALTIC"});
    SpinEdit13 = PageSpinBox(g, form, "SpinEdit13", u"글자 간격:", -50, 100);
    SpinEdit14 = PageSpinBox(g, form, "SpinEdit14", u"줄 간격:", -50, 100);
    SpinEdit23 = PageSpinBox(g, form, "SpinEdit23", u"비율(X,%):", 20, 1000);
    SpinEdit24 = PageSpinBox(g, form, "SpinEdit24", u"비율(Y,%):", 20, 1000);

    // Colour, transparency and depth per part of the text.
    auto* grid = new QGridLayout;
    // Row 0 holds the headings, rows 1 to 4 the text, background, outline and shadow. Column 0
    // names the part or switches it on, column 1 is its colour, column 2 its transparency and
    // column 3 its depth, which only outline and shadow have.
    gv->addLayout(grid);
    grid->addWidget(PageLabel(g, "Label_Trans", u"투명도(Rasterizer)"), 0, 2);
    grid->addWidget(PageLabel(g, "Label_Depth", u"깊이"), 0, 3);
    Panel12 = new TColorPanel(g, "Panel12");
    TrackBar45 = PageSlider(g, "TrackBar45", 0, 255);
    grid->addWidget(PageLabel(g, "Label_Panel12", u"기본 자막색:"), 1, 0);
    grid->addWidget(Panel12, 1, 1);
    grid->addWidget(TrackBar45, 1, 2);
    TntCheckBox24 = new QCheckBox(QStringLiteral("배경 표시:"), g);
    TntCheckBox24->setObjectName(QStringLiteral("TntCheckBox24"));
    Panel22 = new TColorPanel(g, "Panel22");
    TrackBar46 = PageSlider(g, "TrackBar46", 0, 255);
    grid->addWidget(TntCheckBox24, 2, 0);
    grid->addWidget(Panel22, 2, 1);
    grid->addWidget(TrackBar46, 2, 2);
    CheckBox33 = new QCheckBox(QStringLiteral("외곽선 표시:"), g);
    CheckBox33->setObjectName(QStringLiteral("CheckBox33"));
    Panel14 = new TColorPanel(g, "Panel14");
    TrackBar58 = PageSlider(g, "TrackBar58", 0, 255);
    SpinEdit21 = PageSpin(g, "SpinEdit21", 0, 100);
    grid->addWidget(CheckBox33, 3, 0);
    grid->addWidget(Panel14, 3, 1);
    grid->addWidget(TrackBar58, 3, 2);
    grid->addWidget(SpinEdit21, 3, 3);
    CheckBox34 = new QCheckBox(QStringLiteral("그림자 표시:"), g);
    CheckBox34->setObjectName(QStringLiteral("CheckBox34"));
    Panel13 = new TColorPanel(g, "Panel13");
    TrackBar59 = PageSlider(g, "TrackBar59", 0, 255);
    SpinEdit22 = PageSpin(g, "SpinEdit22", 0, 100);
    grid->addWidget(CheckBox34, 4, 0);
    grid->addWidget(Panel13, 4, 1);
    grid->addWidget(TrackBar59, 4, 2);
    grid->addWidget(SpinEdit22, 4, 3);

    auto* blur = new QHBoxLayout;
    blur->addWidget(PageLabel(g, "Label_edtGBlur", u"외곽선 GaussianBlur :"));
    // The validator restrains typing only; text set by the program is not held back by it. It also
    // lets an empty field or a lone point through, which are no numbers, so BlurChanged still has
    // to mend the text.
    edtGBlur = new QLineEdit(g);
    edtGBlur->setObjectName(QStringLiteral("edtGBlur"));
    // Digits and the decimal point: the value goes in tenths.
    edtGBlur->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*\\.?[0-9]*")), edtGBlur));
    spBtnGBlurUp = new QToolButton(g);
    spBtnGBlurUp->setObjectName(QStringLiteral("spBtnGBlurUp"));
    spBtnGBlurUp->setArrowType(Qt::UpArrow);
    spBtnGBlurDown = new QToolButton(g);
    spBtnGBlurDown->setObjectName(QStringLiteral("spBtnGBlurDown"));
    spBtnGBlurDown->setArrowType(Qt::DownArrow);
    blur->addWidget(edtGBlur);
    blur->addWidget(spBtnGBlurUp);
    blur->addWidget(spBtnGBlurDown);
    blur->addStretch(1);
    gv->addLayout(blur);
  }
  auto* all = new QHBoxLayout;
  // Placed on the body rather than in GroupBox15, because this pair does not belong to a style
  // slot: its rows are in FCommonRows and its options are named without the slot.
  CheckBox_CaptionTrans_All_Deps = new QCheckBox(QStringLiteral("Full Transparency:"), body);
  CheckBox_CaptionTrans_All_Deps->setObjectName(QStringLiteral("CheckBox_CaptionTrans_All_Deps"));
  TrackBar_CaptionTrans_All_Deps = PageSlider(body, "TrackBar_CaptionTrans_All_Deps", 0, 255);
  all->addWidget(CheckBox_CaptionTrans_All_Deps);
  all->addWidget(TrackBar_CaptionTrans_All_Deps, 1);
  v->addLayout(all);
  v->addStretch(1);
  SetFollowBox(TntCheckBox1);
  // GroupBox15 holds the slot's own controls. The follow box above and the full transparency line
  // below it stay outside the group.
  FSlotGroups = {GroupBox15};

  TOptionRows& r = FSlotRows;
  r.Text(QStringLiteral("CaptionFontNameMain"), FontComboBox1, A::InMemory);
  r.Text(QStringLiteral("CaptionFontNameSub"), FontComboBox2, A::InMemory);
  r.Check(QStringLiteral("CaptionBold"), FlatSpeedButton8, A::InMemory);
  r.Check(QStringLiteral("CaptionItalian"), FlatSpeedButton1, A::InMemory);
  r.Check(QStringLiteral("CaptionUnderline"), FlatSpeedButton2, A::InMemory);
  r.Number(QStringLiteral("CaptionLineNum"), SpinEdit8, A::InMemory);
  r.Index(QStringLiteral("CaptionCharset"), TntComboBox22, A::InMemory);
  r.Number(QStringLiteral("CaptionChWidth"), SpinEdit13, A::InMemory);
  r.Number(QStringLiteral("CaptionChHeight"), SpinEdit14, A::InMemory);
  r.Number(QStringLiteral("CaptionScaleX"), SpinEdit23, A::InMemory);
  r.Number(QStringLiteral("CaptionScaleY"), SpinEdit24, A::InMemory);
  // Colour rows take no apply argument, unlike the rows around them; the value reaches memory
  // through ColourClick.
  r.Colour(QStringLiteral("CaptionPrimColor"), Panel12);
  r.Number(QStringLiteral("CaptionPrimTrans"), TrackBar45, A::InMemory);
  r.Check(QStringLiteral("CaptionBkgnd"), TntCheckBox24, A::InMemory);
  r.Colour(QStringLiteral("CaptionBakColor"), Panel22);
  r.Number(QStringLiteral("CaptionBakTrans"), TrackBar46, A::InMemory);
  r.Check(QStringLiteral("CaptionOutline"), CheckBox33, A::InMemory);
  r.Colour(QStringLiteral("CaptionOutlineColor"), Panel14);
  r.Number(QStringLiteral("CaptionOutlineTrans"), TrackBar58, A::InMemory);
  r.Number(QStringLiteral("CaptionOutlineDepth"), SpinEdit21, A::InMemory);
  r.Check(QStringLiteral("CaptionShadow"), CheckBox34, A::InMemory);
  r.Colour(QStringLiteral("CaptionShadowColor"), Panel13);
  r.Number(QStringLiteral("CaptionShadowTrans"), TrackBar59, A::InMemory);
  r.Number(QStringLiteral("CaptionShadowDepth"), SpinEdit22, A::InMemory);
  // Stored as its text; the number goes into memory through the change handler.
  r.Text(QStringLiteral("CaptionGBlur"), edtGBlur, QStringLiteral("2.0"));
  FCommonRows.Check(QStringLiteral("CaptionTrans"), CheckBox_CaptionTrans_All_Deps, A::InMemory);
  FCommonRows.Number(QStringLiteral("CaptionBlendVal"), TrackBar_CaptionTrans_All_Deps, A::InMemory);

  // The panel is captured by value, so each connection keeps its own panel after the loop variable
  // has moved on.
  for (TColorPanel* panel : {Panel12, Panel22, Panel14, Panel13})
    connect(panel, &QPushButton::clicked, this, [this, panel] { ColourClick(panel); });
  // textChanged is emitted for text set by the program as well as for typing, so a loaded value,
  // an arrow step and a key press all take the same way into BlurChanged.
  connect(edtGBlur, &QLineEdit::textChanged, this, [this](const QString& text) { BlurChanged(text); });
  connect(spBtnGBlurUp, &QToolButton::clicked, this, [this] { StepBlur(0.1); });
  connect(spBtnGBlurDown, &QToolButton::clicked, this, [this] { StepBlur(-0.1); });
  FormCreate();
}

// Confirmed or not, the slot's four colours go into memory again.
void TConfigCaptionFontForm::ColourClick(TColorPanel* panel) {
  // The result of the dialog is not looked at: the panels are read afterwards, and one that was
  // left alone simply gives its present colour again.
  panel->Choose();
  const TOptionRows& r = FSlotRows;
  // The names are asked from the rows on each click, so the colours go to the slot that is current
  // at that moment.
  SetNamedOption(r.Name(QStringLiteral("CaptionPrimColor")), std::int32_t(Panel12->Color()));
  SetNamedOption(r.Name(QStringLiteral("CaptionBakColor")), std::int32_t(Panel22->Color()));
  SetNamedOption(r.Name(QStringLiteral("CaptionShadowColor")), std::int32_t(Panel13->Color()));
  SetNamedOption(r.Name(QStringLiteral("CaptionOutlineColor")), std::int32_t(Panel14->Color()));
  RefreshCaption(false);
}

// The edit never keeps a value outside 0 to 100 or a text that is no number.
void TConfigCaptionFontForm::BlurChanged(const QString& text) {
  bool ok = false;
  const double value = text.toDouble(&ok);
  QString fixed = text;
  // Clearing the field gives no number and becomes "0"; "250" becomes "100"; "99.5" passes
  // untouched.
  if (!ok) fixed = QStringLiteral("0");
  else if (value > 100) fixed = QStringLiteral("100");
  else if (value < 0) fixed = QStringLiteral("0");
  // Setting the text calls this method again before setText returns, and that inner call stores
  // the value and redraws. Returning here keeps the outer call from storing the rejected number
  // afterwards. The nesting ends at one level, as "0" and "100" both pass the checks.
  if (fixed != text) {
    edtGBlur->setText(fixed);  // comes back here with the mended text
    return;
  }
  SetNamedOption(FSlotRows.Name(QStringLiteral("CaptionGBlur")), value);
  RefreshCaption(false);
}

void TConfigCaptionFontForm::StepBlur(double step) {
  // Text that is no number counts as 0, so one step up from an empty field gives 0.1. The clamp
  // stops a step down at 0 and a step up at 100.
  const double value = std::clamp(edtGBlur->text().toDouble() + step, 0.0, 100.0);
  // Three significant digits hide binary rounding: 0.2 + 0.1 is slightly more than 0.3 but shows
  // as "0.3", and the next step starts from that clean text. At the limit the text stays the same,
  // so no textChanged follows and nothing is stored or redrawn.
  edtGBlur->setText(QString::number(value, 'g', 3));
}

void RegisterConfigCaptionFontForm() {
  // Ties page number 50 to a function that builds the form when asked.
  RegisterConfigPage(50, [](QWidget* owner, TConfigHost* host) { return new TConfigCaptionFontForm(owner, host); });
}
