/*
 * Edits the list of filters with their use mode, merit and source extensions. Each row carries a
 * TFakeFilter, and the mode buttons and edit boxes write straight into the current row's entry, so
 * SaveOption only has to store the list. New entries come from registered filters or from a module
 * file, and most pass through AddEntry, which creates the filter once to see whether it is a
 * source. CandidateOf and InstanceOf turn an entry into a live filter for that test and for the
 * property pages.
 */
#include "options/pages/ConfigFilterMeritForm.h"
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>
#include <memory>
#include "controls/dialogs/WideDialog.h"
#include "foundation/options/OptionKeys.h"
#include "options/ConfigHost.h"
#include "options/ConfigPages.h"
#include "options/filterlist/ExtFilterCheckList.h"
#include "options/filterlist/ExtFilterLists.h"
#include "options/pages/PageControls.h"
#include "pipeline/acmvcm/ACMDecoderFilter.h"
#include "pipeline/acmvcm/CodecFakeFilter.h"
#include "pipeline/acmvcm/VCMDecoderFilter.h"
#include "pipeline/candidates/GraphFilters.h"
#include "pipeline/diagnostics/AddFilter.h"
#include "pipeline/dshowutil/PinHelpers.h"
#include "pipeline/extfilters/ExtFilterEntries.h"
#include "pipeline/mapper/RegistrationHooks.h"
#include "platform/com/ClassTable.h"
#include "platform/com/ComApi.h"
#include "platform/dshow/MediaGuids.h"
#include "platform/vcl/OpenDialog.h"
#include "platform/vcl/WidgetWindow.h"

namespace {

// The value is 0x2000010000: 32 in the upper half and 0x10000 in the lower. The cast must come
// before the shift, because shifting a 32-bit int by 32 is undefined.
constexpr LONGLONG kProbeMerit = (LONGLONG(32) << 32) | 0x10000;
const QString kCannotCreate = QStringLiteral("필터를 생성 할 수 없습니다.");

// Only a registered entry with a display name is made through that name. Everything else,
// including a registered entry without one, counts as a module file and gives null when its path
// is refused. InstanceOf accepts that null.
std::unique_ptr<TBaseGraphFilter> CandidateOf(const TFakeFilter& e) {
  if (e.ftype != ftREGISTERED || e.dispname.isEmpty()) {
    if (!IsLoadableFilterPath(e.path)) return nullptr;
    return std::make_unique<TDLLGraphFilter>(e.clsid, &e.guids, e.name, e.path, kProbeMerit);
  }
  return std::make_unique<TRegGraphFilter>(e.dispname, kProbeMerit);
}

// A null candidate, a failed result and an exception all come out as a null pointer, so callers
// need a single test.
ComPtr<IBaseFilter> InstanceOf(TBaseGraphFilter* candidate) {
  ComPtr<IBaseFilter> filter;
  ComPtr<IUnknown> unk;
  try {
    if (candidate && FAILED(candidate->CreateFilter(filter.ReleaseAndGetAddressOf(), unk.ReleaseAndGetAddressOf()))) filter = nullptr;
  } catch (...) {
    filter = nullptr;
  }
  return filter;
}

template <class Bridge>
void ConfigureBridge(const QString& path, QWidget* parent) {
  // The object lives by its reference count. The reference taken here keeps it alive through Load
  // and Configure, and the release at the end gives it up, so there is no delete.
  auto* bridge = new Bridge;
  bridge->NonDelegatingAddRef();
  if (bridge->Load(path)) bridge->Configure(WidgetWindow(parent));
  else WideShowMessage(kCannotCreate);
  bridge->NonDelegatingRelease();
}

}  // namespace

TConfigFilterMeritForm::TConfigFilterMeritForm(QWidget* owner, TConfigHost* host)
    : TBaseConfigForm(owner, host, QStringLiteral("ConfigFilterMeritForm")) {
  MainPageControl->setTabText(0, QStringLiteral("필터 우선순위 변경"));
  QWidget* t = MainTabSheet;
  auto* v = new QVBoxLayout(t);
  auto* warning = PageLabel(t, "Label1",
                            u"잘못된 우선 순위는 재생을 못하게 할 수 있습니다. 더블 클릭하면 필터의 설정을 볼 수 있습니다.");
  warning->setWordWrap(true);
  v->addWidget(warning);
  auto* top = new QHBoxLayout;
  v->addLayout(top, 1);
  CheckListBox2 = new TExtFilterCheckList(t, "CheckListBox2");
  CheckListBox2->setSelectionMode(QAbstractItemView::ExtendedSelection);
  top->addWidget(CheckListBox2, 1);
  auto* side = new QVBoxLayout;
  top->addLayout(side);
  auto* mode = new QGroupBox(QStringLiteral("사용 방법"), t);
  mode->setObjectName(QStringLiteral("GroupBox1"));
  auto* mv = new QVBoxLayout(mode);
  // The position in Modes doubles as the TMeritType value: the click handler casts it to the type
  // and CheckListBox2Click uses the type as an index. The order must therefore follow the
  // enumeration.
  Modes[0] = PageRadio(mode, mv, "RadioButton34", u"강제 사용");
  Modes[1] = PageRadio(mode, mv, "RadioButton48", u"사용하지 않음(Do not use)");
  Modes[2] = PageRadio(mode, mv, "RadioButton85", u"사용자 정의(in hex)");
  Edit8 = PageEdit(mode, "Edit8");
  mv->addWidget(Edit8);
  Modes[3] = PageRadio(mode, mv, "TntRadioButton4", u"소스 필터로 사용합니다.");
  Edit1 = PageEdit(mode, "Edit1");
  mv->addWidget(Edit1);
  side->addWidget(mode);
  Button90 = PageButton(t, "Button90", u"등록된 필터 추가...");
  Button91 = PageButton(t, "Button91", u"외부 필터 추가...");
  Button92 = PageButton(t, "Button92", u"삭제");
  Button95 = PageButton(t, "Button95", u"위로");
  Button94 = PageButton(t, "Button94", u"아래로");
  Button93 = PageButton(t, "Button93", u"필터 정보");
  Button96 = PageButton(t, "Button96", u"정보");
  TntButton1 = PageButton(t, "TntButton1", u"필터 관리자...");
  for (QPushButton* b : {Button90, Button91, Button92, Button95, Button94, Button93, Button96, TntButton1}) side->addWidget(b);
  side->addStretch(1);

  CheckListBox2->OnClick = [this] { CheckListBox2Click(); };
  // The clicked signal comes from the user and not from setChecked, so showing another entry's
  // mode in CheckListBox2Click does not write through this handler.
  for (int tag = 0; tag < 4; ++tag)
    connect(Modes[tag], &QRadioButton::clicked, this, [this, tag] {
      if (TFakeFilter* e = CurrentEntry()) e->iLoadType = TMeritType(tag);
    });
  // Text that is no hexadecimal number is merit 0.
  connect(Edit8, &QLineEdit::textChanged, this, [this](const QString& text) {
    bool ok = false;
    // "00800000" gives 0x800000. An empty text or one of more than eight significant digits, such
    // as "123456789", fails to convert and also ends up as 0.
    const DWORD merit = text.trimmed().toUInt(&ok, 16);
    if (TFakeFilter* e = CurrentEntry()) e->dwMerit = ok ? merit : 0;
  });
  connect(Edit1, &QLineEdit::textChanged, this, [this](const QString& text) {
    if (TFakeFilter* e = CurrentEntry()) e->ext = text;
  });
  connect(CheckListBox2, &QListWidget::itemDoubleClicked, this, [this] { FilterInfoClick(); });
  connect(Button90, &QPushButton::clicked, this, [this] { AddRegisteredClick(); });
  connect(Button91, &QPushButton::clicked, this, [this] { AddModuleClick(); });
  connect(Button92, &QPushButton::clicked, this, [this] { DeleteClick(); });
  connect(Button95, &QPushButton::clicked, this, [this] { CheckListBox2->MoveItem(CheckListBox2->currentRow(), -1); });
  connect(Button94, &QPushButton::clicked, this, [this] { CheckListBox2->MoveItem(CheckListBox2->currentRow(), 1); });
  connect(Button93, &QPushButton::clicked, this, [this] { FilterInfoClick(); });
  connect(Button96, &QPushButton::clicked, this, [this] { MeritInfoClick(); });
  connect(TntButton1, &QPushButton::clicked, this, [this] { FHost->OpenFilterManager(); });
  FormCreate();
}

// The entries are raw pointers, so they are cleared here while the list still exists; Qt destroys
// child widgets only after this body has run.
TConfigFilterMeritForm::~TConfigFilterMeritForm() { CheckListBox2->ClearEntries(); }

// This is the current row, not the selection: with several rows selected, the mode and edit boxes
// still change one entry. An empty list gives null, which the handlers test for.
TFakeFilter* TConfigFilterMeritForm::CurrentEntry() const {
  return CheckListBox2->count() > 0 ? CheckListBox2->Entry(CheckListBox2->currentRow()) : nullptr;
}

void TConfigFilterMeritForm::CheckListBox2Click() {
  const TFakeFilter* e = CurrentEntry();
  if (!e) return;
  // Filling the boxes stores the same values back.
  const DWORD merit = e->dwMerit;
  // Copied before the boxes are filled, because each setText can run a textChanged handler that
  // writes to this same entry.
  const QString ext = e->ext;
  const int mode = int(e->iLoadType);
  // Eight digits hold a whole DWORD, so the text converts back to the same number: 0x600000 is
  // shown as 00600000.
  Edit8->setText(QStringLiteral("%1").arg(merit, 8, 16, QLatin1Char('0')).toUpper());
  Edit1->setText(ext);
  // The range test protects the array index. A mode outside 0 to 3 leaves the buttons as they
  // were.
  if (mode >= 0 && mode < 4) Modes[mode]->setChecked(true);
}

void TConfigFilterMeritForm::DetectSourceMode(TFakeFilter& entry) {
  // Declared before the filter, so that the filter is released first and the candidate destroyed
  // after it.
  std::unique_ptr<TBaseGraphFilter> candidate = CandidateOf(entry);
  ComPtr<IBaseFilter> filter = InstanceOf(candidate.get());
  // A newly created filter has no connections, so finding no free input pin means it has none at
  // all. If the filter cannot be created, the mode stays as it was.
  if (filter && !GetUnconnectedPin(PINDIR_INPUT, filter.Get())) entry.iLoadType = mtSource;
}

void TConfigFilterMeritForm::AddEntry(TFakeFilter* entry) {
  DetectSourceMode(*entry);
  CheckListBox2->AddCheckedFilter(entry->name, entry);
}

void TConfigFilterMeritForm::AddRegisteredClick() {
  TAddFilterForm dialog(this);
  if (dialog.ShowModal() != 1) return;
  std::unique_ptr<TFakeFilter> entry = dialog.GetFakeFilter();
  if (!entry) return;
  // The probe only answers whether the filter can be created. It uses the display name if there is
  // one and the class id otherwise.
  std::unique_ptr<TBaseGraphFilter> probe = entry->dispname.isEmpty()
                                                ? std::make_unique<TRegGraphFilter>(entry->clsid, 0)
                                                : std::make_unique<TRegGraphFilter>(entry->dispname, 0);
  // A filter that cannot be created is still added, marked by this suffix in its name.
  if (!InstanceOf(probe.get())) entry->name += QStringLiteral("(Unabled)");
  // The unique_ptr gives up the entry here, and from now on the list holds it.
  AddEntry(entry.release());
}

// A module is run only on the user's pick, a regular file named by its absolute path.
void TConfigFilterMeritForm::AddModuleClick() {
  if (!FilterHooksInstalled) {
    WideShowMessage(QStringLiteral("PProcDll.DLL에서 원하는 함수를 찾을 수 없습니다."));
    return;
  }
  TOpenDialog dialog;
  dialog.Filter = QStringLiteral("DirectShow Filters/ACM/VCM(*.ax;*.dll;*.acm)|*.ax;*.dll;*.acm|All Files(*.*)|*.*");
  if (!dialog.Execute(this)) return;
  const QString file = QFileInfo(dialog.FileName).absoluteFilePath();
  if (!IsLoadableFilterPath(file) || !QFileInfo(file).isFile()) return;
  // An ACM or VCM codec is tried first and yields a single entry. It goes into the list directly,
  // without the source test in AddEntry.
  if (TFakeFilter* codec = CreateCodecFakeFilter(file)) {
    CheckListBox2->AddCheckedFilter(codec->name, codec);
    return;
  }
  TFakeFilterMapper2 recorder(false, nullptr);
  recorder.FakeRegisterFilter(file);
  // One module can record several filters. Each gets its own entry with the same path but its own
  // class id, merit and guids, copied because the recorder ends with this method. If nothing was
  // recorded, the list stays unchanged.
  for (const auto& recorded : recorder.Ffilters) {
    auto* entry = new TFakeFilter;
    entry->ftype = ftEXTERNAL;
    entry->path = file;
    entry->name = recorded->name;
    entry->clsid = recorded->clsid;
    // The starting mode, set before AddEntry because that call may replace it with mtSource.
    entry->iLoadType = mtMERIT;
    entry->dwMerit = recorded->dwMerit;
    entry->guids = recorded->guids;
    AddEntry(entry);
  }
}

void TConfigFilterMeritForm::DeleteClick() {
  if (CheckListBox2->count() == 0) return;
  if (CheckListBox2->selectedItems().isEmpty()) {
    if (CheckListBox2->currentRow() >= 0) CheckListBox2->DeleteItem(CheckListBox2->currentRow());
  } else {
    // Runs from the end because a deletion moves the later rows up. With rows 1 and 2 selected, 2
    // goes first and 1 keeps its place; counting upwards, old row 2 would become row 1 and be
    // skipped.
    for (int i = CheckListBox2->count() - 1; i >= 0; --i)
      if (CheckListBox2->item(i)->isSelected()) CheckListBox2->DeleteItem(i);
  }
  if (CheckListBox2->count() > 0) {
    // The current row can be -1 here, which becomes row 0.
    const int current = std::max(0, CheckListBox2->currentRow());
    CheckListBox2->setCurrentRow(current);
    CheckListBox2->item(current)->setSelected(true);
  }
}

void TConfigFilterMeritForm::FilterInfoClick() {
  TFakeFilter* e = CurrentEntry();
  if (!e) return;
  // Codec entries are configured through their bridge and return early, since CandidateOf makes
  // only DirectShow filters.
  if (e->ftype == ftEXTVCM) return ConfigureBridge<TVCMDecoderFilter>(e->path, this);
  if (e->ftype == ftEXTACM) return ConfigureBridge<TACMDecoderFilter>(e->path, this);
  // The inner block makes the filter and the graph go out of scope before CoUninitialize. Without
  // it their releases would come after COM was shut down on this thread.
  CoInitialize(nullptr);
  {
    std::unique_ptr<TBaseGraphFilter> candidate = CandidateOf(*e);
    ComPtr<IBaseFilter> filter = InstanceOf(candidate.get());
    ComPtr<IGraphBuilder> graph;
    if (filter)
      CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IGraphBuilder::iid,
                       reinterpret_cast<void**>(graph.ReleaseAndGetAddressOf()));
    if (!filter || !graph) {
      // An entry whose filter or graph cannot be created also loses its check mark.
      CheckListBox2->SetChecked(CheckListBox2->currentRow(), false);
      WideShowMessage(kCannotCreate);
    } else {
      // The filter sits in a graph while its property pages are open and is taken out again
      // afterwards.
      graph->AddFilter(filter.Get(), reinterpret_cast<LPCWSTR>(e->name.utf16()));
      FHost->ShowFilterPropertyPages(this, filter.Get());
      graph->RemoveFilter(filter.Get());
    }
  }
  CoUninitialize();
}

void TConfigFilterMeritForm::MeritInfoClick() {
  WideShowMessage(QStringLiteral("아래는 DirectShow 상에서 정의된 메리트입니다.\r\rPREFERRED: 800000\rNORMAL: 600000\rUNLIKELY: 400000\r"
                                 "DO_NOT_USE: 200000\r\r즉, 메리트가 크면 우선 순위가 높고,\r작으면 우선 순위가 낮습니다.\r"
                                 "만일 문제가 있는 필터를 사용하고 싶지 않다면\rDO_NOT_USE 이하의 값을 주면 됩니다.\r"
                                 "모든 값은 16진수(Hex)로 표현됩니다."));
}

void TConfigFilterMeritForm::LoadOption() {
  try {
    // The key hangs under IdentityKeyPath and not under the page's source key. An exception while
    // reading is swallowed, so the page still opens with whatever was loaded.
    LoadExtFilterCheckList(IdentityKeyPath() + u'\\' + UseFilterListKey, CheckListBox2);
  } catch (...) {
  }
}

void TConfigFilterMeritForm::SaveOption() {
  // The path and the list name are passed separately here but joined in LoadOption; both must keep
  // naming the same key.
  SaveExtFilterCheckList(IdentityKeyPath() + u'\\', UseFilterListKey, CheckListBox2);
}

void RegisterConfigFilterMeritForm() {
  RegisterConfigPage(21, [](QWidget* owner, TConfigHost* host) { return new TConfigFilterMeritForm(owner, host); });
}
