#pragma once
// The online subtitle search window: the board search (its results loaded, saved or opened in
// the browser), ten search-address templates opened in the browser, and the translation of a
// subtitle file by the translation service; and the choice of a member of a downloaded archive.
#include <QPointer>
#include <atomic>
#include <memory>
#include <thread>
#include "platform/vcl/ModalDialog.h"
#include "subtitles/online/ZSubtitle.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QTimer;
class QTreeWidget;

class TCaptionSearchForm;

// The board search on a thread of its own; its rows reach the window on the window's thread.
// The window waits for it when it goes, so it never outlives the window.
class TCaptionInsertThread {
 public:
  TCaptionInsertThread(const QString& kw, TCaptionSearchForm* AForm);
  ~TCaptionInsertThread();
  void Terminate() { FStop = true; }
  void WaitFor();
  bool Finished() const { return FFinished; }

 private:
  std::atomic<bool> FStop{false}, FFinished{false};
  std::thread FThread;
};

class TCompressedSubListForm : public TModalDialog<TCompressedSubListForm> {
 public:
  explicit TCompressedSubListForm(QWidget* owner);
  QListWidget* ListBox1;
  QPushButton *Button1, *Button2;
};

class TCaptionSearchForm : public TModalDialog<TCaptionSearchForm> {
 public:
  explicit TCaptionSearchForm(QWidget* owner);
  ~TCaptionSearchForm() override;

  // Page 1.
  void StartBoardSearch(const QString& keyword);
  void AddResultRow(const QString& caption, const QString& link);
  void ResultRowSelected();
  void OpenSelected();
  void SaveSelected(bool thenClose);
  void OpenBoardInBrowser();
  // Page 2: the template of edit n (3 to 12).
  void OpenTemplate(int n);
  // Page 3.
  void ChooseSourceFile();
  void StartTranslation();
  void TranslationTick();
  void CheckTranslation();
  void DownloadTranslation();
  void AddMessage(const QString& line);
  void SetTranslationIdle(bool idle);

  int FFormShowTabSheetIndex = 0;
  QTabWidget* PageControl1;
  QLineEdit *TntEdit1, *TntEdit2;
  QLineEdit* TemplateEdits[10];  // TntEdit3 .. TntEdit12
  QPushButton *TntButton1, *Button1, *TntButton2, *Button2, *CloseButton;
  QTreeWidget* TntListView1;
  QLabel* TntLabel13;
  QRadioButton* ModeButtons[3];
  QCheckBox* TntCheckBox1;
  QLineEdit* SFT_Edit_SubtitleFileSearch;
  QPushButton *SFT_Button_SubtitleFile, *SFT_Button_Upload, *SFT_Button_CheckProcessing, *SFT_Button_Download;
  QComboBox *SFT_ComboBox_SLang, *SFT_ComboBox_TLang;
  QPlainTextEdit* Memo_Msg;
  QTimer* Timer_SFT_Check;
  TZSubtitle FZSubtitle;
  std::unique_ptr<TCaptionInsertThread> FThread;

 protected:
  void showEvent(QShowEvent* event) override;
  void done(int result) override;

 private:
  void buildBoardPage(QWidget* page);
  void buildTemplatePage(QWidget* page);
  void buildTranslatePage(QWidget* page);
  QString selectedLink() const;
  bool openArchive(const QString& link, bool rar, bool& extracted);
  bool FShown = false;
  int FTicks = 0;
  QString FTargetCode;
};

// The languages of the translation page: the text shown and the code sent.
struct TTranslationLanguage {
  const char* text;
  const char* code;
};
extern const TTranslationLanguage TranslationLanguages[9];
