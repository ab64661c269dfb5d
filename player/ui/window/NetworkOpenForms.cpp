/*
 * Collects what to open in two modal windows and hands it back as text. Both end through accept or
 * reject; after an accept, Address gives one FTP URL and Checked gives the ticked list entries.
 * Neither window opens a connection itself.
 */
#include "player/ui/window/NetworkOpenForms.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QUrl>
#include <QVBoxLayout>

namespace {
// The row has no parent until addLayout takes it into the window's layout. The leading stretch
// pushes the buttons to the right.
QHBoxLayout* Buttons(std::initializer_list<QPushButton*> buttons) {
  auto* row = new QHBoxLayout;
  row->addStretch();
  for (QPushButton* b : buttons) row->addWidget(b);
  return row;
}
}  // namespace

TFTPOpenForm::TFTPOpenForm(QWidget* owner) : TModalDialog(owner) {
  setObjectName(QStringLiteral("FTPOpenForm"));
  setWindowTitle(QStringLiteral("FTP 열기"));
  edtHost = new QLineEdit(this);
  edtHost->setPlaceholderText(QStringLiteral("ftp://host/path/file"));
  edtUser = new QLineEdit(this);
  edtPassword = new QLineEdit(this);
  edtPassword->setEchoMode(QLineEdit::Password);
  btnOpen = new QPushButton(QStringLiteral("열기(&O)"), this);
  btnOpen->setObjectName(QStringLiteral("btnOpen"));
  btnOpen->setDefault(true);
  auto* cancel = new QPushButton(QStringLiteral("취소(&C)"), this);
  cancel->setObjectName(QStringLiteral("btnCancel"));
  auto* form = new QFormLayout;
  // Named, so that the language file reaches them.
  const std::pair<const char*, QString> rows[] = {
      {"Label1", QStringLiteral("주소:")}, {"Label2", QStringLiteral("사용자:")}, {"Label3", QStringLiteral("암호:")}};
  // Must stay in the same order as rows, because the loop pairs label and edit by index.
  QLineEdit* const edits[] = {edtHost, edtUser, edtPassword};
  for (int i = 0; i < 3; ++i) {
    auto* label = new QLabel(rows[i].second, this);
    label->setObjectName(QString::fromLatin1(rows[i].first));
    form->addRow(label, edits[i]);
  }
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addLayout(Buttons({btnOpen, cancel}));
  connect(btnOpen, &QPushButton::clicked, this, &QDialog::accept);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

QString TFTPOpenForm::Address() const {
  QString text = edtHost->text().trimmed();
  if (text.isEmpty()) return QString();
  // Without a scheme QUrl would read "host/a.avi" as a relative path with an empty host, and the
  // check below would reject it.
  if (!text.contains(QStringLiteral("://"))) text.prepend(QStringLiteral("ftp://"));
  QUrl url(text);
  if (!url.isValid() || url.host().isEmpty()) return QString();
  // A filled field replaces the user or password typed inside the address; an empty one leaves
  // that part as it was.
  if (!edtUser->text().isEmpty()) url.setUserName(edtUser->text());
  if (!edtPassword->text().isEmpty()) url.setPassword(edtPassword->text());
  // Full encoding keeps special characters from breaking the URL: a password "a@b" becomes
  // "a%40b".
  return url.toString(QUrl::FullyEncoded);
}

TIEMediaForm::TIEMediaForm(QWidget* owner) : TModalDialog(owner) {
  setObjectName(QStringLiteral("IEMediaForm"));
  setWindowTitle(QStringLiteral("IE에서 미디어 추출 후 열기"));
  CheckList = new QListWidget(this);
  auto* ok = new QPushButton(QStringLiteral("확인(&O)"), this);
  ok->setObjectName(QStringLiteral("btnOK"));
  auto* cancel = new QPushButton(QStringLiteral("취소(&C)"), this);
  cancel->setObjectName(QStringLiteral("btnCancel"));
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(CheckList);
  layout->addLayout(Buttons({ok, cancel}));
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

// Keeps list order. An item that was never given a check state counts as unchecked, so whoever
// fills CheckList must set one.
QStringList TIEMediaForm::Checked() const {
  QStringList out;
  for (int i = 0; i < CheckList->count(); ++i)
    if (CheckList->item(i)->checkState() == Qt::Checked) out << CheckList->item(i)->text();
  return out;
}
