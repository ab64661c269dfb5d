/*
 * Runs the album art job on a message-only window, pumping messages until the job reports that it
 * has finished.
 */
#include <cstdio>
#include "platform/win32/messages/WindowMessages.h"
#include "playlist/albumart/AlbumArtJob.h"
#include "playlist/albumart/AlbumArtSettings.h"
#include "tools/tagdump/TagDump.h"

namespace {
// The window procedure finds the job through this pointer, which is null outside a scan.
TAlbumArtJob* job = nullptr;

LRESULT albumWindow(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (job && job->HandleMessage(msg, wParam, lParam)) {
    if (job->Finished()) PostQuitMessage(0);
    return 0;
  }
  return DefWindowProc(hwnd, msg, wParam, lParam);
}
}  // namespace

// The album job as the main window runs it; prints the album file it wrote.
int AlbumScan(const QString& folder) {
  LoadAlbumArtSettings();
  HWND window = CreateMessageWindow(albumWindow);
  TAlbumArtJob album(window, [](const QString& call) { std::fprintf(stderr, "%s\n", qPrintable(call)); });
  job = &album;
  album.AlbumArt_StartThumbnailJob(folder);
  MSG msg;
  while (GetMessage(&msg, nullptr, 0, 0)) DispatchMessage(&msg);
  // Cleared before the window goes, so messages sent during its destruction take the default path.
  job = nullptr;
  DestroyWindow(window);
  if (album.LastAlbumXml().isEmpty()) {
    std::fprintf(stderr, "tagdump: the album file could not be written\n");
    return 1;
  }
  std::printf("%s\n", qPrintable(album.LastAlbumXml()));
  return 0;
}
