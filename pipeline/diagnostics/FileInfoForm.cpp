/*
 * Turns the text report of a media file into a tree of streams and their parameters, and that tree
 * back into indented text for the clipboard. A file comes in through Fill, through a choice in the
 * combo box or through a drop, and each way ends in AnalisisFile, which rebuilds the tree from
 * nothing. The combo items carry the full paths as item data; the current-file item carries an
 * empty one, which SelectedFile replaces with FCurrentFile.
 */
#include "pipeline/diagnostics/FileInfoForm.h"
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QComboBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QMimeData>
#include <QPushButton>
#include <QTreeWidget>
#include <QUrl>
#include <QVBoxLayout>
#include "pipeline/diagnostics/DiagnosticsHost.h"
#include "pipeline/diagnostics/FileInfo.h"
#include "pipeline/diagnostics/MediaInfoDll.h"

// Does not own the window: the constructor sets it, and closing or destruction clears it.
TFileInfoForm* FileInfoForm = nullptr;

namespace {
const QString CurrentFileItem = QStringLiteral("[Current File]");
}

TFileInfoForm::TFileInfoForm(QWidget* owner) : QDialog(owner, Qt::Window) {
  FileInfoForm = this;
  setObjectName(QStringLiteral("FileInfoForm"));
  // Closing deletes the object, so it has to be created with new, and a caller must not use its
  // pointer after a close.
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowTitle(QStringLiteral("파일 정보"));
  setAcceptDrops(true);
  resize(460, 520);
  auto* layout = new QVBoxLayout(this);
  auto* row = new QHBoxLayout;
  TntLabel1 = new QLabel(QStringLiteral("파일선택:"), this);
  TntLabel1->setObjectName(QStringLiteral("TntLabel1"));
  TntComboBox1 = new QComboBox(this);
  TntComboBox1->setObjectName(QStringLiteral("TntComboBox1"));
  TntComboBox1->setMaxVisibleItems(30);
  row->addWidget(TntLabel1);
  row->addWidget(TntComboBox1, 1);
  layout->addLayout(row);
  TntTreeView1 = new QTreeWidget(this);
  TntTreeView1->setObjectName(QStringLiteral("TntTreeView1"));
  TntTreeView1->setHeaderHidden(true);
  TntTreeView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
  layout->addWidget(TntTreeView1, 1);
  auto* buttons = new QHBoxLayout;
  TntButton2 = new QPushButton(QStringLiteral("윈엠프 정보(&W)"), this);
  TntButton2->setObjectName(QStringLiteral("TntButton2"));
  TntButton2->hide();
  TntButton3 = new QPushButton(QStringLiteral("복사(&C)"), this);
  TntButton3->setObjectName(QStringLiteral("TntButton3"));
  TntButton1 = new QPushButton(QStringLiteral("닫기(&C)"), this);
  TntButton1->setObjectName(QStringLiteral("TntButton1"));
  buttons->addWidget(TntButton2);
  buttons->addStretch(1);
  buttons->addWidget(TntButton3);
  buttons->addWidget(TntButton1);
  layout->addLayout(buttons);
  connect(TntButton1, &QPushButton::clicked, this, &QDialog::close);
  connect(TntButton3, &QPushButton::clicked, this, [this] { QApplication::clipboard()->setText(TreeText()); });
  connect(TntButton2, &QPushButton::clicked, this, [this] { WinampInfoClick(); });
  // The activated signal comes from a user's choice only, so filling the box in code analyses
  // nothing by itself; Fill therefore calls AnalyseSelected.
  connect(TntComboBox1, qOverload<int>(&QComboBox::activated), this, [this](int) { AnalyseSelected(); });
}

TFileInfoForm::~TFileInfoForm() {
  // A new window may have taken the pointer over between this one's close and its deletion, so
  // only its own entry is cleared.
  if (FileInfoForm == this) FileInfoForm = nullptr;
}

void TFileInfoForm::Fill(int tag, const QStringList& entries, const QString& currentFile) {
  FCurrentFile = currentFile;
  TntComboBox1->clear();
  if (tag == 0) TntComboBox1->addItem(CurrentFileItem, QString());
  // Every entry is listed, repeated names too, so that an item's place is its entry's.
  int selected = -1;
  for (int i = 0; i < entries.size(); ++i) {
    TntComboBox1->addItem(QFileInfo(entries[i]).fileName(), entries[i]);
    // With tag 3 there is no current-file item, so entry 2 matches and is the third item added:
    // count is 3 and index 2 is selected.
    if (tag > 0 && i == tag - 1) selected = TntComboBox1->count() - 1;
  }
  // A tag past the end of the list falls back to the first item. An empty box gets -1, and
  // AnalyseSelected then leaves the tree as it is.
  TntComboBox1->setCurrentIndex(selected >= 0 ? selected : (TntComboBox1->count() ? 0 : -1));
  AnalyseSelected();
}

QString TFileInfoForm::SelectedFile() const {
  const int index = TntComboBox1->currentIndex();
  if (index < 0) return QString();
  const QString path = TntComboBox1->itemData(index).toString();
  // Both the text and the empty path are tested, so an entry whose file happens to be named like
  // the current-file item still yields its own path.
  return TntComboBox1->itemText(index) == CurrentFileItem && path.isEmpty() ? FCurrentFile : path;
}

void TFileInfoForm::AnalyseSelected() {
  if (TntComboBox1->currentIndex() >= 0) AnalisisFile(SelectedFile());
}

void TFileInfoForm::WinampInfoClick() {
  if (!DiagnosticsHost) return;
  QString file = SelectedFile();
  if (TntComboBox1->itemText(TntComboBox1->currentIndex()) == CurrentFileItem) {
    // The medium is asked for at the time of the click, not taken from FCurrentFile, which dates
    // from Fill. With nothing playing, the selected playlist entry is used if its index is in
    // range.
    file = DiagnosticsHost->CurrentMediaFile();
    const QStringList entries = DiagnosticsHost->PlayListEntries();
    const int selected = DiagnosticsHost->SelectedPlayListEntry();
    if (file.isEmpty() && selected >= 0 && selected < entries.size()) file = entries[selected];
  }
  if (!file.isEmpty()) DiagnosticsHost->WinampInfoBox(file);
}

void TFileInfoForm::AnalisisFile(const QString& ws) {
  // An address is analysed from the reader's download cache; the root keeps the address.
  const QString file = ws.contains(QStringLiteral("://")) && DiagnosticsHost ? DiagnosticsHost->UrlCacheFile() : ws;
  // Painting is held back while the tree is rebuilt. The catch below swallows every exception, so
  // the line that turns it on again is always reached.
  TntTreeView1->setUpdatesEnabled(false);
  TntTreeView1->clear();
  try {
    if (MediaInfoDll().Loaded() && QFileInfo(file).isFile()) {
      QStringList lines;
      MediaInfoToStrings(lines, file);
      if (lines.isEmpty()) {
        new QTreeWidgetItem(TntTreeView1, {QStringLiteral("Cannot detect file...")});
      } else {
        auto* root = new QTreeWidgetItem(TntTreeView1, {ws});
        QTreeWidgetItem* stream = nullptr;
        for (qsizetype i = 1; i < lines.size(); ++i) {
          const QString& line = lines[i];
          if (line.startsWith(QStringLiteral("    ")) && stream) new QTreeWidgetItem(stream, {line.mid(4)});
          else stream = new QTreeWidgetItem(root, {line.trimmed()});
        }
        TntTreeView1->expandAll();
      }
    }
  } catch (...) {
    TntTreeView1->clear();
    new QTreeWidgetItem(TntTreeView1, {QStringLiteral("File Open Error...")});
  }
  TntTreeView1->setUpdatesEnabled(true);
  if (TntTreeView1->topLevelItemCount()) TntTreeView1->setCurrentItem(TntTreeView1->topLevelItem(0));
  // Lets the new tree be painted at once; other pending events are handled here too, so callers
  // should not expect unchanged state afterwards.
  QCoreApplication::processEvents();
}

QString TFileInfoForm::TreeText() const {
  QStringList lines;
  // A std::function because the lambda has to call itself. The root gets no blanks, a stream 3 and
  // a parameter 6.
  const std::function<void(const QTreeWidgetItem*, int)> walk = [&](const QTreeWidgetItem* item, int level) {
    lines << QString(level * 3, u' ') + item->text(0);
    for (int i = 0; i < item->childCount(); ++i) walk(item->child(i), level + 1);
  };
  for (int i = 0; i < TntTreeView1->topLevelItemCount(); ++i) walk(TntTreeView1->topLevelItem(i), 0);
  return lines.join(QStringLiteral("\r\n"));
}

// A closed window is on its way out: the next request makes a new one.
void TFileInfoForm::closeEvent(QCloseEvent* event) {
  if (FileInfoForm == this) FileInfoForm = nullptr;
  setAcceptDrops(false);
  QDialog::closeEvent(event);
}

void TFileInfoForm::dragEnterEvent(QDragEnterEvent* event) {
  // Web addresses are accepted here as well; dropEvent is what narrows the drop to local files.
  if (event->mimeData()->hasUrls()) event->acceptProposedAction();
}

void TFileInfoForm::dropEvent(QDropEvent* event) {
  const QList<QUrl> urls = event->mimeData()->urls();
  // Only the first of several dropped files is looked at, and the combo box keeps its old choice.
  if (urls.isEmpty() || !urls.first().isLocalFile()) return;
  // Taken whole: a path longer than 260 characters is still a path.
  AnalisisFile(urls.first().toLocalFile());
  event->acceptProposedAction();
}
