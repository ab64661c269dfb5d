/*
 * Builds the resize page: when to resize on the first tab, the method, its parameters and the new
 * size on the second. Several controls write VideoOptions as they move, while the limits and the
 * new size only go to the store. Four methods share one parameter bar; kParams says which, and
 * ComboBox7Change refits the bar to the chosen method. At load the four parameters must be in
 * VideoOptions before ComboBox7Change runs, because it takes the bar's value from there.
 */
#include "options/pages/ConfigResizeForm.h"
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QSlider>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>
#include <cmath>
#include "foundation/options/OptionKeys.h"
#include "foundation/settings/SettingsStore.h"
#include "options/ConfigPages.h"
#include "options/pages/EffectRows.h"
#include "codecs/link/VideoOptions.h"

namespace {

// The methods with a parameter on the shared bar: range, tick spacing, and its value in memory.
struct TMethodParam {
  // method is the position in ComboBox7 and high the top of the bar, which starts at 0 for all
  // four.
  int method, high, tick;
  // Points into VideoOptions, so the bar's handler, the load and the save all work on the same
  // value.
  std::atomic<int>* value;
  const char* option;
  // Used at load when the store has no value.
  int def;
};
// The numbers 2, 3, 7 and 9 are Bicubic, Experimental, Gauss and Lanczos in ComboBox7's list; a
// new item in front of them would tie the parameters to the wrong methods.
const TMethodParam kParams[4] = {{2, 400, 40, &VideoOptions.MpBicubicParam, "MpBicubicParam", 0},
                                 {3, 100, 5, &VideoOptions.MXParam, "MXParam", 0},
                                 {7, 100, 5, &VideoOptions.MpGaussParam, "MpGaussParam", 0},
                                 {9, 10, 1, &VideoOptions.MpLanczosParam, "MpLanczosParam", 2}};
const TMethodParam* ParamOf(int method) {
  for (const TMethodParam& p : kParams)
    if (p.method == method) return &p;
  // Null means the method has no parameter. The same goes for -1, a combo without a selection.
  return nullptr;
}

// A thousandths value held in its range, as a decimal of up to 5 significant digits.
QString Thousandths(int stored, int high) {
  // 2000 shows as "2" and 1333 as "1.333"; a stored 100 is raised to 400 and shows as "0.4".
  return QString::number(std::clamp(stored, 400, high) / 1000.0, 'g', 5);
}
// Typed text in thousandths: a non-number is 0, so the lower bound.
int FromThousandths(const QString& text, int high) {
  bool ok = false;
  const double v = text.trimmed().toDouble(&ok);
  // "1.5" gives 1500 and digits past the third decimal are cut off, not rounded. "1.2.3" passes
  // the input filter but is no number, so it ends at 400.
  return std::clamp(int(std::trunc((ok ? v : 0) * 1000)), 400, high);
}

}  // namespace

TConfigResizeForm::TConfigResizeForm(QWidget* owner, TConfigHost* host)
    : TRowsConfigForm(owner, host, QStringLiteral("ConfigResizeForm")) {
  using A = TRowApply;
  TEffectRows rows(FRows);
  MainPageControl->setTabText(0, QStringLiteral("조건"));
  // Defaults handed over by name before the rows are created. The explicit types choose the
  // variant's alternative, integer or bool, and should match the kind of row. The four method
  // parameters are not listed, as their defaults stand in kParams; those of the three decimal
  // fields stand in the numbers table.
  for (const auto& [name, value] :
       std::initializer_list<std::pair<const char*, TOptionValue>>{{"DoubleSampling", std::int32_t(0)},
                                                                   {"DSLimWidth", std::int32_t(500)},
                                                                   {"DSLimHeight", std::int32_t(340)},
                                                                   {"DSLimOper", false},
                                                                   {"AfterDSImage", false},
                                                                   {"ResizeInterlace", std::int32_t(0)},
                                                                   {"ResizeMode", std::int32_t(9)},
                                                                   {"MpLumBlurParam", std::int32_t(0)},
                                                                   {"MpLumSharpenParam", std::int32_t(0)},
                                                                   {"MpCromBlurParam", std::int32_t(0)},
                                                                   {"MpCromSharpenParam", std::int32_t(0)},
                                                                   {"SmWarpHParam", std::int32_t(1150)},
                                                                   {"SmWarpVParam", std::int32_t(950)},
                                                                   {"MpNewSizeMode", std::int32_t(0)},
                                                                   {"MpNewSizeWidth", std::int32_t(640)},
                                                                   {"MpNewSizeHeight", std::int32_t(480)},
                                                                   {"MpKeepOrgRate", true},
                                                                   {"MpHoriSizeOnly", true}})
    TOptionRows::OutsideDefault(QString::fromLatin1(name), value);
  {
    QWidget* t = MainTabSheet;
    auto* v = new QVBoxLayout(t);
    auto* g = new QGroupBox(QStringLiteral("조건"), t);
    g->setObjectName(QStringLiteral("GroupBox1"));
    auto* gv = new QVBoxLayout(g);
    QRadioButton* when[3] = {PageRadio(g, gv, "RadioButton13", u"저해상도에서만...(권장)"),
                             PageRadio(g, gv, "RadioButton14", u"항상 사용합니다."),
                             PageRadio(g, gv, "RadioButton15", u"사용하지 않습니다.")};
    // Stored as the button's place: 0 for low resolution only, 1 for always, 2 for never.
    FRows.Choice(QStringLiteral("DoubleSampling"), {when[0], when[1], when[2]}, A::StoredOnly);
    auto* form = new QFormLayout;
    gv->addLayout(form);
    FRows.Number(QStringLiteral("DSLimWidth"), PageSpinBox(g, form, "SpinEdit3", u"가로:", 200, 10000), A::StoredOnly);
    FRows.Number(QStringLiteral("DSLimHeight"), PageSpinBox(g, form, "SpinEdit4", u"세로:", 200, 10000), A::StoredOnly);
    // Whether one of the two limits above is enough (0, OR) or both must hold (1, AND).
    FRows.Index(QStringLiteral("DSLimOper"), PageComboBox(g, form, "ComboBox1", u"판단 기준:", {u"OR", u"AND"}), A::StoredOnly);
    QCheckBox* after = PageCheckBox(g, gv, "CheckBox75", u"크기 조절 후에 영상처리");
    // The row itself serves the store; its callback is what carries the change into VideoOptions.
    FRows.Check(QStringLiteral("AfterDSImage"), after, A::StoredOnly, [](bool on) { VideoOptions.AfterDSImage = on; });
    auto* form2 = new QFormLayout;
    gv->addLayout(form2);
    rows.Combo(g, form2, "TntComboBox1", u"Interlace방법:", "ResizeInterlace",
               {u"Progressive로 처리(권장)", u"Interlace로 처리", u"자동 판단"}, [](int i) { VideoOptions.ResizeInterlace = i; });
    v->addWidget(g);
    v->addStretch(1);
  }
  {
    QWidget* t = PageTab(MainPageControl, "TntTabSheet1", u"방법");
    auto* v = new QVBoxLayout(t);
    auto* g = new QGroupBox(QStringLiteral("방법"), t);
    g->setObjectName(QStringLiteral("GroupBox2"));
    auto* gv = new QVBoxLayout(g);
    auto* form = new QFormLayout;
    gv->addLayout(form);
    auto* methodRow = new QHBoxLayout;
    ComboBox7 = new QComboBox(g);
    ComboBox7->setObjectName(QStringLiteral("ComboBox7"));
    // The position in this list is the method number used by kParams, ComboBox7Change and the
    // stored ResizeMode, so the order is fixed.
    ComboBox7->addItems({"Fast bilinear", "Bilinear", "Bicubic", "Experimental", "Point", "Area", "Bicublin", "Gauss", "Sinc",
                         "Lanczos", "Spline", "Simple Resize", "Warped Resize"});
    QPushButton* lanczos = PageButton(g, "Button82", u"기본");
    methodRow->addWidget(ComboBox7, 1);
    methodRow->addWidget(lanczos);
    form->addRow(PageLabel(g, "Label_ComboBox7", u"방법:"), methodRow);
    // The method's parameter: one bar for the four methods that have one.
    const TPageBar param = PageBarRow(g, gv, "TrackBar53", "TntLabel1", u"계수(%.0n):", 0, 400, "Button83", u"기본", 0);
    TrackBar53 = param.bar;
    connect(TrackBar53, &QSlider::valueChanged, this, [this, label = param.label](int value) {
      ShowFormatted(label, value);
      // A disabled bar means it is being refitted or has no parameter, so the value is shown but
      // not written. Otherwise it goes to the parameter of the method selected now.
      if (const TMethodParam* p = TrackBar53->isEnabled() ? ParamOf(ComboBox7->currentIndex()) : nullptr) *p->value = value;
    });
    // Shortens the six bars that have one fixed target each. The pointer to the VideoOptions field
    // is copied into the callback, which outlives this constructor.
    const auto bar = [&](const char* name, const char* label, const char16_t* format, const char* option, int low, int high,
                         const char* button, int def, std::atomic<int>* target) {
      return rows.Bar(g, gv, name, label, format, option, low, high, button, def, 1, [target](int v) { *target = v; }).bar;
    };
    TrackBar49 = bar("TrackBar49", "TntLabel2", u"명암 부드러움(%.0n):", "MpLumBlurParam", 0, 200, "Button84", 0, &VideoOptions.MpLumBlurParam);
    TrackBar50 = bar("TrackBar50", "TntLabel3", u"명암 날카로움(%.0n):", "MpLumSharpenParam", 0, 200, "Button85", 0,
                     &VideoOptions.MpLumSharpenParam);
    TrackBar51 = bar("TrackBar51", "TntLabel4", u"색감 부드러움(%.0n):", "MpCromBlurParam", 0, 200, "Button86", 0, &VideoOptions.MpCromBlurParam);
    TrackBar52 = bar("TrackBar52", "TntLabel5", u"색감 날카로움(%.0n):", "MpCromSharpenParam", 0, 200, "Button87", 0,
                     &VideoOptions.MpCromSharpenParam);
    // The warp bars start at 100, not 0, and return to 1150 and 950, the defaults registered
    // above.
    TrackBar63 = bar("TrackBar63", "TntLabel6", u"가로 Warp 계수(%.0n):", "SmWarpHParam", 100, 2000, "Button88", 1150, &VideoOptions.SmWarpHParam);
    TrackBar64 = bar("TrackBar64", "TntLabel7", u"세로 Wrap 계수(%.0n):", "SmWarpVParam", 100, 2000, "Button89", 950, &VideoOptions.SmWarpVParam);
    v->addWidget(g);
    auto* size = new QGroupBox(QStringLiteral("새로운 크기"), t);
    size->setObjectName(QStringLiteral("GroupBox3"));
    auto* sv = new QVBoxLayout(size);
    auto* grid = new QFormLayout;
    sv->addLayout(grid);
    // Built by hand because each button shares a form row with its fields. All three have the same
    // parent, which is what makes Qt keep them exclusive.
    QRadioButton* modes[3] = {new QRadioButton(QStringLiteral("특정한 크기:"), size), new QRadioButton(QStringLiteral("특정한 배수:"), size),
                              new QRadioButton(QStringLiteral("특정한 비율:"), size)};
    const char* modeNames[3] = {"RadioButton73", "RadioButton74", "RadioButton77"};
    for (int i = 0; i < 3; ++i) modes[i]->setObjectName(QString::fromLatin1(modeNames[i]));
    auto* fixed = new QHBoxLayout;
    QSpinBox* w = PageSpin(size, "SpinEdit11", 300, 2048);
    QSpinBox* h = PageSpin(size, "SpinEdit18", 200, 2048);
    fixed->addWidget(w);
    fixed->addWidget(h);
    grid->addRow(modes[0], fixed);
    auto* mul = new QHBoxLayout;
    Edit1 = PageEdit(size, "Edit1");
    mul->addWidget(Edit1);
    mul->addWidget(PageLabel(size, "Label_Edit1", u"배"));
    grid->addRow(modes[1], mul);
    auto* rate = new QHBoxLayout;
    Edit2 = PageEdit(size, "Edit2");
    Edit3 = PageEdit(size, "Edit3");
    rate->addWidget(Edit2);
    rate->addWidget(PageLabel(size, "Label_Edit2", u":"));
    rate->addWidget(Edit3);
    grid->addRow(modes[2], rate);
    FRows.Choice(QStringLiteral("MpNewSizeMode"), {modes[0], modes[1], modes[2]}, A::StoredOnly);
    FRows.Number(QStringLiteral("MpNewSizeWidth"), w, A::StoredOnly);
    FRows.Number(QStringLiteral("MpNewSizeHeight"), h, A::StoredOnly);
    QCheckBox* keep = PageCheckBox(size, sv, "CheckBox119", u"입력 크기의 원본 비율 유지");
    FRows.Check(QStringLiteral("MpKeepOrgRate"), keep, A::StoredOnly, [](bool on) { VideoOptions.MpKeepOrgRate = on; });
    FRows.Check(QStringLiteral("MpHoriSizeOnly"), PageCheckBox(size, sv, "CheckBox209", u"세로 크기는 자동 계산"), A::StoredOnly);
    // Only digits and the decimal point can be typed.
    const std::tuple<QLineEdit*, const char*, int, int> numbers[] = {
        {Edit1, "MpNewSizeMul", 2000, 5000}, {Edit2, "MpNewRateWidth", 4000, 50000}, {Edit3, "MpNewRateHeight", 3000, 50000}};
    // Default and upper limit are in thousandths: the factor starts at 2 and may reach 5, the
    // ratio starts at 4 : 3 and each side may reach 50.
    for (const auto& [edit, option, def, high] : numbers) {
      // This restricts the characters, not the form: an empty field and several points get
      // through, and FromThousandths deals with them at save. The edit owns the validator.
      edit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9.]*")), edit));
      const QString name = QString::fromLatin1(option);
      // Load turns the stored integer into text and save turns it back, both within 0.4 and the
      // field's limit. The captures are written as edit = edit because structured bindings cannot
      // be captured by name in C++17.
      FRows.Custom(
          edit, [edit = edit, name, def = def, high = high] { edit->setText(Thousandths(ReadOptionInteger(name, def), high)); },
          [edit = edit, name, high = high] { SettingsStore->WriteInteger(name, FromThousandths(edit->text(), high)); });
    }
    v->addWidget(size);
    v->addStretch(1);
    // activated is emitted for a choice made by the user, not for setCurrentIndex, which is why
    // the load step below calls ComboBox7Change itself.
    connect(ComboBox7, qOverload<int>(&QComboBox::activated), this, [this] { ComboBox7Change(); });
    connect(lanczos, &QPushButton::clicked, this, [this] { ComboBox7->setCurrentIndex(9); });
  }
  // The method: shown, then its bars and parameter follow; the four parameters are kept in memory
  // so that each method keeps its own while the user switches.
  FRows.Custom(
      ComboBox7,
      [this] {
        // All four parameters come first, since ComboBox7Change reads the chosen one from
        // VideoOptions.
        for (const TMethodParam& p : kParams) *p.value = ReadOptionInteger(QString::fromLatin1(p.option), p.def);
        const int method = ReadOptionInteger(QStringLiteral("ResizeMode"), 9);
        // A stored number outside the list selects nothing instead of a wrong method;
        // ComboBox7Change then disables every bar and leaves the method in memory alone.
        ComboBox7->setCurrentIndex(method >= 0 && method < ComboBox7->count() ? method : -1);
        ComboBox7Change();
      },
      [this] {
        // No selection is stored as 0, the first method.
        SettingsStore->WriteInteger(QStringLiteral("ResizeMode"), std::max(0, ComboBox7->currentIndex()));
        // Saves the parameters of all four methods, not just the selected one, so those set before
        // switching are kept as well.
        for (const TMethodParam& p : kParams) SettingsStore->WriteInteger(QString::fromLatin1(p.option), p.value->load());
      });
  FormCreate();
}

void TConfigResizeForm::ComboBox7Change() {
  const int method = ComboBox7->currentIndex();
  // 0 to 10 use the blur and sharpen bars and 12 uses the warp bars. 11, Simple Resize, falls in
  // neither group, so it has no bar at all.
  const bool scaler = method >= 0 && method <= 10, warp = method > 11;
  // TrackBar53 is enabled here for every scaler, but the branch below has the last word and turns
  // it off for those without a parameter.
  for (QSlider* b : {TrackBar53, TrackBar49, TrackBar50, TrackBar51, TrackBar52}) b->setEnabled(scaler);
  for (QSlider* b : {TrackBar63, TrackBar64}) b->setEnabled(warp);
  if (const TMethodParam* p = ParamOf(method)) {
    // The range first, so the parameter is never cut by the previous method's range.
    const int value = p->value->load();
    // Disabled while it is refitted, so that the handler writes nothing. Going from Gauss at 60 to
    // Lanczos, setRange(0, 10) cuts the bar to 10 and emits valueChanged; on an enabled bar that
    // 10 would land in MpLanczosParam.
    TrackBar53->setEnabled(false);
    TrackBar53->setRange(0, p->high);
    TrackBar53->setTickInterval(p->tick);
    TrackBar53->setValue(value);
    TrackBar53->setEnabled(true);
    // Needed when the bar already stood at this value, as setValue then emits nothing. The label
    // is a local of the constructor, so it is found by its object name.
    ShowFormatted(findChild<QLabel*>(QStringLiteral("TntLabel1")), value);
  } else
    TrackBar53->setEnabled(false);
  // With no selection the method in memory stays as it was.
  if (method >= 0) VideoOptions.ResizeMode = method;
}

// Page 34 is created by the lambda each time it is called, with the owner and host it is given.
void RegisterConfigResizeForm() {
  RegisterConfigPage(34, [](QWidget* owner, TConfigHost* host) { return new TConfigResizeForm(owner, host); });
}
