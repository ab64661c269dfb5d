#pragma once
// The outline of a line of text as QPainterPath::addText gives it, with each glyph's outline kept
// after its first use. Loading an outline from the font file is most of what drawing text into a
// path costs, and a film's captions draw the same few hundred glyphs, at one size, again and again.
#include <QFont>
#include <QPainterPath>
#include <QString>

// Adds the text's outline to the path, its baseline starting at (x, y).
void AddTextOutline(QPainterPath& path, double x, double y, const QFont& font, const QString& text);
