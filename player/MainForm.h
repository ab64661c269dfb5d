#pragma once
// The main window. Its playback side, user-interface side and integration side are built in
// their own files; for now it is an empty window whose operations record what they are given.
#include <QString>
#include <QStringList>
#include <QWidget>
#include "foundation/options/OptionWindows.h"
#include "foundation/strings/MyWideStrings.h"

// Its option fields (TMainFormState) are lent to the option table while it exists.
class TMainForm : public QWidget, public TMainFormState {
 public:
  explicit TMainForm(QWidget* parent = nullptr);
  ~TMainForm() override;

  // Playback side.
  void PlayFileList(TMyWideStrings& list, const QString& fileToPlay);
  static bool IsCaptionFile(const QString& path);
  // User-interface side.
  void SingleInstance();
  bool ReOpenSubtitle(const QString& fileName, QStringList* list, int kk, int smi_time, bool reload, bool update_his);
  static int SetZuvIeEmulationValue();
  // Integration side.
  void MinToTrayProc();

  // What the operations that are not built yet were asked to do, one line per call.
  QStringList ReceivedCalls;
  void RecordCall(const QString& call) { record(call); }

  // The language file named by the interface options at creation ("*0": none).
  QString FLanguageIniName;
  // What the open and folder dialogs start from.
  QString FOpenDialogFileName, FBrowseFolderName;
  bool FWebSearchChecked = false;

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void record(const QString& call);
  bool FShownOnce = false;
  bool FStateSaved = false;
};

extern TMainForm* MainForm;
