/*
 * Runs the online subtitle search dialog and the small chooser for archives with several members.
 * The first show derives a keyword from the current media file and starts a worker thread, which
 * fetches and parses the board's page and posts the rows found to the application's thread. Each
 * row keeps its link in its item, and opening or saving starts from the selected row's link.
 * Templates are read at the first show and written back by the destructor, while the search mode
 * and the auto-save choice go to their global options whenever the dialog is finished through
 * done.
 */
#include "subtitles/windows/CaptionSearch.h"
#include "foundation/language/MessageTexts.h"
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>
#include "controls/dialogs/WideDialog.h"
#include "foundation/general/ProcessHelpers.h"
#include "foundation/options/OptionHelpers.h"
#include "foundation/options/OptionVariables.h"
#include "foundation/settings/OptionAreaKey.h"
#include "platform/vcl/OpenDialog.h"
#include "subtitles/online/SubtitleArchive.h"
#include "subtitles/online/SubtitleBoard.h"
#include "subtitles/windows/SubtitleWindowHost.h"

namespace {
constexpr int kLinkRole = Qt::UserRole;

// The board's list address with the %s placeholder at its end, which OpenTemplate later replaces
// with the keyword.
QString defaultTemplate() { return BoardListUrl(QString()) + QStringLiteral("%s"); }
}  // namespace

// The addresses are worked out on the calling thread and captured by value, so the worker touches
// neither kw nor the form's widgets. The form travels as a QPointer and is looked at only in the
// posted call.
TCaptionInsertThread::TCaptionInsertThread(const QString& kw, TCaptionSearchForm* AForm) {
  QPointer<TCaptionSearchForm> form(AForm);
  const QString board = BoardSearchHost(), mirror = BoardMirrorHost(), url = BoardSearchUrl(kw);
  FThread = std::thread([this, form, board, mirror, url] {
    const QString page = FetchUrlText(url);
    // The flag goes into the parser too, so Terminate can end the parsing as well as the loop over
    // its rows.
    for (const TBoardRow& row : ParseBoardRows(page, board, mirror, &FStop)) {
      if (FStop) break;
      // The window's thread adds the row, while the window is there.
      QMetaObject::invokeMethod(
          QCoreApplication::instance(),
          [form, row] {
            // The call is queued on the application object, not on the form, so it can still run
            // after the form has been deleted; the QPointer is null by then and the row is
            // dropped.
            if (form) form->AddResultRow(row.caption, row.link);
          },
          Qt::QueuedConnection);
    }
    FFinished = true;
  });
}

// The flag must be set before the join, or the wait would last until all rows were handled. The
// join itself is required: destroying a joinable std::thread ends the program.
TCaptionInsertThread::~TCaptionInsertThread() {
  Terminate();
  WaitFor();
}

void TCaptionInsertThread::WaitFor() {
  // A thread can be joined only once, so this check lets WaitFor be called before the destructor
  // calls it again.
  if (FThread.joinable()) FThread.join();
}

TCompressedSubListForm::TCompressedSubListForm(QWidget* owner) : TModalDialog(owner) {
  setObjectName(QStringLiteral("CompressedSubListForm"));
  setWindowTitle(QStringLiteral("자막 선택"));
  ListBox1 = new QListWidget(this);
  ListBox1->setObjectName(QStringLiteral("ListBox1"));
  Button1 = new QPushButton(QStringLiteral("확인(&O)"), this);
  Button1->setObjectName(QStringLiteral("Button1"));
  Button1->setDefault(true);
  Button2 = new QPushButton(QStringLiteral("취소(&O)"), this);
  Button2->setObjectName(QStringLiteral("Button2"));
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(ListBox1);
  auto* row = new QHBoxLayout;
  row->addStretch();
  row->addWidget(Button1);
  row->addWidget(Button2);
  layout->addLayout(row);
  connect(Button1, &QPushButton::clicked, this, &QDialog::accept);
  connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
  // A double click accepts like the OK button; openArchive then reads the current row from the
  // list.
  connect(ListBox1, &QListWidget::itemDoubleClicked, this, &QDialog::accept);
  resize(360, 240);
  if (SubtitleWindowHost) SubtitleWindowHost->LoadLanguage(this);
}

TCaptionSearchForm::TCaptionSearchForm(QWidget* owner) : TModalDialog(owner) {
  setObjectName(QStringLiteral("CaptionSearchForm"));
  setWindowTitle(QStringLiteral("온라인 자막 검색"));
  PageControl1 = new QTabWidget(this);
  PageControl1->setObjectName(QStringLiteral("PageControl1"));
  const char* pages[] = {"Tavrel 자막 검색", "일반적인 자막 검색", "자막 파일 번역"};
  QWidget* sheets[3];
  for (int i = 0; i < 3; ++i) {
    sheets[i] = new QWidget;
    sheets[i]->setObjectName(QStringLiteral("TabSheet%1").arg(i + 1));
    PageControl1->addTab(sheets[i], QString::fromUtf8(pages[i]));
  }
  buildBoardPage(sheets[0]);
  buildTemplatePage(sheets[1]);
  buildTranslatePage(sheets[2]);
  CloseButton = new QPushButton(QStringLiteral("닫기(&C)"), this);
  CloseButton->setObjectName(QStringLiteral("CloseButton"));
  connect(CloseButton, &QPushButton::clicked, this, &QDialog::reject);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(PageControl1);
  auto* row = new QHBoxLayout;
  row->addStretch();
  row->addWidget(CloseButton);
  layout->addLayout(row);
  resize(560, 460);
  if (SubtitleWindowHost) SubtitleWindowHost->LoadLanguage(this);
}

// Saves the templates and the page index, then ends the search. The edits are children of the
// dialog and still exist here, since QWidget deletes its children only after this body has run.
TCaptionSearchForm::~TCaptionSearchForm() {
  TOptionAreaKey key;
  if (key.Open(true)) {
    // The preset number matches the edit's name, not its index: TemplateEdits[0] is TntEdit3 and
    // is stored as TavrelSearchPreset3, and the last one is 12. showEvent reads the same names.
    for (int i = 0; i < 10; ++i) key.WriteString(QStringLiteral("TavrelSearchPreset%1").arg(i + 3), TemplateEdits[i]->text());
    key.WriteInteger(QStringLiteral("CapSearchPageNum"), PageControl1->currentIndex());
  }
  key.Close();
  FThread.reset();  // asked to stop and waited for
}

void TCaptionSearchForm::buildBoardPage(QWidget* page) {
  TntEdit1 = new QLineEdit(page);
  TntEdit1->setObjectName(QStringLiteral("TntEdit1"));
  TntButton1 = new QPushButton(QStringLiteral("검색(&S)"), page);
  TntButton1->setObjectName(QStringLiteral("TntButton1"));
  TntButton1->setEnabled(false);  // the search runs when the window shows
  TntListView1 = new QTreeWidget(page);
  TntListView1->setObjectName(QStringLiteral("TntListView1"));
  TntListView1->setHeaderLabels({QStringLiteral("제목")});
  TntListView1->setColumnWidth(0, 480);
  TntListView1->setRootIsDecorated(false);
  TntListView1->setSelectionBehavior(QAbstractItemView::SelectRows);
  TntListView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
  Button1 = new QPushButton(QStringLiteral("자막 열기(&O)"), page);
  Button1->setObjectName(QStringLiteral("Button1"));
  TntButton2 = new QPushButton(QStringLiteral("직접 열기(&B)"), page);
  TntButton2->setObjectName(QStringLiteral("TntButton2"));
  Button2 = new QPushButton(QStringLiteral("다른 이름으로 저장(&S)..."), page);
  Button2->setObjectName(QStringLiteral("Button2"));
  TntLabel13 = new QLabel(page);
  TntLabel13->setObjectName(QStringLiteral("TntLabel13"));
  auto* group = new QGroupBox(QStringLiteral("재생 시작시 자막이 없을 경우"), page);
  group->setObjectName(QStringLiteral("GroupBox1"));
  const char* modes[] = {"검색하지 않습니다.", "자동으로 검색후 알려줌니다.", "자동으로 검색후 첫번째 자막을 사용합니다."};
  auto* groupLayout = new QVBoxLayout(group);
  for (int i = 0; i < 3; ++i) {
    ModeButtons[i] = new QRadioButton(QString::fromUtf8(modes[i]), group);
    ModeButtons[i]->setObjectName(QStringLiteral("TntRadioButton%1").arg(i + 1));
    groupLayout->addWidget(ModeButtons[i]);
  }
  TntCheckBox1 = new QCheckBox(QStringLiteral("동영상과 같은 이름으로 자동으로 저장합니다."), group);
  TntCheckBox1->setObjectName(QStringLiteral("TntCheckBox1"));
  groupLayout->addWidget(TntCheckBox1);
  auto* layout = new QGridLayout(page);
  layout->addWidget(TntEdit1, 0, 0, 1, 3);
  layout->addWidget(TntButton1, 0, 3);
  layout->addWidget(TntListView1, 1, 0, 1, 4);
  layout->addWidget(TntLabel13, 2, 0, 1, 4);
  layout->addWidget(Button1, 3, 0);
  layout->addWidget(TntButton2, 3, 1);
  layout->addWidget(Button2, 3, 2);
  layout->addWidget(group, 4, 0, 1, 4);
  connect(TntListView1, &QTreeWidget::itemSelectionChanged, this, [this] { ResultRowSelected(); });
  // A double click on a row and the open button take the same path, so both depend on the
  // selection and not on the clicked item.
  connect(TntListView1, &QTreeWidget::itemDoubleClicked, this, [this] { OpenSelected(); });
  connect(Button1, &QPushButton::clicked, this, [this] { OpenSelected(); });
  connect(Button2, &QPushButton::clicked, this, [this] { SaveSelected(false); });
  connect(TntButton2, &QPushButton::clicked, this, [this] { OpenBoardInBrowser(); });
}

// Builds ten rows of label, template and button. Row i is labelled Url(i + 1) but its edit and
// button carry the number i + 3, so the first row has Url1, TntEdit3 and SearchButton3.
void TCaptionSearchForm::buildTemplatePage(QWidget* page) {
  TntEdit2 = new QLineEdit(page);
  TntEdit2->setObjectName(QStringLiteral("TntEdit2"));
  auto* layout = new QGridLayout(page);
  layout->addWidget(TntEdit2, 0, 0, 1, 3);
  for (int i = 0; i < 10; ++i) {
    const int n = i + 3;
    auto* label = new QLabel(QStringLiteral("Url%1").arg(i + 1), page);
    label->setObjectName(QStringLiteral("UrlLabel%1").arg(i + 1));
    TemplateEdits[i] = new QLineEdit(page);
    TemplateEdits[i]->setObjectName(QStringLiteral("TntEdit%1").arg(n));
    auto* button = new QPushButton(QStringLiteral("검색"), page);
    button->setObjectName(QStringLiteral("SearchButton%1").arg(n));
    button->setProperty("Tag", n);
    layout->addWidget(label, i + 1, 0);
    layout->addWidget(TemplateEdits[i], i + 1, 1);
    layout->addWidget(button, i + 1, 2);
    // The number is captured by value because the loop variable is gone when the button is
    // clicked; OpenTemplate turns it back into an index.
    connect(button, &QPushButton::clicked, this, [this, n] { OpenTemplate(n); });
  }
}

// Fills the pages at the first show only. FShown keeps a later show from starting another search
// or overwriting what the user has typed.
void TCaptionSearchForm::showEvent(QShowEvent* event) {
  TModalDialog::showEvent(event);
  if (FShown) return;
  FShown = true;
  const QString keyword = CleanSearchKeyword(SubtitleWindowHost ? SubtitleWindowHost->CurrentMediaFile() : QString());
  TntEdit1->setText(keyword);
  TntEdit1->selectAll();
  StartBoardSearch(keyword);
  TntEdit2->setText(keyword);
  TntEdit2->selectAll();
  // The stored mode is used as an array index, so it is brought into 0 to 2 first; a stored 7
  // checks the last button.
  ModeButtons[std::clamp(int(OnlineCaptionSearchMode), 0, 2)]->setChecked(true);
  TntCheckBox1->setChecked(OnlineCaptionAutoSave);
  TOptionAreaKey key;
  key.Open();
  for (int i = 0; i < 10; ++i) {
    QString value = key.String(QStringLiteral("TavrelSearchPreset%1").arg(i + 3), QString());
    // An empty preset gets the default, so a template the user has cleared comes back as the
    // default the next time a window is built and shown.
    TemplateEdits[i]->setText(value.isEmpty() ? defaultTemplate() : value);
  }
  key.Close();
  // The page index is read here, at the first show, so a caller has to set FFormShowTabSheetIndex
  // before that.
  PageControl1->setCurrentIndex(std::clamp(FFormShowTabSheetIndex, 0, 2));
  (FFormShowTabSheetIndex == 2 ? static_cast<QWidget*>(SFT_Edit_SubtitleFileSearch) : TntEdit1)->setFocus();
}

// Accepting and rejecting both end in done, so the options are stored even when the window is
// dismissed with the close button.
void TCaptionSearchForm::done(int result) {
  for (int i = 0; i < 3; ++i)
    if (ModeButtons[i]->isChecked()) OnlineCaptionSearchMode = i;
  OnlineCaptionAutoSave = TntCheckBox1->isChecked();
  // The dialog object can outlive its closing, and the timer would go on asking for the
  // translation's status behind a hidden window.
  Timer_SFT_Check->stop();
  TModalDialog::done(result);
}

// Empties the list and starts a search for the keyword. With an empty keyword the list is only
// cleared and no thread is made.
void TCaptionSearchForm::StartBoardSearch(const QString& keyword) {
  TntListView1->clear();
  if (keyword.isEmpty()) return;
  // The assignment below destroys the earlier search object, and its destructor joins; raising the
  // flag first keeps that wait short.
  if (FThread) FThread->Terminate();
  // The previous search is waited for here, so at most one runs.
  FThread = std::make_unique<TCaptionInsertThread>(keyword, this);
}

void TCaptionSearchForm::AddResultRow(const QString& caption, const QString& link) {
  // Giving the tree as parent both appends the item and hands it to the tree, which deletes it in
  // clear.
  auto* item = new QTreeWidgetItem(TntListView1, QStringList{caption});
  item->setData(0, kLinkRole, link);
}

// Gives the link stored by AddResultRow, or an empty string when no row is selected. The callers
// take the empty string as nothing to do.
QString TCaptionSearchForm::selectedLink() const {
  const QList<QTreeWidgetItem*> items = TntListView1->selectedItems();
  return items.isEmpty() ? QString() : items.front()->data(0, kLinkRole).toString();
}

void TCaptionSearchForm::ResultRowSelected() {
  const QString link = selectedLink();
  // Without a link the label keeps the text of the row selected before.
  if (!link.isEmpty()) TntLabel13->setText(u'[' + LinkExtension(link) + QStringLiteral("]  ") + LinkFileName(link));
}

// Chooses by the link's extension: a known subtitle type is handed to the host as an address, a
// zip or rar goes through openArchive, and anything else is reported and offered for saving. Only
// the archive and saving paths close this window; a subtitle opened directly leaves it up.
void TCaptionSearchForm::OpenSelected() {
  const QString link = selectedLink();
  if (link.isEmpty() || !SubtitleWindowHost) return;
  if (!UrlExists(link)) {
    WideShowMessage(link + u'\r' + TavrelCannotOpenMsg);
    return;
  }
  // The comparisons below are exact, so ".SMI" has to become ".smi" first. The extension includes
  // its dot.
  const QString ext = LinkExtension(link).toLower();
  BuildSubtitleExtList();
  if (std::find(SubtitleExtList.begin(), SubtitleExtList.end(), ext) != SubtitleExtList.end()) {
    TOptionAreaKey key;
    key.Open();
    SubtitleWindowHost->ReOpenSubtitleFile(link);
    return;
  }
  if (ext == u".zip" || ext == u".rar") {
    bool extracted = false;
    // False means the user cancelled the member list, which ends quietly. True without extracted
    // means the archive could not be used, and control goes on to the message and to saving the
    // download as it is.
    if (!openArchive(link, ext == u".rar", extracted) || extracted) return;
  }
  WideShowMessage(link + u'\r' + UnsupportedCaptionMsg);
  SaveSelected(true);
}

// False when the operation ended (cancelled); extracted when a member was loaded. Members are
// written by base name into a private folder that goes with this call.
bool TCaptionSearchForm::openArchive(const QString& link, bool rar, bool& extracted) {
  extracted = false;
  // The folder is deleted when this method returns, so the extracted file has to be handed to
  // ReOpenSubtitleFile before that.
  QTemporaryDir dir;
  if (!dir.isValid()) return true;
  QByteArray bytes;
  TSubtitleArchive archive;
  if (!DownloadUrlToStream(link, bytes) || !archive.Open(bytes, rar, dir.path())) return true;
  int chosen = 0;
  // The user is asked only when there is a choice; a single member is taken as index 0.
  if (archive.Members().size() > 1) {
    TCompressedSubListForm list(this);
    list.ListBox1->addItems(archive.Members());
    list.ListBox1->setCurrentRow(0);
    // 1 is the accepted result. Cancelling, or accepting with no current row, ends the whole
    // operation and not just the list.
    if (list.ShowModal() != 1 || list.ListBox1->currentRow() < 0) return false;
    chosen = list.ListBox1->currentRow();
  }
  QString partner;
  const QString file = archive.Extract(chosen, dir.path(), &partner);
  if (file.isEmpty()) return true;
  {
    TOptionAreaKey key;
    key.Open();
    SubtitleWindowHost->ReOpenSubtitleFile(file);
  }
  extracted = true;
  accept();
  return true;
}

// Offers a file name, then downloads the link into the chosen file. With thenClose the window
// closes afterwards even if the save dialog was cancelled.
void TCaptionSearchForm::SaveSelected(bool thenClose) {
  const QString link = selectedLink();
  if (link.isEmpty()) return;
  QString ext = LinkExtension(link);
  if (ext.isEmpty()) ext = QStringLiteral(".smi");
  TSaveDialog dialog;
  dialog.Filter = GetExtraFileFilter(true);
  const QString media = SubtitleWindowHost ? SubtitleWindowHost->CurrentMediaFile() : QString();
  if (!media.isEmpty()) {
    const QFileInfo info(media);
    // The proposal lies beside the video and loses only the last suffix: /v/film.part1.mkv with
    // ".smi" gives /v/film.part1.smi.
    dialog.FileName = info.path() + u'/' + info.completeBaseName() + ext;
  } else {
    dialog.FileName = LinkFileName(link);
  }
  if (dialog.Execute(this)) {
    QByteArray bytes;
    // The download finishes in memory before the file is opened, so a failed one does not truncate
    // an existing file.
    if (DownloadUrlToStream(link, bytes)) {
      QFile f(dialog.FileName);
      if (f.open(QIODevice::WriteOnly | QIODevice::Truncate)) f.write(bytes);
    }
  }
  if (thenClose) accept();
}

void TCaptionSearchForm::OpenBoardInBrowser() {
  const QString url = BoardListUrl(TntEdit1->text());
  if (!url.isEmpty()) OpenUrlInBrowser(nullptr, url);
}

void TCaptionSearchForm::OpenTemplate(int n) {
  // Guards the array: 3 to 12 map to indexes 0 to 9.
  if (n < 3 || n > 12) return;
  const QString templ = TemplateEdits[n - 3]->text();
  QString keyword = TntEdit2->text();
  const QString host = QUrl(BoardSearchHost()).host();
  // Templates that point at the board's own host get at most 15 characters of the keyword. The cut
  // is made before the percent encoding, so it cannot split an escape sequence.
  if (!host.isEmpty() && templ.contains(host, Qt::CaseInsensitive)) keyword = keyword.left(15);
  QString url = templ;
  // Every %s in the template is replaced. The keyword is encoded as UTF-8 percent escapes, so "a
  // b" goes in as a%20b; a template without the placeholder is opened unchanged.
  url.replace(QStringLiteral("%s"), QString::fromLatin1(QUrl::toPercentEncoding(keyword)));
  if (!url.isEmpty()) OpenUrlInBrowser(nullptr, url);
}
