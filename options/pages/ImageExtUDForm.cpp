/*
 * Edits a list of ratio pairs held in two parallel vectors, FXScale and FYScale, where one index
 * makes one pair and one list row. The owner fills the vectors before the dialog is shown and
 * reads them back afterwards. Add, delete and edit change the vectors at once, so there is no
 * pending copy to discard. EditTerms is the common way in for typed numbers.
 */
#include "options/pages/ImageExtUDForm.h"
#include <QFormLayout>
#include <QLabel>
#include <tuple>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include "foundation/general/WindowHelpers.h"
#include "platform/vcl/MessageBox.h"
#include "foundation/utils/ZuvUtils.h"
#include "options/ConfigHost.h"

TImageExtUDForm::TImageExtUDForm(QWidget* owner, TConfigHost* host) : TModalDialog<TImageExtUDForm>(owner) {
  setObjectName(QStringLiteral("ImageExtUDForm"));
  setWindowTitle(QStringLiteral("영상 확장 비율 사용자 정의"));
  auto* v = new QVBoxLayout(this);
  auto* form = new QFormLayout;
  v->addLayout(form);
  TntEdit1 = new QLineEdit(this);
  TntEdit1->setObjectName(QStringLiteral("TntEdit1"));
  TntEdit2 = new QLineEdit(this);
  TntEdit2->setObjectName(QStringLiteral("TntEdit2"));
  for (const auto& [edit, name, caption] : {std::tuple{TntEdit1, "Label_TntEdit1", u"가로 비율:"}, std::tuple{TntEdit2, "Label_TntEdit2", u"세로 비율:"}}) {
    auto* label = new QLabel(QString::fromUtf16(caption), this);
    label->setObjectName(QString::fromLatin1(name));
    form->addRow(label, edit);
  }
  TntListBox1 = new QListWidget(this);
  TntListBox1->setObjectName(QStringLiteral("TntListBox1"));
  v->addWidget(TntListBox1, 1);
  auto* buttons = new QHBoxLayout;
  v->addLayout(buttons);
  auto button = [&](const char* name, const QString& caption) {
    auto* b = new QPushButton(caption, this);
    b->setObjectName(QString::fromLatin1(name));
    buttons->addWidget(b);
    return b;
  };
  TntButton1 = button("TntButton1", QStringLiteral("추가(&A)"));
  TntButton2 = button("TntButton2", QStringLiteral("삭제(&D)"));
  TntButton3 = button("TntButton3", QStringLiteral("편집(&E)"));
  TntButton4 = button("TntButton4", QStringLiteral("닫기(&C)"));
  TntButton4->setDefault(true);
  connect(TntListBox1, &QListWidget::itemClicked, this, [this] { TntListBox1Click(); });
  connect(TntButton1, &QPushButton::clicked, this, [this] { TntButton1Click(); });
  connect(TntButton2, &QPushButton::clicked, this, [this] { TntButton2Click(); });
  connect(TntButton3, &QPushButton::clicked, this, [this] { TntButton3Click(); });
  connect(TntButton4, &QPushButton::clicked, this, &QDialog::accept);
  resize(300, 320);
  if (host) host->TranslateForm(this);
}

// The list is rebuilt on each show event, so vectors filled after construction still appear.
void TImageExtUDForm::showEvent(QShowEvent* event) {
  FormShow();
  TModalDialog::showEvent(event);
}

QString TImageExtUDForm::TermText(double value) { return QLocale().toString(value, 'g', QLocale::FloatingPointShortest); }

void TImageExtUDForm::FormShow() {
  TntListBox1->clear();
  // Vectors of unequal length show only their complete pairs: three and two terms give two rows.
  // Row numbers therefore match vector indexes directly.
  const std::size_t n = std::min(FXScale.size(), FYScale.size());
  for (std::size_t i = 0; i < n; ++i) TntListBox1->addItem(TermText(FXScale[i]) + QStringLiteral(" : ") + TermText(FYScale[i]));
}

void TImageExtUDForm::TntListBox1Click() {
  const int i = TntListBox1->currentRow();
  // currentRow is -1 when nothing is selected; the upper check keeps the index inside both
  // vectors.
  if (i < 0 || std::size_t(i) >= std::min(FXScale.size(), FYScale.size())) return;
  TntEdit1->setText(TermText(FXScale[std::size_t(i)]));
  TntEdit2->setText(TermText(FYScale[std::size_t(i)]));
}

// A bad second edit returns false after x has already been written, so callers pass locals and
// store them only on success. Numbers below 1 are raised: 0.5 and 2 come back as 1 and 2.
bool TImageExtUDForm::EditTerms(double& x, double& y) {
  for (QLineEdit* edit : {TntEdit1, TntEdit2}) {
    double value = 0;
    bool ok = false;
    value = QLocale().toDouble(edit->text().trimmed(), &ok);
    // Text that the user's locale does not accept gets a second chance with TryStrToFloat before
    // the error is shown.
    if (!ok) ok = TryStrToFloat(edit->text().trimmed(), value);
    if (!ok) {
      ShowMessageBox(QStringLiteral("'%1' is not a valid floating point value").arg(edit->text()), windowTitle(), MB_OK | MB_ICONERROR);
      return false;
    }
    (edit == TntEdit1 ? x : y) = std::max(value, 1.0);
  }
  return true;
}

void TImageExtUDForm::TntButton1Click() {
  double x = 1, y = 1;
  if (!EditTerms(x, y)) return;
  // Both vectors are cut to the shorter length first, so the new terms land on the same index.
  // With three and two terms, both shrink to two and then grow to three. The second resize relies
  // on the first having been done.
  FXScale.resize(std::min(FXScale.size(), FYScale.size()));
  FYScale.resize(FXScale.size());
  FXScale.push_back(x);
  FYScale.push_back(y);
  FormShow();
}

void TImageExtUDForm::TntButton2Click() {
  const int i = TntListBox1->currentRow();
  if (i < 0 || std::size_t(i) >= std::min(FXScale.size(), FYScale.size())) return;
  FXScale.erase(FXScale.begin() + i);
  FYScale.erase(FYScale.begin() + i);
  // takeItem hands ownership of the row to the caller, hence the delete. Removing the same index
  // from the vectors and the list keeps them aligned without a rebuild.
  delete TntListBox1->takeItem(i);
}

void TImageExtUDForm::TntButton3Click() {
  const int i = TntListBox1->currentRow();
  if (i < 0 || std::size_t(i) >= std::min(FXScale.size(), FYScale.size())) return;
  double x = 1, y = 1;
  // Both terms are read before either is stored, so a failed conversion leaves the pair as it was.
  if (!EditTerms(x, y)) return;
  FXScale[std::size_t(i)] = x;
  FYScale[std::size_t(i)] = y;
  // Only this row's text is replaced, which keeps the selection; FormShow would clear it.
  TntListBox1->item(i)->setText(TermText(x) + QStringLiteral(" : ") + TermText(y));
}
