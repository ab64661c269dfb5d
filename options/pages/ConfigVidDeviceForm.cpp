/*
 * Builds the page for the video transform filter and the video output device. The first tab lists
 * conditions under which the transform filter is left out; their controls are usable only while
 * the list above them stands at its second item, which ConditionRule enforces. Editing a
 * condition's value also ticks its box, except while FIsLoading is set, so that loading doesn't
 * tick boxes the user left off. The constructor makes the controls, declares defaults, binds rows
 * and connects signals in that order. LoadOption completes the device list before it loads the
 * rows, then applies the enabling rules once more.
 */
#include "options/pages/ConfigVidDeviceForm.h"
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>
#include "foundation/language/MessageTexts.h"
#include "foundation/options/OptionKeys.h"
#include "foundation/settings/SettingsStore.h"
#include "options/ConfigHost.h"
#include "options/ConfigPages.h"
#include "options/pages/PageControls.h"
#include "options/pages/VideoRenSelForm.h"

// The defaults and rows after the two tab blocks use the member pointers set inside them, so new
// controls have to be made before that point.
TConfigVidDeviceForm::TConfigVidDeviceForm(QWidget* owner, TConfigHost* host)
    : TRowsConfigForm(owner, host, QStringLiteral("ConfigVidDeviceForm")) {
  using A = TRowApply;
  MainPageControl->setTabText(0, QStringLiteral("영상 처리 필터"));
  {
    QWidget* t = MainTabSheet;
    auto* v = new QVBoxLayout(t);
    auto* g = new QGroupBox(QStringLiteral("영상 처리 필터(Zuv Video Transform)"), t);
    g->setObjectName(QStringLiteral("GroupBox1"));
    auto* gv = new QVBoxLayout(g);
    auto* form = new QFormLayout;
    gv->addLayout(form);
    // Item 0 uses the filter in every case, 1 lets the conditions below decide, and 2 never uses
    // it. ConditionRule and the DXVA2 row test these positions by number.
    TntComboBox6 = PageComboBox(g, form, "TntComboBox6", u"사용 조건:",
                                {u"항상 사용(강력 권장)", u"아래의 조건이라면 사용하지 않음", u"항상 사용하지 않음(비권장)"});
    auto* grid = new QGridLayout;
    gv->addLayout(grid);
    // The boxes for the grid are made directly, without a layout to put them in, because they are
    // placed by row and column further down.
    TntCheckBox3 = new QCheckBox(QStringLiteral("FOURCC"), g);
    Edit1 = PageEdit(g, "Edit1");
    TntCheckBox4 = new QCheckBox(QStringLiteral("확장자"), g);
    Edit2 = PageEdit(g, "Edit2");
    TntCheckBox5 = new QCheckBox(QStringLiteral("프레임 레이트"), g);
    TntEdit1 = PageEdit(g, "TntEdit1");
    Label1 = PageLabel(g, "Label1", u"보다 높으면");
    TntCheckBox6 = new QCheckBox(QStringLiteral("해상도"), g);
    // The wide range keeps the spin box from cutting off a stored width or height; the defaults
    // are 1920 and 1080.
    SpinEdit1 = PageSpin(g, "SpinEdit1", -1000000, 1000000);
    SpinEdit2 = PageSpin(g, "SpinEdit2", -1000000, 1000000);
    TntComboBox2 = new QComboBox(g);
    TntComboBox2->setObjectName(QStringLiteral("TntComboBox2"));
    // The position is the option's value: 0 is OR, the default, and 1 is AND.
    TntComboBox2->addItems({QStringLiteral("OR"), QStringLiteral("AND")});
    TntCheckBox7 = new QCheckBox(QStringLiteral("자막이 없으면"), g);
    TntCheckBox9 = new QCheckBox(QStringLiteral("DXVA2 모드로 재생시"), g);
    const std::pair<QCheckBox*, const char*> names[] = {{TntCheckBox3, "TntCheckBox3"}, {TntCheckBox4, "TntCheckBox4"},
                                                        {TntCheckBox5, "TntCheckBox5"}, {TntCheckBox6, "TntCheckBox6"},
                                                        {TntCheckBox7, "TntCheckBox7"}, {TntCheckBox9, "TntCheckBox9"}};
    // Boxes made with new have no object name yet, and a search by name would miss them without
    // this.
    for (const auto& [box, name] : names) box->setObjectName(QString::fromLatin1(name));
    grid->addWidget(TntCheckBox3, 0, 0);
    // Spans columns 1 to 3, the same width that the resolution row fills with two numbers and the
    // operator list.
    grid->addWidget(Edit1, 0, 1, 1, 3);
    grid->addWidget(TntCheckBox4, 1, 0);
    grid->addWidget(Edit2, 1, 1, 1, 3);
    grid->addWidget(TntCheckBox5, 2, 0);
    grid->addWidget(TntEdit1, 2, 1);
    grid->addWidget(Label1, 2, 2);
    grid->addWidget(TntCheckBox6, 3, 0);
    grid->addWidget(SpinEdit1, 3, 1);
    grid->addWidget(SpinEdit2, 3, 2);
    grid->addWidget(TntComboBox2, 3, 3);
    // The two conditions without a value take the whole row, so the first column stays narrow.
    grid->addWidget(TntCheckBox7, 4, 0, 1, 4);
    grid->addWidget(TntCheckBox9, 5, 0, 1, 4);
    v->addWidget(g);
    CheckBox_AutoRotation = PageCheckBox(t, v, "CheckBox_AutoRotation", u"Auto Video Rotation");
    auto* sync = new QHBoxLayout;
    CheckBox_Auto_V_A_Sync = new QCheckBox(QStringLiteral("Auto A/V Sync (BETA):"), t);
    CheckBox_Auto_V_A_Sync->setObjectName(QStringLiteral("CheckBox_Auto_V_A_Sync"));
    MaskEdit_Auto_V_A_Sync = PageEdit(t, "MaskEdit_Auto_V_A_Sync");
    sync->addWidget(CheckBox_Auto_V_A_Sync);
    sync->addWidget(MaskEdit_Auto_V_A_Sync);
    sync->addStretch(1);
    v->addLayout(sync);
    TntCheckBox8 = PageCheckBox(t, v, "TntCheckBox8", u"영상 출력시 Queue 처리 합니다.");
    v->addStretch(1);
  }
  {
    QWidget* t = PageTab(MainPageControl, "TntTabSheet1", u"영상 출력 장치");
    auto* v = new QVBoxLayout(t);
    auto* g = new QGroupBox(QStringLiteral("비디오 장치"), t);
    g->setObjectName(QStringLiteral("GroupBox2"));
    auto* gv = new QVBoxLayout(g);
    auto* row = new QHBoxLayout;
    ComboBox11 = new QComboBox(g);
    ComboBox11->setObjectName(QStringLiteral("ComboBox11"));
    // The stored VideoRenderDevice is a position in this list, so the order must stay as it is.
    // These eighteen items take 0 to 17, and the two null renderers that LoadOption appends become
    // 18 and 19.
    ComboBox11->addItems({QStringLiteral("Video Renderer"), QStringLiteral("Overlay Mixer(극장 모드)"),
                          QStringLiteral("VMR7(Windowed Mode)"), QStringLiteral("VMR9(Windowed Mode)"),
                          QStringLiteral("VMR7(Renderless Mode - 고품질 자막)"), QStringLiteral("VMR9(Renderless Mode - 고품질 자막)"),
                          QStringLiteral("DirectDraw(RGB Surface)"), QStringLiteral("DirectDraw(Overlay Surface - 극장 모드)"),
                          QStringLiteral("OpenGL(3D Texture Surface)"), QStringLiteral("Direct 3D(DX 7) YUV Surface(고품질 자막)"),
                          QStringLiteral("Direct 3D(DX 7) RGB Surface(고품질 자막)"), QStringLiteral("Direct 3D(DX 9) YUV Surface(고품질 자막)"),
                          QStringLiteral("Direct 3D(DX 9) RGB Surface(고품질 자막)"), QStringLiteral("Direct 3D(DX 8) RGB Surface(Fix VSync)"),
                          QStringLiteral("Torvik's Video Renderer"), QStringLiteral("Enhanced Video Renderer"),
                          QStringLiteral("Enhanced Video Renderer(C/A)(권장)"), QStringLiteral("Reruved's Video Renderer")});
    Button1 = PageButton(g, "Button1", u"...");
    row->addWidget(ComboBox11, 1);
    row->addWidget(Button1);
    gv->addLayout(row);
    auto* form = new QFormLayout;
    gv->addLayout(form);
    ComboBox12 = PageComboBox(g, form, "ComboBox12", u"VMR Renderless 방식:",
                              {u"SystemDefault(Fast)", u"Offscreen plain surface", u"2D texture surface", u"3D texture surface"});
    // The list is hidden but its row for VMRRenderType remains. Its form label is a separate
    // widget, found by the name "Label_ComboBox12", and has to be hidden too or it would stand
    // alone.
    ComboBox12->hide();
    if (QWidget* label = g->findChild<QWidget*>(QStringLiteral("Label_ComboBox12"))) label->hide();
    CheckBox221 = PageCheckBox(g, gv, "CheckBox221", u"VMR9/Direct3D 8에서 대체 텍스처 사용");
    TntCheckBox50 = PageCheckBox(g, gv, "TntCheckBox50", u"VMR9/Direct3D 8의 VSync문제(티어링) 수정");
    TntCheckBox51 = PageCheckBox(g, gv, "TntCheckBox51", u"VMR Renderless Mode사용시 강제 RGB32출력");
    auto* resizer = new QFormLayout;
    gv->addLayout(resizer);
    TntComboBox1 = PageComboBox(g, resizer, "TntComboBox1", u"VMR9 크기 조절 방식:",
                                {u"Nearest neighbor", u"Bilinear(권장)", u"PS 2.0 - Bilinear", u"PS 2.0 - Bicubic(A = -0.6)",
                                 u"PS 2.0 - Bicubic(A = -0.75)", u"PS 2.0 - Bicubic(A = -1.00)"});
    TntCheckBox1 = PageCheckBox(g, gv, "TntCheckBox1", u"VMR Mixer Mode");
    TntCheckBox2 = PageCheckBox(g, gv, "TntCheckBox2", u"VMR YUV Render Target");
    v->addWidget(g);
    v->addStretch(1);
  }

  // Each default has the type its row works with. The frame rate is the text "60" because a line
  // edit holds it, whereas width and height are integers. The sync value isn't listed, since its
  // custom row passes its own default of 100.
  const std::pair<const char*, TOptionValue> defaults[] = {
      {"VideoTransType", std::int32_t(0)},   {"UseVideoNotUseFCC", false},
      {"VideoNotUseFCC", QStringLiteral("MPG1 MPG2 WMV2 WMV3 H264 AVC1 WVC1")},
      {"UseVideoNotUseExt", false},          {"VideoNotUseExt", QString()},
      {"UseVideoNotUseFSP", false},          {"VideoNotUseFSP", QStringLiteral("60")},
      {"UseVideoNotUseRes", false},          {"VideoNotUseWidth", std::int32_t(1920)},
      {"VideoNotUseHeight", std::int32_t(1080)}, {"VideoNotUseOp", std::int32_t(0)},
      {"UseVideoNotUseCap", false},          {"UseVideoNotUseDXVA", true},
      {"AutoVideoRotation", true},           {"Auto_V_A_Sync", false},
      {"UseOutputQueue", false},             {"VMRRenderType", std::int32_t(0)},
      {"VMRTextureType", true},              {"VMRFixVertSync", false},
      {"VMRForceRGB", false},                {"VMRMixerMode", false},
      {"VMRYUVRenderTarget", false}};
  // Has to run before the rows are loaded, so that an option without a stored value finds its
  // default.
  for (const auto& [name, value] : defaults) TOptionRows::OutsideDefault(QString::fromLatin1(name), value);

  // Switching the use of the filter enables or disables the condition controls straight away.
  FRows.Index(QStringLiteral("VideoTransType"), TntComboBox6, A::StoredOnly, [this](int) { ConditionRule(); });
  FRows.Check(QStringLiteral("UseVideoNotUseFCC"), TntCheckBox3, A::StoredOnly);
  FRows.Text(QStringLiteral("VideoNotUseFCC"), Edit1, A::StoredOnly);
  FRows.Check(QStringLiteral("UseVideoNotUseExt"), TntCheckBox4, A::StoredOnly);
  FRows.Text(QStringLiteral("VideoNotUseExt"), Edit2, A::StoredOnly);
  FRows.Check(QStringLiteral("UseVideoNotUseFSP"), TntCheckBox5, A::StoredOnly);
  FRows.Text(QStringLiteral("VideoNotUseFSP"), TntEdit1, A::StoredOnly);
  FRows.Check(QStringLiteral("UseVideoNotUseRes"), TntCheckBox6, A::StoredOnly);
  FRows.Number(QStringLiteral("VideoNotUseWidth"), SpinEdit1, A::StoredOnly);
  FRows.Number(QStringLiteral("VideoNotUseHeight"), SpinEdit2, A::StoredOnly);
  FRows.Index(QStringLiteral("VideoNotUseOp"), TntComboBox2, A::StoredOnly, [this](int) {
    ConditionRule();
    // Choosing an operator counts as editing the resolution condition, so its box is ticked.
    // During loading this would overwrite the stored state of the box.
    if (!FIsLoading) TntCheckBox6->setChecked(true);
  });
  FRows.Check(QStringLiteral("UseVideoNotUseCap"), TntCheckBox7, A::StoredOnly);
  FRows.Check(QStringLiteral("UseVideoNotUseDXVA"), TntCheckBox9, A::StoredOnly, [this](bool on) {
    // With the list at item 0 the conditions aren't consulted, so ticking this box moves the list
    // to 1 to give it an effect. Item 2 is left alone. The box can be ticked at item 0 because
    // ConditionRule doesn't disable it.
    if (on && !FIsLoading && TntComboBox6->currentIndex() == 0) TntComboBox6->setCurrentIndex(1);
  });
  FRows.Check(QStringLiteral("Auto_V_A_Sync"), CheckBox_Auto_V_A_Sync, A::StoredOnly,
              [this](bool on) { MaskEdit_Auto_V_A_Sync->setEnabled(on); });
  // A text that is no whole number keeps the last one the box held.
  FRows.Custom(
      MaskEdit_Auto_V_A_Sync,
      [this] {
        // Remembers the number as well as showing it, so that saving has something to fall back on
        // if the text is later spoiled.
        FLastSyncValue = ReadOptionInteger(QStringLiteral("Auto_V_A_SyncValue"), 100);
        MaskEdit_Auto_V_A_Sync->setText(QString::number(FLastSyncValue));
      },
      [this] {
        bool ok = false;
        // Spaces around the number are dropped, so " 120 " gives 120. For "1.5", "abc" or an empty
        // text ok stays false and the 0 that toInt returns is ignored; with 100 loaded before, 100
        // is written again.
        const int value = MaskEdit_Auto_V_A_Sync->text().trimmed().toInt(&ok);
        if (ok) FLastSyncValue = value;
        SettingsStore->WriteInteger(QStringLiteral("Auto_V_A_SyncValue"), FLastSyncValue);
      });
  FRows.Check(QStringLiteral("UseOutputQueue"), TntCheckBox8, A::StoredOnly);
  // Stored at once, also when the options window is then cancelled.
  FRows.Check(QStringLiteral("AutoVideoRotation"), CheckBox_AutoRotation, A::StoredOnly);
  // The clicked signal comes from the user's action and not from setChecked, so loading the row
  // doesn't cause a write here.
  connect(CheckBox_AutoRotation, &QCheckBox::clicked, this, [this](bool on) {
    {
      // Writes under FDstRegKey, whereas loading reads under FSrcRegKey. The braces end the key
      // block before the host is called.
      TStoreKeyBlock key(FDstRegKey, true);
      if (key.Open()) SettingsStore->WriteBool(QStringLiteral("AutoVideoRotation"), on);
    }
    // The host is told only when rotation is switched off; switching it on just stores the value.
    if (!on && FHost) FHost->AutoRotationOff();
  });
  // Needs the null renderers in the list before loading, or a stored 18 or 19 would have no item
  // to select.
  FRows.Index(QStringLiteral("VideoRenderDevice"), ComboBox11, A::StoredOnly);
  FRows.Index(QStringLiteral("VMRRenderType"), ComboBox12, A::StoredOnly);
  FRows.Check(QStringLiteral("VMRTextureType"), CheckBox221, A::StoredOnly);
  FRows.Check(QStringLiteral("VMRFixVertSync"), TntCheckBox50, A::StoredOnly);
  FRows.Check(QStringLiteral("VMRForceRGB"), TntCheckBox51, A::StoredOnly);
  FRows.Index(QStringLiteral("VMR9ResizerMode"), TntComboBox1, A::InMemory);
  FRows.Check(QStringLiteral("VMRMixerMode"), TntCheckBox1, A::StoredOnly);
  FRows.Check(QStringLiteral("VMRYUVRenderTarget"), TntCheckBox2, A::StoredOnly);

  // Typing a condition's value takes that condition on.
  const std::pair<QLineEdit*, QCheckBox*> edits[] = {{Edit1, TntCheckBox3}, {Edit2, TntCheckBox4}, {TntEdit1, TntCheckBox5}};
  for (const auto& [edit, box] : edits)
    connect(edit, &QLineEdit::textChanged, this, [this, box = box] {
      if (!FIsLoading) box->setChecked(true);
    });
  for (QSpinBox* spin : {SpinEdit1, SpinEdit2})
    connect(spin, qOverload<int>(&QSpinBox::valueChanged), this, [this] {
      if (!FIsLoading) TntCheckBox6->setChecked(true);
    });
  connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
  FormCreate();
}

// Disabled controls keep their contents, so going from item 1 to 0 and back loses nothing.
// TntCheckBox9 is left out on purpose of its row, which must be able to react while the list
// stands at 0.
void TConfigVidDeviceForm::ConditionRule() {
  const bool on = TntComboBox6->currentIndex() == 1;
  for (QWidget* w : std::initializer_list<QWidget*>{TntCheckBox3, TntCheckBox4, TntCheckBox5, TntCheckBox6, Edit1, Edit2, TntEdit1,
                                                    SpinEdit1, SpinEdit2, TntComboBox2, Label1, TntCheckBox7})
    w->setEnabled(on);
}

void TConfigVidDeviceForm::Button1Click() {
  // The dialog lives on the stack for the length of the modal call, and this page takes no result
  // from it.
  TVideoRenSelForm dialog(this, FHost);
  dialog.ShowModal();
}

void TConfigVidDeviceForm::LoadOption() {
  // LoadOption can run more than once for the same form, and without the flag each run would
  // append the two names again. They have to be added before FRows.Load selects the stored device.
  if (!FNullRenderersAdded) {
    FNullRenderersAdded = true;
    ComboBox11->addItems({UncompNullRenderer, CompNullRenderer});
  }
  // An exception while reading ends the loading but not the method, so the enabling rules below
  // still match whatever the controls hold by then.
  try {
    TStoreKeyBlock key(FSrcRegKey, true);
    if (key.Open()) FRows.Load();
  } catch (...) {
  }
  // A loaded value equal to the one already shown sends no signal, so the rows' callbacks may not
  // have run. Both rules are applied directly for that case.
  ConditionRule();
  MaskEdit_Auto_V_A_Sync->setEnabled(CheckBox_Auto_V_A_Sync->isChecked());
}

void RegisterConfigVidDeviceForm() {
  // Ties the page to number 29; the form is made when the factory is called, not at registration.
  RegisterConfigPage(29, [](QWidget* owner, TConfigHost* host) { return new TConfigVidDeviceForm(owner, host); });
}
