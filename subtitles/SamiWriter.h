#pragma once
// Subtitles back to SAMI: the markup of one entry from its text and per-character styles, and
// the whole document of a model.
#include <QString>
#include <QStringList>
#include "foundation/misc/ZuvMisc.h"
#include "subtitles/CaptionStyleRuns.h"

class TSmiAnalysis;

QString StyledTextToSmi(const QString& text, const TCaptionStyleList& styles);
QString StyledTextToSmi(const QString& text, const TCaptionStyleRuns& styles);
// The document's lines; every start is moved by offset (ms) and the class's own sync time.
QStringList SamiDocumentLines(const TSmiAnalysis& model, int offset);
// A text listing of one class: "hh:mm:ss  text" per entry that has text, starts without offsets.
QStringList SubtitleTextListing(const TSmiAnalysis& model);
// One line of such a listing: the text's line breaks as blanks, trimmed; empty for blank text.
QString CaptionListingLine(std::int64_t ms, QString text);
// UTF-16 little-endian with a byte-order mark, lines joined by CR LF, through a temporary file
// and a rename so a failed write leaves the old file.
bool WriteUtf16Lines(const QString& fileName, const QStringList& lines);
