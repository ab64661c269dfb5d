#include "foundation/general/ProcessHelpers.h"
#include <QFile>
#include <QStandardPaths>
#include <cerrno>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>
#include "foundation/baseutils/BaseUtils.h"
#include "foundation/general/TextHelpers.h"
#include "platform/com/ComModule.h"
#include "platform/vcl/SysUtils.h"
#include "platform/win32/Library.h"

extern char** environ;

QStringList SplitCommandLine(const QString& commandLine) {
  QStringList args;
  QString current;
  bool inQuotes = false, any = false;
  const qsizetype n = commandLine.size();
  for (qsizetype i = 0; i < n; ++i) {
    const QChar c = commandLine[i];
    if (c == u'\\') {
      qsizetype slashes = 0;
      while (i < n && commandLine[i] == u'\\') { ++slashes; ++i; }
      if (i < n && commandLine[i] == u'"') {
        current += QString(slashes / 2, u'\\');
        if (slashes % 2) { current += u'"'; }
        else { inQuotes = !inQuotes; }
        any = true;
      } else {
        current += QString(slashes, u'\\');
        --i;
      }
      any = true;
      continue;
    }
    if (c == u'"') {
      if (inQuotes && i + 1 < n && commandLine[i + 1] == u'"') { current += u'"'; ++i; }
      else inQuotes = !inQuotes;
      any = true;
      continue;
    }
    if (!inQuotes && (c == u' ' || c == u'\t')) {
      if (any) { args << current; current.clear(); any = false; }
      continue;
    }
    current += c;
    any = true;
  }
  if (any) args << current;
  return args;
}

namespace {
// A Windows program name ("ffmpeg.exe") is the same program without its extension here.
QString resolveProgram(const QString& name) {
  if (name.contains(u'/')) return name;
  QString found = QStandardPaths::findExecutable(name);
  if (found.isEmpty() && name.endsWith(QLatin1String(".exe"), Qt::CaseInsensitive))
    found = QStandardPaths::findExecutable(name.chopped(4));
  return found;
}

// Starts argv[0] with the rest as arguments, stdin from /dev/null; returns the pid or -errno.
pid_t spawn(const QStringList& argv) {
  if (argv.isEmpty()) return -EINVAL;
  const QString program = resolveProgram(argv[0]);
  if (program.isEmpty()) return -ENOENT;
  std::vector<QByteArray> store;
  for (const auto& a : argv) store.push_back(a.toLocal8Bit());
  std::vector<char*> cargv;
  for (auto& b : store) cargv.push_back(b.data());
  cargv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  pid_t pid = 0;
  const QByteArray path = QFile::encodeName(program);
  const int rc = posix_spawn(&pid, path.constData(), &actions, nullptr, cargv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  return rc == 0 ? pid : -rc;
}

DWORD errnoToWin32(int e) {
  return e == ENOENT ? ERROR_FILE_NOT_FOUND : e == EACCES ? ERROR_ACCESS_DENIED : ERROR_INVALID_FUNCTION;
}

QString unquote(const QString& s) {
  const QString t = Trim(s);
  return t.size() >= 2 && t.startsWith(u'"') && t.endsWith(u'"') ? t.mid(1, t.size() - 2) : t;
}
}  // namespace

DWORD RunHiddenProcess(const QString& commandLine, bool wait) {
  const pid_t pid = spawn(SplitCommandLine(commandLine));
  if (pid < 0) return errnoToWin32(-pid);
  if (!wait) return 0xFFFFFFFF;
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return WIFEXITED(status) ? DWORD(WEXITSTATUS(status)) : DWORD(128 + WTERMSIG(status));
}

void RunElevated(const QString& commandLine) {
  try {
    QString program, parameters;
    QuoteSplit(commandLine, program, parameters);
    // The desktop's elevation prompt takes the place of the "runas" verb.
    QStringList argv{QStringLiteral("pkexec"), unquote(program)};
    argv << SplitCommandLine(parameters);
    const pid_t pid = spawn(argv);
    if (pid > 0) {
      int status = 0;
      ::waitpid(pid, &status, 0);
    }
  } catch (...) {
  }
}

QString GetAssociatedCommand(const QString& fileTypeOrProtocol) {
  if (fileTypeOrProtocol.isEmpty()) return QString();
  // The desktop opener handles every registered type and protocol.
  const QString opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
  return opener.isEmpty() ? QString() : (u'"' + opener + QStringLiteral("\" \"%1\"")).left(1023);
}

void OpenInNewBrowserWindow(const QString& url) {
  const QString opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
  if (!opener.isEmpty()) spawn({opener, url});
}

void OpenUrlInBrowser(HWND, const QString& url) {
  try {
    // Web addresses only; the address is one argument of the opener, whatever it holds.
    const QString scheme = url.section(u':', 0, 0).toLower();
    if ((scheme != QStringLiteral("http") && scheme != QStringLiteral("https")) || url.contains(u'\0')) return;
    QString program, parameters;
    QuoteSplit(GetAssociatedCommand(QStringLiteral("http")), program, parameters);
    if (Trim(program).isEmpty()) {
      OpenInNewBrowserWindow(url);
      return;
    }
    QStringList argv{unquote(program)};
    bool placed = false;
    for (QString arg : SplitCommandLine(parameters)) {
      if (arg.contains(QLatin1String("%1"))) {
        arg.replace(QLatin1String("%1"), url);
        placed = true;
      }
      argv << arg;
    }
    if (!placed) argv << url;
    spawn(argv);
  } catch (...) {
  }
}

void RegisterComServerDll(const QString& dllFileName) {
  HMODULE module = LoadAppLibrary(dllFileName);
  if (!module) return;
  auto reg = reinterpret_cast<TDllRegisterServer>(GetProcAddress(module, kDllRegisterServer));
  if (!reg) {
    FreeLibrary(module);
    RaiseLastOSError(ERROR_PROC_NOT_FOUND);
  }
  const HRESULT hr = reg();
  FreeLibrary(module);
  if (FAILED(hr)) throw Exception(QStringLiteral("OLE error %1").arg(quint32(hr), 8, 16, QChar(u'0')).toUpper());
}
