#include "options/pages/ConfigWMVisForm.h"
#include <QCheckBox>
#include <QComboBox>
#include <QFontComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>
#include "audio/visual/VisualizerManager.h"
#include "controls/dialogs/BrFolder.h"
#include "controls/dialogs/StrInput.h"
#include "controls/dialogs/WideDialog.h"
#include "foundation/language/MessageTexts.h"
#include "foundation/options/OptionKeys.h"
#include "foundation/settings/SettingsStore.h"
#include "options/ConfigHost.h"
#include "options/ConfigPages.h"
#include "options/pages/EffectRows.h"

namespace {

QString FolderListKey() { return IdentityKeyPath() + QStringLiteral("\\SVAddFolderList"); }

// The album text keeps its lines apart with carriage returns.
QString StoredAlbumText(const QString& shown) { return QString(shown).replace(u'\n', u'\r'); }

}  // namespace

TConfigWMVisForm::TConfigWMVisForm(QWidget* owner, TConfigHost* host)
    : TRowsConfigForm(owner, host, QStringLiteral("ConfigWMVisForm")) {
  using A = TRowApply;
  MainPageControl->setTabText(0, QStringLiteral("시각화"));
  TEffectRows rows(FRows);
  {
    auto* v = new QVBoxLayout(MainTabSheet);
    auto* use = new QGroupBox(QStringLiteral("사용 조건"), MainTabSheet);
    use->setObjectName(QStringLiteral("GroupBox1"));
    auto* uv = new QVBoxLayout(use);
    uv->addWidget(PageLabel(use, "Label1", u"음악 재생 시 게임 등을 할 때 바탕 화면으로 튕기게 되는\r\n문제나 CPU 사용률 문제를 줄일 수 있습니다."));
    rows.Radios(use, uv, "NotUseVisOnTray",
                {{"RadioButton112", u"항상 사용합니다."},
                 {"RadioButton113", u"트레이로 내려가 있으면 사용하지 않습니다."},
                 {"RadioButton114", u"포커스가 있을 때만 사용합니다."},
                 {"RadioButton115", u"스킨에서 강제로 시각화 선택시 사용합니다.(권장)"}},
                3);
    rows.Box(use, uv, "CheckBox127", u"음성 화면 사용하지 않을 때 최소화 모드", "MinMainHeight");
    rows.Box(use, uv, "TntCheckBox3", u"전체 화면으로 전환시 시각화를 켭니다.", "VisOnFullScreen");
    rows.Box(use, uv, "TntCheckBox4", u"그림 파일 재생시 시각화를 사용해서 재생 합니다.", "VisOnImagePlay");
    v->addWidget(use);

    auto* screen = new QGroupBox(QStringLiteral("음성 화면(시각화)"), MainTabSheet);
    screen->setObjectName(QStringLiteral("GroupBox2"));
    auto* sv = new QVBoxLayout(screen);
    sv->addWidget(PageLabel(screen, "Label2", u"영상이 없는 미디어를 재생할 때\r\n화면의 표시 방법을 정합니다."));
    auto* wmp = new QHBoxLayout;
    // The page shows the thumbnail for a fresh area (the start-up reading differs).
    TOptionRows::OutsideDefault(QStringLiteral("AudioVisScreen"), std::int32_t(4));
    const std::vector<QRadioButton*> kinds =
        rows.Radios(screen, sv, "AudioVisScreen",
                    {{"RadioButton47", u"Windows Media Player 시각화"},
                     {"RadioButton46", u"단순한 화면"},
                     {"RadioButton52", u"검은색 도형"},
                     {"TntRadioButton1", u"그림 파일(시각화 앨범)"},
                     {"RadioButton_AudioAlbumThumbnail", u"Audio Album Thumbnail"}},
                    4);
    RadioButton47 = kinds[0];
    sv->insertLayout(sv->indexOf(RadioButton47) + 1, wmp);  // the effects under their button
    ComboBox5 = new QComboBox(screen);
    ComboBox5->setObjectName(QStringLiteral("ComboBox5"));
    wmp->addWidget(ComboBox5, 1);
    Button39 = PageButton(screen, "Button39", u"구성");
    wmp->addWidget(Button39);
    connect(ComboBox5, qOverload<int>(&QComboBox::activated), this, [this](int index) {
      if (TVisualizerManager* manager = FHost ? FHost->VisualizerManager(false) : nullptr) manager->SetCurrentIndex(index);
    });
    connect(Button39, &QPushButton::clicked, this, [this] { Button39Click(); });
    v->addWidget(screen);
    v->addStretch(1);
  }
  {
    QWidget* t = PageTab(MainPageControl, "TntTabSheet1", u"시각화 앨범");
    auto* v = new QVBoxLayout(t);
    auto* basic = new QGroupBox(QStringLiteral("기본 설정"), t);
    basic->setObjectName(QStringLiteral("GroupBox3"));
    auto* bv = new QVBoxLayout(basic);
    auto* form = new QFormLayout;
    bv->addLayout(form);
    auto spin = [&](const char* name, const char16_t* label, const char* option, int low, int high) {
      QSpinBox* s = PageSpinBox(basic, form, name, label, low, high);
      FRows.Number(QString::fromLatin1(option), s, A::InMemory);
      return s;
    };
    {
      QSpinBox* persist = PageSpin(basic, "SpinEdit1", 2, 10000);
      FRows.Number(QStringLiteral("SVPersistTime"), persist, A::InMemory);
      auto* row = new QHBoxLayout;
      row->addWidget(persist);
      row->addWidget(PageLabel(basic, "Label_SpinEdit1_Unit", u"초"));
      row->addStretch(1);
      form->addRow(PageLabel(basic, "Label_SpinEdit1", u"유지 시간:"), row);
    }
    rows.Combo(basic, form, "TntComboBox1", u"전환 효과:", "SVSelectEffect",
               {u"특별한 효과 없이", u"페이드 효과", u"점점 커지는 효과", u"왼쪽에서 오른쪽으로", u"오른쪽에서 왼쪽으로", u"위에서 아래쪽로",
                u"아래에서 위쪽으로", u"대각선 오른쪽+아래쪽", u"대각선 오른쪽+위쪽", u"대각선 왼쪽+아래쪽", u"대각선 왼쪽+위쪽",
                u"랜덤으로 효과 선택"});
    rows.Box(basic, bv, "TntCheckBox1", u"랜덤으로 그림 바꿈", "SVRandomSelect");
    auto* form2 = new QFormLayout;
    bv->addLayout(form2);
    form = form2;
    spin("SpinEdit4", u"수준:", "SVLevel", 1, 100);
    rows.Combo(basic, form, "TntComboBox2", u"그림 비율:", "SVBackSize", {u"배경에 비율 유지한채로 출력", u"배경에 꽉채워서 출력"});
    rows.Box(basic, bv, "TntCheckBox2", u"시각화 앨범 사용시 아래의 해상도로 바꿈니다.", "SVChangeVisRes");
    auto* form3 = new QFormLayout;
    bv->addLayout(form3);
    form = form3;
    spin("SpinEdit2", u"화면 크기:", "SVWidthVis", 300, 2048);
    // Width "X" height in one row.
    QSpinBox* height = PageSpin(basic, "SpinEdit3", 200, 2048);
    FRows.Number(QStringLiteral("SVHeightVis"), height, A::InMemory);
    PageBesideLastField(form3, {PageLabel(basic, "Label_SpinEdit3", u"X"), height});

    auto* folders = new QHBoxLayout;
    bv->addWidget(PageLabel(basic, "Label_TntTreeView1", u"추가적인 폴더 :"));
    bv->addLayout(folders);
    TntTreeView1 = new QListWidget(basic);
    TntTreeView1->setObjectName(QStringLiteral("TntTreeView1"));
    // Three folders in view; more scroll.
    TntTreeView1->setMaximumHeight(TntTreeView1->fontMetrics().height() * 3 + 2 * TntTreeView1->frameWidth() + 8);
    folders->addWidget(TntTreeView1, 1);
    auto* buttons = new QVBoxLayout;
    folders->addLayout(buttons);
    Button4 = PageButton(basic, "Button4", u"추가...");
    Button5 = PageButton(basic, "Button5", u"삭제");
    buttons->addWidget(Button4);
    buttons->addWidget(Button5);
    buttons->addStretch(1);
    connect(Button4, &QPushButton::clicked, this, [this] { Button4Click(); });
    connect(Button5, &QPushButton::clicked, this, [this] { Button5Click(); });
    connect(TntTreeView1, &QListWidget::itemDoubleClicked, this, [this] { TntTreeView1DblClick(); });
    v->addWidget(basic);

    auto* text = new QGroupBox(QStringLiteral("텍스트 설정"), t);
    text->setObjectName(QStringLiteral("GroupBox4"));
    auto* tv = new QVBoxLayout(text);
    auto* tf = new QFormLayout;
    tv->addLayout(tf);
    QFontComboBox* font = PageFontComboBox(text, tf, "FontComboBox1", u"폰트:");
    font->setWritingSystem(QFontDatabase::Any);
    FRows.Text(QStringLiteral("SVFontName"), font, A::InMemory);
    // The size beside the font.
    QSpinBox* size = PageSpin(text, "SpinEdit5", 10, 100);
    PageBesideLastField(tf, {PageLabel(text, "Label_SpinEdit5", u"크기:"), size});
    FRows.Number(QStringLiteral("SVFontSize"), size, A::InMemory);
    TntMemo1 = new QPlainTextEdit(text);
    TntMemo1->setObjectName(QStringLiteral("TntMemo1"));
    // Room for the default template's lines; a longer text scrolls.
    TntMemo1->setFixedHeight(TntMemo1->fontMetrics().lineSpacing() * 5 + 2 * TntMemo1->frameWidth() + 8);
    tv->addWidget(TntMemo1);
    connect(TntMemo1, &QPlainTextEdit::textChanged, this,
            [this] { SetNamedOption(QStringLiteral("SVAlbumInfo"), StoredAlbumText(TntMemo1->toPlainText())); });
    FRows.Custom(
        TntMemo1,
        [this] { TntMemo1->setPlainText(QString(ReadOptionString(QStringLiteral("SVAlbumInfo"), DefaultAlbumText)).replace(u'\r', u'\n')); },
        [this] { SettingsStore->WriteString(QStringLiteral("SVAlbumInfo"), StoredAlbumText(TntMemo1->toPlainText())); });
    TntButton1 = PageButton(text, "TntButton1", u"정보");
    tv->addWidget(TntButton1);
    connect(TntButton1, &QPushButton::clicked, this, [] { WideShowMessage(AdvTitleFromatMsg[0]); });
    v->addWidget(text);
    v->addStretch(1);
  }
  FormCreate();
}

void TConfigWMVisForm::showEvent(QShowEvent* event) {
  if (FIsFirst) {
    ComboBox5->clear();
    if (TVisualizerManager* manager = FHost ? FHost->VisualizerManager(true) : nullptr) manager->AssignCombo(ComboBox5);
    RadioButton47->setEnabled(ComboBox5->count() > 0);
  }
  TBaseConfigForm::showEvent(event);
}

void TConfigWMVisForm::Button39Click() {
  const int index = ComboBox5->currentIndex();
  TVisualizerManager* manager = FHost ? FHost->VisualizerManager(false) : nullptr;
  if (index < 0 || !manager) return;
  if (ComPtr<IWMPEffects> effect = manager->WMPEffects(index)) effect->DisplayPropertyPage(HWND(winId()));
}

void TConfigWMVisForm::Button4Click() {
  TBrowseFolderDialog dialog;
  dialog.Folder.clear();
  if (!dialog.Execute(this)) return;
  FLastBrowseFolder = dialog.Folder;
  TntTreeView1->addItem(dialog.Folder);
}

void TConfigWMVisForm::Button5Click() {
  if (QListWidgetItem* item = TntTreeView1->currentItem()) delete item;
}

void TConfigWMVisForm::TntTreeView1DblClick() {
  QListWidgetItem* item = TntTreeView1->currentItem();
  if (!item) return;
  const QString& last = FLastBrowseFolder;
  if (last.mid(1, 2) == QStringLiteral(":\\") || last.startsWith(QStringLiteral("\\\\"))) {
    QString path = last;
    if (StrInputQuery(this, CaptionPathCaption, CaptionPathPrompt, path) && !path.isEmpty()) item->setText(path);
    return;
  }
  TBrowseFolderDialog dialog;
  dialog.Folder = item->text();
  if (!dialog.Execute(this)) return;
  FLastBrowseFolder = dialog.Folder;
  item->setText(dialog.Folder);
}

void TConfigWMVisForm::LoadFolderList() {
  TntTreeView1->clear();
  QStringList names;
  {
    TStoreKeyBlock key(FolderListKey(), true);
    if (key.Open()) SettingsStore->GetValueNames(names);
  }
  TntTreeView1->addItems(names);
}

// The list replaces the stored one as a whole: value name the folder, data its position.
void TConfigWMVisForm::SaveFolderList() {
  {
    TStoreKeyBlock key(IdentityKeyPath(), true);
    if (key.Open() && SettingsStore->KeyExists(QStringLiteral("SVAddFolderList"))) SettingsStore->DeleteKey(QStringLiteral("SVAddFolderList"));
  }
  TStoreKeyBlock key(FolderListKey(), true);
  if (!key.Open()) return;
  for (int i = 0; i < TntTreeView1->count(); ++i) SettingsStore->WriteInteger(TntTreeView1->item(i)->text(), i);
}

void TConfigWMVisForm::LoadOption() {
  TRowsConfigForm::LoadOption();
  LoadFolderList();
}

void TConfigWMVisForm::SaveOption() {
  TRowsConfigForm::SaveOption();
  SaveFolderList();
}

void RegisterConfigWMVisForm() {
  RegisterConfigPage(47, [](QWidget* owner, TConfigHost* host) { return new TConfigWMVisForm(owner, host); });
}
