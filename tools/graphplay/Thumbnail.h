#pragma once
// --thumbnail SECONDS:FILE.png: once the graph plays, the video decoder's preview picture of
// that position, saved as a picture; asked twice, the second answer must be the same picture.
#include <QString>
#include "platform/dshow/Interfaces.h"

struct TThumbnailPlan {
  double seconds = -1;
  QString file;
};
bool ParseThumbnail(const QString& text, TThumbnailPlan& plan);

class TThumbnailRun {
 public:
  explicit TThumbnailRun(TThumbnailPlan plan) : FPlan(std::move(plan)) {}
  bool Wanted() const { return FPlan.seconds >= 0; }
  // Takes the picture once the position has moved on, or at the end (force) when it came first.
  void Poll(IGraphBuilder* graph, bool force = false);
  bool Taken() const { return FTaken; }
  bool Asked() const { return FAsked; }

 private:
  TThumbnailPlan FPlan;
  bool FAsked = false, FTaken = false;
};
