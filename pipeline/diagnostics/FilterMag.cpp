/*
 * Shows the registered filters as a tree of categories, filters and information lines, and lets
 * the user register, unregister, rank, disable or try them. FItems owns the filter records and the
 * filter nodes hold bare pointers into it, so ClearItems always drops both together.
 * TVFiltersChange turns the current node into FCurrentFilter, from which the handlers for a single
 * filter start. Registering and unregistering rebuild the whole tree, which frees every node and
 * record; what is to be selected afterwards is therefore carried over as text. Setting a merit
 * updates the node in place, and disabling writes to the registry only.
 */
#include "pipeline/diagnostics/FilterMag.h"
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QHeaderView>
#include <QRegularExpressionValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QStyledItemDelegate>
#include <QTreeWidget>
#include <QUrl>
#include <QVBoxLayout>
#include "foundation/language/MessageTexts.h"
#include "pipeline/diagnostics/DiagnosticsHost.h"
#include "pipeline/mapper/FakeFilterMapper.h"
#include "pipeline/mapper/RegistrationHooks.h"
#include "platform/com/ClassFactory.h"
#include "platform/com/ClassTable.h"
#include "platform/dshow/MediaGuids.h"
#include "platform/vcl/OpenDialog.h"
#include "platform/win32/Program.h"
#include "platform/win32/registry/Registry.h"

namespace {

// Both are set on filter nodes alone: the first holds the TFilterItem pointer, the second the
// TFilterFileState worked out when the tree was filled.
constexpr int kItemRole = Qt::UserRole, kStateRole = Qt::UserRole + 1;
// A node without kind data reads as 0 and so counts as a category.
enum TNodeKind { nkCategory = 0, nkFilter = 1, nkInfo = 2 };
constexpr int kKindRole = Qt::UserRole + 2;

struct TMeritPreset {
  const char* name;
  DWORD value;
};
// The combo box shows these in this order and carries the value as item data, so rows can be moved
// or added without touching the handlers.
constexpr TMeritPreset kMeritPresets[] = {
    {"PREFERRED + 255", 0x008000FF}, {"PREFERRED + 1", 0x00800001}, {"PREFERRED", 0x00800000},
    {"NORMAL + 1", 0x00600001},      {"NORMAL", 0x00600000},        {"UNLIKELY", 0x00400000},
    {"DO_NOT_USE", 0x00200000},      {"SW_COMPRESSOR", 0x00100000}, {"HW_COMPRESSOR", 0x00100050}};

// Always at least eight places, so 0x600000 reads "00600000", which is also the length the merit
// field allows.
QString hex8(DWORD v) { return QString::asprintf("%08X", v); }

// The program's folder stands for the system folder, its parent for the program files folder.
QString systemFolder() {
  // Trailing slashes have to go because programFilesFolder takes the parent by cutting the last
  // part: "/opt/app" gives "/opt", but "/opt/app/" would give "/opt/app" again.
  QString f = GetProgramFolder();
  while (f.endsWith(u'/')) f.chop(1);
  return f;
}
QString programFilesFolder() { return QFileInfo(systemFolder()).absolutePath(); }

// Registry paths are written the Windows way.
QString replaceProgramFiles(QString name) {
  // With the program in /opt/app, "%ProgramFiles%\Codec\a.ax" becomes "/opt/Codec/a.ax".
  return name.replace(QStringLiteral("%ProgramFiles%"), programFilesFolder(), Qt::CaseInsensitive).replace(u'\\', u'/');
}

// Tells a path from a bare file name; registry text may use either separator.
bool hasFolderPart(const QString& name) { return name.contains(u'/') || name.contains(u'\\'); }

QString inSystemFolder(const QString& name) { return systemFolder() + u'/' + name; }

QString classIdText(REFGUID g) { return GuidToString(g); }

// The instance key a filter is listed under: after the display name's last backslash.
QString instanceName(const TFilterItem& item) {
  // A display name ending in "\{X}" gives "{X}". Without a backslash the class id serves as the
  // key name.
  const int slash = item.DisplayName.lastIndexOf(u'\\');
  return slash >= 0 ? item.DisplayName.mid(slash + 1) : classIdText(item.CLSID);
}

// The state matters for filters only: dark blue for a file that was found, green for a DMO, red
// for a missing file.
QColor colourOf(int kind, int state) {
  if (kind == nkCategory) return QApplication::palette().color(QPalette::WindowText);
  if (kind == nkInfo) return Qt::red;
  return state == ffsFound ? QColor(0, 0, 128) : state == ffsDmo ? QColor(0, 128, 0) : QColor(Qt::red);
}

QTreeWidgetItem* node(QTreeWidgetItem* parent, const QString& text, TNodeKind kind) {
  auto* n = new QTreeWidgetItem(parent, {text});
  n->setData(0, kKindRole, int(kind));
  return n;
}

// Category nodes in the text colour, filters by where their file is, information lines red;
// the selection in the highlight colours.
class TFilterNodeDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  // The base class fills the option first and would overwrite the colour if called later. Only the
  // Text role changes, so a selected row keeps its highlight colours.
  void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
    QStyledItemDelegate::initStyleOption(option, index);
    option->palette.setColor(QPalette::Text, colourOf(index.data(kKindRole).toInt(), index.data(kStateRole).toInt()));
  }
};

}  // namespace

// A bare name is placed in the system folder and "%ProgramFiles%" is expanded; anything else, the
// empty name included, comes back as stored.
QString FilterFileLocation(const QString& fileName) {
  if (fileName.contains(QStringLiteral("%ProgramFiles%"), Qt::CaseInsensitive)) return replaceProgramFiles(fileName);
  if (!fileName.isEmpty() && !hasFolderPart(fileName)) return inSystemFolder(fileName);
  return fileName;
}

// The tests run in order and the first that applies decides. The name is tried exactly as stored
// before any folder is substituted.
TFilterFileState FilterFileState(const TFilterItem& item) {
  const QString& f = item.FileName;
  if (!f.isEmpty() && QFileInfo(f).isFile()) return ffsFound;
  // Comes before the remaining file tests, so a DMO whose file was not found under its stored name
  // shows as a DMO and not as missing.
  if (item.DisplayName.contains(QStringLiteral(":dmo:"))) return ffsDmo;
  if (f.contains(QStringLiteral("%ProgramFiles%"), Qt::CaseInsensitive))
    return QFileInfo(replaceProgramFiles(f)).isFile() ? ffsFound : ffsMissing;
  if (f.isEmpty()) {
    // A class the program serves itself has no module of its own.
    ComPtr<IClassFactory> factory;
    return SUCCEEDED(CoGetClassObject(item.CLSID, CLSCTX_INPROC_SERVER, nullptr, IID_IClassFactory,
                                      reinterpret_cast<void**>(factory.ReleaseAndGetAddressOf())))
               ? ffsFound
               : ffsMissing;
  }
  // A name with a folder already failed the test at the top, so only a bare name gets a second
  // look, in the system folder.
  if (hasFolderPart(f)) return ffsMissing;
  return QFileInfo(inSystemFolder(f)).isFile() ? ffsFound : ffsMissing;
}

TFilterMagForm::TFilterMagForm(QWidget* owner) : TModalDialog(owner) {
  setObjectName(QStringLiteral("FilterMagForm"));
  setWindowTitle(QStringLiteral("시스템 필터 관리자"));
  resize(720, 560);
  // Creates a named child button; its place in the window comes from the layout it is added to
  // later.
  const auto button = [this](const char* name, const char* caption) {
    auto* b = new QPushButton(QString::fromUtf8(caption), this);
    b->setObjectName(QLatin1String(name));
    return b;
  };
  auto* layout = new QVBoxLayout(this);
  TntLabel1 = new QLabel(QStringLiteral("필터 목록:"), this);
  TntLabel1->setObjectName(QStringLiteral("TntLabel1"));
  layout->addWidget(TntLabel1);
  auto* body = new QHBoxLayout;
  TVFilters = new QTreeWidget(this);
  TVFilters->setObjectName(QStringLiteral("TVFilters"));
  TVFilters->header()->hide();
  // The view does not take ownership of a delegate, so the tree is made its parent to have it
  // deleted.
  TVFilters->setItemDelegate(new TFilterNodeDelegate(TVFilters));
  body->addWidget(TVFilters, 1);
  auto* side = new QVBoxLayout;
  TntButton1 = button("TntButton1", "필터 등록...");
  ReRegister = button("ReRegister", "재등록");
  BUnregister = button("BUnregister", "필터 해제");
  BCopyGUID = button("BCopyGUID", "CLSID 복사");
  BCopyDispName = button("BCopyDispName", "DspNm 복사");
  BNavigate = button("BNavigate", "파일 찾기...");
  BPropertyPage = button("BPropertyPage", "등록 정보...");
  TntButton2 = button("TntButton2", "검사...");
  btnDisable = button("btnDisable", "Disable");
  btnEnable = button("btnEnable", "Enable");
  for (QPushButton* b : {TntButton1, ReRegister, BUnregister, BCopyGUID, BCopyDispName, BNavigate, BPropertyPage, TntButton2,
                         btnDisable, btnEnable})
    side->addWidget(b);
  CBMerit = new QComboBox(this);
  CBMerit->setObjectName(QStringLiteral("CBMerit"));
  for (const TMeritPreset& p : kMeritPresets) CBMerit->addItem(QLatin1String(p.name), uint(p.value));
  EMerit = new QLineEdit(this);
  EMerit->setObjectName(QStringLiteral("EMerit"));
  EMerit->setMaxLength(8);
  // Only hex digits reach the merit field, typed or pasted.
  EMerit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9A-Fa-f]*")), EMerit));
  BSetValue = button("BSetValue", "값 적용");
  side->addWidget(CBMerit);
  side->addWidget(EMerit);
  side->addWidget(BSetValue);
  side->addStretch(1);
  TntButton3 = button("TntButton3", "닫기(&C)");
  side->addWidget(TntButton3);
  body->addLayout(side);
  layout->addLayout(body, 1);
  TntLabel2 = new QLabel(QStringLiteral("잘못하면 시스템이 망가질 수 있습니다. 주의 해서 사용하세요!"), this);
  TntLabel2->setObjectName(QStringLiteral("TntLabel2"));
  layout->addWidget(TntLabel2);
  StatusBar1 = new QStatusBar(this);
  StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
  StatusBar1->setSizeGripEnabled(false);
  StatusBar2 = new QStatusBar(this);
  StatusBar2->setObjectName(QStringLiteral("StatusBar2"));
  layout->addWidget(StatusBar1);
  layout->addWidget(StatusBar2);

  connect(TVFilters, &QTreeWidget::currentItemChanged, this, [this] { TVFiltersChange(); });
  // Choosing a preset only fills the edit field; nothing is written until BSetValue is clicked.
  // The signal is raised by the user alone, so setCurrentIndex(-1) further down leaves the field
  // as it is.
  connect(CBMerit, qOverload<int>(&QComboBox::activated), this, [this](int i) {
    EMerit->setText(hex8(i >= 0 ? DWORD(CBMerit->itemData(i).toUInt()) : 0x00400000));
  });
  connect(BSetValue, &QPushButton::clicked, this, [this] { BSetValueClick(); });
  connect(TntButton1, &QPushButton::clicked, this, [this] { RegisterClick(); });
  connect(BUnregister, &QPushButton::clicked, this, [this] { BUnregisterClick(); });
  connect(ReRegister, &QPushButton::clicked, this, [this] { ReRegisterClick(); });
  connect(btnDisable, &QPushButton::clicked, this, [this] { DisableClick(true); });
  connect(btnEnable, &QPushButton::clicked, this, [this] { DisableClick(false); });
  connect(BPropertyPage, &QPushButton::clicked, this, [this] { BPropertyPageClick(); });
  connect(TntButton2, &QPushButton::clicked, this, [this] { CheckClick(); });
  connect(BNavigate, &QPushButton::clicked, this, [this] { BNavigateClick(); });
  connect(BCopyGUID, &QPushButton::clicked, this, [this] {
    if (TFilterItem* f = NodeItem(FCurrentFilter)) QApplication::clipboard()->setText(classIdText(f->CLSID));
  });
  connect(BCopyDispName, &QPushButton::clicked, this, [this] {
    if (TFilterItem* f = NodeItem(FCurrentFilter)) QApplication::clipboard()->setText(f->DisplayName);
  });
  connect(TntButton3, &QPushButton::clicked, this, [this] { done(2); });
  // Called once all the widgets exist and have their object names.
  if (DiagnosticsHost) DiagnosticsHost->LoadLanguage(this);
  CBMerit->setCurrentIndex(-1);
  // The tree is still empty here, so this disables the buttons that need a filter.
  TVFiltersChange();
}

// Covers the ways out that do not pass through closeEvent; ClearItems does no harm when run twice.
TFilterMagForm::~TFilterMagForm() { ClearItems(); }

void TFilterMagForm::showEvent(QShowEvent* event) {
  TModalDialog::showEvent(event);
  // The tree is read afresh on every show event, so changes made elsewhere in the meantime appear.
  FillFilterTree();
}

void TFilterMagForm::closeEvent(QCloseEvent* event) {
  // Dropping the records also releases the property bags and monikers they hold.
  ClearItems();
  TModalDialog::closeEvent(event);
}

// The order matters: the current filter is forgotten first, then the nodes go, and the records
// they point to go last. Signals are blocked because clearing the tree could raise
// currentItemChanged and run TVFiltersChange in the middle of it.
void TFilterMagForm::ClearItems() {
  FCurrentFilter = nullptr;
  {
    const QSignalBlocker block(TVFilters);
    TVFilters->clear();
  }
  FItems.clear();
}

// Null for no node, a category or an information line. The pointer holds until the next
// ClearItems, so it must not be used after FillFilterTree.
TFilterItem* TFilterMagForm::NodeItem(const QTreeWidgetItem* n) const {
  return n ? static_cast<TFilterItem*>(n->data(0, kItemRole).value<void*>()) : nullptr;
}

// Reads the filters of each category anew but takes the categories as FCategories already holds
// them.
void TFilterMagForm::FillFilterTree() {
  TVFilters->setUpdatesEnabled(false);
  ClearItems();
  // With sorting on, each insertion could move nodes; the tree is sorted once at the end instead.
  TVFilters->setSortingEnabled(false);
  // Stays in force to the end of the function, so selecting the legacy category raises no signal
  // and TVFiltersChange has to be called by hand as the last step.
  const QSignalBlocker block(TVFilters);
  QTreeWidgetItem* legacy = nullptr;
  for (int c = 0; c < FCategories.Count(); ++c) {
    TCategoryItem category;
    FCategories.GetItem(c, category);
    auto* top = new QTreeWidgetItem(TVFilters, {category.Name});
    top->setData(0, kKindRole, int(nkCategory));
    if (category.CLSID == CLSID_LegacyAmFilterCategory) legacy = top;
    TFilterEnum filters(category.CLSID);
    for (int i = 0; i < filters.Count(); ++i) {
      // Each record has its own allocation, so its address stays the same when FItems grows; the
      // node created below keeps that address.
      auto item = std::make_unique<TFilterItem>();
      filters.GetItem(i, *item);
      QTreeWidgetItem* f = node(top, item->Name, nkFilter);
      f->setData(0, kItemRole, QVariant::fromValue(static_cast<void*>(item.get())));
      f->setData(0, kStateRole, int(FilterFileState(*item)));
      // These five lines are found by position elsewhere: child 0 is the class id and child 3 the
      // merit. Sorting covers this level too, and the order survives because the captions are
      // already alphabetical: CLSID, DisplayName, File Name, Merit, Version. A new line has to
      // respect both.
      node(f, QStringLiteral("CLSID : ") + classIdText(item->CLSID), nkInfo);
      node(f, QStringLiteral("DisplayName : ") + item->DisplayName, nkInfo);
      node(f, QStringLiteral("File Name : ") + item->FileName, nkInfo);
      node(f, QStringLiteral("Merit : 0x") + hex8(item->Merit), nkInfo);
      node(f, QStringLiteral("Version : %1").arg(item->Version), nkInfo);
      // Moved last, since the pointer is empty afterwards and the lines above still read through
      // it.
      FItems.push_back(std::move(item));
    }
  }
  if (legacy) {
    TVFilters->setCurrentItem(legacy);
    legacy->setExpanded(true);
  }
  TVFilters->sortItems(0, Qt::AscendingOrder);
  TVFilters->setUpdatesEnabled(true);
  TVFiltersChange();
}

void TFilterMagForm::TVFiltersChange() {
  QTreeWidgetItem* n = TVFilters->currentItem();
  // An information line stands for the filter above it, so the buttons work from there too; on a
  // category they are disabled.
  if (n && n->data(0, kKindRole).toInt() == nkInfo) n = n->parent();
  FCurrentFilter = n && n->data(0, kKindRole).toInt() == nkFilter ? n : nullptr;
  const bool on = FCurrentFilter != nullptr;
  for (QWidget* w : std::initializer_list<QWidget*>{BUnregister, BNavigate, BCopyGUID, BCopyDispName, ReRegister, BSetValue, EMerit,
                                                    CBMerit, BPropertyPage, TntButton2, btnDisable, btnEnable})
    w->setEnabled(on);
  if (TFilterItem* f = NodeItem(FCurrentFilter)) {
    EMerit->setText(hex8(f->Merit));
    StatusBar1->showMessage(classIdText(f->CLSID));
    StatusBar2->showMessage(f->FileName);
  } else {
    StatusBar1->clearMessage();
    StatusBar2->clearMessage();
  }
}

void TFilterMagForm::BSetValueClick() {
  TFilterItem* f = NodeItem(FCurrentFilter);
  if (!f || !f->PB) return;
  const DWORD value = HexTextToCardinal(EMerit->text());
  try {
    VARIANT v;
    // The whole value is read, four bytes are replaced and everything is written back, so the rest
    // of the filter's data is kept. At least 8 bytes are needed because the merit occupies bytes 4
    // to 7.
    if (FAILED(f->PB->Read(u"FilterData", &v, nullptr)) || v.byteArray.size() < 8) return;
    std::memcpy(v.byteArray.data() + 4, &value, 4);
    if (FAILED(f->PB->Write(u"FilterData", &v))) return;
    // Record and tree change only after the write has succeeded. Typing "00600001" then makes the
    // line read "Merit : 0x00600001".
    f->Merit = value;
    if (FCurrentFilter->childCount() > 3) FCurrentFilter->child(3)->setText(0, QStringLiteral("Merit : 0x") + hex8(value));
  } catch (...) {
  }
}

// Goes through the tree from the top, each node before its children, and stops at the first text
// that contains the wanted one, case included. Information lines are searched too, which is how a
// class id finds its filter.
QTreeWidgetItem* TFilterMagForm::FindNode(const QString& text) const {
  for (QTreeWidgetItemIterator it(TVFilters); *it; ++it)
    if ((*it)->text(0).contains(text)) return *it;
  return nullptr;
}

void TFilterMagForm::SelectContaining(const QString& text) {
  if (QTreeWidgetItem* n = text.isEmpty() ? nullptr : FindNode(text)) {
    // Signals are live here, so this runs TVFiltersChange; when the match is an information line,
    // its filter becomes the current one.
    TVFilters->setCurrentItem(n);
    TVFilters->scrollToItem(n);
  }
  TVFilters->setFocus();
}

void TFilterMagForm::RegisterClick() {
  TOpenDialog dialog;
  dialog.Filter = QStringLiteral("DirectShow Filters(*.ax)|*.ax|All Files(*.*)|*.*");
  // Cancelling the dialog ends the action, and so does a program without the filter hooks, since
  // the recording below relies on them.
  if (!dialog.Execute(this) || !FilterHooksInstalled) return;
  const QString file = dialog.FileName;
  if (FAILED(RegisterFilterFile(file)) && DiagnosticsHost) DiagnosticsHost->DiagnosticsMessage(CannotRegisterFilter);
  // The tree is rebuilt even after a failed registration, which may have written part of its
  // entries.
  FillFilterTree();
  TFakeFilterMapper2 recorder(false, nullptr);
  // The file is run once more against a recorder to learn which filters it registers; the first
  // one's class id picks the node to select. With nothing recorded, the selection FillFilterTree
  // made stays.
  recorder.FakeRegisterFilter(file);
  if (!recorder.Ffilters.empty()) SelectContaining(classIdText(recorder.Ffilters.front()->clsid));
}

void TFilterMagForm::BUnregisterClick() {
  TFilterItem* f = NodeItem(FCurrentFilter);
  if (!f) return;
  if (FAILED(UnregisterFilterFile(FilterFileLocation(f->FileName)))) {
    // After a failure the entry is removed only if the user agrees; without a host nobody can be
    // asked and nothing is removed.
    if (!DiagnosticsHost || !DiagnosticsHost->DiagnosticsQuestion(CannotUnRegisterFilter)) return;
  }
  DeleteFilterInstanceKey(instanceName(*f));
  // The neighbour to select afterwards: the next filter, else the previous, else the category.
  QTreeWidgetItem* parent = FCurrentFilter->parent();
  // Neighbours are remembered by their "CLSID : ..." line, as names may repeat. Of five filters,
  // removing the one at 2 remembers the one at 3, and removing the last, at 4, also the one at 3.
  // A category's only filter leaves the category's name.
  const int at = parent ? parent->indexOfChild(FCurrentFilter) : -1;
  QString remembered;
  if (parent && at + 1 < parent->childCount()) remembered = parent->child(at + 1)->child(0)->text(0);
  else if (parent && at > 0) remembered = parent->child(at - 1)->child(0)->text(0);
  else if (parent) remembered = parent->text(0);
  // From here on f and parent point to freed memory, so only the remembered text may be used.
  FillFilterTree();
  SelectContaining(remembered);
}

void TFilterMagForm::ReRegisterClick() {
  TFilterItem* f = NodeItem(FCurrentFilter);
  if (!f) return;
  if (FAILED(RegisterFilterFile(FilterFileLocation(f->FileName))) && DiagnosticsHost)
    DiagnosticsHost->DiagnosticsMessage(CannotRegisterFilter);
  // Has to be taken before the refill, which deletes the node. A failed registration is reported
  // but does not stop the refresh.
  const QString remembered = FCurrentFilter->childCount() ? FCurrentFilter->child(0)->text(0) : QString();
  FillFilterTree();
  SelectContaining(remembered);
}

void TFilterMagForm::DisableClick(bool disable) {
  TFilterItem* f = NodeItem(FCurrentFilter);
  if (!f) return;
  // A disabled filter's "CLSID" no longer parses: its key is named in its display name.
  const QString id = f->CLSID == GUID_NULL ? instanceName(*f) : classIdText(f->CLSID);
  try {
    TRegistry reg(KEY_ALL_ACCESS);
    reg.SetRootKey(HKEY_LOCAL_MACHINE);
    // Opened without creating, so a filter that has no entry in the legacy category is left
    // unchanged.
    if (reg.OpenKey(QStringLiteral("\\SOFTWARE\\Classes\\CLSID\\") + LegacyFilterCategoryKey + QStringLiteral("\\Instance\\") + id,
                    false))
      reg.WriteString(QStringLiteral("CLSID"), disable ? u':' + id : id);
  } catch (...) {
  }
}

// Binds the moniker when there is one, which creates this very registration, and falls back to the
// bare class id. The result codes are not looked at, as an empty pointer already tells of failure.
// Without out, the trial instance is released on return.
bool TFilterMagForm::CanCreate(const TFilterItem& item, ComPtr<IBaseFilter>* out) const {
  ComPtr<IBaseFilter> filter;
  try {
    if (item.Moniker && !item.DisplayName.isEmpty())
      item.Moniker->BindToObject(nullptr, nullptr, IBaseFilter::iid, reinterpret_cast<void**>(filter.ReleaseAndGetAddressOf()));
    else
      CoCreateInstance(item.CLSID, nullptr, CLSCTX_INPROC_SERVER, IBaseFilter::iid,
                       reinterpret_cast<void**>(filter.ReleaseAndGetAddressOf()));
  } catch (...) {
    filter = nullptr;
  }
  // Set on failure as well, then to null, so a caller never keeps an older filter.
  if (out) *out = filter;
  return filter != nullptr;
}

void TFilterMagForm::BPropertyPageClick() {
  TFilterItem* f = NodeItem(FCurrentFilter);
  if (!f) return;
  try {
    ComPtr<IBaseFilter> filter;
    ComPtr<IFilterGraph> graph;
    if (!CanCreate(*f, &filter) ||
        FAILED(CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IFilterGraph::iid,
                                reinterpret_cast<void**>(graph.ReleaseAndGetAddressOf())))) {
      if (DiagnosticsHost) DiagnosticsHost->DiagnosticsMessage(CannotCreateFilter);
      return;
    }
    const std::u16string name = FCurrentFilter->text(0).toStdU16String();
    // The filter sits in a graph of its own while its pages are shown and is taken out again
    // before both are released.
    graph->AddFilter(filter.Get(), name.c_str());
    if (DiagnosticsHost) DiagnosticsHost->ShowPropertyPagesOf(this, filter.Get());
    graph->RemoveFilter(filter.Get());
  } catch (...) {
    if (DiagnosticsHost) DiagnosticsHost->DiagnosticsMessage(CannotCreateFilter);
  }
}

// File and creation are tested independently, as one can succeed without the other. When both do,
// the two texts are joined by "\r"; the failure text appears only when neither does.
void TFilterMagForm::CheckClick() {
  TFilterItem* f = NodeItem(FCurrentFilter);
  if (!f) return;
  const QString file = hasFolderPart(f->FileName) || f->FileName.isEmpty() ? f->FileName : inSystemFolder(f->FileName);
  QString text;
  if (!file.isEmpty() && QFileInfo(file).isFile()) text = FilterFileExist;
  if (CanCreate(*f, nullptr)) text += (text.isEmpty() ? QString() : QStringLiteral("\r")) + FilterAbleCreate;
  if (text.isEmpty()) text = FilterUnable;
  if (DiagnosticsHost) DiagnosticsHost->DiagnosticsMessage(text);
}

// The folder is opened as it is: no command line is built from registry text.
void TFilterMagForm::BNavigateClick() {
  TFilterItem* f = NodeItem(FCurrentFilter);
  if (!f) return;
  const QString file = FilterFileLocation(f->FileName);
  if (file.isEmpty()) return;
  // Only the folder part is opened, so this works even when the file itself is gone. A bare name
  // leads to the system folder.
  QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(file).absolutePath()));
}

// Gives the colour the delegate paints the node with, or an invalid colour for no node.
QColor TFilterMagForm::NodeColour(const QTreeWidgetItem* n) {
  return n ? colourOf(n->data(0, kKindRole).toInt(), n->data(0, kStateRole).toInt()) : QColor();
}
