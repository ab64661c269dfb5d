/*
 * Builds the sound page: one tab with the transform choice, the renderer lists and their buttons,
 * and one tab with a renderer list for each of five monitors. The constructor makes the widgets,
 * binds them to named options through FRows and connects the buttons. The system's audio renderers
 * come from FARenList, which is made first and read again whenever a renderer's settings are asked
 * for. The two device lists get their entries in showEvent, and ShowRendererSettings relies on the
 * order FillRendererLists gives them. The monitor lists are filled by their own rows from the
 * stored name and the host's renderer menu.
 */
#include "options/pages/ConfigAudDeviceForm.h"
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>
#include "audio/renderer/SoundRenderConfigForm.h"
#include "foundation/language/MessageTexts.h"
#include "foundation/options/OptionKeys.h"
#include "foundation/settings/SettingsStore.h"
#include "options/ConfigHost.h"
#include "options/ConfigPages.h"
#include "options/pages/PageControls.h"
#include "pipeline/sysfilters/SystemFilterList.h"
#include "platform/dshow/MediaGuids.h"

namespace {

// A list with its "구성" button on one line.
QComboBox* ListWithButton(QWidget* parent, QVBoxLayout* layout, const char* name, const char16_t* label, const char* button,
                          QPushButton*& made) {
  // The list goes into a form of its own so that its label lines up, and the button sits
  // right-aligned on a line below it. The list is returned and the button handed back through
  // made, so one call sets two members.
  auto* form = new QFormLayout;
  layout->addLayout(form);
  QComboBox* box = PageComboBox(parent, form, name, label, {});
  auto* row = new QHBoxLayout;
  made = PageButton(parent, button, u"구성");
  row->addStretch(1);
  row->addWidget(made);
  layout->addLayout(row);
  return box;
}

}  // namespace

TConfigAudDeviceForm::TConfigAudDeviceForm(QWidget* owner, TConfigHost* host)
    : TRowsConfigForm(owner, host, QStringLiteral("ConfigAudDeviceForm")) {
  using A = TRowApply;
  FARenList = std::make_unique<TSystemFilterList>(CLSID_AudioRendererCategory);
  MainPageControl->setTabText(0, QStringLiteral("음성 처리"));
  {
    auto* v = new QVBoxLayout(MainTabSheet);
    auto* g = new QGroupBox(QStringLiteral("음성 처리 필터(Zuv Audio Transform)"), MainTabSheet);
    g->setObjectName(QStringLiteral("GroupBox1"));
    auto* gv = new QVBoxLayout(g);
    auto* form = new QFormLayout;
    gv->addLayout(form);
    ComboBox35 = PageComboBox(g, form, "ComboBox35", u"",
                              {u"기본 음성 필터(권장) - Copy Transform", u"빠른 음성 필터 - Inplace Transform", u"사용 않음(제일 빠름) - 비권장"});
    v->addWidget(g);
    auto* r = new QGroupBox(QStringLiteral("사운드 렌더러"), MainTabSheet);
    r->setObjectName(QStringLiteral("GroupBox2"));
    auto* rv = new QVBoxLayout(r);
    auto* own = new QHBoxLayout;
    TntCheckBox59 = PageCheckBox(r, own, "TntCheckBox59", u"자체 사운드 렌더러를 사용(크로스 페이딩 기능)");
    TntButton37 = PageButton(r, "TntButton37", u"구성");
    own->addWidget(TntButton37);
    rv->addLayout(own);
    TntCheckBox60 = PageCheckBox(r, rv, "TntCheckBox60", u"음악 재생시만 사용합니다.");
    TntCheckBox61 = PageCheckBox(r, rv, "TntCheckBox61", u"물리적인 파일이 있을때만 사용합니다.");
    ComboBox2 = ListWithButton(r, rv, "ComboBox2", u"음성 장치:", "Button23", Button23);
    CheckBox253 = PageCheckBox(r, rv, "CheckBox253", u"S/PDIF 사용 시 WaveOut 장치로 자동 연결합니다.");
    TntCheckBox30 = PageCheckBox(r, rv, "TntCheckBox30", u"오디오 디코더에 맞는 장치를 자동으로 선택합니다.");
    TntComboBox1 = ListWithButton(r, rv, "TntComboBox1", u"보조 음성 장치:", "TntButton1", TntButton1);
    TntComboBox1->addItem(QStringLiteral("사용하지 않습니다.(권장)"));
    v->addWidget(r);
    v->addStretch(1);
  }
  {
    QWidget* t = PageTab(MainPageControl, "TabSheet_Monitor_SoundRenderer", u"■ 모니터별 사운드렌더러 선택");
    auto* v = new QVBoxLayout(t);
    Mon_CheckBox_Enable = PageCheckBox(t, v, "Mon_CheckBox_Enable", u"사용");
    auto* form = new QFormLayout;
    v->addLayout(form);
    static const char16_t* const labels[5] = {u"모니터 1 :", u"모니터 2 :", u"모니터 3 :", u"모니터 4 :", u"모니터 5 :"};
    for (int i = 0; i < 5; ++i) {
      // The array is a named local because constData points into it and has to stay valid for the
      // call below.
      const QByteArray name = "Mon_ComboBox_Monitor" + QByteArray::number(i + 1);
      MonitorLists[i] = PageComboBox(t, form, name.constData(), labels[i], {});
      MonitorLists[i]->setProperty("Tag", i + 1);
    }
    v->addStretch(1);
  }

  TOptionRows::OutsideDefault(QStringLiteral("AudioUseSRAudioOnly"), true);
  FRows.Index(QStringLiteral("AudioTransType"), ComboBox35, A::StoredOnly, {}, 0);
  FRows.Check(QStringLiteral("AudioUseSelfRender"), TntCheckBox59, A::StoredOnly);
  FRows.Check(QStringLiteral("AudioUseSRAudioOnly"), TntCheckBox60, true);
  FRows.Check(QStringLiteral("AudioUseFileExist"), TntCheckBox61, A::StoredOnly);
  FRows.Index(QStringLiteral("AudioOutDevice_1"), ComboBox2, A::StoredOnly);
  FRows.Check(QStringLiteral("UseWaveOutSPDIF"), CheckBox253, A::StoredOnly);
  FRows.Check(QStringLiteral("UseDecoderRender"), TntCheckBox30, A::StoredOnly);
  FRows.Index(QStringLiteral("AltAudioOutDevice"), TntComboBox1, A::StoredOnly, {}, 0);
  FRows.Check(QStringLiteral("MonSoundRenderer"), Mon_CheckBox_Enable, A::StoredOnly);
  // Monitor i is stored under the option numbered i + 1, so the first list uses MonSoundRenderer1
  // and the last MonSoundRenderer5. The lambdas copy list and option, since they run long after
  // this loop has ended.
  for (int i = 0; i < 5; ++i) {
    QComboBox* list = MonitorLists[i];
    const QString option = QStringLiteral("MonSoundRenderer%1").arg(i + 1);
    // The stored name first, then the renderer menu's captions; the stored one is shown.
    FRows.Custom(
        list,
        [this, list, option] {
          // Clearing first keeps a second load from adding the entries again. With nothing stored,
          // item 0 is blank, and without a host or its menu the stored name is the sole entry.
          // Separator lines of the menu are left out.
          list->clear();
          list->addItem(ReadOptionString(option, QString()));
          if (TMenuItem* menu = FHost ? FHost->ComponentItem(QStringLiteral("AudioRenSelMenu")) : nullptr)
            for (int k = 0; k < menu->Count(); ++k)
              if (!menu->Items(k)->IsLine()) list->addItem(menu->Items(k)->Caption);
          list->setCurrentIndex(0);
        },
        [list, option] { SettingsStore->WriteString(option, list->currentText()); });
  }

  // The S/PDIF link is for the default device only.
  connect(ComboBox2, &QComboBox::currentIndexChanged, this, [this](int index) { CheckBox253->setEnabled(index <= 0); });
  connect(Button23, &QPushButton::clicked, this, [this] { ShowRendererSettings(ComboBox2->currentIndex()); });
  connect(TntButton1, &QPushButton::clicked, this, [this] { ShowRendererSettings(TntComboBox1->currentIndex()); });
  // The dialog lives on the stack and is run modally, through the host when there is one and
  // directly otherwise.
  connect(TntButton37, &QPushButton::clicked, this, [this] {
    TSoundRenderConfigForm form(this);
    if (FHost) FHost->ShowModal(form);
    else form.exec();
  });
  // Switching the monitor renderers stores the whole page at that moment.
  connect(Mon_CheckBox_Enable, &QCheckBox::clicked, this, [this](bool on) {
    // The handler hangs on clicked, which Qt sends for the user's action but not for setChecked,
    // so loading the page doesn't trigger a save from here.
    SetNamedOption(QStringLiteral("MonSoundRenderer"), on);
    SaveOption();
  });
  FormCreate();
}

// Defined here, where TSystemFilterList is a complete type; the header merely declares it, and
// unique_ptr can't delete an incomplete type.
TConfigAudDeviceForm::~TConfigAudDeviceForm() = default;

// The lists are filled before the base handler runs, because a stored index can't be selected in a
// list that has no entries yet.
void TConfigAudDeviceForm::showEvent(QShowEvent* event) {
  if (FIsFirst) FillRendererLists();
  TBaseConfigForm::showEvent(event);
}

// Filter i lands at index i + 1 in both lists, below a fixed first entry. With two renderers,
// ComboBox2 holds the default at 0, the renderers at 1 and 2 and the null renderers at 3 and 4,
// while TntComboBox1 ends at 2.
void TConfigAudDeviceForm::FillRendererLists() {
  // Clearing a filled list moves its index to -1 and the first item added moves it to 0. The
  // S/PDIF handler treats both as the default device.
  ComboBox2->clear();
  while (TntComboBox1->count() > 1) TntComboBox1->removeItem(1);  // item 0 as the language file gives it
  ComboBox2->addItem(CfgDefSndRenMsg);
  for (int i = 0; i < FARenList->Count(); ++i) {
    ComboBox2->addItem(FARenList->GetFilterName(i));
    TntComboBox1->addItem(FARenList->GetFilterName(i));
  }
  // The null renderers stay last: placed earlier they would shift the real ones and break the
  // index + 1 rule.
  ComboBox2->addItem(UncompNullRenderer);
  ComboBox2->addItem(CompNullRenderer);
}

void TConfigAudDeviceForm::ShowRendererSettings(int index) {
  // Turns away no selection (-1), the first entry and the null renderers. With two renderers,
  // index 3 gives 3 - 1 = 2, which isn't below the count, so nothing opens.
  if (index < 1 || index - 1 >= FARenList->Count()) return;
  // SelectDevice has to succeed before BaseFilter is asked, and a device that yields no filter
  // ends the call silently.
  if (!FARenList->SelectDevice(index - 1) || !FARenList->BaseFilter()) return;
  if (FHost) FHost->ShowFilterPropertyPages(this, FARenList->BaseFilter());
}

void RegisterConfigAudDeviceForm() {
  RegisterConfigPage(42, [](QWidget* owner, TConfigHost* host) { return new TConfigAudDeviceForm(owner, host); });
}
