/*
 * Builds a one-tab page whose two radio buttons form a single choice tied to UseCodecMode; it
 * overrides no loading or saving and leaves both to the row form it derives from.
 */
#include "options/pages/ConfigIntCodecForm.h"
#include <QGroupBox>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>
#include "foundation/options/OptionKeys.h"
#include "options/ConfigPages.h"
#include "options/pages/PageControls.h"

TConfigIntCodecForm::TConfigIntCodecForm(QWidget* owner, TConfigHost* host)
    : TRowsConfigForm(owner, host, QStringLiteral("ConfigIntCodecForm")) {
  MainPageControl->setTabText(0, QStringLiteral("자체코덱 사용 조건"));
  QWidget* t = MainTabSheet;
  auto* v = new QVBoxLayout(t);
  auto* g = new QGroupBox(QStringLiteral("자체 코덱 사용"), t);
  g->setObjectName(QStringLiteral("GroupBox1"));
  auto* gv = new QVBoxLayout(g);
  RadioButton83 = PageRadio(g, gv, "RadioButton83", u"기본 재생 실패 시 사용");
  RadioButton84 = PageRadio(g, gv, "RadioButton84", u"무조건 사용(강력 권장)");
  v->addWidget(g);
  v->addStretch(1);
  // The buttons are created without a number, so their order in this list ties each to its value;
  // swapping them would reverse a stored setting.
  FRows.Choice(QStringLiteral("UseCodecMode"), {RadioButton83, RadioButton84}, TRowApply::StoredOnly, {}, true);
  FormCreate();
}

void RegisterConfigIntCodecForm() {
  RegisterConfigPage(11, [](QWidget* owner, TConfigHost* host) { return new TConfigIntCodecForm(owner, host); });
}
