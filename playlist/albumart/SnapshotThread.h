#pragma once
// The folder scan behind an album: one thumbnail per media file (the cover in an audio file's
// tags, or a frame that ffmpeg grabs from a video), reported to a window by SendMessage:
// 10129 before a file's thumbnail, 10124 when it is done, 10126 when the scan ends.
#include <QString>
#include <atomic>
#include <memory>
#include "platform/win32/WinTypes.h"

constexpr UINT MsgAlbumArtFileDone = 10124;
constexpr UINT MsgAlbumArtScanDone = 10126;
constexpr UINT MsgAlbumArtProgress = 10129;
constexpr UINT MsgAlbumArtMovieUpdated = 10131;

class TSnapshotThread {
 public:
  // Created suspended; Resume starts the scan.
  static std::unique_ptr<TSnapshotThread> MyCreate(bool createSuspended);
  ~TSnapshotThread();
  TSnapshotThread(const TSnapshotThread&) = delete;
  TSnapshotThread& operator=(const TSnapshotThread&) = delete;

  void SetTargetPath(const QString& path);
  void SetParentHandle(HWND window);
  void SetIsChildFolderSearch(bool value);
  void Resume();
  QString AlbumName() const;

  // The ffmpeg that grabs video frames: "ffmpeg" beside the program, else the system's.
  static QString FrameGrabber();

 private:
  TSnapshotThread() = default;
  struct TState;
  std::shared_ptr<TState> FState;
};

// The album name of a scanned folder: its last folder name; the root "[drive]".
QString AlbumNameOfFolder(const QString& folder);
