#pragma once
// Paths in the Windows forms the program builds ("\" separators, drive letters, "\\server"
// shares, URLs) against a POSIX file system.
#include <QString>

inline bool IsPathDelimiter(QChar c) { return c == u'\\' || c == u'/'; }

// "C:\..." or "C:/..." (a letter, ":" and a separator).
bool IsDrivePath(const QString& path);
// "\\server\share", "//server/share", or a URL ("scheme://...").
bool IsNetworkPath(const QString& path);
// A non-empty path that is not a network path.
bool IsLocalPath(const QString& path);
// A drive path, a network path or a native path beginning with "/". A single leading "\" is a
// Windows root-relative form and, for us, relative to the program folder: not absolute.
bool IsAbsolutePath(const QString& path);

// Backslashes become "/", repeated separators collapse (a leading "//" of a share stays); URLs
// come back unchanged. Relative paths stay relative.
QString ToNativePath(const QString& path);
// As ToNativePath, with relative and root-relative ("\Core\x") forms put below the program folder.
QString ToProgramPath(const QString& path);

bool FileExists(const QString& path);
bool DirectoryExists(const QString& path);
// The entry of `folder` whose name equals `name` ignoring case (an exact match wins); the full
// native path, or empty when there is none.
QString FindFileNoCase(const QString& folder, const QString& name);
// The existing path whose components match `path` ignoring case, or empty.
QString ResolvePathNoCase(const QString& path);

// Delphi-style splitting; both separators count. ExtractFilePath keeps the trailing separator,
// ExtractFileDir drops it; ExtractFileExt includes the dot ("" when the name has none).
QString ExtractFileName(const QString& path);
QString ExtractFilePath(const QString& path);
QString ExtractFileDir(const QString& path);
QString ExtractFileExt(const QString& path);
// `ext` includes its dot; an empty `ext` removes the extension.
QString ChangeFileExt(const QString& path, const QString& ext);
// Appends the separator the path already uses ("/" when it has none); nothing for an empty path.
QString IncludeTrailingPathDelimiter(const QString& path);
QString ExcludeTrailingPathDelimiter(const QString& path);

// The file system under a local path: an optical disc (iso9660, udf) or a network share (nfs,
// cifs/smb, sshfs and the like), where drive types would tell on Windows.
bool IsOpticalMountPath(const QString& path);
bool IsNetworkMountPath(const QString& path);
