/*
 * Starts a snapshot thread on a folder and collects the item lines it reports through window
 * messages. The owner of the window has to pass those messages to HandleMessage, or no album file
 * is written. The scan-done message writes the collected lines as one album and empties the list
 * for the next scan.
 */
#include "playlist/albumart/AlbumArtJob.h"
#include <QDir>
#include "platform/win32/messages/WindowMessages.h"
#include "playlist/albumart/AlbumArtInvoke.h"
#include "playlist/albumart/AlbumArtSettings.h"
#include "playlist/albumart/AlbumXml.h"
#include "playlist/albumart/SnapshotThread.h"

TAlbumArtJob::TAlbumArtJob(HWND window, std::function<void(const QString&)> movieCall)
    : FWindow(window), FMovieCall(std::move(movieCall)) {}

// Defined here because unique_ptr needs the complete TSnapshotThread to delete it, and the header
// only declares that class.
TAlbumArtJob::~TAlbumArtJob() = default;

void TAlbumArtJob::AlbumArt_StartThumbnailJob(const QString& folder) {
  QString path = folder;
  IncludeBackslash(path);
  FItems.clear();
  FFinished = false;
  FThread = TSnapshotThread::MyCreate(true);
  FThread->SetTargetPath(path);
  FThread->SetParentHandle(FWindow);
  FThread->SetIsChildFolderSearch(true);
  // Resume comes after the path, window and subfolder choice are set, so the scan starts with all
  // of them.
  FThread->Resume();
}

bool TAlbumArtJob::HandleMessage(UINT msg, WPARAM, LPARAM lParam) {
  switch (msg) {
    case MsgAlbumArtFileDone:
      // The item is turned into text while the message is handled; no pointer to it is kept.
      FItems << AlbumItemLine(*reinterpret_cast<const ALBUMART_XML_ITEM*>(lParam));
      return true;
    case MsgAlbumArtProgress: {
      const auto& item = *reinterpret_cast<const ALBUMART_XML_ITEM*>(lParam);
      if (FMovieCall)
        FMovieCall(GetInvokeLoadingProgress(item.strMediaFileName, item.nTotalFileCount, item.nCurrentFileCount, item.nCompleteRate));
      return true;
    }
    case MsgAlbumArtScanDone: {
      const auto& data = *reinterpret_cast<const ALBUMART_XML_DATA*>(lParam);
      QDir().mkpath(GetAlbumXmlFolder());
      const QString file = GetAlbumXmlFolder() + GetAlbumXmlName(data.strAlbumPath, data.strAlbumFileName);
      // Only a successful write updates FLastAlbumXml and tells the movie. FFinished becomes true
      // either way, so it does not mean that a file exists.
      if (WriteAlbumXml(file, data.strAlbumFileName, data.strAlbumPath, FItems)) {
        GetAlbumTotalSize(file);
        FLastAlbumXml = file;
        if (FMovieCall)
          FMovieCall(QStringLiteral("<invoke name='requestCreateAlbum2' returntype='xml'><arguments><string>%1</string></arguments></invoke>")
                         .arg(XmlEscaped(file)));
      }
      FItems.clear();
      FFinished = true;
      return true;
    }
    case MsgAlbumArtMovieUpdated:
      return true;  // the posted text goes with the message
    default:
      return false;
  }
}
