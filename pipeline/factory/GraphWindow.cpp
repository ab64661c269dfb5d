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
    if (FPlayList[i].file.compare(fileName, Qt::CaseInsensitive) == 0) return int(i);
  return -1;
}

QString TGraphWindow::GetListFileName(int index) const {
  return index >= 0 && index < int(FPlayList.size()) ? FPlayList[size_t(index)].file : QString();
}

int TGraphWindow::PlayListCount() const { return int(FPlayList.size()); }

int TGraphWindow::AddFileToList(const QString& fileName, const QString& title, qint64, int) {
  FPlayList.push_back({fileName, title});
  return int(FPlayList.size()) - 1;
}

void TGraphWindow::SetMediaTitle(const QString& path, const QString& title) {
  for (TEntry& e : FPlayList)
    if (e.file.compare(path, Qt::CaseInsensitive) == 0) e.title = title;
}

QString TGraphWindow::MediaTitle(const QString& path) const {
  for (const TEntry& e : FPlayList)
    if (e.file.compare(path, Qt::CaseInsensitive) == 0) return e.title;
  return QString();
}
