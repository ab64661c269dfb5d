/*
 * Runs a browser painted on a skin panel that shows folders, subtitles, menus and albums as rows
 * of one list. FMenuType decides what BuildList puts into FItem, and OpenSelected acts on the
 * chosen row: it changes the mode or folder and rebuilds, or passes the choice to the host. Keys,
 * mouse and timers change FSelected and FTopIndex and then ask for a repaint. Process must run
 * first, as it reads the settings and shows the window, and the first show builds the list. Much
 * of the code relies on row positions: the header takes rows 0 and 1, and ".." stands at row 2.
 */
#include "controls/dialogs/FolderExplorer.h"
#include <QVariant>

#include <QCloseEvent>
#include <QCoreApplication>
#include <QCursor>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLocale>
#include <QScreen>
#include <QStorageInfo>
#include <QThread>
#include <QVBoxLayout>
#include <algorithm>
#include "controls/CaptionBar.h"
#include "controls/SkinPanel.h"
#include "controls/dialogs/ToolDialogHost.h"
#include "foundation/language/MessageTexts.h"
#include "foundation/options/FolderFiles.h"
#include "foundation/options/OptionHelpers.h"
#include "foundation/options/OptionKeys.h"
#include "foundation/options/OptionVariables.h"
#include "foundation/settings/OptionAreaKey.h"
#include "foundation/strings/MyWideStrings.h"
#include "platform/shell/ShellLink.h"
#include "platform/vcl/FileTypeIcon.h"
#include "platform/vcl/Menus.h"
#include "platform/win32/VirtualKeys.h"

// A plain pointer to a form that deletes itself, so both closeEvent and the destructor clear it.
TFolderSearchForm* FolderSearchForm = nullptr;

namespace {
// Entry 0 is a filler, so that the numbers 1 to 8 in the colour option names serve directly as
// indexes.
constexpr std::uint32_t kDefaultColors[9] = {0, 0x800000, 0xFFFFFF, 0x00FFFF, 0xFFFF00, 0x808080, 0x000000, 0x0000FF, 0x00FF00};
// The modes of the root list's entries 1 to 15 (-1: a separator or an action).
constexpr int kRootModes[17] = {0, 1, 3, 14, -1, 6, 7, 8, -1, 9, 10, 11, 12, -1, 13, -1, -1};
bool isRootSeparator(int n) { return n == 5 || n == 9 || n == 14; }

// The root already ends in a slash, so "/" and "a.avi" give "/a.avi" and not "//a.avi".
QString joinPath(const QString& dir, const QString& name) {
  return dir.endsWith(u'/') ? dir + name : dir + u'/' + name;
}

// The name alone is not enough, since a file on disk may also be called "-".
bool isSeparator(const TFileSearchItem& e) { return e.FileName == QStringLiteral("-") && e.CarriesMenu(); }

// Pan-scan steps and colour adjustments may be repeated: their items leave the browser open.
bool keepsBrowserOpen(const TMenuItem* item, TFolderSearchHost& host) {
  // Climbs through the parents, so items in submenus below these menus are recognised too.
  for (const TMenuItem* p = item->Parent(); p; p = p->Parent()) {
    if (p == host.ModeMenu(10)) return (item->Tag >= 1 && item->Tag <= 10) || item->Tag == 140 || item->Tag == 141;
    if (p == host.ModeMenu(11) || p == host.ModeMenu(12)) return item->Tag >= 0 && item->Tag <= 8;
  }
  return false;
}
}  // namespace

// The language's texts: item 0 of the list is the root-menu entry of every header, item n the
// root list's entry n. The separators stay separators whatever a file gives them.
QString TFolderSearchForm::RootEntryText(int n) {
  if (n < 1 || n > 17) return QString();
  return isRootSeparator(n) ? QStringLiteral("-") : FolderSearchRootMenu[std::size_t(n)];
}

QString TFolderSearchForm::RootMenuText() { return FolderSearchRootMenu[0]; }

QString TFolderSearchForm::SizeText(std::int64_t bytes) {
  // Thousands grouped, as the system's number format shows them.
  const QLocale grouped(QLocale::English);
  const auto text = [&](double v, int decimals, const char* unit) { return grouped.toString(v, 'f', decimals) + QLatin1String(unit); };
  // Each unit is cut to a whole number before the next is derived. 1536 bytes are 1 whole KB and
  // show as "1KB"; 1500000000 bytes are 1430 whole MB, and 1430 / 1024 shows as "1.396GB".
  const std::int64_t kb = bytes / 1024, mb = kb / 1024, gb = mb / 1024;
  if (bytes < 1024) return text(double(bytes), 0, "B");
  if (bytes < (std::int64_t(1) << 20)) return text(double(kb), 0, "KB");
  if (bytes < (std::int64_t(1) << 30)) return text(double(kb) / 1024.0, 0, "MB");
  if (bytes < (std::int64_t(1) << 40)) return text(double(mb) / 1024.0, 3, "GB");
  return text(double(gb) / 1024.0, 0, "TB");
}

TFolderSearchForm::TFolderSearchForm(QWidget* owner, TFolderSearchHost& host) : QDialog(owner), FHost(host) {
  setObjectName(QStringLiteral("FolderSearchForm"));
  setWindowFlag(Qt::Tool);
  // The form frees itself after closing, so it has to be created with new.
  setAttribute(Qt::WA_DeleteOnClose);
  resize(496, 552);
  QFont f(QStringLiteral("굴림"));
  setFont(f);
  CaptionBar1 = new TCaptionBar(this);
  CaptionBar1->setObjectName(QStringLiteral("CaptionBar1"));
  setWindowTitle(QStringLiteral("극장 모드(TV-Out)에서 열기"));
  CaptionBar1->SetCaption(windowTitle());
  CaptionBar1->hide();
  // The panel is created without an owner, which is why the destructor deletes it.
  Panel2 = new TSkinPanel();
  Panel2->Name = QStringLiteral("Panel2");
  Panel2->SetHostWidget(this);
  Panel2->SetBounds(0, 0, width(), height());
  Panel2->Handle();
  Panel2->OnPaint = [this](TSkinPanel*, TFastDIB& dib) { Panel2Paint(dib); };
  // Pointer positions arrive in window pixels and are converted to the panel's drawing size before
  // use.
  Panel2->OnMouseMove = [this](TControl*, TShiftState, int x, int y) {
    const QPoint p = panelPoint({x, y});
    PanelMouseMove(p.x(), p.y());
  };
  Panel2->OnMouseDown = [this](TControl*, TMouseButton b, TShiftState, int x, int y) {
    if (b != mbLeft) return;
    const QPoint p = panelPoint({x, y});
    PanelMouseDown(p.x(), p.y());
  };
  Panel2->OnMouseUp = [this](TControl*, TMouseButton, TShiftState, int, int) { PanelMouseUp(); };
  // While one of these timers runs, the list moves ten steps a second.
  for (QTimer* t : {&Timer1, &Timer_List_Up, &Timer_List_Down}) t->setInterval(100);
  // Resting on a scroll arrow keeps scrolling: the move is replayed at the pointer.
  connect(&Timer1, &QTimer::timeout, this, [this] {
    const QPoint local = Panel2->Handle()->mapFromGlobal(QCursor::pos());
    const QPoint p = panelPoint(local);
    PanelMouseMove(p.x(), p.y());
  });
  connect(&Timer_List_Up, &QTimer::timeout, this, [this] { scrollBy(-1); });
  connect(&Timer_List_Down, &QTimer::timeout, this, [this] { scrollBy(1); });
  ApplyToolLanguage(this);
}

TFolderSearchForm::~TFolderSearchForm() {
  // Compared first, so that destroying this form does not clear a pointer that already names
  // another one.
  if (FolderSearchForm == this) FolderSearchForm = nullptr;
  delete Panel2;
}

bool TFolderSearchForm::isTouch() const { return FHost.CurrentSkinName().toUpper().contains(QStringLiteral("TOUCH")); }

void TFolderSearchForm::readSettings() {
  TOptionAreaKey key;
  // When the key cannot be opened, every setting takes its default, so FSet is complete in either
  // case.
  const bool open = key.Open();
  const auto b = [&](const char* name, bool def) { return open ? key.Bool(QLatin1String(name), def) : def; };
  const auto i = [&](const char* name, int def) { return open ? key.Integer(QLatin1String(name), def) : def; };
  // The option names are the stored keys; changing their spelling here would lose the values users
  // already have.
  FSet.Mode = b("FolderSearchMode", false);
  FSet.Embedded = b("FolderSearchEmbdded", false);
  FSet.Alpha = i("FolderSearchAlpha", 200);
  // The temporary byte array lives until the whole expression ends, so the pointer taken from it
  // is valid during the read.
  for (int n = 1; n <= 8; ++n)
    FSet.Color[n] = std::uint32_t(i(QStringLiteral("FolderSearchColor%1").arg(n).toLatin1().constData(), int(kDefaultColors[n])));
  FSet.Bold = b("FolderSearchBold", true);
  FSet.Trans = b("FolderSearchTrans", false);
  FSet.FontName = open ? key.String(QStringLiteral("FolderSearchFontName"), QStringLiteral("굴림")) : QStringLiteral("굴림");
  FSet.NotUseMouse = b("FolderSearchNotuseMouse", false);
  FSet.FontSize = i("FolderSearchFontSize", 20);
  FSet.Size = i("FolderSearchSize", 0);
  FSet.AllExt = open ? key.String(QStringLiteral("FolderSearchAllExt"), QString()) : QString();
  FSet.UserSize = i("FolderSearchUserSize", 85);
  FSet.OffsetX = i("FolderSearchOffsetX", 0);
  FSet.OffsetY = i("FolderSearchOffsetY", 0);
}

void TFolderSearchForm::ApplyOption(const QString& name, const QVariant& value) {
  // Takes over a single changed option without reading the store again. The name is lowered first,
  // so the literals below must be in lower case.
  const QString key = name.toLower();
  if (key == u"foldersearchmode") FSet.Mode = value.toBool();
  else if (key == u"foldersearchalpha") FSet.Alpha = value.toInt();
  else if (key == u"foldersearchtrans") FSet.Trans = value.toBool();
  else if (key == u"foldersearchnotusemouse") FSet.NotUseMouse = value.toBool();
  else if (key == u"foldersearchfontname") FSet.FontName = value.toString();
  else if (key == u"foldersearchfontsize") FSet.FontSize = value.toInt();
  else if (key == u"foldersearchbold") FSet.Bold = value.toBool();
  else if (key.startsWith(u"foldersearchcolor")) {
    // The prefix is 17 characters long, so "foldersearchcolor3" leaves "3". A missing or
    // unreadable number converts to 0 and is refused by the range test.
    const int n = key.mid(17).toInt();
    if (n < 1 || n > 8) return;
    FSet.Color[n] = std::uint32_t(value.toInt());
  } else
    return;
  // Reached only when a setting was recognised; other names return above without a repaint.
  DrawToImage();
}

void TFolderSearchForm::Process(bool FreeSize, int width, int height, const QString& Folder, const QString& Caption) {
  FFreeSize = FreeSize;
  FSettedFolder = Folder;
  FSettedCaption = Caption;
  readSettings();
  // The stored mode can force the free size, but it cannot turn off one the caller asked for.
  if (FSet.Mode) FFreeSize = true;
  // The option replaces the host's filter when it is set. Upper case is needed because buildFiles
  // looks for patterns such as "*.MKV" in it.
  FAllExt = (FSet.AllExt.isEmpty() ? FHost.MediaFilterText() : FSet.AllExt).toUpper();
  QWidget* main = FHost.MainWindowWidget();
  if (FSet.Embedded && main) {
    // The form becomes a plain child widget of the main window, placed at its top left corner.
    setWindowFlags(Qt::Widget);
    if (!FFreeSize) Panel2->CustomWidth = width, Panel2->CustomHeight = height;
    setParent(main);
    move(0, 0);
    resize(FFreeSize ? 640 : std::max(width, 64), FFreeSize ? 480 : std::max(height, 64));
  } else if (FFreeSize) {
    // Uses the main window's screen, then the primary one, and finally an assumed 1024 by 768 area
    // when there is no screen.
    QScreen* screen = main && main->screen() ? main->screen() : QGuiApplication::primaryScreen();
    const QRect monitor = screen ? screen->geometry() : QRect(0, 0, 1024, 768);
    QSize size(width, height);
    switch (FSet.Size) {
      case 0: size = {640, 480}; break;
      case 1: size = {800, 600}; break;
      case 2: size = {1024, 768}; break;
      case 3: size = monitor.size(); break;
      // A percentage of the monitor: 85 on 1920 by 1080 gives 1632 by 918.
      case 4: size = {monitor.width() * FSet.UserSize / 100, monitor.height() * FSet.UserSize / 100}; break;
      // An unknown size keeps the width and height that were passed in.
      default: break;
    }
    resize(size);
    // Halves with rounding down for negative differences too, when the window is larger than the
    // monitor: -5 gives -3, where plain division gives -2.
    const auto half = [](int d) { return d >= 0 ? d / 2 : -((-d + 1) / 2); };
    move(monitor.left() + half(monitor.width() - size.width()) + FSet.OffsetX,
         monitor.top() + half(monitor.height() - size.height()) + FSet.OffsetY);
  } else {
    Panel2->CustomWidth = width;
    Panel2->CustomHeight = height;
    // The window's width is cut to a multiple of 4, so 1023 becomes 1020, while the panel keeps
    // the exact size asked for. Neither side goes below 64.
    resize(std::max(64, width / 4 * 4), std::max(64, height));
  }
  // Changing a window flag hides the widget, so this has to come before show.
  if (isTouch()) setWindowFlag(Qt::Tool, false);
  Panel2->SetBounds(0, 0, this->width(), this->height());
  // The first show builds the list, so the settings, the filter and the starting folder must be in
  // place by now.
  show();
  // A child widget needs just the focus; a window of its own must also come to the front.
  if (FSet.Embedded) {
    setFocus();
  } else {
    raise();
    activateWindow();
  }
}

void TFolderSearchForm::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  // The panel fills the window.
  Panel2->SetBounds(0, 0, width(), height());
}

void TFolderSearchForm::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  Panel2->SetBounds(0, 0, width(), height());
  // Showing the form again keeps its list and position.
  if (FBuilt) return;
  FBuilt = true;
  FTopIndex = 0;
  BuildList();
  CaptionBar1->SetCaption(windowTitle());  // as the language file has it
  // The playing file is looked for by bare name, without regard to case, and its row is selected.
  // With nothing playing the first row stays selected.
  const QString playing = QFileInfo(FHost.PlayingFileName()).fileName();
  for (int i = 0; i < FItem.size() && !playing.isEmpty(); ++i)
    if (FItem[i].FileName.compare(playing, Qt::CaseInsensitive) == 0) {
      FSelected = i;
      break;
    }
  DrawToImage();
}

// Puts in the two rows that head the lists other than the root menu: the way to the root menu and
// a separator. The key handling counts on the content starting at row 2.
void TFolderSearchForm::addHeader() {
  TFileSearchItem root;
  root.FileName = RootMenuText();
  root.filetype = 3;
  root.Tag = 1;
  FItem.push_back(root);
  TFileSearchItem line;
  line.FileName = QStringLiteral("-");
  line.filetype = 4;
  line.Tag = 2;
  FItem.push_back(line);
}

void TFolderSearchForm::buildFiles(bool subtitles) {
  // The folder handed to Process counts once. It is cleared after use, so later rebuilds stay in
  // the folder the user has moved to.
  QString& pending = subtitles ? FSettedCaption : FSettedFolder;
  if (!pending.isEmpty() && QFileInfo(pending).isDir()) FCurrentDir = QDir(pending).absolutePath();
  pending.clear();
  // Covers both the first use and a folder that has vanished meanwhile.
  if (FCurrentDir.isEmpty() || !QFileInfo(FCurrentDir).isDir()) FCurrentDir = QDir::homePath();
  QVector<TFileSearchItem> list;
  if (!subtitles) {
    // The nameless row of type 0 stands for playing the media files of this folder.
    TFileSearchItem all;
    all.filetype = 0;
    all.Icon = FileIcon(FCurrentDir, false);
    list.push_back(all);
    TStoreKeyBlock key(OpenListKeyPath(), false);
    if (key.Open()) {
      QStringList names;
      SettingsStore->GetValueNames(names);
      // In the open list a value's name is the path and its string data the title.
      for (const QString& name : names) {
        TFileSearchItem e;
        e.FileName = name;
        if (SettingsStore->GetDataType(name) == rdString) e.Title = SettingsStore->ReadString(name);
        // Whatever is not an existing file is treated as a folder, including a path that is gone.
        e.filetype = QFileInfo(name).isFile() ? 2 : 1;
        if (e.filetype == 1) ++FnFolder;
        e.Icon = FileIcon(name, false);
        list.push_back(e);
      }
    }
  }
  BuildSubtitleExtList();
  const QFileInfoList entries = QDir(FCurrentDir).entryInfoList(
      QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDot, QDir::Name | QDir::IgnoreCase);
  for (const QFileInfo& info : entries) {
    TFileSearchItem e;
    e.FileName = info.fileName();
    if (info.isDir()) {
      // The root has no parent to go to.
      if (e.FileName == QStringLiteral("..") && QDir(FCurrentDir).isRoot()) continue;
      e.filetype = 3;
      ++FnFolder;
    } else {
      const QString ext = info.suffix().isEmpty() ? QString() : u'.' + info.suffix();
      // Subtitles look for ".srt" in a list of lower-case extensions, media files for "*.MKV" in
      // the upper-case filter text.
      const bool take = subtitles ? std::find(SubtitleExtList.begin(), SubtitleExtList.end(), ext.toLower()) != SubtitleExtList.end()
                                  : FAllExt.contains(u'*' + ext.toUpper());
      if (!take) continue;
      e.filetype = 4;
      e.size = info.size();
    }
    e.Icon = FileIcon(info.absoluteFilePath(), false);
    list.push_back(e);
  }
  // Mounted volumes stand in for drive letters: the root and the removable ones.
  for (const QStorageInfo& volume : QStorageInfo::mountedVolumes()) {
    const QString root = volume.rootPath();
    // Volumes mounted where desktops mount removable media: /mnt/X, /media/X, /media/USER/X, /run/media/USER/X.
    const QString parent = QFileInfo(root).path();
    // The slashes tell how deep the parent lies: /media/USER has 2 and /run/media/USER has 3, so
    // volumes nested deeper are left out.
    const int depth = int(parent.count(u'/'));
    const bool listed = root == QStringLiteral("/") || parent == QStringLiteral("/mnt") || parent == QStringLiteral("/media") ||
                        (parent.startsWith(QStringLiteral("/media/")) && depth == 2) ||
                        (parent.startsWith(QStringLiteral("/run/media/")) && depth == 3);
    if (!volume.isValid() || !volume.isReady() || !listed) continue;
    TFileSearchItem e;
    // The real path is kept apart, as the displayed name has the label added to it.
    e.Root = root;
    // A volume without a label is told by its size, as a file is.
    const QString label = volume.name().isEmpty() ? SizeText(volume.bytesTotal()) : volume.name();
    e.FileName = root + QStringLiteral(" (") + label + QStringLiteral(") ");
    e.filetype = 5;
    e.Icon = FileIcon(root, false);
    ++FnDrive;
    list.push_back(e);
  }
  // ".." goes first, then the rows by type and within a type by name, which leaves the volumes at
  // the end. With the two header rows in front, ".." lands at row 2.
  std::sort(list.begin(), list.end(), [](const TFileSearchItem& a, const TFileSearchItem& b) {
    const bool ua = a.FileName == QStringLiteral(".."), ub = b.FileName == QStringLiteral("..");
    if (ua != ub) return ua;
    if (a.filetype != b.filetype) return a.filetype < b.filetype;
    return a.FileName.compare(b.FileName, Qt::CaseInsensitive) < 0;
  });
  // Added after sorting, which would otherwise mix the header rows with the files.
  addHeader();
  FItem += list;
}

void TFolderSearchForm::buildMenu() {
  // The host's menus are rebuilt before any of their items is read.
  FHost.RebuildMenus();
  addHeader();
  // Modes 6 to 13 are just entry points: each is turned into its menu, and the form goes on in
  // mode 3, where FSettedMenu tells the place.
  if (FMenuType >= 6 && FMenuType <= 13) {
    FSettedMenu = FHost.ModeMenu(FMenuType);
    FMenuType = 3;
  }
  TMenuItem* main = FHost.MainMenu();
  // A null FSettedMenu stands for the main menu.
  TMenuItem* menu = FSettedMenu ? FSettedMenu : main;
  if (!menu) return;
  // The main menu has nothing above it and so gets no ".." row.
  if (menu != main && menu->Parent()) {
    TFileSearchItem up;
    up.FileName = QStringLiteral("..");
    up.filetype = 3;
    up.MenuItem = menu->Parent();
    FItem.push_back(up);
  }
  bool lastSeparator = false;
  for (int i = 0; i < menu->Count(); ++i) {
    TMenuItem* item = menu->Items(i);
    if (!item->Visible || !item->Enabled) continue;
    const bool separator = item->Caption == QStringLiteral("-");
    // Neighbouring separators merge into one. Hidden and disabled items are passed over before
    // this test, so a group without usable items leaves no double line.
    if (separator && lastSeparator) continue;
    lastSeparator = separator;
    TFileSearchItem e;
    e.FileName = item->Caption;
    e.filetype = item->Count() > 0 ? 3 : 4;
    e.MenuItem = item;
    FItem.push_back(e);
  }
}

void TFolderSearchForm::BuildList() {
  FItem.clear();
  // The counters are raised while the lists are built, so they restart from 0 with the selection
  // and scroll position.
  FTopIndex = FSelected = FnFolder = FnDrive = 0;
  switch (FMenuType) {
    case 0: buildFiles(false); break;
    case 1: buildFiles(true); break;
    case 2:
      for (int n = 1; n <= 17; ++n) {
        TFileSearchItem e;
        e.FileName = RootEntryText(n);
        // Entries up to 13 that are not separators lead to a further list and get the folder type;
        // the remaining ones are actions or lines.
        e.filetype = (n <= 13 && !isRootSeparator(n)) ? 3 : 4;
        e.Tag = n;
        FItem.push_back(e);
      }
      break;
    case 14: {
      addHeader();
      const QStringList albums = FHost.AlbumNames();
      for (int i = 0; i < albums.size(); ++i) {
        TFileSearchItem e;
        e.FileName = albums[i];
        e.filetype = 3;
        e.Tag = i + 1;
        FItem.push_back(e);
      }
      break;
    }
    case 15: {
      addHeader();
      // AlbumItems takes no album name, so the album has to be shown before its items are asked
      // for.
      FHost.ShowAlbum(FSettedPL);
      TFileSearchItem up;
      up.FileName = QStringLiteral("..");
      up.filetype = 3;
      up.Tag = 2;
      FItem.push_back(up);
      const auto items = FHost.AlbumItems();
      for (int i = 0; i < items.size(); ++i) {
        TFileSearchItem e;
        e.FileName = items[i].first;
        e.Title = items[i].second;
        e.filetype = 2;
        e.Icon = FileIcon(e.FileName, false);
        // Tags 1 and 2 belong to the rows above, so the first item gets 3. OpenSelected takes the
        // 3 off again to find the playlist row.
        e.Tag = i + 3;
        FItem.push_back(e);
      }
      break;
    }
    default: buildMenu(); break;
  }
}

// Merely marks the panel for repainting; the drawing is done in its OnPaint handler.
void TFolderSearchForm::DrawToImage() { Panel2->Invalidate(); }

void TFolderSearchForm::selectAfterNavigation(const QString& left, bool up) {
  // Going up selects the folder just left: from /video/Films the row "Films" is chosen in /video.
  // The name arrives in upper case, and so the rows are compared in upper case.
  if (up) {
    for (int i = 0; i < FItem.size(); ++i)
      if (FItem[i].FileName.toUpper() == left) {
        FSelected = i;
        return;
      }
  }
  // Otherwise ".." is selected if the list has one, and BuildList's first row if not.
  if (FItem.size() > 2 && FItem[2].FileName == QStringLiteral("..")) FSelected = 2;
}

void TFolderSearchForm::enterFolder(const QString& folder, bool up) {
  // Must be read before FCurrentDir changes.
  const QString left = QFileInfo(FCurrentDir).fileName().toUpper();
  // Volumes, stored folders and link targets come as absolute paths, subfolders as bare names. For
  // "..", /video/Films/.. is cleaned to /video.
  const QString target = QDir::isAbsolutePath(folder) ? folder : QDir(FCurrentDir).absoluteFilePath(folder);
  // A target that is no folder leaves the place unchanged, and the current folder is listed
  // afresh.
  if (QFileInfo(target).isDir()) FCurrentDir = QDir::cleanPath(target);
  BuildList();
  selectAfterNavigation(left, up);
  DrawToImage();
}

void TFolderSearchForm::openFile(const QString& path) {
  // In subtitle mode the file is loaded as a subtitle and the playlist is left alone.
  if (FMenuType == 1) {
    FHost.ReloadSubtitle(path);
    FHost.SetOpenDialogFileName(path);
    close();
    return;
  }
  FHost.ClearDefaultAlbum();
  TMyWideStrings list;
  list.Add(path);
  // The chosen file may bring others from its folder along, so the sort comes after this and
  // covers them too.
  if (OpenWithFileMode > 0) AddFolderFiles(list, OpenWithFileMode != 2);
  list.SortFileList(0);
  for (int i = 0; i < list.GetCount(); ++i) FHost.AppendToPlayList(list.Get(i));
  FHost.SetOpenDialogFileName(path);
  close();
  // close only schedules the deletion for the event loop, so the members can still be used here.
  FHost.PostOpenDialogFile();
}

void TFolderSearchForm::OpenSelected() {
  if (FSelected < 0 || FSelected >= FItem.size()) return;
  // A copy, because BuildList and closeEvent clear FItem while the row is still needed.
  const TFileSearchItem e = FItem[FSelected];
  if (e.CarriesMenu()) {
    FSettedMenu = nullptr;
    // Separators leave before the tags are tested: the header's line has Tag 2, the same as the
    // ".." row of an album, and would be taken for it.
    if (isSeparator(e)) return;
    if (FMenuType != 2 && e.Tag == 1 && !e.MenuItem) {
      FMenuType = 2;
    } else if (FMenuType == 14) {
      FMenuType = 15;
      FSettedPL = e.FileName;
    } else if (FMenuType == 15) {
      if (e.Tag == 2) {
        FMenuType = 14;
      } else {
        FHost.PlayPlayListRow(int(e.Tag) - 3);
        return;
      }
    } else if (FMenuType == 2) {
      if (e.Tag == 16) {
        FHost.PostSkinCommand(5);
        return;
      }
      if (e.Tag == 17) {
        FHost.ShutDown();
        return;
      }
      // Entries without a mode do nothing; the test on Tag also keeps the index inside the table.
      if (e.Tag < 1 || e.Tag > 17 || kRootModes[e.Tag - 1] < 0) return;
      FMenuType = kRootModes[e.Tag - 1];
    } else if (e.MenuItem) {
      if (e.MenuItem->Count() > 0 || e.FileName == QStringLiteral("..")) {
        // The main menu is stored as null, the form in which buildMenu expects it.
        FSettedMenu = e.MenuItem == FHost.MainMenu() ? nullptr : e.MenuItem;
        FMenuType = 3;
      } else {
        TMenuItem* item = e.MenuItem;
        // Decided from the item's place in the menus before the click is posted.
        const bool stay = keepsBrowserOpen(item, FHost);
        FHost.PostMenuClick(item);
        if (!stay) close();
        return;
      }
    }
    // The branches that changed just the mode or the menu meet here to build the new list.
    BuildList();
    DrawToImage();
    return;
  }
  switch (e.filetype) {
    case 0: {
      FHost.SetOpenDialogFileName(QString());
      FHost.ClearDefaultAlbum();
      QString first;
      // Takes the media files of the current folder in the order shown, without its subfolders or
      // the stored entries. If there are none, the window stays open.
      for (const TFileSearchItem& f : FItem)
        if (f.filetype == 4 && !f.CarriesMenu()) {
          const QString path = joinPath(FCurrentDir, f.FileName);
          FHost.AppendToPlayList(path);
          if (first.isEmpty()) first = path;
        }
      FHost.SetOpenDialogFileName(first);
      if (!first.isEmpty()) {
        FHost.PostOpenDialogFile();
        close();
      }
      return;
    }
    // Entries of this type already carry their full path.
    case 2: openFile(e.FileName); return;
    case 4: {
      const QString path = joinPath(FCurrentDir, e.FileName);
      QString target;
      // A link to a folder is entered like a folder; any other link goes on as an ordinary file.
      if (path.endsWith(QStringLiteral(".lnk"), Qt::CaseInsensitive) && ResolveShellLink(path, target) && QFileInfo(target).isDir()) {
        enterFolder(target, false);
        return;
      }
      openFile(path);
      return;
    }
    // The path comes from Root, since FileName also holds the volume's label.
    case 5: enterFolder(e.Root, false); return;
    default: enterFolder(e.FileName, e.FileName == QStringLiteral("..")); return;
  }
}

void TFolderSearchForm::scrollBy(int rows) {
  // Stops at both ends; an empty list gives 0.
  FSelected = std::clamp(FSelected + rows, 0, std::max(0, int(FItem.size()) - 1));
  DrawToImage();
}

void TFolderSearchForm::FormKeyDown(WORD& Key, unsigned) {
  const int n = int(FItem.size());
  if (n == 0) return;
  const auto step = [&](int dir) {
    int i = FSelected;
    // Wraps round at the ends and passes over separators. The count of tries stops the search
    // after one full round if nothing else is found.
    for (int tries = 0; tries < n; ++tries) {
      i += dir;
      if (i < 0) i = n - 1;
      if (i >= n) i = 0;
      if (!isSeparator(FItem[i])) break;
    }
    FSelected = i;
  };
  const bool upAtTwo = n > 2 && FItem[2].FileName == QStringLiteral("..");
  switch (Key) {
    case VK_UP: step(-1); break;
    case VK_DOWN: step(1); break;
    case VK_LEFT:
    case VK_HOME: FSelected = upAtTwo ? 2 : 0; break;
    case VK_RIGHT:
    case VK_END: FSelected = n - 1; break;
    // A page is the drawing height less the 40 pixels above the rows, divided by the row height:
    // 552 high with rows of 32 gives 16. The lower limit of 1 prevents a division by zero.
    case VK_PRIOR: FSelected -= (Panel2->WorkBmp().Height() - 40) / std::max(1, FItemHeight); break;
    case VK_NEXT: FSelected += (Panel2->WorkBmp().Height() - 40) / std::max(1, FItemHeight); break;
    case VK_BACK:
      if (upAtTwo) {
        FSelected = 2;
        OpenSelected();
      }
      // OpenSelected has already asked for the repaint.
      return;
    case VK_ESCAPE: close(); return;
    default: return;
  }
  if (QWidget* focus = focusWidget()) focus->clearFocus();
  DrawToImage();
}

void TFolderSearchForm::keyPressEvent(QKeyEvent* event) {
  // The low byte holds the key code; the modifiers above it are dropped.
  WORD key = WORD(ShortCutOfKeyEvent(*event) & 0xFF);
  if (key == VK_RETURN) return;  // opened on release
  // QDialog's own key handling is not called, so Escape and Return act only as defined here.
  FormKeyDown(key, 0);
}

void TFolderSearchForm::keyReleaseEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    // The open runs from the queue, after the key has gone.
    QMetaObject::invokeMethod(this, [this] { OpenSelected(); }, Qt::QueuedConnection);
    return;
  }
  QDialog::keyReleaseEvent(event);
}

void TFolderSearchForm::Wheel(bool down) {
  // Selection and top row move together by two, so the selected row keeps its place on the screen.
  FSelected += down ? 2 : -2;
  FTopIndex += down ? 2 : -2;
  DrawToImage();
}

void TFolderSearchForm::wheelEvent(QWheelEvent* event) {
  if (event->angleDelta().y() != 0) Wheel(event->angleDelta().y() < 0);
}

QPoint TFolderSearchForm::panelPoint(QPoint p) const {
  // Scales from the panel's size on screen to its drawing size: with 800 on screen and 400 drawn,
  // x = 200 becomes 100. A custom size of 0 means that nothing is scaled.
  if (Panel2->CustomWidth == 0 || Panel2->CustomHeight == 0 || Panel2->Width() <= 0 || Panel2->Height() <= 0) return p;
  return {p.x() * Panel2->CustomWidth / Panel2->Width(), p.y() * Panel2->CustomHeight / Panel2->Height()};
}

void TFolderSearchForm::PanelMouseMove(int x, int y) {
  // On touch skins a movement ends the scrolling that a held press began.
  if (isTouch()) {
    Timer_List_Up.stop();
    Timer_List_Down.stop();
  }
  if (FSet.NotUseMouse) return;
  // Stopped on each move and started again below only while the pointer is over an arrow, which
  // ends the repetition once it leaves.
  Timer1.stop();
  FScrollDown = 0;
  const int W = Panel2->WorkBmp().Width(), H = Panel2->WorkBmp().Height();
  if (y < 40 || y > H - 30 || FItem.isEmpty()) return;
  const int old = FSelected;
  if (x <= W - 30) {
    // The rows start at 40 pixels: y = 100 with rows of 20 and top row 5 gives 60 / 20 + 5 = 8.
    FSelected = (y - 40) / std::max(1, FItemHeight) + FTopIndex;
  } else if (y <= 52) {
    --FSelected;
    FScrollDown = 1;
    Timer1.start();
  } else if (y > H - 45) {
    ++FSelected;
    FScrollDown = 2;
    Timer1.start();
  } else {
    // Maps the track onto the whole list: with 101 rows and a height of 552, y = 275 gives 235 *
    // 100 / 470 = 50.
    FSelected = (y - 40) * (int(FItem.size()) - 1) / std::max(1, H - 82);
  }
  if (old != FSelected || FScrollDown) DrawToImage();
}

void TFolderSearchForm::PanelMouseDown(int x, int y) {
  if (FSet.NotUseMouse) return;
  const int W = Panel2->WorkBmp().Width(), H = Panel2->WorkBmp().Height();
  if (isTouch()) {
    // On touch skins the top and bottom edges scroll: one step at once, then more from the timer
    // until release or movement.
    if (y < 40) {
      scrollBy(-1);
      Timer_List_Up.start();
      return;
    }
    if (y > H - 20) {
      scrollBy(1);
      Timer_List_Down.start();
      return;
    }
  }
  FMouseDown = true;
  // A press above or below the rows leaves -1, which OpenSelected ignores, so the former selection
  // is not opened by mistake.
  FSelected = -1;
  PanelMouseMove(x, y);
  DrawToImage();
  // Lets the pressed state be painted before the short wait below, which would otherwise hold the
  // repaint back.
  QCoreApplication::processEvents();
  if (y > 39 && x < W - 30) {
    QThread::msleep(100);
    FMouseDown = false;
    OpenSelected();
  }
}

void TFolderSearchForm::PanelMouseUp() {
  Timer1.stop();
  Timer_List_Up.stop();
  Timer_List_Down.stop();
  FScrollDown = 0;
  FMouseDown = false;
  // The press may already have closed the form, which clears the pointer; no repaint is asked for
  // then.
  if (FolderSearchForm == this) DrawToImage();
}

void TFolderSearchForm::closeEvent(QCloseEvent* event) {
  {
    TOptionAreaKey key;
    if (key.Open(true)) {
      key.WriteInteger(QStringLiteral("FolderSearchLeft"), x());
      key.WriteInteger(QStringLiteral("FolderSearchTop"), y());
    }
  }
  // The form lives on until the event loop deletes it, so the timers are stopped to keep them from
  // scrolling a closed list.
  Timer1.stop();
  Timer_List_Up.stop();
  Timer_List_Down.stop();
  FHost.SetVideoOverlay(nullptr, 0, -1);
  // An open still waiting in the queue finds no row and does nothing.
  FItem.clear();
  if (FolderSearchForm == this) FolderSearchForm = nullptr;
  QDialog::closeEvent(event);
}
