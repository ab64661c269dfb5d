/*
 * Builds the page for the folder explorer's look and behaviour, with one tab for mode and screen
 * and one for font and colours. The constructor makes the controls, declares the defaults of their
 * options, then binds both through FRows. Some rows also carry a callback that passes a new value
 * to the host, so an open explorer follows while the user is still editing. The colour panels take
 * their own path to the host through ColourPanelClick, and Button3Click writes a fixed set of
 * options directly to the store.
 */
#include "options/pages/ConfigTVOutOpenForm.h"
#include <QCheckBox>
#include <QComboBox>
#include <QFontComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>
#include "controls/dialogs/WideDialog.h"
#include "foundation/language/MessageTexts.h"
#include "foundation/options/OptionKeys.h"
#include "foundation/options/OptionVariables.h"
#include "foundation/settings/SettingsStore.h"
#include "options/ColorPanel.h"
#include "options/ConfigHost.h"
#include "options/ConfigPages.h"
#include "options/pages/PageControls.h"

namespace {

// Ties a panel's object name and label to the default of its colour. The position in the table,
// not the panel's name, decides which option it belongs to.
struct TColourRow {
  const char* panel;
  const char16_t* label;
  std::int32_t colour;
};
// Colours 1 to 8 in order.
constexpr TColourRow kColours[8] = {
    {"Panel3", u"배경색:", 8388608},  {"Panel4", u"파일색:", 16777215},     {"Panel5", u"폴더색:", 65535},
    {"Panel6", u"드라이브색:", 16776960}, {"Panel7", u"상태 배경색:", 8421504}, {"Panel8", u"상태글자색:", 0},
    {"Panel9", u"바로가기색:", 255},  {"Panel1", u"메뉴색:", 65280}};

// Takes the index from 0 while the option names count from 1: 0 gives "FolderSearchColor1", the
// background in Panel3, and 7 gives "FolderSearchColor8", the menu colour in Panel1.
QString ColourOption(int n) { return QStringLiteral("FolderSearchColor%1").arg(n + 1); }

}  // namespace

// Controls come first, then the defaults, then the rows, because each step relies on the one
// before it.
TConfigTVOutOpenForm::TConfigTVOutOpenForm(QWidget* owner, TConfigHost* host)
    : TRowsConfigForm(owner, host, QStringLiteral("ConfigTVOutOpenForm")) {
  using A = TRowApply;
  MainPageControl->setTabText(0, QStringLiteral("극장모드 열기"));
  QWidget* t = MainTabSheet;
  auto* v = new QVBoxLayout(t);
  auto* mode = new QGroupBox(QStringLiteral("모드"), t);
  mode->setObjectName(QStringLiteral("GroupBox1"));
  auto* mv = new QVBoxLayout(mode);
  RadioButton13 = PageRadio(mode, mv, "RadioButton13", u"VGA의 극장 모드 사용시 선택하세요.");
  RadioButton14 = PageRadio(mode, mv, "RadioButton14", u"VGA의 복제 모드나 확장 모드 사용시 선택하세요.");
  v->addWidget(mode);
  auto* look = new QGroupBox(QStringLiteral("화면"), t);
  look->setObjectName(QStringLiteral("GroupBox2"));
  auto* lf = new QFormLayout(look);
  TntLabel1 = PageFormatLabel(look, "TntLabel1", u"오버레이 투명도(%.0n%%):");
  TrackBar53 = PageSlider(look, "TrackBar53", 0, 255);
  lf->addRow(TntLabel1, TrackBar53);
  CheckBox1 = PageCheckBox(look, lf, "CheckBox1", u"화면에 오버레이시 배경을 투명하게 합니다.");
  // SizeRule depends on the custom size being item 4, the last one. A change to this list has to
  // be matched there.
  TntComboBox19 = PageComboBox(look, lf, "TntComboBox19", u"화면 크기:",
                               {u"640 X 480", u"800 X 600", u"1024 X 768", u"전체 화면", u"사용자 정의"});
  // The spin box limits the percentage to 50 to 100, and the default of 85 declared below lies
  // within that.
  SpinEdit1 = PageSpinBox(look, lf, "SpinEdit1", u"%:", 50, 100);
  SpinEdit2 = PageSpinBox(look, lf, "SpinEdit2", u"화면 옵셋 X:", -500, 500);
  SpinEdit3 = PageSpinBox(look, lf, "SpinEdit3", u"Y:", -500, 500);
  auto* ext = new QHBoxLayout;
  TntEdit1 = PageEdit(look, "TntEdit1");
  TntButton1 = PageButton(look, "TntButton1", u"기본값");
  ext->addWidget(TntEdit1, 1);
  ext->addWidget(TntButton1);
  // The label is made separately because the field of this form row is a layout holding both the
  // edit and its button.
  lf->addRow(PageLabel(look, "Label_TntEdit1", u"파일 확장자:"), ext);
  TntCheckBox2 = PageCheckBox(look, lf, "TntCheckBox2", u"마우스 입력을 처리 하지 않습니다.");
  TntCheckBox3 = PageCheckBox(look, lf, "TntCheckBox3", u"메인창의 안쪽에 붙게 처리 합니다.");
  v->addWidget(look);
  Button3 = PageButton(t, "Button3", u"정보...");
  v->addWidget(Button3, 0, Qt::AlignLeft);
  v->addStretch(1);
  // The font and the colours on a tab of their own.
  QWidget* colours = PageTab(MainPageControl, "TntTabSheet1", u"글꼴/색");
  auto* cv = new QVBoxLayout(colours);
  auto* font = new QGroupBox(QStringLiteral("글꼴/색"), colours);
  font->setObjectName(QStringLiteral("GroupBox3"));
  auto* ff = new QFormLayout(font);
  FontComboBox4 = PageFontComboBox(font, ff, "FontComboBox4", u"폰트:");
  SpinEdit33 = PageSpinBox(font, ff, "SpinEdit33", u"폰트 크기:", 8, 40);
  TntCheckBox1 = PageCheckBox(font, ff, "TntCheckBox1", u"글꼴을 굵게 합니다.");
  // Panels are made in table order, so Colours[n], kColours[n] and ColourOption(n) speak of the
  // same colour throughout.
  for (int n = 0; n < 8; ++n) Colours[n] = PageColourRow(font, ff, kColours[n].panel, kColours[n].label);
  cv->addWidget(font);
  cv->addStretch(1);

  // These defaults have to be in place before the rows are loaded. FolderSearchAllExt is missing
  // from them because its custom row brings its own fallback.
  TOptionRows::OutsideDefault(QStringLiteral("FolderSearchMode"), false);
  TOptionRows::OutsideDefault(QStringLiteral("FolderSearchAlpha"), std::int32_t(200));
  TOptionRows::OutsideDefault(QStringLiteral("FolderSearchTrans"), false);
  // Item 0 of the size list, 640 X 480.
  TOptionRows::OutsideDefault(QStringLiteral("FolderSearchSize"), std::int32_t(0));
  TOptionRows::OutsideDefault(QStringLiteral("FolderSearchUserSize"), std::int32_t(85));
  TOptionRows::OutsideDefault(QStringLiteral("FolderSearchOffsetX"), std::int32_t(0));
  TOptionRows::OutsideDefault(QStringLiteral("FolderSearchOffsetY"), std::int32_t(0));
  TOptionRows::OutsideDefault(QStringLiteral("FolderSearchNotuseMouse"), false);
  TOptionRows::OutsideDefault(QStringLiteral("FolderSearchEmbdded"), false);
  TOptionRows::OutsideDefault(QStringLiteral("FolderSearchFontName"), DefaultCaptionFontName);
  TOptionRows::OutsideDefault(QStringLiteral("FolderSearchFontSize"), std::int32_t(20));
  TOptionRows::OutsideDefault(QStringLiteral("FolderSearchBold"), true);
  for (int n = 0; n < 8; ++n) TOptionRows::OutsideDefault(ColourOption(n), kColours[n].colour);

  // The explorer's own values: shown at once by an open explorer.
  const auto live = [this](const char* option) {
    // Returns a callback for one option. The generic parameter lets the same helper serve bool,
    // int and text rows, with QVariant carrying the value on. The option pointer is captured as it
    // is, so it must be a string literal or something else that outlives the form.
    return [this, option](auto value) { FHost->FolderSearchOption(QString::fromLatin1(option), QVariant(value)); };
  };
  // The option is a bool behind two radio buttons, so the tag is turned into one before it is
  // sent: RadioButton13 sends false and RadioButton14 true.
  FRows.Choice(QStringLiteral("FolderSearchMode"), {RadioButton13, RadioButton14}, A::StoredOnly,
               [live](int tag) { live("FolderSearchMode")(tag == 1); });
  // One callback has two duties here: it renews the label and passes the value to the explorer.
  FRows.Number(QStringLiteral("FolderSearchAlpha"), TrackBar53, A::StoredOnly, [this, live](int value) {
    ShowFormatted(TntLabel1, value);
    live("FolderSearchAlpha")(value);
  });
  FRows.Check(QStringLiteral("FolderSearchTrans"), CheckBox1, A::StoredOnly, live("FolderSearchTrans"));
  // A new size isn't sent to the host; the callback just switches the percentage box on or off.
  FRows.Index(QStringLiteral("FolderSearchSize"), TntComboBox19, A::StoredOnly, [this](int) { SizeRule(); });
  FRows.Number(QStringLiteral("FolderSearchUserSize"), SpinEdit1, A::StoredOnly);
  FRows.Number(QStringLiteral("FolderSearchOffsetX"), SpinEdit2, A::StoredOnly);
  FRows.Number(QStringLiteral("FolderSearchOffsetY"), SpinEdit3, A::StoredOnly);
  // Both lambdas work on whichever settings key is open, so they count on the caller having opened
  // one, as LoadOption does. If nothing is stored, the host's full list of extensions is shown.
  FRows.Custom(
      TntEdit1, [this] { TntEdit1->setText(ReadOptionString(QStringLiteral("FolderSearchAllExt"), FHost->AllExtensions())); },
      [this] { SettingsStore->WriteString(QStringLiteral("FolderSearchAllExt"), TntEdit1->text()); });
  FRows.Check(QStringLiteral("FolderSearchNotuseMouse"), TntCheckBox2, A::StoredOnly, live("FolderSearchNotuseMouse"));
  FRows.Check(QStringLiteral("FolderSearchEmbdded"), TntCheckBox3, A::StoredOnly);
  FRows.Text(QStringLiteral("FolderSearchFontName"), FontComboBox4, A::StoredOnly, live("FolderSearchFontName"));
  FRows.Number(QStringLiteral("FolderSearchFontSize"), SpinEdit33, A::StoredOnly, live("FolderSearchFontSize"));
  FRows.Check(QStringLiteral("FolderSearchBold"), TntCheckBox1, A::StoredOnly, live("FolderSearchBold"));
  for (int n = 0; n < 8; ++n) {
    FRows.Colour(ColourOption(n), Colours[n]);
    // The index is captured by value because the loop variable is gone by the time a panel is
    // clicked.
    connect(Colours[n], &QPushButton::clicked, this, [this, n] { ColourPanelClick(Colours[n]); });
  }
  // Puts the host's list back into the edit and stores nothing by itself.
  connect(TntButton1, &QPushButton::clicked, this, [this] { TntEdit1->setText(FHost->AllExtensions()); });
  connect(Button3, &QPushButton::clicked, this, [this] { Button3Click(); });
  FormCreate();
}

// The percentage matters for the custom size alone. With another item, or with no selection (-1),
// the box is disabled but keeps its number.
void TConfigTVOutOpenForm::SizeRule() { SpinEdit1->setEnabled(TntComboBox19->currentIndex() == 4); }

void TConfigTVOutOpenForm::ColourPanelClick(TColorPanel* panel) {
  // If no colour was chosen, the host isn't told anything.
  if (!panel->Choose()) return;
  // Sends the eight colours together, the unchanged ones too, and asks for a single redraw after
  // the last.
  for (int n = 0; n < 8; ++n) FHost->FolderSearchOption(ColourOption(n), std::int32_t(Colours[n]->Color()));
  FHost->FolderSearchRedraw();
}

void TConfigTVOutOpenForm::Button3Click() {
  // An answer other than Yes leaves the settings untouched.
  if (WideMessageDlg(FolterExplorerInfoMsg, mtConfirmation, MsgButtons({mbYes, mbNo}), 0) != ModalResultOf(mbYes)) return;
  {
    // Opens the option area itself rather than the form's FSrcRegKey. The extra braces end the key
    // block before the host is called below.
    TStoreKeyBlock key(OptionAreaPath(), true);
    if (key.Open()) {
      SettingsStore->WriteInteger(QStringLiteral("WindowWidth"), 640);
      SettingsStore->WriteInteger(QStringLiteral("WindowHeight"), 480);
      SettingsStore->WriteBool(QStringLiteral("UseIdleOSC"), true);
      SettingsStore->WriteBool(QStringLiteral("FollowBkgnd"), false);
      // Counted from 0 in the device list of ConfigVidDeviceForm, 7 is "DirectDraw(Overlay Surface
      // - 극장 모드)".
      SettingsStore->WriteInteger(QStringLiteral("VideoRenderDevice"), 7);
    }
  }
  // Stands outside the key block, so the named option is set even if the key couldn't be opened.
  SetNamedOption(QStringLiteral("UseIdleOSC"), true);
  FHost->FolderSearchRedraw();
  // When the host has a graph, the medium is left open.
  if (!FHost->HasAnyGraph()) FHost->CloseMedia();
}

void TConfigTVOutOpenForm::LoadOption() {
  TStoreKeyBlock key(FSrcRegKey, true);
  if (!key.Open()) return;
  FRows.Load();
  // The callbacks can't be relied on after loading: a control whose value didn't change sends no
  // signal. The label and the size rule are therefore brought up to date by hand.
  ShowFormatted(TntLabel1, TrackBar53->value());
  SizeRule();
}

void RegisterConfigTVOutOpenForm() {
  // Ties the page to number 446 with a factory that needs no state of its own.
  RegisterConfigPage(446, [](QWidget* owner, TConfigHost* host) { return new TConfigTVOutOpenForm(owner, host); });
}
