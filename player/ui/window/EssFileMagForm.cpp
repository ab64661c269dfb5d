/*
 * Looks up a fixed table of run-time libraries and shows the outcome in a four-column list.
 * FindEssentialFiles() turns each table entry into a TEssentialFile, testing program-folder files
 * by their presence and system libraries by asking the dynamic loader. Refresh() repeats the whole
 * lookup and rebuilds the list, once from the constructor and again for each press of the refresh
 * button.
 */
#include "player/ui/window/EssFileMagForm.h"
#include <dlfcn.h>
#include <link.h>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include "foundation/language/MessageTexts.h"
#include "platform/win32/Program.h"

namespace {

// A name starting with "./" is looked for in the program folder, any other goes to the loader.
// Several entries may share one use text, as the Ogg and Vorbis libraries do with index 8.
struct TEntry {
  const char* file;
  int usedFor;  // index into EssFileUseStr
};

// What the player opens at run time; the rest is linked into the program.
const TEntry Entries[] = {
    {"./libcodec.so", 0},
    {"libmediainfo.so.0", 1},
    {"libpulse.so.0", 2},
    {"libasound.so.2", 3},
    {"libmad.so.0", 4},
    {"liba52-0.7.4.so", 5},
    {"libdca.so.0", 6},
    {"libfaad.so.2", 7},
    {"libogg.so.0", 8},
    {"libvorbis.so.0", 8},
    {"libvorbisenc.so.2", 8},
    {"libtheora.so.0", 9},
};

// Where the loader finds a library; empty when it cannot be loaded. The handle is let go again.
QString LibraryLocation(const QByteArray& name) {
  // RTLD_NOLOAD gives a handle only for a library already in the process, so one in use is
  // reported without loading anything. This too adds a reference, which the dlclose() below gives
  // back.
  void* handle = dlopen(name.constData(), RTLD_LAZY | RTLD_LOCAL | RTLD_NOLOAD);
  // A real load also fails when a dependency of the library is missing, so a file that is present
  // can still count as not found.
  if (!handle) handle = dlopen(name.constData(), RTLD_LAZY | RTLD_LOCAL);
  if (!handle) return {};
  // The bare name is the fallback when the loader gives no path; the result must not be empty
  // here, since the caller reads empty as not found.
  QString where = QString::fromLocal8Bit(name);
  link_map* map = nullptr;
  if (dlinfo(handle, RTLD_DI_LINKMAP, &map) == 0 && map && map->l_name && *map->l_name)
    where = QString::fromLocal8Bit(map->l_name);
  // The path belongs to the loader's own record, so it is copied into the string before the handle
  // is released.
  dlclose(handle);
  return where;
}

}  // namespace

std::vector<TEssentialFile> FindEssentialFiles() {
  std::vector<TEssentialFile> out;
  for (const TEntry& e : Entries) {
    TEssentialFile f;
    f.File = QString::fromLatin1(e.file);
    f.UsedFor = EssFileUseStr[std::size_t(e.usedFor)];
    if (f.File.startsWith(QStringLiteral("./"))) {
      // The "./" is cut off and the rest appended directly, so the program folder has to come with
      // its trailing separator. This file is only checked for existence, not loaded.
      const QString path = GetProgramFolder() + f.File.mid(2);
      f.Found = QFileInfo(path).isFile();
      if (f.Found) f.Location = path;
      f.File = f.File.mid(2);
    } else {
      f.Location = LibraryLocation(f.File.toLocal8Bit());
      f.Found = !f.Location.isEmpty();
    }
    out.push_back(f);
  }
  return out;
}

TEssFileMagForm::TEssFileMagForm(QWidget* owner) : TModalDialog(owner) {
  setObjectName(QStringLiteral("EssFileMagForm"));
  setWindowTitle(QStringLiteral("필수 파일 관리"));
  resize(640, 360);
  auto* layout = new QVBoxLayout(this);
  FileList = new QTreeWidget(this);
  FileList->setObjectName(QStringLiteral("TntListView1"));
  FileList->setRootIsDecorated(false);
  FileList->setHeaderLabels({QStringLiteral("파일"), QStringLiteral("용도"), QStringLiteral("상태"), QStringLiteral("위치")});
  FileList->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
  layout->addWidget(FileList, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  RefreshButton = new QPushButton(QStringLiteral("새로 고침(&R)"), this);
  RefreshButton->setObjectName(QStringLiteral("TntButton1"));
  CloseButton = new QPushButton(QStringLiteral("닫기(&C)"), this);
  CloseButton->setObjectName(QStringLiteral("TntButton2"));
  buttons->addWidget(RefreshButton);
  buttons->addWidget(CloseButton);
  layout->addLayout(buttons);
  connect(RefreshButton, &QPushButton::clicked, this, [this] { Refresh(); });
  // Ends the dialog with result 2, which differs from QDialog::Rejected (0).
  connect(CloseButton, &QPushButton::clicked, this, [this] { done(2); });
  Refresh();
}

void TEssFileMagForm::Refresh() {
  FileList->clear();
  for (const TEssentialFile& f : FindEssentialFiles()) {
    // Constructing the item with the list as parent adds it and gives the list ownership; clear()
    // above deletes the items of the previous run.
    auto* item = new QTreeWidgetItem(FileList, {f.File, f.UsedFor, EssFileStateStr[f.Found ? 1 : 0],
                                                f.Location});
    if (!f.Found) item->setForeground(2, Qt::red);
  }
}
