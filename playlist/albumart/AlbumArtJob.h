#pragma once
// The main window's side of an album scan: it starts the scan and turns its reports into the
// album XML file and the movie's progress calls.
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include "platform/win32/WinTypes.h"

class TSnapshotThread;

class TAlbumArtJob {
 public:
  // movieCall receives the call texts meant for the album movie.
  TAlbumArtJob(HWND window, std::function<void(const QString&)> movieCall);
  ~TAlbumArtJob();

  void AlbumArt_StartThumbnailJob(const QString& folder);
  // The handlers of 10124, 10126, 10129 and 10131; false for any other message.
  bool HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam);
  // The album file the last finished scan wrote; empty before.
  QString LastAlbumXml() const { return FLastAlbumXml; }
  bool Finished() const { return FFinished; }

 private:
  HWND FWindow;
  std::function<void(const QString&)> FMovieCall;
  QStringList FItems;
  std::unique_ptr<TSnapshotThread> FThread;
  QString FLastAlbumXml;
  bool FFinished = false;
};
