/*
 * Decides where the program keeps its data and builds the paths of its files there. The folder is
 * chosen once, cached under a lock, and used by the path getters through GetDataFolder.
 * GetDataFilePath and GetAlbumArtMoviePath also seed the data folder with the copy shipped in the
 * program folder when the user has none yet. The rest converts between program-relative and full
 * paths and looks up known folders.
 */
#include "foundation/files/DataFolder.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <fcntl.h>
#include <mutex>
#include <optional>
#include <unistd.h>
#include "platform/com/ComApi.h"
#include "platform/shell/KnownFolders.h"
#include "platform/win32/Library.h"
#include "platform/win32/Path.h"
#include "platform/win32/Program.h"

namespace {

std::mutex cacheLock;
std::optional<QString> cachedDataFolder;

// Tests by really creating and deleting a file instead of reading permission bits.
bool programFolderWritable(const QString& folder) {
  const QString probe = folder + QStringLiteral("Privilege.dat");
  // A probe left from an earlier run answers the question too, as deleting it needs write access
  // to the folder.
  if (QFileInfo::exists(probe)) return QFile::remove(probe);
  const QByteArray native = QFile::encodeName(probe);
  // O_EXCL and O_NOFOLLOW make the open fail if something already has that name, links included,
  // so no existing file is opened or cut short.
  const int fd = ::open(native.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  ::close(fd);
  ::unlink(native.constData());
  return true;
}

// Tries in order: the environment's folder, a writable program folder, an existing folder under
// the documents, and last one under LocalAppDataLow. Every branch is meant to yield a trailing
// separator, since callers append names directly.
QString chooseDataFolder() {
  // A folder the environment names takes the data instead (tests keep theirs out of the build's
  // program folder); only an absolute one, so the data never follows the working directory.
  const QString named = qEnvironmentVariable("ZUV_DATA_HOME");
  if (QDir::isAbsolutePath(named)) {
    QDir().mkpath(named);
    return IncludeTrailingPathDelimiter(QDir::cleanPath(named));
  }
  const QString program = GetProgramFolder();
  if (programFolderWritable(program)) return program;
  QString documents = UserDocumentsFolder();
  if (!documents.isEmpty()) {
    QDir().mkpath(documents);
    documents = IncludeTrailingPathDelimiter(documents);
    // Taken only if it is already there; this function does not create it.
    if (QFileInfo::exists(documents + QStringLiteral("The Rerudoza")))
      return documents + QStringLiteral("The Rerudoza/");
  }
  const QString data = IncludeTrailingPathDelimiter(ToNativePath(GetKnownFolder(FOLDERID_LocalAppDataLow, 0, nullptr))) +
                       QStringLiteral("rerudoza/");
  QDir().mkpath(data);
  return data;
}

}  // namespace

QString GetDataFolder() {
  std::lock_guard lock(cacheLock);
  // The lock is held while choosing, so threads calling first together get one answer. Later
  // changes to the environment or program folder have no effect until FinalizeDataFolder.
  if (!cachedDataFolder) cachedDataFolder = chooseDataFolder();
  return *cachedDataFolder;
}

void FinalizeDataFolder() {
  std::lock_guard lock(cacheLock);
  cachedDataFolder.reset();
}

// Reports nothing on failure; a caller that needs the file must check for it.
void CopyFileToFolder(const QString& folder, const QString& file) {
  if (!QDir().mkpath(folder)) return;
  const QString target = IncludeTrailingPathDelimiter(folder) + ExtractFileName(file);
  // The shell copy overwrites without asking; copy beside and rename so a failure leaves nothing half-written.
  const QString partial = target + QStringLiteral(".part");
  // QFile::copy refuses to overwrite, so a leftover partial file would block every later copy.
  QFile::remove(partial);
  if (!QFile::copy(file, partial)) return;
  // The plain rename replaces an existing target, which QFile::rename would not do. Both names are
  // in the same folder, so the data is not copied again.
  if (::rename(QFile::encodeName(partial).constData(), QFile::encodeName(target).constData()) != 0)
    QFile::remove(partial);
}

// Returns the path in the data folder whether or not a file is there. A file already present is
// never replaced by the shipped one, so the user's changes survive.
QString GetDataFilePath(const QString& name) {
  const QString data = GetDataFolder();
  const QString path = data + name;
  const QString shipped = GetProgramFolder() + name;
  // Nothing to copy when the data folder is the program folder, as both paths are then the same
  // file.
  if (data != GetProgramFolder() && !QFileInfo::exists(path) && QFileInfo::exists(shipped))
    CopyFileToFolder(ExtractFilePath(path), shipped);
  return path;
}

QString GetPlayListFolder() { return GetDataFolder() + QStringLiteral("PlayList/"); }
QString GetAlbumArtFolder() { return GetDataFolder() + QStringLiteral("AlbumArt/"); }
QString GetAlbumArtThumbnailFolder() { return GetAlbumArtFolder() + QStringLiteral("Thumbnails/"); }
QString GetCaptureFolder() { return GetDataFolder() + QStringLiteral("Capture/"); }

// Returns the Logo folder with its trailing slash, not the path of the movie in it.
QString GetAlbumArtMoviePath() {
  const QString folder = GetDataFolder() + QStringLiteral("Logo/");
  const QString name = QStringLiteral("zuv_album_art.swf");
  const QString shipped = GetProgramFolder() + QStringLiteral("Logo/") + name;
  if (folder != GetProgramFolder() + QStringLiteral("Logo/") && !QFileInfo::exists(folder + name) &&
      QFileInfo::exists(shipped))
    CopyFileToFolder(folder, shipped);
  return folder;
}

QString GetDvdBookmarkFile() { return GetDataFilePath(QStringLiteral("BookMark.DVD")); }
QString GetKeyMapFile() { return GetDataFilePath(QStringLiteral("ZuvKey.ini")); }
QString GetUserListFile() { return GetDataFilePath(QStringLiteral("UserList.txt")); }
QString GetUrlListFile() { return GetDataFilePath(QStringLiteral("URLList.txt")); }
QString GetMediaLibraryIniFile() { return GetDataFolder() + QStringLiteral("gen_ml.ini"); }
QString GetConfigIniFile() { return GetDataFilePath(QStringLiteral("ZuvCfg.ini")); }
QString GetAutorunInfFile() { return GetProgramFolder() + QStringLiteral("Autorun.inf"); }

// "./Logo/a.swf" loses its "./" and is put under the program folder, while "C:\a.swf" comes back
// unchanged. The markers count anywhere in the text, so a URL also passes through untouched.
QString ExpandProgramPath(const QString& path) {
  QString p = path;
  if (p.startsWith(QLatin1String("./"))) p.remove(0, 2);
  // A leading "/" is a native absolute path here, besides the Windows absolute forms.
  const bool absolute = p.contains(QLatin1String(":\\")) || p.contains(QLatin1String(":/")) ||
                        p.contains(QLatin1String("\\\\")) || p.contains(QLatin1String("//")) || p.startsWith(u'/');
  return absolute ? p : GetProgramFolder() + ToNativePath(p);
}

// The prefix is compared without case, but the rest keeps its spelling: with the program folder
// "/opt/zuv/", "/OPT/zuv/Logo/A" becomes "Logo/A". Paths elsewhere are returned as they are.
QString MakeProgramRelativePath(const QString& path) {
  const QString program = GetProgramFolder();
  if (path.toUpper().startsWith(program.toUpper())) return path.mid(program.size());
  return path;
}

HRESULT GetKnownFolderPathDyn(REFGUID folderId, DWORD flags, HANDLE token, WCHAR** path) {
  SetDllDirectoryW(QString());
  HMODULE shell = LoadLibraryW(QStringLiteral("shell32.dll"));
  // 1 stands for a missing library or export. It equals S_FALSE, which SUCCEEDED accepts, so
  // callers must compare with S_OK.
  if (!shell) return 1;
  using Fn = HRESULT (*)(REFGUID, DWORD, HANDLE, WCHAR**);
  auto fn = reinterpret_cast<Fn>(GetProcAddress(shell, "SHGetKnownFolderPath"));
  const HRESULT hr = fn ? fn(folderId, flags, token, path) : 1;
  // Freed only after the call, since fn points into the library.
  FreeLibrary(shell);
  return hr;
}

QString GetKnownFolder(REFGUID folderId, DWORD flags, HANDLE token) {
  WCHAR* path = nullptr;
  const HRESULT hr = GetKnownFolderPathDyn(folderId, flags, token, &path);
  QString result = hr == S_OK && path ? QString::fromUtf16(path) : QString();
  // The text has been copied into result by now. The free also runs after a failure, where a null
  // path is harmless.
  CoTaskMemFree(path);
  return result;
}
