#pragma once
// subdump's --caption mode: slot 0's caption at a time, laid out and placed for an area as the
// video transform composes it, written as a transparent RGBA PNG; prints the text and rectangle.
#include <QString>

class TSmiAnalysis;

int RenderCaptionPng(TSmiAnalysis& model, std::int64_t ms, int width, int height, const QString& png);
