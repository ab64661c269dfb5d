/*
 * Runs the open and save dialogs, turning the "Description|masks" filter into Qt's form and
 * writing the user's choice back into the caller's object. A handler set for the dialog type
 * replaces the window entirely, so both routes must leave the same fields filled. Handlers are
 * shared by all dialogs of their type, while filters, names and results belong to each object.
 */
#include "platform/vcl/OpenDialog.h"

#include <QFileDialog>
#include <QFileInfo>

namespace {
TOpenDialog::THandler Handler;
TSaveDialog::THandler SaveHandler;
}  // namespace

void TSaveDialog::SetHandler(THandler handler) { SaveHandler = std::move(handler); }

// Masks sit at the odd places of the split filter: index 1 reads part 1, index 2 reads part 3.
// With "Text|*.txt;*.log|All|*.*" and DefaultExt "dat", index 1 gives "txt"; index 2 offers
// nothing usable, since "*" is a wildcard, and gives "dat". An index out of range also falls back
// to DefaultExt.
QString TSaveDialog::ExtensionFor(int filterIndex) const {
  if (DefaultExt.isEmpty()) return {};
  const QStringList parts = Filter.split(u'|');
  QStringList offered;
  if (filterIndex >= 1 && 2 * filterIndex - 1 < parts.size())
    for (const QString& mask : parts[2 * filterIndex - 1].split(u';', Qt::SkipEmptyParts)) {
      // Everything after the first dot counts, so "*.tar.gz" offers "tar.gz".
      const QString ext = mask.trimmed().section(u'.', 1);
      if (mask.trimmed().startsWith(QStringLiteral("*.")) && !ext.isEmpty() && !ext.contains(u'*') && !ext.contains(u'?'))
        offered << ext;
    }
  if (offered.isEmpty() || offered.contains(DefaultExt, Qt::CaseInsensitive)) return DefaultExt;
  return offered.front();
}

namespace {
// The chosen name with the extension its filter gives when it has none.
QString WithExtension(const TSaveDialog& d, const QString& name) {
  const QString ext = d.ExtensionFor(d.FilterIndex);
  return ext.isEmpty() || !QFileInfo(name).suffix().isEmpty() ? name : name + u'.' + ext;
}
}  // namespace

bool TSaveDialog::Execute(QWidget* parent) {
  if (SaveHandler) {
    if (!SaveHandler(*this) || FileName.isEmpty()) return false;
    FileName = WithExtension(*this, FileName);
    return true;
  }
  const QStringList filters = QtFileFilter(Filter).split(QStringLiteral(";;"));
  QString start = FileName;
  // InitialDir wins over a folder in FileName, of which just the last part is kept.
  if (!InitialDir.isEmpty()) start = QFileInfo(InitialDir, QFileInfo(FileName).fileName()).filePath();
  // Qt's own dialog, as the open dialog: its default suffix follows the chosen filter, so the
  // question about an existing file asks about the name that is written.
  QFileDialog dialog(parent, Title, start, filters.join(QStringLiteral(";;")));
  dialog.setOption(QFileDialog::DontUseNativeDialog, true);
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  auto follow = [&](const QString& filter) { dialog.setDefaultSuffix(ExtensionFor(int(filters.indexOf(filter)) + 1)); };
  // The filter must be selected before the first call of follow, which reads it to set the suffix;
  // later changes arrive through the signal.
  if (FilterIndex >= 1 && FilterIndex <= filters.size()) dialog.selectNameFilter(filters[FilterIndex - 1]);
  follow(dialog.selectedNameFilter());
  QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog, follow);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return false;
  // Back to counting from 1, and set before WithExtension, which reads FilterIndex to pick the
  // extension.
  FilterIndex = int(filters.indexOf(dialog.selectedNameFilter())) + 1;
  FileName = WithExtension(*this, dialog.selectedFiles().front());
  return true;
}

void TOpenDialog::SetHandler(THandler handler) { Handler = std::move(handler); }

QString QtFileFilter(const QString& vclFilter) {
  const QStringList parts = vclFilter.split(u'|');
  QStringList filters;
  // Descriptions and masks are taken in pairs, so a last part without a partner is dropped:
  // "Text|*.txt;*.log|" becomes "Text (*.txt *.log)".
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
    // A handler may fill either FileName or Files; the other is completed from it, and a choice
    // that names no file counts as cancelled.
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
  // Files was emptied at the start, so empty here means cancelled; FileName then keeps the
  // proposed name.
  if (Files.isEmpty()) return false;
  FileName = Files.front();
  return true;
}
