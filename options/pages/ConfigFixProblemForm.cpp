/*
 * Builds the troubleshooting page: three check boxes and a debug-mode list bound to options
 * through FRows, and two buttons that act at once on the system's media libraries. The constructor
 * creates the widgets first, then binds them, connects the buttons and ends with FormCreate. The
 * page has no load or save code of its own, so its options depend entirely on those rows, while
 * the buttons store nothing.
 */
#include "options/pages/ConfigFixProblemForm.h"
#include <QLineEdit>
#include <QLabel>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>
#include "controls/dialogs/WideDialog.h"
#include "foundation/general/ProcessHelpers.h"
#include "foundation/language/MessageTexts.h"
#include "foundation/options/OptionKeys.h"
#include "foundation/options/SystemHelpers.h"
#include "options/ConfigPages.h"
#include "options/pages/PageControls.h"

TConfigFixProblemForm::TConfigFixProblemForm(QWidget* owner, TConfigHost* host)
    : TRowsConfigForm(owner, host, QStringLiteral("ConfigFixProblemForm")) {
  using A = TRowApply;
  MainPageControl->setTabText(0, QStringLiteral("문제 해결"));
  QWidget* t = MainTabSheet;
  auto* v = new QVBoxLayout(t);
  CheckBox126 = PageCheckBox(t, v, "CheckBox126", u"구형 MS-MPEG4 디코더의 YUV에서 화면 뒤집힘 수정");
  CheckBox161 = PageCheckBox(t, v, "CheckBox161", u"DivXG400의 YUV모드에서 화면 뒤집힘 수정");
  auto* debug = new QGroupBox(QStringLiteral("필터 연결 디버그"), t);
  debug->setObjectName(QStringLiteral("GroupBox1"));
  auto* df = new QFormLayout(debug);
  // The list is bound to FilterDebugMode by index, so the order of these texts fixes the meaning
  // of the number: 0 is off and 3 writes the log file. A new text belongs at the end.
  ComboBox28 = PageComboBox(debug, df, "ComboBox28", u"",
                            {u"사용하지 않음(권장)", u"필터 연결을 보여줌(단순한 정보)", u"필터 생성을 보여줌(자세한 정보)",
                             u"c:\\zuv_log.txt로 연결 상태를 저장"});
  v->addWidget(debug);
  CheckBox260 = PageCheckBox(t, v, "CheckBox260", u"VFW(AVI Decompressor)로 재생 시 경고 메시지 보이기");
  Button105 = PageButton(t, "Button105", u"WMV 문제 수정");
  TntButton18 = PageButton(t, "TntButton18", u"문제 수정");
  v->addWidget(Button105, 0, Qt::AlignLeft);
  v->addWidget(TntButton18, 0, Qt::AlignLeft);
  v->addStretch(1);

  // The three check boxes are bound as StoredOnly and the debug mode as InMemory.
  FRows.Check(QStringLiteral("OldMPEG4FlipFix"), CheckBox126, A::StoredOnly);
  FRows.Check(QStringLiteral("DivxG400FlipFix"), CheckBox161, A::StoredOnly);
  FRows.Index(QStringLiteral("FilterDebugMode"), ComboBox28, A::InMemory);
  FRows.Check(QStringLiteral("FixWMVCodec"), CheckBox260, A::StoredOnly);
  connect(Button105, &QPushButton::clicked, this, [this] { Button105Click(); });
  connect(TntButton18, &QPushButton::clicked, this, [this] { TntButton18Click(); });
  FormCreate();
}

void TConfigFixProblemForm::Button105Click() { ReRegisterWindowsMediaDlls(); }

// The message shows whatever the registrations gave.
void TConfigFixProblemForm::TntButton18Click() {
  // The two registrations are independent: neither result is tested, so the second runs even if
  // the first fails.
  RegisterComServerDll(QStringLiteral("QUARTZ.DLL"));
  RegisterComServerDll(QStringLiteral("mpg2splt.ax"));
  WideShowMessage(FixedDSMediaDLL[0]);
}

void RegisterConfigFixProblemForm() {
  RegisterConfigPage(53, [](QWidget* owner, TConfigHost* host) { return new TConfigFixProblemForm(owner, host); });
}
