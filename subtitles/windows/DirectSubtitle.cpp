/*
 * Turns text typed or loaded into the memos of a two-page tool window into captions. Key presses
 * in both memos reach eventFilter first; Enter goes on to enterInMemo, which picks the caret line
 * or the whole memo, and PostCaption hands the text to SubtitleWindowHost. LoadFile fills the line
 * page from the path in FilenameEdit1, and Fstr holds the path to fall back on. Position, size and
 * path are read at the first show and written on close.
 */
#include "subtitles/windows/DirectSubtitle.h"
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScreen>
#include <QTabWidget>
#include <QTextBlock>
#include <QToolButton>
#include <QVBoxLayout>
#include "controls/StickyWindow.h"
#include "foundation/settings/OptionAreaKey.h"
#include "platform/vcl/Encoding.h"
#include "subtitles/windows/SubtitleWindowHost.h"

// WA_DeleteOnClose destroys the form when it closes; a QPointer to it then turns null, where a
// plain pointer would dangle.
QPointer<TDirectSubtitleForm> DirectSubtitleForm;

namespace {
// QLineEdit cuts longer text at this length, text set by setText included.
constexpr int kFileNameLimit = 249;

// Without wrapping, one text block is one visible line, so the line the user sees at the caret is
// the one postCaretLine sends.
QPlainTextEdit* memo(QWidget* parent, const char* name) {
  auto* m = new QPlainTextEdit(parent);
  m->setObjectName(QString::fromLatin1(name));
  m->setLineWrapMode(QPlainTextEdit::NoWrap);
  m->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  m->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  return m;
}
}  // namespace

TDirectSubtitleForm::TDirectSubtitleForm(QWidget* owner) : QWidget(owner, Qt::Tool) {
  setObjectName(QStringLiteral("DirectSubtitleForm"));
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowTitle(QStringLiteral("수동 자막 입력"));
  PageControl1 = new QTabWidget(this);
  PageControl1->setObjectName(QStringLiteral("PageControl1"));
  PageControl1->setTabPosition(QTabWidget::South);
  // Created without a parent; addTab makes the tab widget its owner.
  auto* shortPage = new QWidget;
  shortPage->setObjectName(QStringLiteral("TabSheet1"));
  TntMemo1 = memo(shortPage, "TntMemo1");
  (new QVBoxLayout(shortPage))->addWidget(TntMemo1);
  auto* linePage = new QWidget;
  linePage->setObjectName(QStringLiteral("TabSheet2"));
  auto* fileLabel = new QLabel(QStringLiteral("읽어올 파일:"), linePage);
  fileLabel->setObjectName(QStringLiteral("TntLabel1"));
  FilenameEdit1 = new QLineEdit(linePage);
  FilenameEdit1->setObjectName(QStringLiteral("FilenameEdit1"));
  FilenameEdit1->setMaxLength(kFileNameLimit);
  Button1 = new QToolButton(linePage);
  Button1->setObjectName(QStringLiteral("Button1"));
  Button1->setText(QStringLiteral("R"));
  TntMemo2 = memo(linePage, "TntMemo2");
  auto* fileRow = new QHBoxLayout;
  fileRow->addWidget(fileLabel);
  fileRow->addWidget(FilenameEdit1, 1);
  fileRow->addWidget(Button1);
  auto* lineLayout = new QVBoxLayout(linePage);
  lineLayout->addLayout(fileRow);
  lineLayout->addWidget(TntMemo2);
  PageControl1->addTab(shortPage, QStringLiteral("단문 입력"));
  PageControl1->addTab(linePage, QStringLiteral("라인 입력"));
  PageControl1->setCurrentIndex(1);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(2, 2, 2, 2);
  layout->addWidget(PageControl1);
  resize(400, 260);
  // The filter has to see Enter before the memo does, or the memo would insert a line break. For
  // the file name edit it watches the loss of focus.
  TntMemo1->installEventFilter(this);
  TntMemo2->installEventFilter(this);
  FilenameEdit1->installEventFilter(this);
  // textChanged also fires for setText, so a path restored by showEvent loads as well. Half-typed
  // paths are dropped by the checks in LoadFile.
  connect(FilenameEdit1, &QLineEdit::textChanged, this, [this] { LoadFile(); });
  // Unchanged text emits no signal, so reading the same file again needs the button.
  connect(Button1, &QToolButton::clicked, this, [this] { LoadFile(); });
  FSticky = new TStickyWindow(this);
  FSticky->SetSlack(10);
  if (SubtitleWindowHost) SubtitleWindowHost->LoadLanguage(this);
}

void TDirectSubtitleForm::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // A window hidden and shown again gets another show event; without the flag it would jump back
  // to its stored place.
  if (FShown) return;
  FShown = true;
  TOptionAreaKey key;
  key.Open();
  // Size comes before position, because the centred defaults below use the new width() and
  // height(): 400 wide on a 1920 screen at 0 gives (1920 - 400) / 2 = 760.
  resize(key.Integer(QStringLiteral("DirectSubWidth"), width()), key.Integer(QStringLiteral("DirectSubHeight"), height()));
  const QRect screen = QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->availableGeometry() : QRect();
  move(key.Integer(QStringLiteral("DirectSubLeft"), screen.x() + (screen.width() - width()) / 2),
       key.Integer(QStringLiteral("DirectSubTop"), screen.y() + (screen.height() - height()) / 2));
  const QString file = key.String(QStringLiteral("DirectSubFile"), QString());
  key.Close();
  FilenameEdit1->setText(file);
  Fstr = file;
  (PageControl1->currentIndex() == 0 ? TntMemo1 : TntMemo2)->setFocus();
}

void TDirectSubtitleForm::closeEvent(QCloseEvent* event) {
  TOptionAreaKey key;
  if (key.Open(true)) {
    // x() and y() include the window frame and width() and height() leave it out, matching the
    // move() and resize() that restore them.
    key.WriteInteger(QStringLiteral("DirectSubLeft"), x());
    key.WriteInteger(QStringLiteral("DirectSubTop"), y());
    key.WriteInteger(QStringLiteral("DirectSubWidth"), width());
    key.WriteInteger(QStringLiteral("DirectSubHeight"), height());
    key.WriteString(QStringLiteral("DirectSubFile"), FilenameEdit1->text());
  }
  QWidget::closeEvent(event);
  if (SubtitleWindowHost) SubtitleWindowHost->RequestMenuRefresh();
}

// Each early return leaves the memo as it was, so a wrong or unfinished path does not wipe the
// text. At most 8 MiB of the file is read.
void TDirectSubtitleForm::LoadFile() {
  const QString name = FilenameEdit1->text();
  if (name.isEmpty() || !QFileInfo(name).isFile()) return;
  QFile file(name);
  if (!file.open(QIODevice::ReadOnly)) return;
  // Taken before setPlainText, which puts the cursor back at the start.
  const int caret = TntMemo2->textCursor().position();
  // The lines of the file replace the memo; its caret stays where it was.
  TntMemo2->setPlainText(SplitTextLines(DecodeText(file.read(8 << 20), 0)).join(u'\n'));
  QTextCursor c = TntMemo2->textCursor();
  // characterCount() includes the final block separator, so the last valid position is one less:
  // "ab" and "cd" on two lines count 6, and a caret of 9 becomes 5. An empty document counts 1 and
  // gives 0.
  c.setPosition(std::min(caret, int(TntMemo2->document()->characterCount()) - 1));
  TntMemo2->setTextCursor(c);
}

void TDirectSubtitleForm::PostCaption(const QString& text) {
  if (!SubtitleWindowHost) return;
  // Typed captions replace a loaded subtitle file.
  if (TSmiAnalysis* m = SubtitleWindowHost->GetSmiAnalysis(-1, false); m && (!m->FSmiFileName.isEmpty() || m->FCaptionMode != 0)) {
    // Held for Clear alone and released at the end of the block, before the caption is posted.
    TBCAutoLock lock(m->FSubLock);
    m->Clear();
  }
  // 100 ns units divided by 10000 are the milliseconds PostTextCaption takes.
  SubtitleWindowHost->PostTextCaption(text, SubtitleWindowHost->GetMediaCurrentTime() / 10000);
}

// Moves the caret to the next line after posting, so repeated Enter sends a text line by line
// without changing it.
void TDirectSubtitleForm::postCaretLine(QPlainTextEdit* m) {
  QTextCursor c = m->textCursor();
  PostCaption(c.block().text());
  const QTextBlock next = c.block().next();
  // length() counts the block separator, so on the last line the caret goes to its end: a block at
  // 4 holding "abc" has length 4, giving 7.
  c.setPosition(next.isValid() ? next.position() : c.block().position() + c.block().length() - 1);
  m->setTextCursor(c);
}

// The line page sends its caret line whatever the modifiers; the short page does so for Shift
// alone and otherwise sends its whole text.
void TDirectSubtitleForm::enterInMemo(QPlainTextEdit* m, Qt::KeyboardModifiers modifiers) {
  if (m == TntMemo2 || modifiers == Qt::ShiftModifier) {
    postCaretLine(m);
    return;
  }
  // Leaves the sent text selected, so the next typed character replaces it.
  m->selectAll();
  PostCaption(m->toPlainText().replace(u'\n', QStringLiteral("\r\n")));
}

bool TDirectSubtitleForm::eventFilter(QObject* watched, QEvent* event) {
  auto* m = qobject_cast<QPlainTextEdit*>(watched);
  if (m && event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    // Drops the keypad flag that the numeric pad's Enter carries; with it, the equality tests for
    // Shift or Ctrl alone would fail.
    const Qt::KeyboardModifiers mods = key->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
      // Ctrl+Enter on the short page is the memo's own line break.
      if (m == TntMemo1 && mods == Qt::ControlModifier) {
        m->insertPlainText(QStringLiteral("\n"));
        return true;
      }
      // Returning true afterwards keeps the memo from adding its own line break.
      enterInMemo(m, mods);
      return true;
    }
    if (key->key() == Qt::Key_A && mods == Qt::ControlModifier) {
      m->selectAll();
      return true;
    }
  }
  if (watched == FilenameEdit1 && event->type() == QEvent::FocusOut) {
    const QString name = FilenameEdit1->text();
    // Only the folder has to exist: a missing file in an existing folder keeps its name, while a
    // path in a missing folder reverts to Fstr.
    if (!name.isEmpty() && !QFileInfo(name).absoluteDir().exists()) FilenameEdit1->setText(Fstr);
    Fstr = FilenameEdit1->text();
  }
  // Focus events pass on from here, so the edit still does its own focus handling.
  return QWidget::eventFilter(watched, event);
}
