#pragma once
// Subtitles made for one frame rate re-timed for another.
#include <QString>

class TSmiAnalysis;

// Every entry's start and run time become round(target x time / source), halves to even, under
// the model's subtitle lock; false (nothing changed) unless both rates are above 0.
bool ConvertSubtitleFrameRate(TSmiAnalysis& model, double target, double source);
// A rate as the user typed it, in the user's number format (or with a point); 0 when unreadable.
double ReadFrameRateText(const QString& text);
