#pragma once
// Which subtitle files the user hands to the outside subtitle library ("CaptionUseExternalExt"
// with the extensions of "CaptionExternalExtStr"), and their load through it.
#include <QString>

class TSmiAnalysis;

bool IsRoutedToSubtitleLibrary(TSmiAnalysis& model, const QString& fileName);
// Loads a routed file through the library in its detected code page; false when the file is not
// routed or the library refuses it (the model's own loaders then take it).
bool LoadRoutedSubtitleFile(TSmiAnalysis& model, const QString& fileName);
