/*
 * Keeps the process-wide pointer through which graph building reaches the main window, and gives
 * the window class its default behaviour. Callers go through the accessor, which falls back to a
 * window built on first use. The playlist and titles live in each window object, so entries do not
 * move along when another window is installed.
 */
#include "pipeline/factory/GraphWindow.h"

namespace {
TGraphWindow* installed = nullptr;
}  // namespace

TGraphWindow& GraphWindow() {
  static TGraphWindow headless;
  return installed ? *installed : headless;
}

void SetGraphWindow(TGraphWindow* window) { installed = window; }

LRESULT TGraphWindow::SendMessage(UINT, WPARAM, LPARAM) { return 1; }

QString TGraphWindow::GetAudioInfo(const QString&, TStream*, int*) { return QString(); }

int TGraphWindow::GetFileIndex(const QString& fileName) const {
  for (size_t i = 0; i < FPlayList.size(); ++i)
    if (FPlayList[i].compare(fileName, Qt::CaseInsensitive) == 0) return int(i);
  return -1;
}

QString TGraphWindow::GetListFileName(int index) const {
  return index >= 0 && index < int(FPlayList.size()) ? FPlayList[size_t(index)] : QString();
}

int TGraphWindow::PlayListCount() const { return int(FPlayList.size()); }

// Duplicates are appended as they come, and GetFileIndex then reports the first. An empty title
// leaves any title already stored.
int TGraphWindow::AddFileToList(const QString& fileName, const QString& title, qint64, int) {
  FPlayList.push_back(fileName);
  if (!title.isEmpty()) SetMediaTitle(fileName, title);
  return int(FPlayList.size()) - 1;
}

// Titles are kept for files outside the list too: a headless run plays files it never listed.
void TGraphWindow::SetMediaTitle(const QString& path, const QString& title) { FTitles[path.toLower()] = title; }

QString TGraphWindow::MediaTitle(const QString& path) const {
  const auto it = FTitles.find(path.toLower());
  return it == FTitles.end() ? QString() : it->second;
}
