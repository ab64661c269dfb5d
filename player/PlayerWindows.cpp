#include "player/PlayerWindows.h"
#include <QFileInfo>
#include <QMetaObject>
#include "foundation/options/FolderFiles.h"
#include "foundation/startup/Application.h"
#include "pipeline/diagnostics/FileInfo.h"
#include "platform/vcl/Cursors.h"
#include "platform/vcl/FontSubstitutes.h"
#include "platform/vcl/KeyState.h"

TPlayerWindows::~TPlayerWindows() {
  SetCaptionFileTest(nullptr);
  if (OptionWindows() == &FOptionWindows) SetOptionWindows(nullptr);
  delete PlayListForm;
  delete MainForm;
  UnregisterProgramCursors();
  FApplication.reset();
}

void TPlayerWindows::InitialiseApplication(int& argc, char** argv) {
  if (!QApplication::instance()) FApplication = std::make_unique<QApplication>(argc, argv);
  InstallQtKeyStateSource();
  InstallFontSubstitutes();
  // Cursors need the application.
  RegisterProgramCursors();
}

void TPlayerWindows::SetApplicationTitle(const QString& title) {
  // Only the main window takes it: as the application's display name, the X11 platform would add
  // " — title" to the caption of every window.
  FTitle = title;
}

void TPlayerWindows::CreateMainForm() {
  // The report of the medium the command line names is made while the window is built: the
  // medium's start asks for it first thing.
  for (const QString& arg : ProgramParams())
    if (QFileInfo(arg).isFile()) {
      ReadMediaInfoAhead(arg);
      break;
    }
  SetOptionWindows(&FOptionWindows);
  if (!MainForm) MainForm = new TMainForm();
  MainForm->setWindowTitle(FTitle);
  SetCaptionFileTest(&TMainForm::IsCaptionFile);
}

void TPlayerWindows::CreatePlayListForm() {
  if (PlayListForm) return;
  // The main window answers the playlist; without one a headless host does.
  PlayListForm = new TPlayListForm(MainForm ? static_cast<TPlayListHost*>(MainForm) : &FPlayListHost);
  if (MainForm) {
    MainForm->LoadLanguage(PlayListForm);
    MainForm->WireAlbumTabs();
  }
  FPlayListParser = std::make_unique<TPlayListParser>(PlayListForm);
  FPlayListHost.Parser = [this](int& index, QString& s, QString& old, const QString& ext) {
    return FPlayListParser->ParserPlayList(index, s, old, ext);
  };
}

void TPlayerWindows::ShowMainForm() {
  if (MainForm) MainForm->show();
}

void TPlayerWindows::CloseMainForm() {
  if (MainForm) MainForm->close();
  // A hidden main window gets no close of its own; the program ends all the same.
  QCoreApplication::quit();
}

void TPlayerWindows::PlayFileList(TMyWideStrings& list, const QString& fileToPlay) {
  if (MainForm) MainForm->PlayFileList(list, fileToPlay);
}

void TPlayerWindows::RunArguments(const QStringList& args, bool queue) {
  // After the hand-over has returned: a switch may ask the user something, and the second start
  // waits for the hand-over's answer.
  if (MainForm)
    QMetaObject::invokeMethod(
        MainForm, [args, queue] { if (MainForm) MainForm->RunArguments(args, queue); }, Qt::QueuedConnection);
}

bool TPlayerWindows::ReOpenSubtitle(const QString& fileName, QStringList* list, int kk, int smi_time, bool reload,
                                    bool update_his) {
  return MainForm && MainForm->ReOpenSubtitle(fileName, list, kk, smi_time, reload, update_his);
}

void TPlayerWindows::MinToTrayProc() {
  if (MainForm) MainForm->MinToTrayProc();
}

void TPlayerWindows::SingleInstance() {
  if (MainForm) MainForm->SingleInstance();
}

void TPlayerWindows::ListToList(TMyWideStrings& list, bool check) {
  if (PlayListForm) PlayListForm->ListToList(list, check);
}
