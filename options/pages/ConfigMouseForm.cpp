/*
 * Builds a settings page from two tables, ButtonRows and WheelRows, and ties the controls to named
 * options through the inherited FRows. The constructor makes a drop-down list per row, plus a
 * check box per wheel row, then calls FormCreate and spreads the first list's texts to the others
 * of its kind. LoadOption and SaveOption open a store key and let FRows do the transfer while that
 * key is in scope. LoadOption also puts InverseWheel back as it was, so those check boxes follow
 * memory rather than the store.
 */
#include "options/pages/ConfigMouseForm.h"
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QVBoxLayout>
#include "foundation/language/MessageTexts.h"
#include "foundation/options/OptionKeys.h"
#include "foundation/options/OptionVariables.h"
#include "foundation/settings/SettingsStore.h"
#include "options/ConfigPages.h"

namespace {

// A row works with the position in this list, so inserting or reordering entries changes what an
// existing number means. Counting from 0, entry 12 is the first step forward and 13 the first step
// back, the two defaults ButtonRows gives the X buttons.
const char16_t* const ButtonActions[] = {
    u"기본 동작", u"기본 화면/전체 화면 전환", u"기본 화면/꽉찬 화면 전환", u"기본 화면/비율 유지 꽉찬 화면 전환", u"일시 정시/재생 전환",
    u"재생 목록 보이기/감추기", u"컨트롤 창 보이기/감추기", u"윈앰프 라이브러리 보이기/감추기 ", u"보스 모드(트레이로 보내기)",
    u"화면 비율 사이클", u"프로그램 종료", u"전체 화면 전환(작업 표시줄)", u"첫 번째 재생 앞으로", u"첫 번째 재생 뒤로",
    u"두 번째 재생 앞으로", u"두 번째 재생 뒤로", u"세 번째 재생 앞으로", u"세 번째 재생 뒤로", u"네 번째 재생 앞으로",
    u"네 번째 재생 뒤로", u"파일 열기", u"파일 열기(극장 모드)", u"아무 동작도 하지 않습니다."};
const char16_t* const WheelActions[] = {
    u"기본 동작", u"볼륨 업/다운", u"화면 크게/작게", u"화면 밝게/어둡게", u"자막 위로/아래로", u"첫 번째 재생 앞으로/뒤로",
    u"두 번째 재생 앞으로/뒤로", u"세 번째 재생 앞으로/뒤로", u"네 번째 재생 앞으로/뒤로", u"이전 자막/다음 자막 위치로",
    u"죠그셔틀 빠르게/느리게", u"이전/다음 목록 재생", u"화면 비율 사이클", u"창크기 크게/작게", u"자막 밀기/당기기",
    u"프레임 앞으로/뒤로", u"아무 동작도 하지 않습니다."};

struct TButtonRow {
  int key;  // the number after "UserDefineMouseKey"
  const char* combo;
  const char16_t* label;
  int pageDefault;
};
// Both tables draw on one run of key numbers: 1 to 5, 11 and 12 here, 7 to 10 and 13 to 15 in
// WheelRows. A new row needs a number neither uses, or two lists would share one option.
const TButtonRow ButtonRows[] = {
    {1, "TntComboBox1", u"Enter 키 정의:", 0},          {2, "TntComboBox2", u"ESC 키 정의:", 0},
    {3, "TntComboBox3", u"왼쪽 버튼 싱글 클릭:", 0},    {4, "TntComboBox4", u"왼쪽 버튼 더블 클릭:", 0},
    {5, "TntComboBox5", u"가운데 버튼 싱글 클릭:", 0},  {11, "TntComboBox6", u"마우스 X버튼 1클릭:", 13},
    {12, "TntComboBox11", u"마우스 X버튼 2클릭:", 12},
};
struct TWheelRow {
  int key;
  const char* combo;
  const char16_t* label;
  int inverse;  // the number after "InverseWheel"
  const char* box;
};
const TWheelRow WheelRows[] = {
    {7, "TntComboBox7", u"휠 업/다운:", 1, "TntCheckBox1"},
    {8, "TntComboBox8", u"Alt + 휠 업/다운:", 2, "TntCheckBox2"},
    {9, "TntComboBox9", u"Ctrl + 휠 업/다운:", 3, "TntCheckBox3"},
    {10, "TntComboBox10", u"Shift + 휠 업/다운:", 4, "TntCheckBox4"},
    {13, "TntComboBox12", u"Ctrl + Alt + 휠 업/다운:", 5, "TntCheckBox5"},
    {14, "TntComboBox13", u"Shift + Alt + 휠 업/다운:", 6, "TntCheckBox6"},
    {15, "TntComboBox14", u"Ctrl + Shift + 휠 업/다운:", 7, "TntCheckBox7"},
};

QString KeyName(int key) { return QStringLiteral("UserDefineMouseKey%1").arg(key); }
QString InverseName(int n) { return QStringLiteral("InverseWheel%1").arg(n); }

}  // namespace

TConfigMouseForm::TConfigMouseForm(QWidget* owner, TConfigHost* host)
    : TRowsConfigForm(owner, host, QStringLiteral("ConfigMouseForm")) {
  QWidget* t = MainTabSheet;
  auto* v = new QVBoxLayout(t);
  auto* grid = new QGridLayout;
  v->addLayout(grid);
  int line = 0;
  // Captures line by reference, so the label and list land on the current grid row. The loops
  // raise line after adding their own extras, which keeps a wheel row's check box beside its list.
  auto combo = [&](const char* name, const char16_t* label, const char16_t* const* items, int count) {
    auto* c = new QComboBox(t);
    c->setObjectName(QString::fromLatin1(name));
    for (int i = 0; i < count; ++i) c->addItem(QString::fromUtf16(items[i]));
    auto* l = new QLabel(QString::fromUtf16(label), t);
    l->setObjectName(QStringLiteral("Label_") + c->objectName());
    grid->addWidget(l, line, 0);
    grid->addWidget(c, line, 1);
    return c;
  };
  for (const TButtonRow& r : ButtonRows) {
    QComboBox* c = combo(r.combo, r.label, ButtonActions, int(std::size(ButtonActions)));
    ActionLists.push_back(c);
    FRows.Index(KeyName(r.key), c, TRowApply::InMemory, {}, r.pageDefault);
    ++line;
  }
  for (const TWheelRow& r : WheelRows) {
    QComboBox* c = combo(r.combo, r.label, WheelActions, int(std::size(WheelActions)));
    auto* box = new QCheckBox(t);
    box->setObjectName(QString::fromLatin1(r.box));
    box->setToolTip(InverseWheelMsgStr);
    grid->addWidget(box, line, 2);
    ActionLists.push_back(c);
    InverseBoxes.push_back(box);
    FRows.Index(KeyName(r.key), c, TRowApply::InMemory);
    FRows.Check(InverseName(r.inverse), box, TRowApply::InMemory);
    ++line;
  }
  v->addStretch(1);
  FormCreate();
  // The lists of a row type are copies of the first one, as the language file gave it.
  auto copyItems = [](QComboBox* from, QComboBox* to) {
    for (int i = 0; i < from->count() && i < to->count(); ++i) to->setItemText(i, from->itemText(i));
  };
  const std::size_t buttons = std::size(ButtonRows);
  // With seven button rows, lists 1 to 6 copy from list 0 and lists 8 to 13 from list 7. List 7 is
  // skipped because it is the source for the wheel lists.
  for (std::size_t i = 1; i < ActionLists.size(); ++i)
    if (i != buttons) copyItems(ActionLists[i < buttons ? 0 : buttons], ActionLists[i]);
}

void TConfigMouseForm::LoadOption() {
  TStoreKeyBlock key(FSrcRegKey, true);
  if (!key.Open()) return;
  // The reversed wheels show what is in force now, whatever the store holds.
  bool inForce[std::size(InverseWheel)];
  std::copy(std::begin(InverseWheel), std::end(InverseWheel), inForce);
  FRows.Load();
  std::copy(std::begin(inForce), std::end(inForce), std::begin(InverseWheel));
  for (std::size_t i = 0; i < InverseBoxes.size(); ++i) {
    // Blocks the toggled signal, so showing the value in force does not set off anything connected
    // to the box.
    const QSignalBlocker quiet(InverseBoxes[i]);
    // The option numbers start at 1 and the array at 0, so InverseWheel3 is read from
    // InverseWheel[2]. InverseBoxes was filled in WheelRows order, which is why one index serves
    // both.
    InverseBoxes[i]->setChecked(InverseWheel[WheelRows[i].inverse - 1]);
  }
}

void TConfigMouseForm::SaveOption() {
  TStoreKeyBlock key(FDstRegKey, true);
  if (!key.Open()) return;
  FRows.Save();
}

void RegisterConfigMouseForm() {
  RegisterConfigPage(6, [](QWidget* owner, TConfigHost* host) { return new TConfigMouseForm(owner, host); });
}
