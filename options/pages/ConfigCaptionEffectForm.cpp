/*
 * Builds the page that edits subtitle effects for one style slot at a time. The constructor
 * creates the widgets, binds them to named options through FSlotRows and ends with FormCreate, so
 * a widget has to exist before the row that takes its pointer. Most controls map one to one onto
 * an option; the nine placement buttons together stand for two, so they carry their own handler
 * for memory and a custom row for loading and storing. SetAfterChange is called twice in the
 * middle of the row list, which makes the order of the rows part of the behaviour.
 */
#include "options/pages/ConfigCaptionEffectForm.h"
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>
#include "foundation/options/OptionVariables.h"
#include "foundation/settings/SettingsStore.h"
#include "options/ConfigHost.h"
#include "options/ConfigPages.h"
#include "options/pages/PageControls.h"

TConfigCaptionEffectForm::TConfigCaptionEffectForm(QWidget* owner, TConfigHost* host)
    : TStyleSlotPage(owner, host, QStringLiteral("ConfigCaptionEffectForm")) {
  using A = TRowApply;
  MainPageControl->setTabText(0, QStringLiteral("자막 효과"));
  QWidget* body = SlotBody();
  auto* v = new QVBoxLayout(body);
  v->setContentsMargins(0, 0, 0, 0);
  TntCheckBox3 = PageCheckBox(body, v, "TntCheckBox3", u"기본 자막 특성을 따름니다.");
  GroupBox16 = new QGroupBox(QStringLiteral("자막 효과"), body);
  GroupBox16->setObjectName(QStringLiteral("GroupBox16"));
  v->addWidget(GroupBox16);
  {
    QWidget* g = GroupBox16;
    auto* gv = new QVBoxLayout(g);
    CheckBox98 = PageCheckBox(g, gv, "CheckBox98", u"HTML 태그(컬러 자막)를 지원합니다.");
    CheckBox37 = PageCheckBox(g, gv, "CheckBox37", u"자막을 세로로(극장 화면처럼) 표시합니다.");
    CheckBox105 = PageCheckBox(g, gv, "CheckBox105", u"문단 태그 무시(<BR>, <P>)");
    CheckBox106 = PageCheckBox(g, gv, "CheckBox106", u"단어별로 단락을 나눕니다.");
    CheckBox134 = PageCheckBox(g, gv, "CheckBox134", u"라인의 끝에 BR이나 P가 없으면 자동으로 추가합니다.");
    CheckBox133 = PageCheckBox(g, gv, "CheckBox133", u"고급 외곽선 처리(상당히 느림 - 기본 출력 방식)");
    auto* form = new QFormLayout;
    gv->addLayout(form);
    // The row for this box works by index, so the order of the items is part of the stored value:
    // a new item belongs at the end, or existing settings would select another entry.
    ComboBox6 = PageComboBox(g, form, "ComboBox6", u"외곽선 굵기 - 기본 출력 방식:", {u"얇은 외곽선", u"두꺼운 외곽선"});
  }
  GroupBox49 = new QGroupBox(QStringLiteral("자막 정렬/위치, 여백, 회전"), body);
  GroupBox49->setObjectName(QStringLiteral("GroupBox49"));
  v->addWidget(GroupBox49);
  {
    QWidget* g = GroupBox49;
    auto* gv = new QHBoxLayout(g);
    auto* grid = new QGridLayout;
    gv->addLayout(grid);
    // Tags run row by row, so tag / 3 is the row and tag % 3 the column: tag 5 lands in row 1,
    // column 2 and is named RadioButton106. The buttons share one parent, which makes Qt keep them
    // mutually exclusive without a button group.
    for (int tag = 0; tag < 9; ++tag) {
      PlaceGrid[tag] = new QRadioButton(g);
      PlaceGrid[tag]->setObjectName(QStringLiteral("RadioButton%1").arg(101 + tag));
      grid->addWidget(PlaceGrid[tag], tag / 3, tag % 3);
    }
    // Checked before the toggled handlers are connected, so this preset writes nothing to the
    // options.
    PlaceGrid[7]->setChecked(true);  // bottom centre, what a stored place outside the grid keeps
    auto* form = new QFormLayout;
    gv->addLayout(form, 1);
    // Fills the two member pointers through its reference parameters, so both calls must come
    // before the rows that bind these spin boxes. The label takes its name from the percent box,
    // as in Label_SpinEdit10.
    auto spinPair = [&](const char* percentName, const char16_t* label, const char* pixelName, QSpinBox*& percent,
                        QSpinBox*& pixels) {
      auto* row = new QHBoxLayout;
      percent = new QSpinBox(g);
      percent->setObjectName(QString::fromLatin1(percentName));
      percent->setRange(-20, 60);
      percent->setSuffix(QStringLiteral("%"));
      pixels = new QSpinBox(g);
      pixels->setObjectName(QString::fromLatin1(pixelName));
      pixels->setRange(-100, 100);
      pixels->setSuffix(QStringLiteral(" px"));
      row->addWidget(percent);
      row->addWidget(pixels);
      auto* l = new QLabel(QString::fromUtf16(label), g);
      l->setObjectName(QStringLiteral("Label_") + percent->objectName());
      form->addRow(l, row);
    };
    spinPair("SpinEdit10", u"상하 여백:", "SpinEdit1", SpinEdit10, SpinEdit1);
    spinPair("SpinEdit12", u"좌우 여백:", "SpinEdit2", SpinEdit12, SpinEdit2);
    TntComboBox25 = PageComboBox(g, form, "TntComboBox25", u"자막 회전:",
                                 {u"회전 하지 않음", u"좌/우 바꾸기", u"상/하 바꾸기", u"상하/좌우 바꾸기"});
  }
  CheckBox210 = PageCheckBox(body, v, "CheckBox210", u"왼쪽/오른쪽 정렬시 문단의 크기로 정렬합니다.");
  TntCheckBox129 = PageCheckBox(body, v, "TntCheckBox129", u"- 글자로 시작시 자동으로 문단을 정렬 합니다.");
  TntCheckBox1 = PageCheckBox(body, v, "TntCheckBox1", u"Idx/Sub/XSub자막 출력시 위의 위치를 따름니다.");
  TntCheckBox2 = PageCheckBox(body, v, "TntCheckBox2", u"자막이 한줄일때 두줄인것 처럼 처리 합니다.");
  TntCheckBox4 = PageCheckBox(body, v, "TntCheckBox4", u"자막의 크기를 영상의 크기로 제한 합니다.");
  auto* screen = new QFormLayout;
  v->addLayout(screen);
  TntComboBox1 = PageComboBox(body, screen, "TntComboBox1", u"출력 위치:",
                              {u"화면 하단(상단)에 출력 합니다.", u"영상 위에 출력 합니다.", u"영상 하단(상단)에 출력 합니다."});
  v->addStretch(1);
  SetFollowBox(TntCheckBox3);
  FSlotGroups = {GroupBox16, GroupBox49};

  TOptionRows& r = FSlotRows;
  // FSlotRows holds what belongs to the chosen style slot. The plain option names given here are
  // turned into the slot's own names by FSlotRows.Name, which the hand-written handlers below have
  // to call themselves.
  r.Check(QStringLiteral("CaptionHTML"), CheckBox98, A::InMemory);
  r.Check(QStringLiteral("CaptionVert"), CheckBox37, A::InMemory);
  r.Check(QStringLiteral("CaptionTagIgnore"), CheckBox105, A::InMemory);
  r.Check(QStringLiteral("CaptionBreakWord"), CheckBox106, A::InMemory);
  r.Check(QStringLiteral("CaptionAutoAddBR"), CheckBox134, A::InMemory);
  r.Check(QStringLiteral("CaptionAdvOutline"), CheckBox133, A::InMemory);
  r.Index(QStringLiteral("CaptionBoldOutline"), ComboBox6, A::InMemory);
  r.Index(QStringLiteral("CaptionRotate"), TntComboBox25, A::InMemory);
  r.Number(QStringLiteral("CaptionPercent"), SpinEdit10, A::InMemory);
  r.Number(QStringLiteral("CaptionLRPercent"), SpinEdit12, A::InMemory);
  r.Number(QStringLiteral("CaptionTBPixel"), SpinEdit1, A::InMemory);
  r.Number(QStringLiteral("CaptionLRPixel"), SpinEdit2, A::InMemory);
  // The grid stands for two settings: the column is the alignment, the row the position.
  for (int tag = 0; tag < 9; ++tag)
    connect(PlaceGrid[tag], &QRadioButton::toggled, this, [this, tag](bool on) {
      // Moving the choice makes two buttons emit toggled, the one going off and the one coming on.
      // Only the second may write, otherwise the old place could overwrite the new one.
      if (!on) return;
      // The option name is worked out at the moment of the click, not when the page is built. Tag
      // 2, the top right button, gives alignment 2 and position 0.
      SetNamedOption(FSlotRows.Name(QStringLiteral("CaptionAlign")), std::int32_t(tag % 3));
      SetNamedOption(FSlotRows.Name(QStringLiteral("CaptionPos")), std::int32_t(tag / 3));
      RefreshCaption(false);
    });
  // One row loads and stores the whole grid; PlaceGrid[0] is merely the widget it is registered
  // under.
  r.Custom(
      PlaceGrid[0],
      [this] {
        // With nothing stored the defaults give 2 * 3 + 1 = 7, the same button the constructor
        // checks.
        const int tag = ReadOptionInteger(FSlotRows.Name(QStringLiteral("CaptionPos")), 2) * 3 +
                        ReadOptionInteger(FSlotRows.Name(QStringLiteral("CaptionAlign")), 1);
        // A stored position of 3 with alignment 0 gives 9, which has no button, so the present
        // choice stays. Checking a different button emits toggled, so loading passes through the
        // handler above and sets the options in memory too.
        if (tag >= 0 && tag < 9) PlaceGrid[tag]->setChecked(true);
      },
      [this] {
        int tag = 0;
        for (int i = 0; i < 9; ++i)
          if (PlaceGrid[i]->isChecked()) tag = i;
        // Takes the tag apart the way the loader puts it together: 7 becomes alignment 1 and
        // position 2.
        SettingsStore->WriteInteger(FSlotRows.Name(QStringLiteral("CaptionAlign")), tag % 3);
        SettingsStore->WriteInteger(FSlotRows.Name(QStringLiteral("CaptionPos")), tag / 3);
      });
  // These are drawn again at once, also while the page fills.
  r.SetAfterChange([this] {
    // Goes straight to the host instead of through RefreshCaption. A row added later should be
    // placed on the side of this call that matches the redraw it needs.
    if (FHost) FHost->RefreshCaptionNow();
  });
  r.Check(QStringLiteral("CaptionParaAlign"), CheckBox210, A::InMemory);
  r.Check(QStringLiteral("CaptionAutoParaAlign"), TntCheckBox129, A::InMemory);
  r.Check(QStringLiteral("CaptionIdxSubPos"), TntCheckBox1, A::InMemory);
  r.Check(QStringLiteral("CaptionOneTwoLine"), TntCheckBox2, A::InMemory);
  r.Check(QStringLiteral("CaptionLimitFrame"), TntCheckBox4, A::InMemory);
  // The screen position shows only on a full or persistent screen.
  r.SetAfterChange([this] {
    if (FHost && FHost->ScreenPosShown()) FHost->RefreshCaptionNow();
  });
  r.Index(QStringLiteral("CaptionScreenPos"), TntComboBox1, A::InMemory);
  // Stays last, when the widget pointers are set and the rows registered.
  FormCreate();
}

void RegisterConfigCaptionEffectForm() {
  // Ties page number 51 to a function that builds the form when asked; no widget is created here.
  RegisterConfigPage(51, [](QWidget* owner, TConfigHost* host) { return new TConfigCaptionEffectForm(owner, host); });
}
