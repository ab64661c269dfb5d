/*
 * Builds and runs a small modal dialog that edits an album's name and, behind a check box, the
 * path of its playlist file. ShowAlbumEditDialog fills the widgets, runs the form and writes the
 * results back through its reference arguments after an OK. While the dialog is up, typing a name
 * can rewrite the file part of the path, and leaving the path edit checks its folder. FProposeFile
 * and FFileBefore carry the state between those handlers.
 */
#include "playlist/window/PlayListEditForm.h"

#include <QCheckBox>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include "foundation/files/DataFolder.h"
#include "foundation/language/MessageTexts.h"
#include "platform/vcl/OpenDialog.h"
#include "platform/win32/Path.h"

namespace {
// Callers append a file name straight to this result, so it has to keep its trailing separator.
QString FolderOf(const QString& path) { return ExtractFilePath(path); }
bool HasFilePart(const QString& path) { return !ExtractFileName(path).isEmpty(); }
}  // namespace

TPlayListEditForm::TPlayListEditForm(QWidget* owner) : TModalDialog<TPlayListEditForm>(owner) {
  setObjectName(QStringLiteral("PlayListEditForm"));
  auto* grid = new QGridLayout(this);
  Label1 = new QLabel(AlbumQueryTitle, this);
  Label1->setObjectName(QStringLiteral("Label1"));
  NameEdit = new QLineEdit(this);
  NameEdit->setObjectName(QStringLiteral("NameEdit"));
  NameEdit->setMaxLength(250);
  FileCheck = new QCheckBox(QString::fromUtf16(u"외부 파일로 저장"), this);
  FileCheck->setObjectName(QStringLiteral("FileCheck"));
  FileEdit = new QLineEdit(this);
  FileEdit->setObjectName(QStringLiteral("FileEdit"));
  FileEdit->setMaxLength(250);
  BrowseButton = new QPushButton(QStringLiteral("..."), this);
  BrowseButton->setObjectName(QStringLiteral("BrowseButton"));
  OKButton = new QPushButton(QString::fromUtf16(u"확인"), this);
  OKButton->setObjectName(QStringLiteral("OKButton"));
  OKButton->setDefault(true);
  CancelButton = new QPushButton(QString::fromUtf16(u"취소"), this);
  CancelButton->setObjectName(QStringLiteral("CancelButton"));
  grid->addWidget(Label1, 0, 0);
  grid->addWidget(NameEdit, 0, 1, 1, 2);
  grid->addWidget(FileCheck, 1, 0, 1, 3);
  grid->addWidget(FileEdit, 2, 0, 1, 2);
  grid->addWidget(BrowseButton, 2, 2);
  grid->addWidget(OKButton, 3, 1);
  grid->addWidget(CancelButton, 3, 2);
  // textEdited fires for typing but not for setText, so filling the name from code does not
  // rewrite the path.
  connect(NameEdit, &QLineEdit::textEdited, this, [this] { NameChanged(); });
  connect(FileCheck, &QCheckBox::toggled, this, [this] { FileCheckChanged(); });
  connect(BrowseButton, &QPushButton::clicked, this, [this] { BrowseClick(); });
  connect(OKButton, &QPushButton::clicked, this, &QDialog::accept);
  connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
  // Focus changes of the path edit go through eventFilter, which notes the text on entry and
  // checks it on leaving.
  FileEdit->installEventFilter(this);
}

// Keeps the folder already in the path and replaces what follows it: "C:\Lists\Old.vpl" with the
// name "Jazz" becomes "C:\Lists\Jazz.vpl". The cut at 245 leaves room for the four characters of
// ".vpl", so the result, at most 249 long, fits the edit's limit of 250.
void TPlayListEditForm::NameChanged() {
  if (!FProposeFile || !FileEdit->isEnabled()) return;
  FileEdit->setText((FolderOf(FileEdit->text()) + NameEdit->text()).left(245) + QStringLiteral(".vpl"));
}

void TPlayListEditForm::FileCheckChanged() {
  FileEdit->setEnabled(FileCheck->isChecked());
  BrowseButton->setEnabled(FileCheck->isChecked());
  // A path that already names a file is left alone when the box is ticked again; just an empty
  // path or a bare folder is completed.
  if (FileEdit->isEnabled() && !HasFilePart(FileEdit->text())) {
    if (FileEdit->text().isEmpty()) FileEdit->setText(GetPlayListFolder());
    FileEdit->setText((FolderOf(FileEdit->text()) + NameEdit->text()).left(245) + QStringLiteral(".vpl"));
  }
}

// A folder that does not exist is not taken.
void TPlayListEditForm::FileEditExit() {
  // A path without a folder part passes unchecked. Otherwise a missing folder brings back the text
  // from when the edit got the focus.
  const QString folder = FolderOf(FileEdit->text());
  if (!folder.isEmpty() && !QDir(folder).exists()) FileEdit->setText(FFileBefore);
  FFileBefore = FileEdit->text();
}

bool TPlayListEditForm::eventFilter(QObject* watched, QEvent* event) {
  if (watched == FileEdit) {
    if (event->type() == QEvent::FocusIn) FFileBefore = FileEdit->text();
    else if (event->type() == QEvent::FocusOut) FileEditExit();
  }
  // The event is passed on, so the edit still handles its own focus change.
  return TModalDialog<TPlayListEditForm>::eventFilter(watched, event);
}

void TPlayListEditForm::BrowseClick() {
  if (FileEdit->text().isEmpty()) FileEdit->setText(GetPlayListFolder());
  TSaveDialog dialog;
  dialog.Title = QStringLiteral("Browse");
  dialog.Filter = PlayListFilter;
  dialog.FilterIndex = 4;
  dialog.DefaultExt = QStringLiteral("vpl");
  dialog.InitialDir = FolderOf(FileEdit->text());
  dialog.FileName = FileEdit->text();
  if (!dialog.Execute(this)) return;
  FileEdit->setText(dialog.FileName);
}

bool ShowAlbumEditDialog(QWidget* owner, bool NameLocked, const QString& Caption, QString& Name, bool FileForced,
                         QString& File) {
  TPlayListEditForm form(owner);
  form.setWindowTitle(Caption);
  form.NameEdit->setEnabled(!NameLocked);
  // A locked name shows as "Default" and is not written back to Name, but it still serves to build
  // the file name.
  form.NameEdit->setText(NameLocked ? QStringLiteral("Default") : Name);
  form.FileEdit->setText(File);
  form.FileCheck->setChecked(!File.isEmpty() || FileForced);
  // setChecked signals a change of state only. When the box stays off FileCheckChanged does not
  // run, so the edit and button are disabled here.
  form.FileEdit->setEnabled(form.FileCheck->isChecked());
  form.BrowseButton->setEnabled(form.FileCheck->isChecked());
  if (form.FileEdit->isEnabled() && form.FileEdit->text().isEmpty()) form.FileEdit->setText(GetPlayListFolder());
  // Decided after the path is set: an empty path with the box off gives true, so once the box is
  // ticked the typed name drives the file name. A path that names a file gives false and stays as
  // it is.
  form.FProposeFile = !HasFilePart(form.FileEdit->text());
  if (form.FProposeFile && form.FileEdit->isEnabled() && !form.NameEdit->text().isEmpty()) form.NameChanged();
  // A result other than 1 leaves Name and File as the caller passed them.
  if (form.ShowModalCentred() != 1) return false;
  if (!NameLocked) Name = form.NameEdit->text();
  if (form.FileCheck->isChecked()) {
    File = form.FileEdit->text();
    // A folder alone is given the album's name.
    if (!File.isEmpty() && !HasFilePart(File)) File += form.NameEdit->text();
    // "C:\Lists\" with the name "Jazz" has become "C:\Lists\Jazz" above and gets ".vpl" here;
    // "Jazz.m3u" keeps its extension. If the name was empty too, there is still no file part and
    // File is cleared below.
    if (!File.isEmpty() && HasFilePart(File) && ExtractFileExt(File).isEmpty()) File += QStringLiteral(".vpl");
    if (!HasFilePart(File)) File.clear();
  } else {
    File.clear();
  }
  return true;
}
