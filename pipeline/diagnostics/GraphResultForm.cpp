/*
 * Shows the graph result reports in a modal window. ReportGraphBuilder stores the builder and file
 * name, lists the dead ends in the combo box and writes the first report; choosing another entry
 * rebuilds the text through ComboBox1Change. The type dumps leave their findings in FDump, which
 * the codec search of the popup menu reads. The playback lines, the translation and the
 * essential-files manager come from DiagnosticsHost, and each use checks that it is set.
 */
#include "pipeline/diagnostics/GraphResultForm.h"
#include <QComboBox>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include "foundation/general/ProcessHelpers.h"
#include "foundation/language/MessageTexts.h"
#include "pipeline/builder/CustomGraphBuilder.h"
#include "pipeline/diagnostics/DiagnosticsHost.h"
#include "pipeline/diagnostics/HeadlessReport.h"
#include "platform/vcl/NamedWidget.h"
#include "platform/vcl/WidgetWindow.h"


TGraphResultForm::TGraphResultForm(QWidget* owner) : TModalDialog(owner) {
  setObjectName(QStringLiteral("GraphResultForm"));
  setWindowTitle(QStringLiteral("알림!!"));
  resize(620, 560);
  auto* layout = new QVBoxLayout(this);
  Panel1 = Named(new QWidget(this), "Panel1");
  auto* panelLayout = new QVBoxLayout(Panel1);
  panelLayout->setContentsMargins(0, 0, 0, 0);
  Label1 = Named(new QLabel(Panel1), "Label1");
  Label1->setWordWrap(true);
  Label1->setTextInteractionFlags(Qt::TextSelectableByMouse);
  panelLayout->addWidget(Label1);
  layout->addWidget(Panel1);
  Label2 = Named(new QLabel(QStringLiteral("아래는 렌더링시 연결가능한 필터를 찾지 못한 핀정보와 미디어 타입 입니다."), this), "Label2");
  layout->addWidget(Label2);
  ComboBox1 = Named(new QComboBox(this), "ComboBox1");
  layout->addWidget(ComboBox1);
  Memo1 = Named(new QPlainTextEdit(this), "Memo1");
  Memo1->setReadOnly(true);
  Memo1->setLineWrapMode(QPlainTextEdit::NoWrap);
  Memo1->setFont(QFont(QStringLiteral("Monospace")));
  layout->addWidget(Memo1, 1);
  auto* buttons = new QHBoxLayout;
  Button2 = Named(new QPushButton(QStringLiteral("문제 해결(코덱 찾기)"), this), "Button2");
  TntButton1 = Named(new QPushButton(QStringLiteral("코덱 업데이트..."), this), "TntButton1");
  Button1 = Named(new QPushButton(QStringLiteral("닫기"), this), "Button1");
  buttons->addWidget(Button2);
  buttons->addWidget(TntButton1);
  buttons->addStretch(1);
  buttons->addWidget(Button1);
  layout->addLayout(buttons);
  PopupMenu1 = Named(new QMenu(this), "PopupMenu1");
  byAnyFile1 = Named(PopupMenu1->addAction(QStringLiteral("코덱 검색")), "byAnyFile1");
  N1 = Named(PopupMenu1->addSeparator(), "N1");
  N2 = Named(PopupMenu1->addAction(QStringLiteral("전반적으로 재생이 잘 안될 때...")), "N2");
  // The same result that ReportGraphBuilder returns when no window is shown.
  connect(Button1, &QPushButton::clicked, this, [this] { done(2); });
  connect(Button2, &QPushButton::clicked, this,
          [this] { PopupMenu1->popup(Button2->mapToGlobal(QPoint(0, Button2->height()))); });
  connect(TntButton1, &QPushButton::clicked, this, [] {
    if (DiagnosticsHost) DiagnosticsHost->OpenEssentialFilesManager();
  });
  connect(byAnyFile1, &QAction::triggered, this, [this] { byAnyFile1Click(); });
  connect(N2, &QAction::triggered, this, [this] { N2Click(); });
  // activated fires on the user's choice alone, so filling the box from code does not write
  // reports halfway through.
  connect(ComboBox1, qOverload<int>(&QComboBox::activated), this, [this](int) { ComboBox1Change(); });
  // Comes last, when the whole widget tree exists with its built-in captions.
  if (DiagnosticsHost) DiagnosticsHost->LoadLanguage(this);
}

void TGraphResultForm::Report(const QStringList& lines) {
  Memo1->setUpdatesEnabled(false);
  Memo1->setPlainText(lines.join(u'\n'));
  Memo1->setUpdatesEnabled(true);
}

// The builder is kept as a bare pointer and read again at each selection, so it must outlive the
// use of the window. A null builder counts as one without dead ends.
int TGraphResultForm::ReportGraphBuilder(TCustomGraphBuilder* Builder, const QString& FileName) {
  FFileName = FileName;
  FCustomGraphBuilder = Builder;
  ComboBox1->clear();
  for (int i = 0; Builder && i < Builder->GetDeadEndCount(); ++i) {
    const TDeadEnd* d = Builder->GetDeadEnd(i);
    ComboBox1->addItem(d->filter + QStringLiteral("::") + d->pin);
  }
  const bool items = ComboBox1->count() > 0;
  ComboBox1->setEnabled(items);
  Label2->setVisible(items);
  if (items) {
    ComboBox1->setCurrentIndex(0);
    // Setting the index does not emit activated, so the first report is asked for here.
    ComboBox1Change();
  } else if (QFileInfo(FileName).isFile()) {
    Report(BinaryReport(FileName, DiagnosticsHost ? DiagnosticsHost->PlaybackInfoLines() : QStringList()));
  }
  // Tested after the window is filled, so the caption and Label1 are final when they are printed.
  if (ReportHeadless(HasModalHandler(), windowTitle(), Label1->text())) return 2;
  return ShowModalCentred();
}

void TGraphResultForm::ComboBox1Change() {
  const int index = ComboBox1->currentIndex();
  // The index is -1 for an empty box. The count is asked anew because the builder may have changed
  // since the box was filled.
  if (!FCustomGraphBuilder || index < 0 || index >= FCustomGraphBuilder->GetDeadEndCount()) return;
  Report(DeadEndReport(*FCustomGraphBuilder->GetDeadEnd(index), FFileName,
                       DiagnosticsHost ? DiagnosticsHost->PlaybackInfoLines() : QStringList(), FDump));
}

// A binary report leaves FDump alone; with its initial values the search uses "gen_codec" and the
// null GUID, unless the file starts with "VGM2".
void TGraphResultForm::byAnyFile1Click() { OpenUrlInBrowser(WidgetWindow(this), CodecSearchAddress(FDump, FFileName)); }

void TGraphResultForm::N2Click() {
  // A failure of the registration is swallowed: the message is skipped and the window stays open.
  try {
    RegisterComServerDll(QStringLiteral("QUARTZ.DLL"));
    if (DiagnosticsHost) DiagnosticsHost->DiagnosticsMessage(FixedDSMediaDLL[0]);
  } catch (...) {
  }
}
