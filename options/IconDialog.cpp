/*
 * Runs a modal dialog that lists the icons of a file and writes the choice back into the object.
 * The caller sets FileName, IconIndex and the two lookup functions before Execute; without a count
 * function the list stays empty. The dialog changes the two fields only when it succeeds, so a
 * cancel keeps the old choice.
 */
#include "options/IconDialog.h"
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
TIconDialog::THandler& HandlerSlot() {
  static TIconDialog::THandler handler;
  return handler;
}
}  // namespace

void TIconDialog::SetHandler(THandler handler) { HandlerSlot() = std::move(handler); }

bool TIconDialog::Execute(QWidget* owner) {
  // An installed handler replaces the dialog entirely: it gets this object to fill in, and its
  // result is returned as it is.
  if (HandlerSlot()) return HandlerSlot()(*this);
  QDialog dialog(owner);
  dialog.setObjectName(QStringLiteral("IconDialog"));
  dialog.setWindowTitle(QStringLiteral("Change Icon"));
  auto* v = new QVBoxLayout(&dialog);
  auto* fileRow = new QHBoxLayout;
  auto* file = new QLineEdit(FileName, &dialog);
  auto* browse = new QPushButton(QStringLiteral("..."), &dialog);
  fileRow->addWidget(file, 1);
  fileRow->addWidget(browse);
  v->addLayout(fileRow);
  auto* icons = new QListWidget(&dialog);
  icons->setViewMode(QListView::IconMode);
  icons->setIconSize(QSize(32, 32));
  icons->setGridSize(QSize(44, 44));
  icons->setResizeMode(QListView::Adjust);
  icons->setMovement(QListView::Static);
  v->addWidget(icons, 1);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
  v->addWidget(buttons);
  auto fill = [&] {
    icons->clear();
    const int count = IconCount ? IconCount(file->text()) : 0;
    for (int i = 0; i < count; ++i) icons->addItem(new QListWidgetItem(IconAt ? IconAt(file->text(), i) : QIcon(), QString()));
    // IconIndex keeps its incoming value until the dialog is accepted, so it is tried again for
    // each file: index 7 in a file of 5 icons selects row 0.
    if (icons->count() > 0) icons->setCurrentRow(IconIndex >= 0 && IconIndex < icons->count() ? IconIndex : 0);
  };
  fill();
  QObject::connect(file, &QLineEdit::editingFinished, &dialog, fill);
  QObject::connect(browse, &QPushButton::clicked, &dialog, [&] {
    const QString chosen = QFileDialog::getOpenFileName(&dialog, QString(), file->text());
    if (chosen.isEmpty()) return;
    file->setText(chosen);
    fill();
  });
  QObject::connect(icons, &QListWidget::itemDoubleClicked, &dialog, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
  dialog.resize(420, 320);
  // A file without icons leaves no current row, so OK then counts as no choice.
  if (dialog.exec() != QDialog::Accepted || icons->currentRow() < 0) return false;
  FileName = file->text();
  IconIndex = icons->currentRow();
  return true;
}
