#pragma once
// The outline of a line of text as QPainterPath::addText gives it, with each glyph's outline kept
// after its first use. Loading an outline from the font file is most of what drawing text into a
// path costs, and a film's captions draw the same few hundred glyphs, at one size, again and again.
#include <QFont>
#include <QPainterPath>
#include <QString>

// Adds the text's outline to the path, in Unicode's visual order from x, its baseline at y; extra
// pixels after every character, as GDI's character extra puts them.
void AddTextOutline(QPainterPath& path, double x, double y, const QFont& font, const QString& text, int extra = 0);
