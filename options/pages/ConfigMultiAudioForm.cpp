/*
 * Builds a settings page with one group for the stream selection filter and one for choosing the
 * default stream by language code or by position. The constructor creates the controls first and
 * then registers them with the inherited FRows, which connects each to its named option. The class
 * adds no load or save step of its own, so the inherited ones work from those rows.
 */
#include "options/pages/ConfigMultiAudioForm.h"
#include <QLabel>
#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>
#include "foundation/options/OptionKeys.h"
#include "options/ConfigPages.h"
#include "options/pages/PageControls.h"

TConfigMultiAudioForm::TConfigMultiAudioForm(QWidget* owner, TConfigHost* host)
    : TRowsConfigForm(owner, host, QStringLiteral("ConfigMultiAudioForm")) {
  using A = TRowApply;
  MainPageControl->setTabText(0, QStringLiteral("다중 오디오 처리"));
  QWidget* t = MainTabSheet;
  auto* v = new QVBoxLayout(t);
  auto* selector = new QGroupBox(QStringLiteral("오디오 스트림 선택 필터"), t);
  selector->setObjectName(QStringLiteral("GroupBox1"));
  auto* sv = new QVBoxLayout(selector);
  RadioButton127 = PageRadio(selector, sv, "RadioButton127", u"내장 Copy Transform 선택 필터 사용(권장)");
  TntRadioButton1 = PageRadio(selector, sv, "TntRadioButton1", u"Audio Switcher(audioswitcher.ax) 사용");
  RadioButton133 = PageRadio(selector, sv, "RadioButton133", u"내장 Inplace Transform 선택 필터 사용");
  RadioButton128 = PageRadio(selector, sv, "RadioButton128", u"Morgan Stream Switcher(mmswitch.ax) 사용");
  RadioButton129 = PageRadio(selector, sv, "RadioButton129", u"특별한 작업 없이 시스템 설정으로 처리");
  v->addWidget(selector);
  auto* first = new QGroupBox(QStringLiteral("기본 스트림"), t);
  first->setObjectName(QStringLiteral("GroupBox2"));
  auto* ff = new QFormLayout(first);
  TntCheckBox1 = PageCheckBox(first, ff, "TntCheckBox1", u"언어 코드로 기본 스트림 선택");
  TntEdit1 = PageEdit(first, "TntEdit1");
  ff->addRow(PageLabel(first, "Label_TntEdit1", u"언어 코드:"), TntEdit1);
  TntCheckBox2 = PageCheckBox(first, ff, "TntCheckBox2", u"순서로 기본 스트림 선택");
  SpinEdit1 = PageSpinBox(first, ff, "SpinEdit1", u"순서:", 1, 100);
  v->addWidget(first);
  v->addStretch(1);

  // The buttons are listed in the order they appear on the page, which differs from the order of
  // the numbers in their names. Keep the list and the layout above in step when adding a choice.
  FRows.Choice(QStringLiteral("AudioStreamSelector"),
               {RadioButton127, TntRadioButton1, RadioButton133, RadioButton128, RadioButton129}, A::StoredOnly, {}, true);
  FRows.Check(QStringLiteral("AudioStreamUsingLang"), TntCheckBox1, false);
  FRows.Text(QStringLiteral("AudioStreamLang"), TntEdit1, QString());
  FRows.Check(QStringLiteral("AudioStreamUsingIndex"), TntCheckBox2, false);
  // Gives the option its default of 1 before the row is registered. That is also the lowest value
  // SpinEdit1 accepts, so the default can be shown unchanged.
  TOptionRows::OutsideDefault(QStringLiteral("AudioStreamIndex"), std::int32_t(1));
  FRows.Number(QStringLiteral("AudioStreamIndex"), SpinEdit1, A::StoredOnly);
  FormCreate();
}

void RegisterConfigMultiAudioForm() {
  RegisterConfigPage(18, [](QWidget* owner, TConfigHost* host) { return new TConfigMultiAudioForm(owner, host); });
}
