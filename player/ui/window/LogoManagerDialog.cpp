#include "player/ui/window/LogoManagerDialog.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>
#include "platform/vcl/OpenDialog.h"

TLogoMagForm::TLogoMagForm(QWidget* parent, const QString& folder, const QString& filter)
    : TModalDialog(parent), FFolder(folder), FFilter(filter) {
  setObjectName(QStringLiteral("LogoMagForm"));
  setWindowTitle(QString::fromUtf16(u"배경 화면 관리"));
  auto* layout = new QVBoxLayout(this);
  FList = new QListWidget(this);
  FList->setObjectName(QStringLiteral("ListBox1"));
  layout->addWidget(FList);
  auto* buttons = new QDialogButtonBox(this);
  QPushButton* add = buttons->addButton(QString::fromUtf16(u"추가..."), QDialogButtonBox::ActionRole);
  QPushButton* remove = buttons->addButton(QString::fromUtf16(u"삭제"), QDialogButtonBox::ActionRole);
  add->setObjectName(QStringLiteral("Button1"));
  remove->setObjectName(QStringLiteral("Button2"));
  buttons->addButton(QDialogButtonBox::Close);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  connect(add, &QPushButton::clicked, this, [this] {
    TOpenDialog dialog;
    dialog.Filter = FFilter;
    dialog.AllowMultiSelect = true;
    if (dialog.Execute(this)) AddFiles(dialog.Files);
  });
  connect(remove, &QPushButton::clicked, this, [this] {
    if (QListWidgetItem* item = FList->currentItem()) RemoveFile(item->text());
  });
  layout->addWidget(buttons);
  refill();
}

void TLogoMagForm::refill() {
  FList->clear();
  for (const QFileInfo& f : QDir(FFolder).entryInfoList(QDir::Files, QDir::Name)) FList->addItem(f.fileName());
}

void TLogoMagForm::AddFiles(const QStringList& files) {
  QDir().mkpath(FFolder);
  for (const QString& file : files) {
    const QString target = QDir(FFolder).filePath(QFileInfo(file).fileName());
    if (!QFileInfo::exists(target)) QFile::copy(file, target);
  }
  refill();
}

void TLogoMagForm::RemoveFile(const QString& name) {
  // Only a plain name of the folder's own files.
  if (name.contains(u'/') || name.contains(u'\\') || name == QStringLiteral("..")) return;
  QFile::remove(QDir(FFolder).filePath(name));
  refill();
}

QStringList TLogoMagForm::Names() const {
  QStringList names;
  for (int i = 0; i < FList->count(); ++i) names << FList->item(i)->text();
  return names;
}
