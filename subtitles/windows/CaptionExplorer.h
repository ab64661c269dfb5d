#pragma once
// The subtitle explorer: the entries of one subtitle model, one tab per model and per language
// class (with a combined tab of all classes by time), seeking to an entry, re-timing entries or
// the global offset, A-B repeat over entries, copying, reordering models and classes, and the
// editor panel below the list that edits one entry as SAMI text.
#include <QPointer>
#include <QWidget>
#include <cstdint>
#include <vector>
#include "subtitles/SmiAnalysis.h"

class QFontComboBox;
class QPainter;
class QFrame;
class QHeaderView;
class QLabel;
class QMenu;
class QPlainTextEdit;
class QSpinBox;
class QComboBox;
class QSplitter;
class QTabBar;
class QTimer;
class QToolButton;
class TVirtualListBox;
class TStickyWindow;

// The explorer's own message: apply the editor (LParam 1 also rebuilds the class tabs).
constexpr unsigned WmApplyCaptionEdit = 0x400 + 10;

class TCaptionExplorerForm : public QWidget {
  Q_OBJECT

 public:
  explicit TCaptionExplorerForm(QWidget* owner);
  ~TCaptionExplorerForm() override;

  // What the main window calls.
  void SmiToList(int index);
  void UpdateSmi(bool UpdateTab);
  // Shows that model tab and rebuilds its view.
  void SelectModelTab(int index);
  void PrintSyncPrint();
  void ApplySync(int sync);
  bool IsFocusedEdit() const;
  int GetCaptionIndex() const;
  // The main window's message $88D (1, 6): follow the entries the player shows.
  void FollowPlayingEntries();

  // Row mapping: class and entry of row r of class tab t; false when the row names no entry.
  bool MapRow(int tab, int row, int& cls, int& entry) const;
  bool MapRow(int row, int& cls, int& entry) const;
  // The start of a row's entry without offsets; 0 for a row without one.
  std::int32_t RowTime(int row) const;
  QString RowText(int row) const;
  int RowCount() const;
  // The status line.
  QString StatusText() const;

  // The buttons' and menu items' actions.
  void GoToPlayingEntry();   // "G"
  void SeekToItem();         // double click, Enter
  void ResetSync();          // "R"
  void SyncToSelection();    // "S"
  void ShiftSync(int tag);   // "[" 3, "]" 4
  void SetRepeatStart();     // "A"
  void SetRepeatEnd();       // "B"
  void RepeatSelection();    // "ON", "/" and the menu item
  void ShowSyncDialog(bool selected);  // "TS", "SS"
  void CopySelection();
  void GoToSelectionStart();
  void GoToSelectionEnd();
  void CaptionClassTabChange();
  // Reordering by drag and drop: the model tab from to to, the class tab from to to.
  void MoveModelTab(int from, int to);
  void MoveClassTab(int from, int to);
  void FinishTabMove();

  // The editor panel (its own file).
  void ListBox1Click();
  void ApplyEdit(bool rebuildTabs);
  void ClassChosen();
  void NewClass();
  void AddAtPlayingTime();
  void InsertAfter();
  void DeleteEntry();
  void TogglePause();
  void StartTimeEdited();
  void ShowEditor(bool on);

  // Controls, named as the language files name them.
  QTabBar* CaptionListTab;
  QTabBar* CaptionClassTab;
  QHeaderView* HeaderControl1;
  TVirtualListBox* ListBox1;
  QLabel* StatusBar1;
  QWidget *Panel1, *Panel5, *Panel6;
  QSplitter* Splitter1;
  QToolButton *FlatSpeedButton1, *FlatSpeedButton2, *FlatSpeedButton3, *FlatSpeedButton4, *FlatSpeedButton5,
      *FlatSpeedButton6, *FlatSpeedButton7, *FlatSpeedButton8, *FlatSpeedButton9, *FlatSpeedButton10,
      *FlatSpeedButton11, *FlatSpeedButton12, *FlatSpeedButton13, *FlatSpeedButton14, *FlatSpeedButton15,
      *FlatSpeedButton16, *FlatSpeedButton17, *FlatSpeedButton18, *FlatSpeedButton19, *FlatSpeedButton20,
      *FlatSpeedButton21, *FlatSpeedButton22, *FlatSpeedButton23;
  QFrame *Panel2, *Panel3, *Panel4;
  QFontComboBox* FontComboBox1;
  QSpinBox *SpinEdit1, *SpinEdit8, *SpinEdit2;
  QComboBox* TntComboBox1;
  QPlainTextEdit* Memo1;
  QLabel* TntLabel2;
  QMenu* CaptionPopupMenu;
  QTimer* Timer1;

  // The swatches' colours ($00BBGGRR): list background, text, the playing entry.
  std::int32_t FBackColor = 0, FTextColor = 0xFFFFFF, FPlayColor = 255;

  std::vector<std::uint32_t> FTotalList;
  int FCurrSMI = 0, FCurrIndex = 0;
  TSmiArrayOfInt FCurrentIndex;
  // Reentrancy guards: set while code fills the memo, the start box and the class tabs.
  int MemoTag = 0, SpinTag = 0, ClassTabTag = 0;

 public slots:
  void HeaderControl1Resize();

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  TSmiAnalysis* model() const;
  void buildControls();
  void layoutControls();
  void readSettings();
  void writeSettings();
  void keepOnWorkArea();
  void refreshCurrentIndex();
  void drawItem(QPainter& canvas, int row, const QRect& rect, bool selected);
  void repaintList();
  void applyFont();
  void chooseColour(QFrame* swatch);
  void rebuildView(bool rebuildTabs, int keepClassTab);
  void updateListHint(QPoint at);
  void updateModelTabHint(QPoint at);
  std::int32_t rowPlayTime(int row) const;  // with the global and seamless offsets
  QString modelTabName(const TSmiAnalysis* m) const;
  bool hasCombinedView() const { return !FTotalList.empty(); }
  // The class a class tab shows (the combined tab, when there is one, shows none: -1), and the
  // rows it has.
  int classOfTab(int tab) const { return hasCombinedView() ? tab - 1 : tab; }
  int tabRowCount(int tab) const;
  // The class tabs less the combined one.
  int shownClassTabs() const;
  // Steps a to c of applying an edit: a class made when there is none, the subtitle named; the
  // model when the edit can go on (rebuild: the class tabs must be rebuilt).
  TSmiAnalysis* prepareEdit(bool& rebuild);
  TStickyWindow* FSticky = nullptr;
  QTabBar* FPendingMove = nullptr;
  int FPendingTab = -1;
  bool FTabDragging = false;
  int FEditHeight = 150;
  bool FSettingsRead = false;
};

extern QPointer<TCaptionExplorerForm> CaptionExplorerForm;

// "%s%.2d:%.2d:%.2d" of ms / 1000: a sign for negative values, hours not reduced modulo 24.
QString ExplorerTimeText(std::int64_t ms);
