#include "platform/vcl/OpenDialog.h"

#include <QFileDialog>
#include <QFileInfo>

namespace {
TOpenDialog::THandler Handler;
TSaveDialog::THandler SaveHandler;
}  // namespace

void TSaveDialog::SetHandler(THandler handler) { SaveHandler = std::move(handler); }

bool TSaveDialog::Execute(QWidget* parent) {
  if (SaveHandler) return SaveHandler(*this) && !FileName.isEmpty();
  const QStringList filters = QtFileFilter(Filter).split(QStringLiteral(";;"));
  QString selected = FilterIndex >= 1 && FilterIndex <= filters.size() ? filters[FilterIndex - 1] : QString();
  QString start = FileName;
  if (!InitialDir.isEmpty()) start = QFileInfo(InitialDir, QFileInfo(FileName).fileName()).filePath();
  const QString chosen = QFileDialog::getSaveFileName(parent, Title, start, filters.join(QStringLiteral(";;")), &selected);
  if (chosen.isEmpty()) return false;
  FileName = chosen;
  FilterIndex = int(filters.indexOf(selected)) + 1;
  return true;
}

void TOpenDialog::SetHandler(THandler handler) { Handler = std::move(handler); }

QString QtFileFilter(const QString& vclFilter) {
  const QStringList parts = vclFilter.split(u'|');
  QStringList filters;
  for (int i = 0; i + 1 < parts.size(); i += 2) {
    QString patterns = parts[i + 1];
    patterns.replace(u';', u' ');
    filters << QStringLiteral("%1 (%2)").arg(parts[i], patterns);
  }
  return filters.join(QStringLiteral(";;"));
}

bool TOpenDialog::Execute(QWidget* parent) {
  Files.clear();
  if (Handler) {
    const bool chosen = Handler(*this);
    if (chosen && FileName.isEmpty() && !Files.isEmpty()) FileName = Files.front();
    if (chosen && Files.isEmpty() && !FileName.isEmpty()) Files << FileName;
    return chosen && !Files.isEmpty();
  }
  // Qt's own dialog: the same on every desktop, and a typed path with Return opens it.
  QFileDialog dialog(parent, Title, InitialDir, QtFileFilter(Filter));
  dialog.setOption(QFileDialog::DontUseNativeDialog, true);
  dialog.setFileMode(AllowMultiSelect ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  if (!FileName.isEmpty()) dialog.selectFile(FileName);
  if (Customize) Customize(dialog);
  if (dialog.exec() == QDialog::Accepted) Files = dialog.selectedFiles();
  if (Files.isEmpty()) return false;
  FileName = Files.front();
  return true;
}
