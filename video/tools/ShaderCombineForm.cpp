/*
 * Edits an ordered list of shader file names in a dialog and hands it back to the host as text,
 * one name a line. EditShaderCombination copies the host's text into FDefShaderList, FillList
 * makes rows of it, the editing buttons change the rows, and ListText joins them again on OK. Test
 * and Stop do not wait for OK: they act on the host at once, while the dialog is open.
 */
#include "video/tools/ShaderCombineForm.h"

#include <QComboBox>
#include <QGridLayout>
#include <QListWidget>
#include <QPushButton>
#include "video/tools/ShaderFiles.h"
#include "video/tools/ShaderHost.h"

TShaderCombineForm::TShaderCombineForm(TShaderHost& host, QWidget* owner) : TModalDialog(owner), FHost(host) {
  setObjectName(QStringLiteral("ShaderCombineForm"));
  setWindowTitle(QString::fromUtf16(u"픽셀 조합 편집"));
  TntListBox1 = new QListWidget(this);
  TntListBox1->setObjectName(QStringLiteral("TntListBox1"));
  TntComboBox1 = new QComboBox(this);
  TntComboBox1->setObjectName(QStringLiteral("TntComboBox1"));
  TntComboBox1->setEditable(true);
  auto button = [this](const char* name, const char16_t* caption) {
    auto* b = new QPushButton(QString::fromUtf16(caption), this);
    b->setObjectName(QString::fromLatin1(name));
    // Push buttons in a QDialog are auto-default, so without this Enter in the editable combo box
    // would press one of them.
    b->setAutoDefault(false);
    return b;
  };
  TntButton1 = button("TntButton1", u"추가(&A)");
  TntButton2 = button("TntButton2", u"삭제(&D)");
  TntButton3 = button("TntButton3", u"위로(&U)");
  TntButton4 = button("TntButton4", u"아래로(&L)");
  TntButton5 = button("TntButton5", u"확인(&O)");
  TntButton6 = button("TntButton6", u"취소(&C)");
  TntButton7 = button("TntButton7", u"테스트(&T)");
  TntButton8 = button("TntButton8", u"사용중지(&N)");
  auto* grid = new QGridLayout(this);
  grid->addWidget(TntListBox1, 0, 0, 5, 1);
  grid->addWidget(TntButton3, 0, 1);
  grid->addWidget(TntButton4, 1, 1);
  grid->addWidget(TntButton2, 2, 1);
  grid->addWidget(TntComboBox1, 5, 0);
  grid->addWidget(TntButton1, 5, 1);
  grid->addWidget(TntButton7, 6, 0, Qt::AlignLeft);
  grid->addWidget(TntButton8, 6, 1);
  grid->addWidget(TntButton5, 7, 0, Qt::AlignRight);
  grid->addWidget(TntButton6, 7, 1);
  TntComboBox1->addItems(ShaderFileNames());
  connect(TntButton1, &QPushButton::clicked, this, &TShaderCombineForm::Add);
  connect(TntButton2, &QPushButton::clicked, this, &TShaderCombineForm::Delete);
  connect(TntButton3, &QPushButton::clicked, this, &TShaderCombineForm::Up);
  connect(TntButton4, &QPushButton::clicked, this, &TShaderCombineForm::Down);
  connect(TntButton7, &QPushButton::clicked, this, &TShaderCombineForm::Test);
  connect(TntButton8, &QPushButton::clicked, this, &TShaderCombineForm::Stop);
  connect(TntButton5, &QPushButton::clicked, this, &QDialog::accept);
  connect(TntButton6, &QPushButton::clicked, this, &QDialog::reject);
  FHost.LoadLanguage(this);
}

void TShaderCombineForm::FillList() {
  TntListBox1->clear();
  // Empty parts make no row, so "a\n\nb\n" gives two rows; the trimming also takes off a carriage
  // return left by "\r\n".
  for (const QString& line : FDefShaderList.split(u'\n', Qt::SkipEmptyParts)) TntListBox1->addItem(line.trimmed());
}

QString TShaderCombineForm::ListText() const {
  QStringList lines;
  for (int i = 0; i < TntListBox1->count(); ++i) lines << TntListBox1->item(i)->text();
  return lines.join(u'\n');
}

void TShaderCombineForm::Add() {
  if (!TntComboBox1->currentText().isEmpty()) TntListBox1->addItem(TntComboBox1->currentText());
}

void TShaderCombineForm::Up() {
  const int i = TntListBox1->currentRow();
  // Covers both the first row (0) and no current row (-1).
  if (i < 1) return;
  // takeItem runs before the insertion, so the row goes into a list already one shorter: with A B
  // C and i = 2, C is taken and put in at 1, giving A C B.
  TntListBox1->insertItem(i - 1, TntListBox1->takeItem(i));
  TntListBox1->setCurrentRow(i - 1);
}

void TShaderCombineForm::Down() {
  const int i = TntListBox1->currentRow();
  if (i < 0 || i >= TntListBox1->count() - 1) return;
  // The target index counts after the removal: with A B C and i = 0, B C remain and A goes in at
  // 1, giving B A C.
  TntListBox1->insertItem(i + 1, TntListBox1->takeItem(i));
  TntListBox1->setCurrentRow(i + 1);
}

void TShaderCombineForm::Delete() {
  const int i = TntListBox1->currentRow();
  if (i < 0) return;
  // takeItem hands the item over to the caller, so it has to be deleted here.
  delete TntListBox1->takeItem(i);
  // The next row has moved up into i. After the last of three rows (i = 2) is deleted, two remain
  // and min(2, 1) selects row 1.
  if (TntListBox1->count() > 0) TntListBox1->setCurrentRow(std::min(i, TntListBox1->count() - 1));
}

void TShaderCombineForm::Test() {
  // List and choice are stored before the load, which is given just the combination's name and not
  // its text.
  FHost.CombinePixelShader() = ListText();
  FHost.CurrentPixelShader() = ShaderCombinationName;
  FHost.LoadPixelShader(ShaderCombinationName, false);
}

void TShaderCombineForm::Stop() {
  FHost.CurrentPixelShader().clear();
  FHost.ApplyShader(0, QString(), QString());
}

void EditShaderCombination(TShaderHost& host, QWidget* owner) {
  TShaderCombineForm form(host, owner);
  form.FDefShaderList = host.CombinePixelShader();
  form.FillList();
  if (form.ShowModalCentred() != 1) return;
  host.CombinePixelShader() = form.ListText();
  // While another shader or none is active, the new list is stored without touching the picture.
  if (host.CurrentPixelShader() == ShaderCombinationName) host.LoadPixelShader(ShaderCombinationName, false);
}
