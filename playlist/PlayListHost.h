#pragma once
// What the playlist needs of the main window: opening media, the play modes, the playing media,
// the page-script bridge and the playlist file parser. The main window implements it; tools and
// tests use the headless host.
#include <QByteArray>
#include <QPoint>
#include <QString>
#include <QStringList>
#include <atomic>
#include <cstdint>
#include <functional>

class TMemIniFile;
class TWinControl;

class TPlayListHost {
 public:
  virtual ~TPlayListHost() = default;
  // True when the medium opened, or while its open is still under way; then gets the open's
  // result once it is over. An open that waits for another and is replaced by a later one ends
  // without its follow-up.
  virtual bool OpenMovie(const QString& source, std::int64_t pp, bool isloadsami, bool ForceSeamless,
                         std::function<void(bool)> then = {}) = 0;
  // FCurrentMediaFile: empty when nothing is open.
  virtual QString CurrentMediaFile() const = 0;
  // The file an open that waits for the current one will play (empty when none): the next and
  // previous steps go on from it.
  virtual QString PendingOpenFile() const { return {}; }
  // The part files of a multi-part AVI and the files of seamless playback, each list only when
  // it holds more than one file.
  virtual QStringList MediaPartFiles() const = 0;
  // 0 next, 1 previous, 2 random, 3 repeat one, 4 and 5 idle pictures.
  virtual int GetPlayNextMode() const = 0;
  // 1 repeats the list.
  virtual int GetCompOperation() const = 0;
  virtual bool IsPlayPauseMedia() const = 0;
  virtual void SetMediaControl(int state) = 0;
  virtual void SeekPos(std::int64_t xPos, bool IsAbs, int Direction) = 0;
  virtual bool BkgndWebScriptCall(const QString& script) = 0;
  // Without a title template: artist, " - ", title and "(album)", each only when present.
  virtual QString MakeAudioTitle(const QString& Tag, const QString& FileName, const QString& Title, const QString& Artist,
                                 const QString& Album, const QString& TrNum, const QString& Track, const QString& Year,
                                 const QString& Comment, const QString& Genre, int BitRate, int Channel);
  // The application title, the main window's caption and the tray hint.
  virtual void ShowMediaTitle(const QString& title) = 0;
  virtual void RepaintVideoPanel() = 0;
  virtual bool ParserPlayList(int& index, QString& s, QString& OldFileName, const QString& ext) = 0;
  // "*.AVI;*.MKV;..." of every enabled media type group.
  virtual QString GetAllExt() const = 0;

  // The window's side; without a main window nothing of it exists.
  virtual class QWidget* MainWindowWidget() { return nullptr; }
  virtual class TStickyWindow* MainStickyWindow() { return nullptr; }
  // Drops come through the drop target that understands addresses and archives.
  virtual bool AdvancedDragDrop() const { return false; }
  // The skin shown now and its files; an empty answer when the skin lacks the file.
  virtual QString CurrentSkinName() const { return {}; }
  virtual bool LoadWindowSkinBitmap(const QString& skin, const QString& name, class TFastDIB& dib);
  virtual QByteArray SkinFile(const QString& skin, const QString& name);
  // The layout's typed sections (panels, buttons, sliders ...) made into the window below root,
  // replacing those it had; and their removal.
  virtual void LoadSkinElements(class QWidget*, TWinControl*, const QString&, TMemIniFile&, const QString&) {}
  virtual void ReleaseSkinElements(class QWidget*) {}
  // The main window's pop-up skin panels close.
  virtual void ResetPopupPanel() {}
  // The open medium is torn down (before its file is deleted).
  virtual void ClearInterface() {}
  virtual void LocalTextEffect(const QString& text) { Q_UNUSED(text); }
  // The open dialog; the chosen files, none when cancelled.
  virtual QStringList SelectMovieFiles(const QString& initialFile);
  // Around every modal dialog the window shows.
  virtual void BeforeModal() {}
  virtual void AfterModal() {}
  // The shortcut of the main window's playlist menu item clicks it; true when it was that one.
  virtual bool ClickPlayListMenuShortcut(int key, Qt::KeyboardModifiers modifiers) {
    Q_UNUSED(key);
    Q_UNUSED(modifiers);
    return false;
  }
  virtual void RequestMenuRefresh() {}
  // The list's number of entries changed.
  virtual void PlayListCountChanged() {}
  // The language file applied to a window the playlist shows.
  virtual void LoadLanguage(class QObject* form) { Q_UNUSED(form); }
  // Shows or hides the main window ("메인화면 보이기/감추기"); a hidden main window whose tray
  // icon is off comes back when the playlist closes.
  virtual void ToggleMainWindow() {}
  virtual void ShowMainWindowOnListClose() {}
  // The sort submenu of the main menu pops up at a point.
  virtual void PopupSortMenu(QPoint screenPoint) { Q_UNUSED(screenPoint); }
  // The file information window for a row (0-based), or closes the one shown.
  virtual void ToggleFileInfo(int row) { Q_UNUSED(row); }
  // The Winamp plug-in's file box; false when no plug-in takes the file.
  virtual bool WinampInfoBox(const QString& file) {
    Q_UNUSED(file);
    return false;
  }
  // The subtitle extensions ("SMI", "SRT", ...), for deleting a video with its subtitles.
  virtual QStringList SubtitleExtensions() const;
};

// A main window without windows: opens are recorded (and succeed), modes and the playing file
// are fields, the parser is whatever is plugged in.
class THeadlessPlayListHost : public TPlayListHost {
 public:
  bool OpenMovie(const QString& source, std::int64_t pp, bool isloadsami, bool ForceSeamless,
                 std::function<void(bool)> then = {}) override;
  QString CurrentMediaFile() const override { return FCurrentMediaFile; }
  QStringList MediaPartFiles() const override { return FPartFiles; }
  int GetPlayNextMode() const override { return FPlayNextMode; }
  int GetCompOperation() const override { return FCompOperation; }
  bool IsPlayPauseMedia() const override { return FPlaying; }
  void SetMediaControl(int state) override { Calls << QStringLiteral("SetMediaControl %1").arg(state); }
  void SeekPos(std::int64_t xPos, bool IsAbs, int Direction) override;
  bool BkgndWebScriptCall(const QString& script) override {
    Scripts << script;
    return true;
  }
  void ShowMediaTitle(const QString& title) override { Titles << title; }
  void RepaintVideoPanel() override { ++VideoRepaints; }
  bool ParserPlayList(int& index, QString& s, QString& OldFileName, const QString& ext) override {
    return Parser && Parser(index, s, OldFileName, ext);
  }
  QString GetAllExt() const override;

  QString FCurrentMediaFile;
  QStringList FPartFiles;
  int FPlayNextMode = 0;
  int FCompOperation = 0;
  bool FPlaying = false;
  bool FOpenResult = true;
  std::function<bool(int&, QString&, QString&, const QString&)> Parser;
  QStringList Opened, Calls, Scripts, Titles;
  int VideoRepaints = 0;
};

// Page notices about the playlist are allowed (adders of many files clear it meanwhile).
extern std::atomic<bool> PlayListNotifyEnabled;
// The page-script bridge is up: every page notice needs it.
extern std::atomic<bool> WebNotifyEnabled;

// The media extension masks of the enabled type groups, as the main window gives them.
QString MediaExtensionMasks();
