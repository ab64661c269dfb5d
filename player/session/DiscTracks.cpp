// A disc's tracks and folders: where a drive's files are, a video CD's track files, and the
// count of its tracks.
#include "player/session/DiscTracks.h"
#include "foundation/options/FolderFiles.h"
#include "platform/cdrom/CdromDevice.h"
#include "platform/cdrom/Drives.h"
#include "platform/win32/Path.h"
#include "sources/disc/CDDAReader.h"

// The system's CD audio device counts the disc's tracks, audio or not.
int GetCDAudioTrackCount(const QString& root) {
  CDROM_TOC toc{};
  return ReadDriveToc(root, toc) ? toc.LastTrack - toc.FirstTrack + 1 : 0;
}

// A drive letter's disc as the folder its files are in ("D:\\" stands for the device's mount
// point or the folder it is mapped to); other paths stay as they are.
QString DiscRootFolder(const QString& root) {
  const QChar letter = DriveLetterOf(root);
  const QString folder = letter.isNull() || root.size() > 3 ? QString() : DriveRootFolder(letter);
  return folder.isEmpty() ? IncludeTrailingPathDelimiter(root) : IncludeTrailingPathDelimiter(folder);
}

// A video CD's tracks under a disc's root, in the order the disc formats name them.
void VideoCDTracks(const QString& root, TMyWideStrings& list) {
  static const char* const masks[] = {"mpegav/avseq??.dat", "mpegav/avseq??.mpg", "mpeg2/avseq??.dat", "mpeg2/avseq??.mpg",
                                      "mpegav/music??.dat", "mpegav/music??.mpg", "mpeg2/music??.dat", "mpeg2/music??.mpg"};
  for (const char* mask : masks) AddFilesByMask(IncludeTrailingPathDelimiter(root) + QString::fromLatin1(mask), list);
}
