/*
 * Parses a SECONDS:FILE request and, when polled, asks the graph's video decoder once for the
 * picture at that time, checks that a repeated request is answered without decoding again, and
 * saves it.
 */
#include "tools/graphplay/Thumbnail.h"
#include <QImage>
#include <cstdio>
#include "codecs/video/FFThumbnail.h"
#include "codecs/video/FFVideoCodec.h"
#include "foundation/graphics/FastDIB.h"
#include "pipeline/dshowutil/GraphHelpers.h"
#include "platform/com/ComApi.h"

bool ParseThumbnail(const QString& text, TThumbnailPlan& plan) {
  // The first colon splits, so "12:C:/a.png" gives 12 and "C:/a.png". The plan is filled in even
  // when the result is false.
  const int colon = text.indexOf(u':');
  if (colon <= 0 || colon == text.size() - 1) return false;
  bool ok = false;
  plan.seconds = text.left(colon).toDouble(&ok);
  plan.file = text.mid(colon + 1);
  return ok && plan.seconds >= 0;
}

namespace {
TFFVideoCodec* findVideoDecoder(IGraphBuilder* graph) {
  std::vector<TGraphFilterName> filters;
  GetGraphFilterNames(graph, filters, false);
  for (const TGraphFilterName& f : filters)
    if (auto codec = QueryAs<IZuvVideoCodec>(f.filter)) return codec->GetBaseFilter();
  return nullptr;
}
}  // namespace

void TThumbnailRun::Poll(IGraphBuilder* graph, bool force) {
  if (!Wanted() || FAsked) return;
  LONGLONG position = 0;
  auto seeking = QueryAs<IMediaSeeking>(graph);
  if (!force && (!seeking || FAILED(seeking->GetCurrentPosition(&position)) || position < 2000000)) return;
  // Set before the work starts, so a failure below is final and later polls do nothing.
  FAsked = true;
  TFFVideoCodec* decoder = findVideoDecoder(graph);
  // Reference time counts in units of 100 ns: 2.5 s becomes 25000000.
  const std::int64_t at = std::int64_t(FPlan.seconds * 1e7);
  TFastDIB* picture = decoder ? decoder->GetPosThumbnail(at) : nullptr;
  if (!picture) {
    std::fprintf(stderr, "graphplay: no thumbnail at %g s\n", FPlan.seconds);
    return;
  }
  const QImage kept = ThumbnailImage(*picture);
  const int decoded = decoder->FThumbnail->DecodeCount();
  // Both the same picture object and an unchanged decode count are required; otherwise nothing is
  // saved.
  if (decoder->GetPosThumbnail(at) != picture || decoder->FThumbnail->DecodeCount() != decoded) {
    std::fprintf(stderr, "graphplay: a second request for the same time decoded again\n");
    return;
  }
  FTaken = kept.save(FPlan.file);
  if (!FTaken) std::fprintf(stderr, "graphplay: cannot write %s\n", qPrintable(FPlan.file));
}
