/*
 * Builds a modal window with a message, two read-only fields and an OK button, whose public
 * widgets the caller fills in. SetHTMLString lays a text browser over the form instead, made on
 * first use and reused for later pages. ShowReport comes last: it takes the browser's text if
 * there is one, otherwise the message, and opens the window only if the headless report has not
 * dealt with it.
 */
#include "pipeline/diagnostics/FileErrorInfo.h"
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTextBrowser>
#include <QVBoxLayout>
#include "pipeline/diagnostics/DiagnosticsHost.h"
#include "pipeline/diagnostics/HeadlessReport.h"

namespace {
// A viewer of the given text alone: no resource of any kind is fetched.
class TStillTextBrowser : public QTextBrowser {
 public:
  using QTextBrowser::QTextBrowser;
  // The browser asks here for the images and style sheets a page names; an empty variant leaves
  // them out.
  QVariant loadResource(int, const QUrl&) override { return QVariant(); }
};
}  // namespace

TErrorInfoForm::TErrorInfoForm(QWidget* owner) : TModalDialog(owner) {
  setObjectName(QStringLiteral("ErrorInfoForm"));
  setWindowTitle(QStringLiteral("에러 정보"));
  resize(460, 220);
  auto* layout = new QVBoxLayout(this);
  Panel1 = new QWidget(this);
  Panel1->setObjectName(QStringLiteral("Panel1"));
  Panel1->setAutoFillBackground(true);
  Panel1->setStyleSheet(QStringLiteral("background: white; color: black;"));
  auto* panelLayout = new QVBoxLayout(Panel1);
  Label8 = new QLabel(Panel1);
  Label8->setObjectName(QStringLiteral("Label8"));
  Label8->setAlignment(Qt::AlignCenter);
  Label8->setWordWrap(true);
  QFont bold = Label8->font();
  bold.setBold(true);
  Label8->setFont(bold);
  panelLayout->addWidget(Label8);
  layout->addWidget(Panel1);
  auto* form = new QFormLayout;
  Label1 = new QLabel(QStringLiteral("파일 or URL:"), this);
  Label1->setObjectName(QStringLiteral("Label1"));
  Label2 = new QLabel(QStringLiteral("자체판단 파일 형식:"), this);
  Label2->setObjectName(QStringLiteral("Label2"));
  Edit1 = new QLineEdit(this);
  Edit1->setObjectName(QStringLiteral("Edit1"));
  Edit1->setReadOnly(true);
  Edit2 = new QLineEdit(this);
  Edit2->setObjectName(QStringLiteral("Edit2"));
  Edit2->setReadOnly(true);
  form->setLabelAlignment(Qt::AlignRight);
  form->addRow(Label1, Edit1);
  form->addRow(Label2, Edit2);
  layout->addLayout(form);
  Button2 = new QPushButton(QStringLiteral("확인(&O)"), this);
  Button2->setObjectName(QStringLiteral("Button2"));
  Button2->setDefault(true);
  layout->addWidget(Button2, 0, Qt::AlignHCenter);
  connect(Button2, &QPushButton::clicked, this, [this] { done(1); });
  if (DiagnosticsHost) DiagnosticsHost->LoadLanguage(this);
}

void TErrorInfoForm::SetHTMLString(const QString& wsHTML) {
  Panel1->hide();
  if (!FBrowser) {
    FBrowser = new TStillTextBrowser(this);
    FBrowser->setObjectName(QStringLiteral("ErrorInfo"));
    // Without this a clicked link would make the browser replace the page with the link's target.
    FBrowser->setOpenLinks(false);
    FBrowser->setOpenExternalLinks(false);
  }
  // The browser belongs to no layout, so its place is set here and again in resizeEvent, and
  // raise() puts it above the form's other widgets.
  FBrowser->setGeometry(rect());
  FBrowser->setHtml(wsHTML);
  FBrowser->show();
  FBrowser->raise();
}

int TErrorInfoForm::ShowReport() {
  const QString text = FBrowser ? FBrowser->toPlainText() : Label8->text();
  // Returns the same 1 as the OK button, so callers need not tell a headless report from a
  // confirmed window.
  if (ReportHeadless(HasModalHandler(), windowTitle(), text)) return 1;
  return ShowModalCentred();
}

void TErrorInfoForm::resizeEvent(QResizeEvent* event) {
  TModalDialog::resizeEvent(event);
  // Null until the first HTML page is set.
  if (FBrowser) FBrowser->setGeometry(rect());
}
