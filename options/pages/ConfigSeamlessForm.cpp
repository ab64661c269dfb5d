/*
 * Builds the page for seamless playback and binds its controls to options, each marked StoredOnly.
 * The constructor lays out the general choices first, then a run of container check boxes driven
 * by one table, and afterwards binds both groups to their options before it calls FormCreate. The
 * register function enters the page under number 452.
 */
#include "options/pages/ConfigSeamlessForm.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QFrame>
#include <QGroupBox>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>
#include "foundation/options/OptionKeys.h"
#include "options/ConfigPages.h"
#include "options/pages/PageControls.h"

TConfigSeamlessForm::TConfigSeamlessForm(QWidget* owner, TConfigHost* host)
    : TRowsConfigForm(owner, host, QStringLiteral("ConfigSeamlessForm")) {
  using A = TRowApply;
  MainPageControl->setTabText(0, QStringLiteral("끊김 없는 파일 재생"));
  QWidget* t = MainTabSheet;
  auto* v = new QVBoxLayout(t);
  GroupBox1 = new QGroupBox(QStringLiteral("옵션"), t);
  GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
  v->addWidget(GroupBox1);
  auto* g = new QVBoxLayout(GroupBox1);
  auto* form = new QFormLayout;
  g->addLayout(form);
  TntComboBox1 = PageComboBox(GroupBox1, form, "TntComboBox1", u"사용 조건:",
                              {u"사용자에게 물어 봅니다.", u"항상 사용합니다.(지정 갯수 만큼 읽어 들임)",
                               u"재생 목록의 수가 지정 갯수 보다 작을 때 사용", u"사용하지 않습니다."});
  // The lower limit is 2, since a single file has nothing to join.
  SpinEdit1 = PageSpinBox(GroupBox1, form, "SpinEdit1", u"지정 갯수:", 2, 100);
  TntCheckBox9 = PageCheckBox(GroupBox1, g, "TntCheckBox9", u"파일 포맷이 달라도 같이 엽니다.");
  TntCheckBox11 = PageCheckBox(GroupBox1, g, "TntCheckBox11", u"포멧이나 코덱이 다를 때 강제로 내장 영상 코덱 사용(권장).");
  TntCheckBox13 = PageCheckBox(GroupBox1, g, "TntCheckBox13", u"포멧이나 코덱이 다를 때 강제로 내장 음성 코덱 사용(권장).");
  TntCheckBox10 = PageCheckBox(GroupBox1, g, "TntCheckBox10", u"다음 파일로 넘어 가는 시점에 해당 자막을 읽습니다.");
  TntCheckBox12 = PageCheckBox(GroupBox1, g, "TntCheckBox12", u"이름이 비슷한 파일만 작동");
  // One row per container: object name, caption and option name. The size of 8 has to agree with
  // FileTypeChecks and with both loops below, so a ninth container means changing all of them.
  static const struct {
    const char* name;
    const char16_t* caption;
    const char* option;
  } families[8] = {{"TntCheckBox1", u"AVI 파일 지원", "SeamlessAVI"},       {"TntCheckBox2", u"MKV 파일 지원", "SeamlessMKV"},
                   {"TntCheckBox3", u"ASF 파일 지원", "SeamlessASF"},       {"TntCheckBox4", u"MPEG 1/2 파일 지원", "SeamlessMPEGPS"},
                   {"TntCheckBox5", u"OGM 파일 지원", "SeamlessOGM"},       {"TntCheckBox6", u"MP4 파일 지원", "SeamlessMP4"},
                   {"TntCheckBox7", u"MPEG TS 파일 지원", "SeamlessMPEGTS"}, {"TntCheckBox8", u"RealMedia 파일 지원", "SeamlessReal"}};
  for (int i = 0; i < 8; ++i) FileTypeChecks[i] = PageCheckBox(GroupBox1, g, families[i].name, families[i].caption);
  Bevel1 = new QFrame(GroupBox1);
  Bevel1->setObjectName(QStringLiteral("Bevel1"));
  Bevel1->setFrameShape(QFrame::HLine);
  g->addWidget(Bevel1);
  v->addStretch(1);

  // The row is bound to the list index, so the order of the four captions is part of the setting:
  // a caption inserted in the middle would shift the meaning of the indexes after it.
  FRows.Index(QStringLiteral("SeamlessCondition"), TntComboBox1, A::StoredOnly);
  FRows.Number(QStringLiteral("SeamlessNum"), SpinEdit1, A::StoredOnly);
  FRows.Check(QStringLiteral("SeamlessForceTry"), TntCheckBox9, A::StoredOnly);
  FRows.Check(QStringLiteral("SeamlessForceIntVCodec"), TntCheckBox11, A::StoredOnly);
  FRows.Check(QStringLiteral("SeamlessForceIntACodec"), TntCheckBox13, A::StoredOnly);
  FRows.Check(QStringLiteral("SeamlessReadOneCaption"), TntCheckBox10, A::StoredOnly);
  FRows.Check(QStringLiteral("SeamlessUseSameFile"), TntCheckBox12, A::StoredOnly);
  // Uses the same i as the loop that made the boxes, so FileTypeChecks[1], the MKV box, goes with
  // SeamlessMKV.
  for (int i = 0; i < 8; ++i) FRows.Check(QString::fromLatin1(families[i].option), FileTypeChecks[i], A::StoredOnly);
  FormCreate();
}

void RegisterConfigSeamlessForm() {
  RegisterConfigPage(452, [](QWidget* owner, TConfigHost* host) { return new TConfigSeamlessForm(owner, host); });
}
