/*
 * Builds the play order and playlist settings page, fills it and writes it back. The constructor
 * creates the controls on two tabs and ties the check boxes and mode combos to named options
 * through FRows, while the title format, clock, font and font size have handlers of their own.
 * LoadOption fills the rows and the clock from the settings key, then the title format from memory
 * and the font from the host. SaveOption does not run the rows' own save: it writes six values
 * straight from the controls.
 */
#include "options/pages/ConfigPlaylistForm.h"
#include <QCheckBox>
#include <QComboBox>
#include <QFontComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTime>
#include <QTimeEdit>
#include <QVBoxLayout>
#include "foundation/general/WindowHelpers.h"
#include "foundation/language/MessageTexts.h"
#include "foundation/options/OptionKeys.h"
#include "foundation/options/OptionVariables.h"
#include "foundation/settings/SettingsStore.h"
#include "options/ConfigHost.h"
#include "options/ConfigPages.h"
#include "options/pages/PageControls.h"
#include "platform/vcl/MessageBox.h"

namespace {

// Shared by the two next-file combos. SaveOption stores the position in this list as the option's
// value, so 0 is the first caption and 2 the random one; inserting or reordering captions would
// change the meaning of values already stored.
const std::initializer_list<const char16_t*> NextModes = {u"아래로 재생", u"위로 재생", u"무작위로 재생", u"처음부터 재생(한 곡 반복)",
                                                          u"프로그램 종료(이번만)", u"시스템 종료(이번만)"};
// The position is the stored value here as well, so a new entry belongs at the end.
const std::initializer_list<const char16_t*> EndModes = {u"다음 앨범 재생", u"반복 재생(앨범 반복)", u"동작 없음", u"프로그램 종료",
                                                         u"시스템 종료(이번만)", u"파일 닫기"};

// Counts seconds from midnight, 0 to 86399: 22:30:00 gives 22 * 3600 + 30 * 60 = 81000.
int SecondsOf(const QTime& t) { return t.hour() * 3600 + t.minute() * 60 + t.second(); }

}  // namespace

TConfigPlaylistForm::TConfigPlaylistForm(QWidget* owner, TConfigHost* host)
    : TRowsConfigForm(owner, host, QStringLiteral("ConfigPlaylistForm")) {
  using A = TRowApply;
  MainPageControl->setTabText(0, QStringLiteral("재생 순서"));
  {
    QWidget* t = MainTabSheet;
    auto* v = new QVBoxLayout(t);
    auto* order = new QGroupBox(QStringLiteral("재생 순서(앨범 내에서)"), t);
    order->setObjectName(QStringLiteral("GroupBox_Order"));
    auto* of = new QFormLayout(order);
    TntComboBox13 = PageComboBox(order, of, "TntComboBox13", u"일반:", NextModes);
    TntComboBox14 = PageComboBox(order, of, "TntComboBox14", u"음악:", NextModes);
    v->addWidget(order);
    auto* end = new QGroupBox(QStringLiteral("재생이 끝나면(앨범을 모두 재생하면)"), t);
    end->setObjectName(QStringLiteral("GroupBox_End"));
    auto* ef = new QFormLayout(end);
    TntComboBox27 = PageComboBox(end, ef, "TntComboBox27", u"일반:", EndModes);
    TntComboBox28 = PageComboBox(end, ef, "TntComboBox28", u"음악:", EndModes);
    v->addWidget(end);
    TntCheckBox4 = PageCheckBox(t, v, "TntCheckBox4", u"재생 실패시 2초 뒤 다음 파일 자동 재생");
    TntCheckBox5 = PageCheckBox(t, v, "TntCheckBox5", u"음악 재생 모드에서만 사용");
    TntCheckBox9 = PageCheckBox(t, v, "TntCheckBox9", u"재생 시작시 제목(Tag)정보를 구해오지 않습니다.");
    TntCheckBox8 = PageCheckBox(t, v, "TntCheckBox8", u"제목의 처음에 플레이 리스트의 번호를 표시 합니다.");
    TntCheckBox11 = PageCheckBox(t, v, "TntCheckBox11", u"아래의 시간이 되면 시스템을 종료 합니다.");
    DateTimePicker1 = new QTimeEdit(t);
    DateTimePicker1->setObjectName(QStringLiteral("DateTimePicker1"));
    DateTimePicker1->setDisplayFormat(QStringLiteral("HH:mm:ss"));
    v->addWidget(DateTimePicker1);
    v->addStretch(1);
  }
  {
    QWidget* t = PageTab(MainPageControl, "TntTabSheet2", u"재생 목록");
    auto* v = new QVBoxLayout(t);
    auto* form = new QFormLayout;
    v->addLayout(form);
    FontComboBox4 = PageFontComboBox(t, form, "FontComboBox4", u"폰트:");
    SpinEdit33 = PageSpinBox(t, form, "SpinEdit33", u"폰트 크기:", 8, 40);
    auto* row = new QHBoxLayout;
    TntComboBox1 = new QComboBox(t);
    TntComboBox1->setObjectName(QStringLiteral("TntComboBox1"));
    // Editable, so the items are only ready-made formats and the user's own text is accepted too.
    TntComboBox1->setEditable(true);
    TntComboBox1->addItems({QStringLiteral("[%artist% - ]$if2(%title%,$filepart(%filename%))"),
                            QStringLiteral("[%tracknumber% - ]  [%artist% - ]$if2(%title%,$filepart(%filename%))"),
                            QStringLiteral("[%album% - ]$if2(%title%,$filepart(%filename%))"),
                            QStringLiteral("[%title% - ]$if2(%artist%,$filepart(%filename%))"),
                            QStringLiteral("[%title% - ]$if2(%album%,$filepart(%filename%))"),
                            QStringLiteral("$if2(%title%,$filepart(%filename%))"), QStringLiteral("$filepart(%filename%)")});
    TntButton1 = new QPushButton(QStringLiteral("정보"), t);
    TntButton1->setObjectName(QStringLiteral("TntButton1"));
    row->addWidget(TntComboBox1, 1);
    row->addWidget(TntButton1);
    auto* format = new QLabel(QStringLiteral("제목 형식:"), t);
    format->setObjectName(QStringLiteral("Label_TntComboBox1"));
    form->addRow(format, row);
    TntCheckBox2 = PageCheckBox(t, v, "TntCheckBox2", u"재생 목록에 번호 표시");
    TntCheckBox6 = PageCheckBox(t, v, "TntCheckBox6", u"재생 목록에 재생 시간 표시");
    TntCheckBox1 = PageCheckBox(t, v, "TntCheckBox1", u"재생 목록에 제목 대신 파일 이름을 표시 합니다.");
    TntCheckBox3 = PageCheckBox(t, v, "TntCheckBox3", u"재생 목록에 파일 추가시 제목(Tag)과 재생 시간을 구함");
    TntCheckBox66 = PageCheckBox(t, v, "TntCheckBox66", u"\"기본 재생 목록\"을 저장하지 않습니다.");
    TntCheckBox7 = PageCheckBox(t, v, "TntCheckBox7", u"중복된 파일을 허용하지 않습니다.");
    TntCheckBox10 = PageCheckBox(t, v, "TntCheckBox10", u"재생 목록에 드래그 && 드롭시 맨 뒤에 추가 합니다.");
    v->addStretch(1);
  }

  // These four rows are set up for memory only; SaveOption is what puts their values in the store.
  for (auto [option, combo] : {std::pair{u"VideoPlayNextMode", TntComboBox13}, std::pair{u"AudioPlayNextMode", TntComboBox14},
                               std::pair{u"VideoCompOperation", TntComboBox27}, std::pair{u"AudioCompOperation", TntComboBox28}})
    FRows.Index(QString::fromUtf16(option), combo, A::MemoryOnly);
  FRows.Check(QStringLiteral("AutoPlayNextFile"), TntCheckBox4, A::MemoryOnly);
  FRows.Check(QStringLiteral("UseAutoPlayAudio"), TntCheckBox5, A::MemoryOnly);
  FRows.Check(QStringLiteral("CannotGetTitleInfo"), TntCheckBox9, A::MemoryOnly);
  FRows.Check(QStringLiteral("TitleShowPlaylistIndex"), TntCheckBox8, A::MemoryOnly);
  FRows.Check(QStringLiteral("UseOffTimer"), TntCheckBox11, A::InMemory);
  // The row passes its new state, which is not needed here: the three display rows only ask the
  // host to draw the playlist again. A page built without a host skips that.
  auto repaint = [this](bool) {
    if (FHost) FHost->RepaintPlayList();
  };
  FRows.Check(QStringLiteral("DisplayPlayListIndex"), TntCheckBox2, A::MemoryOnly, repaint);
  FRows.Check(QStringLiteral("DisplayPlayListTime"), TntCheckBox6, A::MemoryOnly, repaint);
  FRows.Check(QStringLiteral("DisplayPlayListFile"), TntCheckBox1, A::MemoryOnly, repaint);
  FRows.Check(QStringLiteral("AutoGetPlayListTitle"), TntCheckBox3, A::MemoryOnly);
  FRows.Check(QStringLiteral("EmptyPlayList"), TntCheckBox66, A::MemoryOnly);
  FRows.Check(QStringLiteral("CheckPlayListDuplicate"), TntCheckBox7, A::MemoryOnly);
  FRows.Check(QStringLiteral("PlayListAddLast"), TntCheckBox10, A::MemoryOnly);
  // The title format is kept exactly as typed.
  connect(TntComboBox1, &QComboBox::editTextChanged, this, [](const QString& text) { AdvTitleFormat = text; });
  connect(DateTimePicker1, &QTimeEdit::timeChanged, this, [this] { TimerChanged(); });
  // Starts from the host's current font and replaces just the family, so the size and style stay.
  // Does nothing without a host or while the page is loading, since a control being filled is no
  // choice of the user.
  connect(FontComboBox4, &QFontComboBox::currentFontChanged, this, [this](const QFont& font) {
    if (FIsLoading || !FHost) return;
    QFont f = FHost->PlayListFont();
    f.setFamily(font.family());
    FHost->SetPlayListFont(f);
  });
  // A fresh copy from the host again, so a family picked a moment ago survives a change of size.
  connect(SpinEdit33, qOverload<int>(&QSpinBox::valueChanged), this, [this](int size) {
    if (FIsLoading || !FHost) return;
    QFont f = FHost->PlayListFont();
    f.setPointSize(size);
    FHost->SetPlayListFont(f);
  });
  connect(TntButton1, &QPushButton::clicked, this, [] { ShowMessageBox(AdvTitleFromatMsg[0], QString(), MB_OK); });
  FormCreate();
}

// A new time also arms or disarms the timer as its box says.
void TConfigPlaylistForm::TimerChanged() {
  ShutdownTimerVal = SecondsOf(DateTimePicker1->time());
  UseOffTimer = TntCheckBox11->isChecked();
}

// The rows and the clock need the settings key, the rest does not, hence the inner block that ends
// the key object early. If the key cannot be opened the whole method returns, so the title format
// and font are not refreshed either.
void TConfigPlaylistForm::LoadOption() {
  {
    TStoreKeyBlock key(FSrcRegKey, true);
    if (!key.Open()) return;
    FRows.Load();
    // With nothing stored the clock shows 81000 seconds, which is 22:30:00.
    const int seconds = ReadOptionInteger(QStringLiteral("ShutdownTimerVal"), 81000);
    // Without the blocker setTime would emit timeChanged, and TimerChanged would overwrite the
    // timer's time and on/off state in memory merely because the page is shown.
    const QSignalBlocker quiet(DateTimePicker1);
    // Splits the seconds back into a time; the hour wraps at 24, so 90000 shows as 01:00:00.
    DateTimePicker1->setTime(QTime(seconds / 3600 % 24, seconds / 60 % 60, seconds % 60));
  }
  TntComboBox1->setEditText(AdvTitleFormat);
  if (FHost) {
    const QFont font = FHost->PlayListFont();
    FontComboBox4->setCurrentFont(font);
    // QFont reports -1 points when its size was set in pixels; the spin box then keeps its value.
    // A size outside 8 to 40 is shown at the nearest bound.
    if (font.pointSize() > 0) SpinEdit33->setValue(font.pointSize());
  }
}

// Takes the values from the controls, not from the option variables. Without an open key nothing
// is written.
void TConfigPlaylistForm::SaveOption() {
  TStoreKeyBlock key(FDstRegKey, true);
  if (!key.Open()) return;
  // A combo with no selection reports -1, which is stored as 0, the first entry.
  SettingsStore->WriteInteger(QStringLiteral("VideoCompOperation"), std::max(0, TntComboBox27->currentIndex()));
  SettingsStore->WriteInteger(QStringLiteral("AudioCompOperation"), std::max(0, TntComboBox28->currentIndex()));
  SettingsStore->WriteInteger(QStringLiteral("VideoPlayNextMode"), std::max(0, TntComboBox13->currentIndex()));
  SettingsStore->WriteInteger(QStringLiteral("AudioPlayNextMode"), std::max(0, TntComboBox14->currentIndex()));
  SettingsStore->WriteBool(QStringLiteral("UseOffTimer"), TntCheckBox11->isChecked());
  SettingsStore->WriteInteger(QStringLiteral("ShutdownTimerVal"), SecondsOf(DateTimePicker1->time()));
}

// Registering creates no widget; the page is built when the lambda is called.
void RegisterConfigPlaylistForm() {
  RegisterConfigPage(4, [](QWidget* owner, TConfigHost* host) { return new TConfigPlaylistForm(owner, host); });
}
