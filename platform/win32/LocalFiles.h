#pragma once
// A local name asked of the file system by its bytes (FileNames.h). Qt's file classes encode a
// name as UTF-8, so through them a name that is no UTF-8 is never found, and a folder's listing
// gives such names back as U+FFFD that no longer open.
#include <QByteArray>
#include <QString>
#include <cstdint>
#include <vector>

struct TFileFacts {
  bool Exists = false, IsDir = false, IsFile = false;  // links followed
  bool IsSymLink = false;                              // the name itself is a link
  std::int64_t Size = 0;                               // of a file
  std::int64_t ModifiedNs = 0;                         // since the epoch
};
TFileFacts FileFacts(const QString& path);
bool PathExists(const QString& path);

// Up to maxBytes from the start of a file; false when it cannot be opened (a folder neither).
bool ReadFileBytes(const QString& path, std::int64_t maxBytes, QByteArray& bytes);

struct TFolderEntry {
  QString Name;  // decoded as DecodeFileName does
  bool IsDir = false, IsFile = false;  // links followed; neither for a device, pipe or socket
  bool IsSymLink = false;
  bool Hidden() const { return Name.startsWith(u'.'); }
};
// The entries of a folder but "." and "..", sorted by name as QDir::Name sorts; empty when the
// folder cannot be read.
std::vector<TFolderEntry> FolderEntries(const QString& folder);
// folder + "/" + name, without a second separator.
QString JoinFolderName(const QString& folder, const QString& name);
// A relative path put under the current folder (whose name is taken by its bytes too), cleaned.
QString AbsoluteFileName(const QString& path);
