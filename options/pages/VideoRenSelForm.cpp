/*
 * Asks which renderer to use and keeps the answer in the settings. The constructor lays out ten
 * radio buttons in the order of the stored index, showEvent loads the last answer through
 * FormShow, and TntButton1Click writes the new one and leaves it in FSelVal for the caller.
 * Cancelling writes nothing and leaves FSelVal as it was.
 */
#include "options/pages/VideoRenSelForm.h"
#include <QCheckBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QVBoxLayout>
#include "foundation/options/OptionKeys.h"
#include "foundation/settings/SettingsStore.h"
#include "options/ConfigHost.h"
#include "options/pages/PageControls.h"

TVideoRenSelForm::TVideoRenSelForm(QWidget* owner, TConfigHost* host) : TModalDialog(owner) {
  setObjectName(QStringLiteral("VideoRenSelForm"));
  setWindowTitle(QStringLiteral("주의..."));
  auto* v = new QVBoxLayout(this);
  Label1 = PageLabel(this, "Label1",
                     u"다른 프로그램에서 오버레이 믹서를 사용중입니다.\r\n다른 재생기나 화상 프로그램등을 종료하시고 재생해 보십시오. \r\n"
                     u"(비디오 드라이버가 제대로 설치되어 있지 않아도 같은 문제가 발생합니다. \r\n최신 버전의 드라이버를 설치 하세요.)\r\n\r\n"
                     u"Video renderer를 자동으로 전환하시겠습니까? (느려질 수 있음) ");
  v->addWidget(Label1);
  static const char16_t* const captions[10] = {u"시스템 기본 비디오 렌더러(권장)", u"Video Renderer", u"VMR7 Windowed",
                                               u"VMR9 Windowed", u"VMR7 Renderless", u"VMR9 Renderless",
                                               u"Torvik's Video Renderer", u"Enhanced Video Renderer",
                                               u"Enhanced Video Renderer(C/A)", u"Reruved's Video Renderer"};
  // The array index is the stored value, while the object names count from 1: Renderers[0] is
  // "TntRadioButton1". Reordering the captions would change what a stored number means.
  for (int i = 0; i < 10; ++i)
    Renderers[i] = PageRadio(this, v, QStringLiteral("TntRadioButton%1").arg(i + 1).toLatin1().constData(), captions[i]);
  Renderers[0]->setChecked(true);
  TntCheckBox1 = PageCheckBox(this, v, "TntCheckBox1", u"앞으로 이 대화 상자를 보여주지 않습니다.");
  TntCheckBox1->setChecked(true);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  TntButton1 = PageButton(this, "TntButton1", u"확인(&O)");
  TntButton2 = PageButton(this, "TntButton2", u"취소(&C)");
  TntButton1->setDefault(true);
  buttons->addWidget(TntButton1);
  buttons->addWidget(TntButton2);
  v->addLayout(buttons);
  connect(TntButton1, &QPushButton::clicked, this, [this] { TntButton1Click(); });
  connect(TntButton2, &QPushButton::clicked, this, [this] { reject(); });
  if (host) host->TranslateForm(this);
}

void TVideoRenSelForm::showEvent(QShowEvent* event) {
  FormShow();
  // Centred on the primary screen, not on the owner. On a 1920x1080 screen at the origin, a
  // 400x300 dialog moves to (959 - 199, 539 - 149) = (760, 390).
  if (QScreen* screen = QGuiApplication::primaryScreen()) move(screen->geometry().center() - rect().center());
  TModalDialog::showEvent(event);
}

void TVideoRenSelForm::FormShow() {
  TStoreKeyBlock key(OptionAreaPath(), true);
  if (!key.Open()) return;
  const int value = ReadOptionInteger(QStringLiteral("ReplaceOverlayMixerRen"), 0);
  // A stored number outside 0 to 9 would index past the array; it is ignored and the button
  // already checked stays.
  if (value >= 0 && value < 10) Renderers[value]->setChecked(true);
  TntCheckBox1->setChecked(ReadOptionBool(QStringLiteral("DontShowReplaceOverlayMixerDlg"), true));
}

void TVideoRenSelForm::TntButton1Click() {
  // Stays 0, the first renderer, when the key cannot be opened; the dialog is accepted all the
  // same.
  FSelVal = 0;
  {
    TStoreKeyBlock key(OptionAreaPath(), true);
    if (key.Open()) {
      int value = 0;
      // Counting down lets the lowest checked index win, and leaves 0 if none is checked.
      for (int i = 9; i >= 0; --i)
        if (Renderers[i]->isChecked()) value = i;
      SettingsStore->WriteInteger(QStringLiteral("ReplaceOverlayMixerRen"), value);
      SettingsStore->WriteBool(QStringLiteral("DontShowReplaceOverlayMixerDlg"), TntCheckBox1->isChecked());
      FSelVal = value;
    }
  }
  accept();
}
