/*
 * Runs a modal editor for the external filter list. The list widget owns the entries, and the kind
 * boxes show and change the bits in dwMerit of the current one. Selecting an entry fills the
 * boxes, and toggling a box writes back to the entry, with Tag stopping the first from setting off
 * the second. Entries come from a registered filter, a module file or a search, and all changes
 * stay in memory until OKClick saves them. Closing by any result goes through done, which frees
 * the entries, so saving has to come before it.
 */
#include "options/filterlist/ExtCodecForm.h"
#include <QApplication>
#include <QCheckBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>
#include <memory>
#include "controls/dialogs/WideDialog.h"
#include "foundation/options/OptionKeys.h"
#include "options/ConfigHost.h"
#include "options/filterlist/ExtFilterCheckList.h"
#include "options/filterlist/ExtFilterLists.h"
#include "pipeline/builder/CustomGraphBuilder.h"
#include "pipeline/candidates/CodecKinds.h"
#include "pipeline/diagnostics/AddFilter.h"
#include "pipeline/extfilters/ExtFilterEntries.h"
#include "pipeline/mapper/FakeFilterMapper.h"
#include "pipeline/mapper/RegistrationHooks.h"
#include "platform/com/ClassTable.h"
#include "platform/com/ComApi.h"
#include "platform/com/ComPtr.h"
#include "platform/dshow/GraphInterfaces.h"
#include "platform/dshow/MediaGuids.h"
#include "platform/vcl/OpenDialog.h"

namespace {

// A row's position is its bit, not the number in its name: CheckBox1 is bit 0, but CheckBox19
// stands last and is bit 27. Moving a row would change the meaning of stored masks.
struct TKindBox {
  const char* name;
  const char16_t* caption;
};
// In bit order.
constexpr TKindBox KindBoxTable[ExtCodecKindBoxes] = {
    {"CheckBox1", u"MPEG 1 Video"},       {"CheckBox2", u"MPEG 2 Video"},     {"CheckBox3", u"MP3 Sound"},
    {"CheckBox4", u"MPEG 1 Sound"},       {"CheckBox5", u"MPEG 2 Sound"},     {"CheckBox6", u"AC3 Sound"},
    {"CheckBox7", u"DTS Sound"},          {"CheckBox8", u"MPEG2(PS) Splitter"}, {"CheckBox9", u"MPEG1 Splitter"},
    {"CheckBox10", u"MPEG4/QT Splitter"}, {"CheckBox11", u"AAC Sound"},       {"CheckBox12", u"Vorbis Sound"},
    {"CheckBox13", u"Xvid"},              {"CheckBox14", u"DivX 3"},          {"CheckBox15", u"DivX 4"},
    {"CheckBox16", u"DivX 5"},            {"CheckBox17", u"MPEG2(TS) Splitter"}, {"CheckBox18", u"OGG/OGM Splitter"},
    {"TntCheckBox1", u"LPCM Sound"},      {"TntCheckBox2", u"MP3 Splitter"},  {"TntCheckBox3", u"H.264"},
    {"TntCheckBox4", u"WVC1"},            {"TntCheckBox5", u"AVC1"},          {"CheckBox20", u"MKV Splitter"},
    {"CheckBox21", u"Etc Splitter"},      {"CheckBox22", u"RealMedia Splitter"}, {"CheckBox23", u"FLV Splitter"},
    {"CheckBox19", u"HEVC(H.265)"},
};

QPushButton* Button(QWidget* parent, QLayout* layout, const char* name, const char16_t* caption) {
  auto* b = new QPushButton(QString::fromUtf16(caption), parent);
  b->setObjectName(QString::fromLatin1(name));
  layout->addWidget(b);
  return b;
}

// The candidate merit of the information window: high part 32, low part 0x10000.
constexpr LONGLONG InfoMerit = (LONGLONG(32) << 32) | 0x10000;

}  // namespace

// The widgets and handlers must all exist before FormShow at the end, because loading the list
// clicks its first entry and that sets the kind boxes.
TExtCodecForm::TExtCodecForm(QWidget* owner, TConfigHost* host) : TModalDialog(owner), FHost(host) {
  setObjectName(QStringLiteral("ExtCodecForm"));
  setWindowTitle(QStringLiteral("외부 코덱/필터 관리"));
  auto* v = new QVBoxLayout(this);
  auto* top = new QHBoxLayout;
  v->addLayout(top);
  CheckListBox2 = new TExtFilterCheckList(this, "CheckListBox2");
  CheckListBox2->setSelectionMode(QAbstractItemView::ExtendedSelection);
  CheckListBox2->setMinimumWidth(260);
  top->addWidget(CheckListBox2, 1);
  GroupBox1 = new QGroupBox(QStringLiteral("사용할 코덱/필터 선택"), this);
  GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
  auto* grid = new QGridLayout(GroupBox1);
  for (int bit = 0; bit < ExtCodecKindBoxes; ++bit) {
    auto* box = new QCheckBox(QString::fromUtf16(KindBoxTable[bit].caption), GroupBox1);
    box->setObjectName(QString::fromLatin1(KindBoxTable[bit].name));
    // Fourteen boxes to a column: bits 0 to 13 go left and 14 to 27 right, so bit 16 lands in row
    // 2 of column 1.
    grid->addWidget(box, bit % 14, bit / 14);
    connect(box, &QCheckBox::toggled, this, [this] { KindBoxClick(); });
    KindBoxes[bit] = box;
  }
  top->addWidget(GroupBox1);
  auto* row1 = new QHBoxLayout;
  auto* row2 = new QHBoxLayout;
  v->addLayout(row1);
  v->addLayout(row2);
  TntButton1 = Button(this, row1, "TntButton1", u"시스템 코덱 추가...");
  TntButton9 = Button(this, row1, "TntButton9", u"검색해서 추가");
  TntButton2 = Button(this, row1, "TntButton2", u"외부 코덱  추가...");
  TntButton3 = Button(this, row1, "TntButton3", u"삭제");
  TntButton4 = Button(this, row2, "TntButton4", u"위로");
  TntButton5 = Button(this, row2, "TntButton5", u"아래로");
  TntButton8 = Button(this, row2, "TntButton8", u"필터 정보");
  row2->addStretch(1);
  TntButton6 = Button(this, row2, "TntButton6", u"확인(&O)");
  TntButton7 = Button(this, row2, "TntButton7", u"취소(&C)");
  TntButton6->setDefault(true);

  CheckListBox2->OnClick = [this] { CheckListBox2Click(); };
  connect(CheckListBox2, &QListWidget::itemDoubleClicked, this, [this] { FilterInfoClick(); });
  connect(TntButton1, &QPushButton::clicked, this, [this] { AddRegisteredClick(); });
  connect(TntButton9, &QPushButton::clicked, this, [this] { SearchAndAddClick(); });
  connect(TntButton2, &QPushButton::clicked, this, [this] { AddFromModuleClick(); });
  connect(TntButton3, &QPushButton::clicked, this, [this] { DeleteClick(); });
  connect(TntButton4, &QPushButton::clicked, this, [this] { MoveClick(-1); });
  connect(TntButton5, &QPushButton::clicked, this, [this] { MoveClick(1); });
  connect(TntButton8, &QPushButton::clicked, this, [this] { FilterInfoClick(); });
  connect(TntButton6, &QPushButton::clicked, this, [this] { OKClick(); });
  connect(TntButton7, &QPushButton::clicked, this, [this] { reject(); });
  if (FHost) FHost->TranslateForm(this);
  FormShow();
}

TExtCodecForm::~TExtCodecForm() = default;

// Once the list's key opens, loading frees the entries already shown, so calling this again drops
// unsaved changes.
void TExtCodecForm::FormShow() { LoadExtFilterCheckList(ExtFilterListPath(), CheckListBox2); }

// The list keeps ownership; the pointer is dead after DeleteItem or ClearEntries.
TFakeFilter* TExtCodecForm::CurrentEntry() const {
  return CheckListBox2->count() > 0 ? CheckListBox2->Entry(CheckListBox2->currentRow()) : nullptr;
}

// Without a current entry the boxes keep their last marks.
void TExtCodecForm::CheckListBox2Click() {
  const TFakeFilter* entry = CurrentEntry();
  if (!entry) return;
  // setChecked fires KindBoxClick, which would store a half-updated mask. Say only box 1 was
  // ticked and the new entry has mask 5: ticking box 0 would store 3, and bit 2 would be lost
  // before the loop reads it.
  Tag = 1;
  for (int bit = 0; bit < ExtCodecKindBoxes; ++bit) KindBoxes[bit]->setChecked((entry->dwMerit >> bit) & 1);
  Tag = 0;
}

// Rebuilds the whole mask from the boxes, so boxes 0 and 4 give 0x11 and bits 28 to 31 become
// zero. With several rows selected, only the current entry changes.
void TExtCodecForm::KindBoxClick() {
  if (Tag != 0) return;
  TFakeFilter* entry = CurrentEntry();
  if (!entry) return;
  DWORD mask = 0;
  for (int bit = 0; bit < ExtCodecKindBoxes; ++bit)
    if (KindBoxes[bit]->isChecked()) mask |= DWORD(1) << bit;
  entry->dwMerit = mask;
}

// The list takes ownership. Set dwMerit before calling, because adding clicks the new item and the
// boxes read its mask at once.
void TExtCodecForm::AddEntry(TFakeFilter* entry) {
  CheckListBox2->AddCheckedFilter(entry->name, entry);
}

void TExtCodecForm::AddRegisteredClick() {
  TAddFilterForm dialog(this);
  if (dialog.ShowModal() != 1) return;
  std::unique_ptr<TFakeFilter> entry = dialog.GetFakeFilter();
  if (!entry) return;
  // The kinds are worked out from the filter's registration; the user can correct them afterwards
  // with the boxes.
  entry->dwMerit = RegisteredKindMask(entry->dispname);
  AddEntry(entry.release());
}

// A module's self-registration runs in the process: only the user's pick, a regular file named
// by its absolute path, and only against the recording mapper.
void TExtCodecForm::AddFromModuleClick() {
  // Checked before a file is even asked for, so no module is loaded when the hooks are not in
  // place.
  if (!FilterHooksInstalled) {
    WideShowMessage(QStringLiteral("PProcDll.DLL에서 원하는 함수를 찾을 수 없습니다."));
    return;
  }
  TOpenDialog dialog;
  dialog.Filter = QStringLiteral("DirectShow Filters(*.ax;*.dll)|*.ax;*.dll|All Files(*.*)|*.*");
  if (!dialog.Execute(this)) return;
  const QString file = QFileInfo(dialog.FileName).absoluteFilePath();
  if (!IsLoadableFilterPath(file) || !QFileInfo(file).isFile()) return;
  TFakeFilterMapper2 recorder(false, nullptr);
  recorder.FakeRegisterFilter(file);
  // One module may register several filters, and each becomes its own entry. The data goes into
  // new objects because the list deletes what it holds, while the recorder is local to this
  // method.
  for (const auto& recorded : recorder.Ffilters) {
    auto* entry = new TFakeFilter;
    entry->ftype = ftEXTERNAL;
    entry->path = file;
    entry->name = recorded->name;
    entry->clsid = recorded->clsid;
    entry->iLoadType = mtMERIT;
    entry->guids = recorded->guids;
    // Derived from the media types, so guids must be filled first.
    entry->dwMerit = CodecKindMask(entry->guids);
    AddEntry(entry);
  }
}

void TExtCodecForm::SearchAndAddClick() {
  QApplication::setOverrideCursor(Qt::WaitCursor);
  CheckListBox2->clearSelection();
  // An exception ends the search without a message. It must not leave this handler, since the wait
  // cursor would then stay: each override needs its own restore. Entries already added remain in
  // the list.
  try {
    TCustomGraphBuilder builder(nullptr);
    for (int kind = 0; kind < CodecKindCount; ++kind) {
      // A fresh array for each kind, so the builder is asked about one kind's media types at a
      // time.
      TGUIDArray pairs;
      GetCodecMediaTypes(kind, &pairs, true);
      builder.AddDefaultFilter(pairs, CheckListBox2);
    }
  } catch (...) {
  }
  QApplication::restoreOverrideCursor();
}

// Deletes all selected rows, or the current row when none is selected.
void TExtCodecForm::DeleteClick() {
  if (CheckListBox2->count() == 0) return;
  const QList<QListWidgetItem*> selected = CheckListBox2->selectedItems();
  if (selected.isEmpty()) {
    const int current = CheckListBox2->currentRow();
    if (current >= 0) CheckListBox2->DeleteItem(current);
  } else {
    // Runs from the end because deleting a row moves the later ones up: going forwards, removing
    // row 1 would put the old row 2 at 1 and skip it.
    for (int i = CheckListBox2->count() - 1; i >= 0; --i)
      if (CheckListBox2->item(i)->isSelected()) CheckListBox2->DeleteItem(i);
  }
  if (CheckListBox2->count() > 0) {
    // The current row can be -1 after deleting; row 0 is then taken.
    const int current = std::max(0, CheckListBox2->currentRow());
    CheckListBox2->setCurrentRow(current);
    CheckListBox2->item(current)->setSelected(true);
  }
  // The remaining entry may have the same row number as the deleted one, so the boxes are
  // refreshed explicitly. On an empty list the handler finds no entry and returns.
  CheckListBox2->Click();
}

// MoveItem checks the range itself, so no current row (-1) or a step past either end does nothing.
void TExtCodecForm::MoveClick(int step) { CheckListBox2->MoveItem(CheckListBox2->currentRow(), step); }

// Creates the current entry's filter for as long as its property pages are shown. If any step of
// the creation fails, nothing is shown.
void TExtCodecForm::FilterInfoClick() {
  const TFakeFilter* entry = CurrentEntry();
  if (!entry) return;
  CoInitialize(nullptr);
  {
    // This inner block makes the candidate and the COM pointers release their objects before
    // CoUninitialize; releasing them later would call into COM after it was closed.
    std::unique_ptr<TBaseGraphFilter> candidate;
    if (entry->ftype != ftREGISTERED) {
      // A path that is refused leaves the candidate null, and the condition below then skips
      // everything.
      if (IsLoadableFilterPath(entry->path))
        candidate = std::make_unique<TDLLGraphFilter>(entry->clsid, &entry->guids, entry->name, entry->path, InfoMerit);
    } else
      candidate = std::make_unique<TRegGraphFilter>(entry->dispname, InfoMerit);
    ComPtr<IBaseFilter> filter;
    ComPtr<IUnknown> unk;
    ComPtr<IGraphBuilder> graph;
    if (candidate && SUCCEEDED(candidate->CreateFilter(filter.ReleaseAndGetAddressOf(), unk.ReleaseAndGetAddressOf())) && filter &&
        SUCCEEDED(CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IGraphBuilder::iid,
                                   reinterpret_cast<void**>(graph.ReleaseAndGetAddressOf()))) &&
        graph) {
      // The filter is a member of a graph while its pages are open and is taken out only after the
      // host's call returns.
      graph->AddFilter(filter.Get(), reinterpret_cast<LPCWSTR>(entry->name.utf16()));
      if (FHost) FHost->ShowFilterPropertyPages(this, filter.Get());
      graph->RemoveFilter(filter.Get());
    }
  }
  CoUninitialize();
}

void TExtCodecForm::OKClick() {
  // Must come before accept, which leads to done and empties the list; saving afterwards would
  // store no entries.
  SaveExtFilterCheckList(IdentityKeyPath(), ExtFilterListKey, CheckListBox2);
  accept();
}

// Both accept and reject end here, so the entries are freed on OK and on Cancel alike.
void TExtCodecForm::done(int result) {
  CheckListBox2->ClearEntries();
  TModalDialog::done(result);
}
