#pragma once
// The theatre-mode browser: folders and files, the shortcut list, drives, albums and album
// contents and the main window's menus in one large-type list drawn into a bitmap, driven by the
// arrow keys, the wheel, hovering and clicks. Shown in a window of its own, inside the main
// window, or over the playing picture.
#include <QDialog>
#include <QString>
#include <QTimer>
#include <QVector>
#include <cstdint>
#include "foundation/graphics/FastDIB.h"

class TMenuItem;
class TSkinPanel;
class TCaptionBar;

// What the browser asks of the main window and the playlist window.
class TFolderSearchHost {
 public:
  virtual ~TFolderSearchHost() = default;
  virtual QWidget* MainWindowWidget() = 0;
  virtual QString PlayingFileName() = 0;
  // The media-extension filter ("*.AVI;*.MP4;..."), the skin's name (touch skins).
  virtual QString MediaFilterText() = 0;
  virtual QString CurrentSkinName() const = 0;
  // The main menu with its generated parts brought up to date, and the menus of the shortcut modes
  // (6 audio stream, 7 subtitle language, 8 bookmarks, 9 screen, 10 pan-scan, 11 and 12 the colour
  // controls, 13 play mode).
  virtual TMenuItem* MainMenu() = 0;
  virtual void RebuildMenus() = 0;
  virtual TMenuItem* ModeMenu(int mode) = 0;
  // Runs a menu item later, as its click (the item may be gone by then).
  virtual void PostMenuClick(TMenuItem* item) = 0;
  // The command message with a command id (5: quit).
  virtual void PostSkinCommand(int id) = 0;
  virtual void ShutDown() = 0;
  // The open dialog's file name, and opening it from the start later.
  virtual void SetOpenDialogFileName(const QString& name) = 0;
  virtual void PostOpenDialogFile() = 0;
  virtual void ReloadSubtitle(const QString& file) = 0;
  // The playlist: back to the default album and empty, appending, the albums and their items.
  virtual void ClearDefaultAlbum() = 0;
  virtual void AppendToPlayList(const QString& file) = 0;
  virtual QStringList AlbumNames() = 0;
  // Saves the shown album and loads that one; its items (file, title).
  virtual void ShowAlbum(const QString& name) = 0;
  virtual QVector<QPair<QString, QString>> AlbumItems() = 0;
  virtual void PlayPlayListRow(int row) = 0;
  // The video transform's overlay: whether one exists, and the picture over the video (nullptr clears).
  virtual bool HasVideoTransform() = 0;
  virtual void SetVideoOverlay(const TFastDIB* dib, int alpha, std::int64_t transparent) = 0;
};

struct TFileSearchItem {
  QString Title;
  QString FileName;
  std::int64_t size = 0;
  // 0 play all, 1 shortcut folder, 2 shortcut file or album item, 3 folder or sub-menu,
  // 4 file, leaf item or separator, 5 drive.
  std::int32_t filetype = 0;
  QImage Icon;
  // A menu item of the menu modes, or a tag below 1000 (0 for file-system entries).
  TMenuItem* MenuItem = nullptr;
  std::intptr_t Tag = 0;
  // A drive's folder (its name carries the label too).
  QString Root;
  bool CarriesMenu() const { return MenuItem != nullptr || Tag != 0; }
};

class TFolderSearchForm : public QDialog {
 public:
  TFolderSearchForm(QWidget* owner, TFolderSearchHost& host);
  ~TFolderSearchForm() override;

  // Reads the settings and shows the browser: a free window (or one embedded in the main window),
  // or the carrier of an overlay of width x height over the video.
  void Process(bool FreeSize, int width, int height, const QString& Folder, const QString& Caption);
  void DrawToImage();
  void FormKeyDown(WORD& Key, unsigned Shift);

  int FMenuType = 0;
  TMenuItem* FSettedMenu = nullptr;
  QString FSettedPL;
  // Tests and the painter read the list and its state.
  const QVector<TFileSearchItem>& Items() const { return FItem; }
  int Selected() const { return FSelected; }
  int TopIndex() const { return FTopIndex; }
  int ItemHeight() const { return FItemHeight; }
  const QString& CurrentDir() const { return FCurrentDir; }
  TSkinPanel* Panel() const { return Panel2; }
  // The list is rebuilt for the current mode (and pending start folder).
  void BuildList();
  void OpenSelected();
  void SetSelected(int index) { FSelected = index; }
  // Mouse input in the panel's (bitmap) coordinates.
  void PanelMouseMove(int x, int y);
  void PanelMouseDown(int x, int y);
  void PanelMouseUp();
  void Wheel(bool down);
  // An options page's change shown at once: "FolderSearchMode", "FolderSearchAlpha",
  // "FolderSearchTrans", "FolderSearchNotuseMouse", the font's name, size and boldness and
  // "FolderSearchColor1" ... "FolderSearchColor8"; the rest waits for the next opening.
  void ApplyOption(const QString& name, const QVariant& value);
  // Sizes shown beside the files.
  static QString SizeText(std::int64_t bytes);
  // The root list's text of entry n (1-based), and the root-menu entry heading the other lists,
  // as the language in use has them.
  static QString RootEntryText(int n);
  static QString RootMenuText();
  // The texts the picture shows: the header's title, an entry's row and the footer (the counts
  // " Folders: %d, Files: %d, Drives: %d" in the file modes).
  QString TitleText() const;
  static QString RowText(const TFileSearchItem& e);
  QString SummaryText() const;

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  struct TSettings {
    bool Mode = false, Embedded = false, Bold = true, Trans = false, NotUseMouse = false;
    int Alpha = 200, FontSize = 20, Size = 0, UserSize = 85, OffsetX = 0, OffsetY = 0;
    std::uint32_t Color[9] = {};
    QString FontName, AllExt;
  };
  void readSettings();
  void Panel2Paint(TFastDIB& dib);
  void addHeader();
  void buildFiles(bool subtitles);
  void buildMenu();
  void enterFolder(const QString& folder, bool up);
  void openFile(const QString& path);
  void selectAfterNavigation(const QString& left, bool up);
  void scrollBy(int rows);
  QPoint panelPoint(QPoint widgetPoint) const;
  bool isTouch() const;

  TFolderSearchHost& FHost;
  TSkinPanel* Panel2;
  TCaptionBar* CaptionBar1;
  QTimer Timer1, Timer_List_Up, Timer_List_Down;
  QVector<TFileSearchItem> FItem;
  QString FCurrentDir;
  int FTopIndex = 0, FSelected = 0, FItemHeight = 16, FScrollDown = 0, FnFolder = 0, FnDrive = 0;
  bool FMouseDown = false;
  QString FSettedFolder, FSettedCaption;
  bool FFreeSize = false;
  int myTouchFontSizePlus = 25;
  TSettings FSet;
  QString FAllExt;
  bool FBuilt = false;
};

// The one browser of the program, while it is open.
extern TFolderSearchForm* FolderSearchForm;
