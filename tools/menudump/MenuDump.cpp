// menudump: starts the main window offscreen with the program's own settings, language file, key
// map and skin (no medium), prepares the pop-up menu as the first right click does and prints
// one JSON line per item in tree order:
//   {"path":[names], "caption", "tag", "shortcut", "checked", "enabled", "visible"}.
#include <QApplication>
#include <QCoreApplication>
#include <cstdio>
#include <functional>
#include "foundation/startup/Bootstrap.h"
#include "foundation/startup/SettingsCheck.h"
#include "platform/shell/KnownFolders.h"
#include "platform/win32/Program.h"
#include "player/MainForm.h"
#include "player/PlayerWindows.h"
#include "player/ProgramModules.h"
#include "player/ui/menus/MainMenuTree.h"
#include "player/ui/menus/MenuStateDirty.h"
#include "playlist/PlayListForm.h"
#include "tools/common/JsonText.h"

namespace {

void Print(TMenuItem& menu, QStringList& path) {
  for (int i = 0; i < menu.Count(); ++i) {
    TMenuItem& item = *menu.Items(i);
    path << item.Name;
    QString out = QStringLiteral("{\"path\":[");
    for (int p = 0; p < path.size(); ++p) {
      if (p) out += u',';
      AppendJsonString(out, path[p]);
    }
    out += QStringLiteral("],\"caption\":");
    AppendJsonString(out, item.Caption);
    out += QStringLiteral(",\"tag\":%1,\"shortcut\":").arg(item.Tag);
    AppendJsonString(out, ShortCutToText(item.ShortCut));
    out += QStringLiteral(",\"checked\":%1,\"enabled\":%2,\"visible\":%3}\n")
               .arg(item.Checked ? "true" : "false", item.Enabled ? "true" : "false", item.Visible ? "true" : "false");
    std::fputs(out.toUtf8().constData(), stdout);
    Print(item, path);
    path.removeLast();
  }
}

}  // namespace

int main(int argc, char** argv) {
  RegisterShellModule();  // the settings check asks it for the data folder
  CheckSettingsAtStart();
  qputenv("QT_QPA_PLATFORM", "offscreen");
  if (!qEnvironmentVariableIsSet("ZUV_AUDIO_SINK")) qputenv("ZUV_AUDIO_SINK", "null");
  QApplication app(argc, argv);
  if (app.arguments().size() > 1) {
    std::fprintf(stderr, "usage: menudump\n");
    return 2;
  }
  InitialiseProgramModules();
  LoadBootstrapSettings();
  {
    TPlayerWindows windows;
    windows.CreateMainForm();
    windows.CreatePlayListForm();
    MainForm->show();
    QCoreApplication::processEvents();
    MenuStateDirty = true;
    MainForm->MainMenuPopup(&MainForm->FMenus->MainMenu);
    QStringList path;
    Print(MainForm->FMenus->MainMenu.Items, path);
    std::fflush(stdout);
  }
  FinaliseProgramModules();
  return 0;
}
