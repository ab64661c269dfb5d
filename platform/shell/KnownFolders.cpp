/*
 * Turns folder ids into paths. Known ids go through knownFolder to the user's XDG or Qt standard
 * folders, while the older CSIDL call answers from the program folder; both calls create the
 * folder first when asked. Callers can also bind SHGetKnownFolderPath by name once
 * RegisterShellModule has run.
 */
#include "platform/shell/KnownFolders.h"
#include <QDir>
#include <QStandardPaths>
#include "platform/win32/Library.h"
#include "platform/win32/Program.h"

namespace {
// The variable counts only when it holds an absolute path: with XDG_DATA_HOME unset, empty or
// "data", the result is .local/share below the home folder. cleanPath also drops a trailing
// separator.
QString xdgHome(const char* variable, const QString& fallbackBelowHome) {
  const QString v = QString::fromLocal8Bit(qgetenv(variable));
  if (!v.isEmpty() && QDir::isAbsolutePath(v)) return QDir::cleanPath(v);
  return QDir::cleanPath(QDir::homePath() + u'/' + fallbackBelowHome);
}

QString knownFolder(REFKNOWNFOLDERID id) {
  // Local and low-integrity application data are one place here: the user's data home.
  if (id == FOLDERID_LocalAppData || id == FOLDERID_LocalAppDataLow) return xdgHome("XDG_DATA_HOME", ".local/share");
  if (id == FOLDERID_RoamingAppData) return xdgHome("XDG_CONFIG_HOME", ".config");
  auto standard = [](QStandardPaths::StandardLocation l) { return QStandardPaths::writableLocation(l); };
  if (id == FOLDERID_Documents) return standard(QStandardPaths::DocumentsLocation);
  if (id == FOLDERID_Music) return standard(QStandardPaths::MusicLocation);
  if (id == FOLDERID_Pictures) return standard(QStandardPaths::PicturesLocation);
  if (id == FOLDERID_Videos) return standard(QStandardPaths::MoviesLocation);
  if (id == FOLDERID_Desktop) return standard(QStandardPaths::DesktopLocation);
  // Empty marks an id without a folder; SHGetKnownFolderPath turns it into E_INVALIDARG.
  return QString();
}
}  // namespace

HRESULT SHGetKnownFolderPath(REFKNOWNFOLDERID id, DWORD flags, HANDLE, LPOLESTR* path) {
  if (!path) return E_POINTER;
  *path = nullptr;
  const QString folder = knownFolder(id);
  if (folder.isEmpty()) return E_INVALIDARG;
  // mkpath also succeeds when the folder is already there, so the flag is harmless on repeated
  // calls.
  if ((flags & KF_FLAG_CREATE) && !QDir().mkpath(folder)) return E_FAIL;
  *path = CoTaskMemAllocString(QDir::toNativeSeparators(folder));
  return *path ? S_OK : E_OUTOFMEMORY;
}

HRESULT SHGetFolderPath(HWND, int csidl, HANDLE, DWORD, QString* path) {
  if (!path) return E_POINTER;
  path->clear();
  // The create flag is masked off before the compare, so 0x0029 and 0x8029 both pass.
  if ((csidl & ~CSIDL_FLAG_CREATE) != CSIDL_SYSTEMX86) return E_INVALIDARG;
  QString folder = GetProgramFolder();
  while (folder.size() > 1 && folder.endsWith(u'/')) folder.chop(1);
  if ((csidl & CSIDL_FLAG_CREATE) && !QDir().mkpath(folder)) return E_FAIL;
  *path = folder;
  return S_OK;
}

QString UserDocumentsFolder() { return knownFolder(FOLDERID_Documents); }

void RegisterShellModule() {
  RegisterVirtualModule(QStringLiteral("shell32.dll"),
                        {{"SHGetKnownFolderPath", ExportAddress(&SHGetKnownFolderPath)}});
}
