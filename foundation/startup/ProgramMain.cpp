/*
 * Takes the program from its arguments to its exit code. "-install" or "-uninstall" as first
 * argument builds a notice address, requests it if there is one, and ends with 0; other starts go
 * through normalStart. That makes the application window, shows waiting settings messages and
 * loads the keys, then either ends after a hand-over or creates the forms and runs the loop. The
 * hand-over check needs the keys and the window, and precedes the forms so that a relayed start
 * never creates them.
 */
#include "foundation/startup/ProgramMain.h"
#include <QtDebug>
#include <exception>
#include <memory>
#include "foundation/files/DataFolder.h"
#include "foundation/general/FileHelpers.h"
#include "foundation/general/NetHelpers.h"
#include "foundation/misc/ZuvMisc.h"
#include "foundation/settings/ZuvRegistry.h"
#include "foundation/startup/Application.h"
#include "foundation/startup/Bootstrap.h"
#include "foundation/startup/MessageClass.h"
#include "foundation/startup/SettingsCheck.h"
#include "platform/win32/FileNames.h"
#include "platform/vcl/SysUtils.h"
#include "platform/win32/CodePage.h"
#include "platform/win32/Program.h"

namespace {

QString noticeUrl;
QString noticeUpdate;

QStringList paramsFromArgv(int argc, char** argv) {
  QStringList params;
  // Names keep every byte, valid UTF-8 or not.
  for (int i = 1; i < argc; ++i) params << DecodeFileName(argv[i]);
  return params;
}

bool anyGuid() {
  TRegistry reg;
  reg.SetRootKey(HKEY_CURRENT_USER);
  // Two identities are tried, the configured one and the fixed "Zuv2.0\"; a guid that is not empty
  // under either is enough.
  const QString keys[] = {SettingsRegistryKey + SettingsIdentityKey + u'\\' + OptionAreaKey,
                          SettingsRegistryKey + QStringLiteral("Zuv2.0\\") + OptionAreaKey};
  for (const QString& key : keys) {
    try {
      if (reg.OpenKey(key, false)) {
        const QString guid = reg.ReadString(QStringLiteral("guid"));
        reg.CloseKey();
        if (!guid.isEmpty()) return true;
      }
    } catch (...) {
      // A read that throws leaves the key open, so it is closed before the next one is tried.
      reg.CloseKey();
    }
  }
  return false;
}

// The answer is ignored and exceptions are swallowed, so a failed request does not stop the
// installer's run.
void sendNotice(const QString& url) {
  if (url.isEmpty()) return;
  try {
    HttpGetOk(url);
  } catch (...) {
  }
}

int normalStart(int& argc, char** argv, TStartupWindows& windows) {
  auto app = std::make_unique<TApplication>(windows);
  std::unique_ptr<TMessageClass> messageClass;
  int code = 0;
  try {
    SetDefaultCodePage(949);
    DisableWindowsGhosting();
    app->Initialize(argc, argv);
    app->SetTitle(QStringLiteral("The Rerudoza"));
    messageClass = std::make_unique<TMessageClass>(windows, app->Handle());
    ShowSettingsMessages();
    LoadBootstrapSettings();
    // After a hand-over no form is made and Run is not entered, so the exit code stays 0.
    if (CheckSingleInstance()) {
      app->Terminate();
    } else {
      windows.CreateMainForm();
      windows.CreatePlayListForm();
      // Installed after both forms are created, because its handlers act on them.
      messageClass->Install();
      try {
        code = app->Run();
      } catch (...) {
        messageClass->Restore();
        throw;
      }
      messageClass->Restore();
    }
  } catch (const std::exception& e) {
    qWarning("start-up failed: %s", e.what());
  } catch (...) {
    qWarning("start-up failed");
  }
  // The order matters: the message class puts the old procedure back while the window exists, and
  // the application then destroys that window and the objects it owns, the single-instance block
  // among them.
  messageClass.reset();
  app.reset();
  return code;
}

}  // namespace

QString NoticeEndpoint() {
  try {
    TZuvMemIniFile autorun(Trim(GetAutorunInfFile()), TEncoding::Unicode());
    const QString url = Trim(autorun.ReadString(QString::fromUtf16(ProgramNameText), QStringLiteral("NoticeUrl"), QString()));
    if (url.startsWith(QStringLiteral("https://"), Qt::CaseInsensitive) ||
        url.startsWith(QStringLiteral("http://"), Qt::CaseInsensitive))
      return url;
  } catch (...) {
  }
  return QString();
}

QString BuildInstallNoticeUrl(bool install) {
  const QString endpoint = NoticeEndpoint();
  if (endpoint.isEmpty()) return QString();
  // The parenthesis opened here is closed by the text added below: version 1.2 on uninstall gives
  // "zuv?env=(1.2)&mode=uninstall&install=0". The endpoint is joined as it stands, so it must
  // bring its own final slash.
  QString url = endpoint + QStringLiteral("zuv?env=(") + GetFileVersionText(GetProgramFileName());
  if (!install) return url + QStringLiteral(")&mode=uninstall&install=0");
  noticeUpdate = anyGuid() ? QStringLiteral("&update=1") : QStringLiteral("&update=0");
  return url + QStringLiteral(")&mode=install&install=1") + noticeUpdate;
}

int ProgramMain(int& argc, char** argv, TStartupWindows& windows) {
  // Stored before anything else, because the single-instance check and the hand-over read the
  // arguments from there and not from argv.
  SetProgramParams(paramsFromArgv(argc, argv));
  const QStringList params = ProgramParams();
  // Lower case makes "-INSTALL" work too; the same word in a later position has no effect.
  const QString first = params.isEmpty() ? QString() : params.first().toLower();
  if (first == QStringLiteral("-install")) {
    noticeUrl = BuildInstallNoticeUrl(true);
    sendNotice(noticeUrl);
    windows.SetZuvIeEmulationValue();
  } else if (first == QStringLiteral("-uninstall")) {
    noticeUrl = BuildInstallNoticeUrl(false);
    sendNotice(noticeUrl);
  } else {
    return normalStart(argc, argv, windows);
  }
  noticeUrl.clear();
  noticeUpdate.clear();
  return 0;
}
