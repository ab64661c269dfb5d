// The program's start-up over windows that only record what they are asked, one line each on
// standard output. ZUV_TEST_PROGRAM_FOLDER replaces the program folder.
#include <QCoreApplication>
#include <QTimer>
#include <cstdio>
#include <memory>
#include "foundation/settings/ZuvRegistry.h"
#include "foundation/startup/Application.h"
#include "foundation/startup/Bootstrap.h"
#include "foundation/startup/ProgramMain.h"
#include "platform/win32/FileNames.h"
#include "platform/win32/Program.h"
#include "platform/win32/messages/WindowMessages.h"

namespace {

QString visible(QString text) {
  return text.replace(u'\r', QStringLiteral("<CR>")).replace(QChar(3), QStringLiteral("<03>"));
}

void say(const QString& line) {
  std::fputs(visible(line).toUtf8().constData(), stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
}

QString items(TMyWideStrings& list) {
  QStringList out;
  for (int i = 0; i < list.GetCount(); ++i) out << list.Get(i);
  return out.join(u'|');
}

class TRecordingWindows : public TStartupWindows {
 public:
  void InitialiseApplication(int& argc, char** argv) override {
    app_ = std::make_unique<QCoreApplication>(argc, argv);
  }
  void SetApplicationTitle(const QString& title) override { say(QStringLiteral("title ") + title); }
  void CreateMainForm() override {
    mainForm_ = true;
    say(QStringLiteral("MainForm"));
  }
  void CreatePlayListForm() override {
    say(QStringLiteral("PlayListForm"));
    QTimer::singleShot(0, [] {
      say(QStringLiteral("ready window %1 first %2 shown %3 slot %4")
              .arg(WindowValue(Application->Handle()))
              .arg(IsFirstInstance)
              .arg(Application->ShowMainForm)
              .arg(ReadSingleInstanceSlot(0)));
    });
  }
  bool MainFormExists() const override { return mainForm_; }
  void ShowMainForm() override { say(QStringLiteral("ShowMainForm")); }
  void CloseMainForm() override {
    say(QStringLiteral("CloseMainForm"));
    QCoreApplication::quit();
  }
  void PlayFileList(TMyWideStrings& list, const QString& fileToPlay) override {
    say(QStringLiteral("PlayFileList [%1] %2").arg(items(list), fileToPlay));
    // The names' bytes exactly, whatever they hold.
    QStringList bytes;
    for (int i = 0; i < list.GetCount(); ++i) bytes << QString::fromLatin1(EncodeFileName(list.Get(i)).toHex());
    say(QStringLiteral("PlayFileBytes ") + bytes.join(u'|'));
  }
  void RunArguments(const QStringList& args, bool queue) override {
    say(QStringLiteral("RunArguments [%1] %2").arg(args.join(u'|')).arg(queue));
  }
  bool ReOpenSubtitle(const QString& fileName, QStringList* list, int kk, int smi_time, bool reload,
                      bool update_his) override {
    say(QStringLiteral("ReOpenSubtitle %1 %2 %3 %4 %5 %6")
            .arg(fileName, list ? QStringLiteral("list") : QStringLiteral("nil"))
            .arg(kk)
            .arg(smi_time)
            .arg(reload)
            .arg(update_his));
    return true;
  }
  void MinToTrayProc() override { say(QStringLiteral("MinToTrayProc")); }
  void SingleInstance() override { say(QStringLiteral("SingleInstance")); }
  int SetZuvIeEmulationValue() override {
    say(QStringLiteral("SetZuvIeEmulationValue"));
    return 0;
  }
  void ListToList(TMyWideStrings& list, bool check) override {
    say(QStringLiteral("ListToList [%1] %2").arg(items(list)).arg(check));
  }

 private:
  std::unique_ptr<QCoreApplication> app_;
  bool mainForm_ = false;
};

}  // namespace

int main(int argc, char** argv) {
  const QString folder = qEnvironmentVariable("ZUV_TEST_PROGRAM_FOLDER");
  if (!folder.isEmpty()) SetProgramFolder(folder);
  InitializeZuvRegistry();
  InitialiseWindowMessages();
  int code;
  {
    TRecordingWindows windows;
    code = ProgramMain(argc, argv, windows);
    say(QStringLiteral("exit %1 IsEnqueueToList %2 UseIniSettings %3 key %4%5 area %6")
            .arg(code)
            .arg(IsEnqueueToList)
            .arg(UseIniSettings)
            .arg(SettingsRegistryKey, SettingsIdentityKey, OptionAreaKey));
  }
  FinaliseWindowMessages();
  FinalizeZuvRegistry();
  return code;
}
