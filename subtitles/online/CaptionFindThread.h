#pragma once
// The background search for a medium that plays without subtitles: the first SAMI file the
// board lists for its keyword, fetched on a thread of its own and handed over on the thread of
// the receiver. Nothing is sent unless the user switched the search on.
#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <functional>

struct TFoundSubtitle {
  QString mediaFile;
  QString link;
  QByteArray bytes;  // the file, when it was fetched (mode 2)
};

// mode 1: the link only; mode 2: the file too. deliver runs on receiver's thread, and not at
// all once the receiver is gone or nothing was found.
void StartCaptionFindThread(const QString& mediaFile, int mode, QObject* receiver,
                            std::function<void(const TFoundSubtitle&)> deliver);
// Ends the searches still running and waits for them (the program's end).
void StopCaptionFindThreads();
