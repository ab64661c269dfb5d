#pragma once
// The audio title template: fields ("%artist%", "%title%", ...) and then functions ("$if(a,b,c)",
// "$upper(x)", ...). Text in apostrophes stands as written.
#include <QMap>
#include <QString>

// Field names (lower case) to values. Values come out quoted, so their commas, parentheses and
// dollar signs never act as template syntax.
QString ExpandTitleFields(const QString& format, const QMap<QString, QString>& fields);
// $if(c,then,else) $if2(a,b) $upper(x) $lower(x) $pad(x,n[,c]) $left(x,n); other names keep
// their arguments' text.
QString ExpandTitleFunctions(const QString& text);
// The whole expansion as the main window runs it: apostrophes protected before, commas restored
// after.
QString ExpandAudioTitle(const QString& format, const QMap<QString, QString>& fields);

// An audio file's title from its tags: the template's expansion (a track number of -1 is none, the
// track falls back to the number, the file name is without its folder and extension), or without
// a template "artist - title(album)".
QString FormatAudioTitle(const QString& format, const QString& fileName, const QString& title, const QString& artist,
                         const QString& album, const QString& trackNumber, const QString& track, const QString& year,
                         const QString& comment, const QString& genre, int bitRate, int channels);
