/*
 * Lets the user type an address, pick an earlier one or choose from two preset lists kept in
 * files. Each show runs ShowSteps, which restores the stored layout the first time, then fills the
 * section tabs through FillTabs and the entries through TabChanged. The list files are read again
 * at each of these steps, so edits made outside the dialog appear without a cache to refresh.
 * FShowing mutes the tab signals while code changes the tabs. Closing goes through done, which
 * stores the layout.
 */
#include "playlist/window/URLInputForm.h"
#include "playlist/window/URLListFile.h"

#include <QDesktopServices>
#include <QFile>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QTabBar>
#include <QTabWidget>
#include <QTreeWidget>
#include <QUrl>
#include <QVBoxLayout>
#include "foundation/files/DataFolder.h"
#include "foundation/general/NetHelpers.h"
#include "foundation/language/MessageTexts.h"
#include "foundation/options/OptionKeys.h"
#include "foundation/settings/OptionAreaKey.h"
#include "foundation/settings/SettingsStore.h"
#include "foundation/zip/UnZipManager.h"
#include "platform/vcl/AtomicFile.h"
#include "platform/vcl/MemoryStream.h"

// Both hooks start empty. The open button tests AddURLHistroy before calling it, and AutoUpdate
// falls back to HttpFetchBytes when no Downloader is set.
std::function<void(const QString&)> TURLInputForm::AddURLHistroy;
std::function<bool(const QString&, QByteArray&)> TURLInputForm::Downloader;

namespace {

// The size is doubled because QString counts 16-bit units: "ab" gives 2 + 4 = 6 bytes. A null text
// gives the two mark bytes alone.
QByteArray utf16WithBom(const QString& text) {
  QByteArray bytes("\xFF\xFE", 2);
  bytes.append(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
  return bytes;
}

}  // namespace

TURLInputForm::TURLInputForm(QWidget* owner) : TModalDialog(owner) {
  setObjectName(QStringLiteral("URLInputForm"));
  setWindowTitle(QStringLiteral("URL열기"));
  setMinimumSize(400, 450);
  resize(480, 450);
  Label1 = new QLabel(QStringLiteral("위치:"), this);
  Label1->setObjectName(QStringLiteral("Label1"));
  Label2 = new QLabel(QStringLiteral("인터넷이나 컴퓨터, 네트워크에 있는 재생할 파일의 URL이나\n경로를 입력하거나 아래 목록에서 "
                                     "선택하십시오.\n주소의 기록은 아래쪽 화살표로 볼 수 있습니다.\n찾아보기로 파일을 고를 수도 있습니다."),
                      this);
  Label2->setObjectName(QStringLiteral("Label2"));
  ComboBox1 = new QComboBox(this);
  ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
  ComboBox1->setEditable(true);
  ComboBox1->setMaxVisibleItems(15);
  // Pressing Enter must not add the typed text to the drop-down; its items come from the stored
  // history in ShowSteps.
  ComboBox1->setInsertPolicy(QComboBox::NoInsert);
  Button1 = new QPushButton(QStringLiteral("열기(&O)"), this);
  Button1->setObjectName(QStringLiteral("Button1"));
  Button1->setDefault(true);
  Button2 = new QPushButton(QStringLiteral("취소(&C)"), this);
  Button2->setObjectName(QStringLiteral("Button2"));
  Button3 = new QPushButton(QStringLiteral("찾아보기(&B)..."), this);
  Button3->setObjectName(QStringLiteral("Button3"));
  TntButton1 = new QPushButton(QStringLiteral("초기화"), this);
  TntButton1->setObjectName(QStringLiteral("TntButton1"));
  XPPageControl1 = new QTabWidget(this);
  XPPageControl1->setObjectName(QStringLiteral("XPPageControl1"));
  int sheet = 0;
  for (const char16_t* caption : {u"기본 URL 목록", u"사용자 URL 목록"}) {
    auto* page = new QWidget;
    // The language file names the pages; their tabs show that text.
    page->setObjectName(QStringLiteral("TabSheet%1").arg(++sheet));
    page->setProperty("Caption", QString::fromUtf16(caption));
    new QVBoxLayout(page);
    page->layout()->setContentsMargins(4, 4, 4, 4);
    XPPageControl1->addTab(page, QString::fromUtf16(caption));
  }
  // The tab bar, list and button panel exist once and are shared by both pages; placeSharedParts
  // moves them into the current one.
  XPTabControl1 = new QTabBar(this);
  XPTabControl1->setObjectName(QStringLiteral("XPTabControl1"));
  XPTabControl1->setExpanding(false);
  ListView1 = new QTreeWidget(this);
  ListView1->setObjectName(QStringLiteral("ListView1"));
  ListView1->setRootIsDecorated(false);
  ListView1->setSelectionBehavior(QAbstractItemView::SelectRows);
  ListView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
  ListView1->setHeaderLabels({QStringLiteral("이름"), QStringLiteral("주소")});
  ListView1->setColumnWidth(0, 100);
  ListView1->setColumnWidth(1, 300);
  Panel1 = new QWidget(this);
  Panel1->setObjectName(QStringLiteral("Panel1"));
  Button4 = new QPushButton(QStringLiteral("수동 편집"), Panel1);
  Button4->setObjectName(QStringLiteral("Button4"));
  Button5 = new QPushButton(QStringLiteral("편집된 URL 반영"), Panel1);
  Button5->setObjectName(QStringLiteral("Button5"));
  TntButton2 = new QPushButton(QStringLiteral("자동 업데이트"), Panel1);
  TntButton2->setObjectName(QStringLiteral("TntButton2"));
  auto* panelRow = new QHBoxLayout(Panel1);
  panelRow->setContentsMargins(0, 0, 0, 0);
  panelRow->addWidget(Button4);
  panelRow->addWidget(Button5);
  panelRow->addWidget(TntButton2);
  panelRow->addStretch();

  auto* layout = new QVBoxLayout(this);
  auto* top = new QHBoxLayout;
  top->addWidget(Label1);
  top->addWidget(ComboBox1, 1);
  top->addWidget(TntButton1);
  layout->addWidget(Label2);
  layout->addLayout(top);
  layout->addWidget(XPPageControl1, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(Button1);
  buttons->addWidget(Button2);
  buttons->addWidget(Button3);
  layout->addLayout(buttons);
  // Runs before the signals are connected, so building the form does not trigger the page or tab
  // handlers.
  placeSharedParts();
  ComboBox1->setFocus();

  // The history hook gets the address before the dialog closes. A double click in the list comes
  // through here too, by way of Button1->click().
  connect(Button1, &QPushButton::clicked, this, [this] {
    if (AddURLHistroy) AddURLHistroy(ComboBox1->currentText());
    done(1);
  });
  connect(Button2, &QPushButton::clicked, this, [this] { done(2); });
  connect(Button3, &QPushButton::clicked, this, [this] { done(ResultOpenFile); });
  // Typed text no longer matches the chosen preset, so its title is dropped. The setEditText calls
  // in the list handlers do not emit textEdited and leave the title alone.
  connect(ComboBox1->lineEdit(), &QLineEdit::textEdited, this, [this] { FTitle.clear(); });
  connect(TntButton1, &QPushButton::clicked, this, [this] {
    {
      TStoreKeyBlock identity(IdentityKeyPath(), false);
      if (identity.Open() && SettingsStore->KeyExists(QStringLiteral("URLHistroy")))
        SettingsStore->DeleteKey(QStringLiteral("URLHistroy"));
    }
    // clear() empties the edit line as well as the items, so the address being typed is kept aside
    // and put back.
    const QString text = ComboBox1->currentText();
    ComboBox1->clear();
    ComboBox1->setEditText(text);
  });
  // ShowSteps and FillTabs change tabs themselves and load the entries once at the end; without
  // the guard each removed or added tab could reload the list.
  connect(XPTabControl1, &QTabBar::currentChanged, this, [this] {
    if (!FShowing) TabChanged();
  });
  connect(XPPageControl1, &QTabWidget::currentChanged, this, [this] {
    if (!FShowing) PageChanged();
  });
  connect(ListView1, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item) {
    ComboBox1->setEditText(item->text(1));
    FTitle = item->text(0);
  });
  connect(ListView1, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item) {
    ComboBox1->setEditText(item->text(1));
    FTitle = item->text(0);
    Button1->click();
  });
  ListView1->header()->setSectionsClickable(true);
  connect(ListView1->header(), &QHeaderView::sectionClicked, this, [this](int column) {
    // Clicking the same column again turns the order round, while another column starts ascending.
    // The sort is applied once: the next TabChanged fills the list in file order again.
    FSortAscending = column == FSortColumn ? !FSortAscending : true;
    FSortColumn = column;
    ListView1->sortItems(column, FSortAscending ? Qt::AscendingOrder : Qt::DescendingOrder);
  });
  // A missing list file is created first, so that the system's editor has something to open. The
  // edited text shows up after Button5, which runs ShowSteps.
  connect(Button4, &QPushButton::clicked, this, [this] {
    const QString file = ListFileOf(XPPageControl1->currentIndex());
    if (!QFile::exists(file)) SaveFileAtomically(file, utf16WithBom(QString()));
    QDesktopServices::openUrl(QUrl::fromLocalFile(file));
  });
  connect(Button5, &QPushButton::clicked, this, [this] { ShowSteps(); });
  connect(TntButton2, &QPushButton::clicked, this, [this] { AutoUpdate(); });
}

TURLInputForm::~TURLInputForm() = default;

// An index other than 1, including the -1 of an empty tab widget, means the preset list.
QString TURLInputForm::ListFileOf(int page) { return page == 1 ? GetUserListFile() : GetUrlListFile(); }

// Gives the shared widgets to the current page, with the stretch on the list so that it takes the
// spare height. setParent hides a widget that changes parent, hence the show(). It must run
// whenever the page changes, also when FShowing keeps PageChanged from doing so.
void TURLInputForm::placeSharedParts() {
  QWidget* page = XPPageControl1->currentWidget();
  if (!page) return;
  auto* l = static_cast<QVBoxLayout*>(page->layout());
  for (QWidget* w : {static_cast<QWidget*>(XPTabControl1), static_cast<QWidget*>(ListView1), Panel1}) {
    w->setParent(page);
    l->addWidget(w, w == ListView1 ? 1 : 0);
    w->show();
  }
  // The update replaces the preset file, so its button is hidden on the user's page.
  TntButton2->setVisible(XPPageControl1->currentIndex() == 0);
}

void TURLInputForm::FillTabs(int tabIndex) {
  // The previous value is restored rather than cleared because ShowSteps calls this with the flag
  // already set.
  const bool showing = FShowing;
  FShowing = true;
  while (XPTabControl1->count() > 0) XPTabControl1->removeTab(0);
  XPTabControl1->addTab(QStringLiteral("[All]"));
  for (const TURLListSection& section : ReadURLListFile(ListFileOf(XPPageControl1->currentIndex())))
    XPTabControl1->addTab(section.Name);
  // Tab 0 is "[All]", so three sections make tabs 0 to 3: a stored index of 7 becomes 3, and -1
  // becomes 0.
  XPTabControl1->setCurrentIndex(tabIndex > 0 ? std::min(tabIndex, XPTabControl1->count() - 1) : 0);
  FShowing = showing;
  // Called directly, since the signal was muted and would not come anyway if the index stayed the
  // same.
  TabChanged();
}

void TURLInputForm::TabChanged() {
  ListView1->clear();
  const int tab = XPTabControl1->currentIndex();
  const QList<TURLListSection> sections = ReadURLListFile(ListFileOf(XPPageControl1->currentIndex()));
  for (int i = 0; i < sections.size(); ++i) {
    // Tab 2 shows sections[1], because "[All]" takes the first place; tab 0 shows the entries of
    // all sections. Sections are matched by position, not by name.
    if (tab > 0 && i != tab - 1) continue;
    for (const auto& entry : sections[i].Entries) ListView1->addTopLevelItem(new QTreeWidgetItem({entry.first, entry.second}));
  }
}

void TURLInputForm::PageChanged() {
  const int page = XPPageControl1->currentIndex();
  if (page != 0 && page != 1) return;
  placeSharedParts();
  // An index from the other page's list means nothing here, so the new page starts at "[All]".
  FillTabs(0);
}

// Runs on each show, after an update and for Button5. FShowing stays set to the end, so the page
// index set here does not reach PageChanged; placeSharedParts and FillTabs are called explicitly
// instead.
void TURLInputForm::ShowSteps() {
  FShowing = true;
  for (int i = 0; i < XPPageControl1->count(); ++i)
    XPPageControl1->setTabText(i, XPPageControl1->widget(i)->property("Caption").toString());
  // On later runs the current section tab is kept; FillTabs limits it if the list has become
  // shorter.
  int tab = XPTabControl1->count() > 0 ? XPTabControl1->currentIndex() : 0;
  if (FFirst || XPTabControl1->count() == 0) {
    TOptionAreaKey key;
    if (key.Open()) {
      tab = key.Integer(QStringLiteral("URLPreset_2"), 0);
      const int left = key.Integer(QStringLiteral("URLLeft"), -1), top = key.Integer(QStringLiteral("URLTop"), -1);
      // Stored sizes are raised to the form's minimum of 400 by 450: a stored width of 320 gives
      // 400.
      resize(std::max(key.Integer(QStringLiteral("URLWidth"), width()), 400),
             std::max(key.Integer(QStringLiteral("URLHeight"), height()), 450));
      // -1 marks a position that was not stored; if either coordinate has it, the window is not
      // moved.
      if (left != -1 && top != -1) move(left, top);
      ListView1->setColumnWidth(0, key.Integer(QStringLiteral("sURLCalWidth1"), 100));
      ListView1->setColumnWidth(1, key.Integer(QStringLiteral("sURLCalWidth2"), 300));
      XPPageControl1->setCurrentIndex(std::clamp(key.Integer(QStringLiteral("URLPageNum"), 0), 0, 1));
    }
    // Cleared even when the key could not be opened, so the stored layout is not applied over the
    // user's changes later.
    FFirst = false;
  }
  placeSharedParts();
  FillTabs(tab);
  // The drop-down lists the addresses opened before.
  if (ComboBox1->count() == 0) {
    // Adding items to an empty combo box selects the first one and overwrites the edit line, so
    // the text is saved and restored. The addresses are the names of the history key's values, not
    // their data.
    const QString text = ComboBox1->currentText();
    QStringList names;
    {
      TStoreKeyBlock history(IdentityKeyPath() + QStringLiteral("\\URLHistroy"), false);
      if (history.Open()) SettingsStore->GetValueNames(names);
    }
    ComboBox1->addItems(names);
    ComboBox1->setEditText(text);
  }
  FShowing = false;
}

void TURLInputForm::showEvent(QShowEvent* e) {
  // The base class handles the event first; the stored size and position are applied after it.
  TModalDialog::showEvent(e);
  ShowSteps();
  ComboBox1->setFocus();
}

// Downloads a ZIP and stores its first entry as the preset list. Each failure returns before the
// file is written, so the existing list stays in use.
void TURLInputForm::AutoUpdate() {
  const QString address = ZuvuZipUrlListUrl;
  // Only over an encrypted connection: the list is what the user opens next.
  if (!address.startsWith(QLatin1String("https://"), Qt::CaseInsensitive)) return;
  QByteArray bytes;
  const bool fetched = Downloader ? Downloader(address, bytes)
                                  : HttpFetchBytes(address, 16 << 20, 0, [](const QByteArray&) { return true; }, bytes);
  if (!fetched || bytes.isEmpty()) return;
  // Declared before the unzip manager that gets its address, so it is destroyed after it.
  TMemoryStream zipStream;
  zipStream.Write(bytes.constData(), bytes.size());
  // Writing leaves the position at the end; the archive has to be read from the start.
  zipStream.SetPosition(0);
  TUnZipManager zip;
  if (!zip.OpenZipStream(&zipStream) || zip.GetFileCount() == 0) return;
  std::unique_ptr<TMemoryStream> first = zip.GetStreamByIndex(0);
  if (!first) return;
  const QByteArray list(static_cast<const char*>(first->Memory()), qsizetype(first->GetSize()));
  if (!SaveFileAtomically(GetUrlListFile(), list)) return;
  ShowSteps();
}

void TURLInputForm::saveSettings() {
  TOptionAreaKey key;
  if (!key.Open(true)) return;
  key.WriteInteger(QStringLiteral("URLPreset_2"), XPTabControl1->currentIndex());
  // x() and y() include the window frame and width() and height() do not, which matches the move()
  // and resize() that restore them.
  key.WriteInteger(QStringLiteral("URLLeft"), x());
  key.WriteInteger(QStringLiteral("URLTop"), y());
  key.WriteInteger(QStringLiteral("URLWidth"), width());
  key.WriteInteger(QStringLiteral("URLHeight"), height());
  key.WriteInteger(QStringLiteral("sURLCalWidth1"), ListView1->columnWidth(0));
  key.WriteInteger(QStringLiteral("sURLCalWidth2"), ListView1->columnWidth(1));
  key.WriteInteger(QStringLiteral("URLPageNum"), XPPageControl1->currentIndex());
}

// Buttons, Escape and the window's close box all end here, so the layout is stored on cancel as
// well as on OK.
void TURLInputForm::done(int result) {
  saveSettings();
  TModalDialog::done(result);
}
