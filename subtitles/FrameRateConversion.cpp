#include "subtitles/FrameRateConversion.h"
#include <QLocale>
#include <cmath>
#include "subtitles/SmiAnalysis.h"

bool ConvertSubtitleFrameRate(TSmiAnalysis& model, double target, double source) {
  if (!(target > 0) || !(source > 0)) return false;
  // The caption thread reads these times; without the lock it could see a half-converted list.
  TBCCritSec spare;
  TBCAutoLock lock(model.FSubLock ? model.FSubLock : &spare);
  // nearbyint rounds halves to even in the default rounding mode.
  const auto scaled = [&](std::int64_t t) { return std::int32_t(std::nearbyint(target * double(t) / source)); };
  for (TCaptionClassList& cls : model.FClassList) {
    if (!cls.SmiList) continue;
    TMyWideStrings& list = *cls.SmiList;
    for (int i = 0; i < list.GetCount(); ++i) {
      list.PutObj(i, StartObject(scaled(EntryStart(list, i))));
      list.PutRunTime(i, scaled(list.GetRunTime(i)));
    }
  }
  return true;
}

double ReadFrameRateText(const QString& text) {
  bool ok = false;
  double value = QLocale().toDouble(text.trimmed(), &ok);
  if (!ok) value = QLocale::c().toDouble(text.trimmed(), &ok);
  return ok && std::isfinite(value) ? value : 0;
}
