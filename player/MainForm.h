#pragma once
// The main window. Its playback side, user-interface side and integration side are built in
// their own files; for now it is an empty window whose operations record what they are given.
#include <QString>
#include <QStringList>
#include <QWidget>
#include "foundation/strings/MyWideStrings.h"

class TMainForm : public QWidget {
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

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void record(const QString& call);
};

extern TMainForm* MainForm;
