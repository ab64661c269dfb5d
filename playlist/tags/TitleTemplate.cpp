/*
 * Expands a title template in two passes. Fields are replaced first and their values wrapped in
 * the marker 0x01; the function pass then copies marked text without looking for syntax in it and
 * drops the markers. evaluate and apply work by recursion: the arguments are evaluated before
 * their function is applied, so both branches of $if are expanded though one is used. Malformed
 * syntax raises no error.
 */
#include "playlist/tags/TitleTemplate.h"
#include <QFileInfo>
#include <QStringList>

namespace {
constexpr QChar kQuote(0x01);
constexpr QChar kComma(0x03);

// A 0x01 inside the value would close its own quoting, so it is taken out.
QString quoted(const QString& value) { return kQuote + QString(value).remove(kQuote) + kQuote; }

QString apply(const QString& name, const QStringList& a) {
  auto arg = [&](int i) { return i < a.size() ? a[i] : QString(); };
  if (name == u"if") return !arg(0).isEmpty() ? arg(1) : arg(2);
  if (name == u"if2") return !arg(0).isEmpty() ? arg(0) : arg(1);
  if (name == u"upper") return arg(0).toUpper();
  if (name == u"lower") return arg(0).toLower();
  if (name == u"pad") {
    const QString fill = arg(2).isEmpty() ? QStringLiteral(" ") : arg(2).left(1);
    // Pads on the right and never shortens: $pad(7,3,0) gives 700.
    return arg(0).leftJustified(arg(1).toInt(), fill[0]);
  }
  if (name == u"left") return arg(0).left(arg(1).toInt());
  // An unknown name loses its commas: $foo(a,b) gives ab.
  return a.join(QString());
}

// Reads text from i until the end, or in arguments until a top-level "," or ")".
QString evaluate(const QString& s, qsizetype& i, bool inArguments) {
  QString out;
  while (i < s.size()) {
    const QChar c = s[i];
    if (c == kQuote) {
      const qsizetype end = s.indexOf(kQuote, i + 1);
      const qsizetype stop = end < 0 ? s.size() : end;
      out += s.mid(i + 1, stop - i - 1);
      i = stop + 1;
      continue;
    }
    // i stays on the delimiter, which tells the caller whether another argument follows.
    if (inArguments && (c == u',' || c == u')')) return out;
    if (c == u'$') {
      qsizetype j = i + 1;
      while (j < s.size() && s[j].isLetterOrNumber()) ++j;
      // A "$" without a name and "(" after it falls through and is copied as plain text.
      if (j > i + 1 && j < s.size() && s[j] == u'(') {
        const QString name = s.mid(i + 1, j - i - 1).toLower();
        i = j + 1;
        QStringList args;
        while (i <= s.size()) {
          args << evaluate(s, i, true);
          if (i < s.size() && s[i] == u',') {
            ++i;
            continue;
          }
          if (i < s.size()) ++i;  // the closing ")"
          break;
        }
        out += apply(name, args);
        continue;
      }
    }
    out += c;
    ++i;
  }
  return out;
}
}  // namespace

QString ExpandTitleFields(const QString& format, const QMap<QString, QString>& fields) {
  QString out;
  bool literal = false;
  for (qsizetype i = 0; i < format.size(); ++i) {
    const QChar c = format[i];
    if (c == kQuote) literal = !literal;
    if (!literal && c == u'%') {
      const qsizetype end = format.indexOf(u'%', i + 1);
      const QString name = end < 0 ? QString() : format.mid(i + 1, end - i - 1).toLower();
      // A % that opens no known field is copied alone and the scan goes on: in "100% %title%" the
      // first name found is a blank, yet %title% is still replaced.
      if (end > i + 1 && fields.contains(name)) {
        out += quoted(fields.value(name));
        i = end;
        continue;
      }
    }
    out += c;
  }
  return out;
}

QString ExpandTitleFunctions(const QString& text) {
  qsizetype i = 0;
  return evaluate(text, i, false);
}

QString ExpandAudioTitle(const QString& format, const QMap<QString, QString>& fields) {
  QString protectedFormat = format;
  // The order matters: apostrophes turn into markers before values come in, so a title "Don't"
  // keeps its apostrophe. With artist "A,B" and title "T", $if(%artist%,%artist% - ,)%title% gives
  // "A,B - T", because the comma inside the markers does not split the arguments.
  protectedFormat.replace(u'\'', kQuote);
  QString title = ExpandTitleFunctions(ExpandTitleFields(protectedFormat, fields));
  title.replace(kComma, u',');
  return title;
}

QString FormatAudioTitle(const QString& format, const QString& fileName, const QString& title, const QString& artist,
                         const QString& album, const QString& trackNumber, const QString& track, const QString& year,
                         const QString& comment, const QString& genre, int bitRate, int channels) {
  if (format.isEmpty()) {
    QString plain;
    if (!artist.isEmpty()) plain = artist + QStringLiteral(" - ");
    plain += title;
    if (!album.isEmpty()) plain += u'(' + album + u')';
    return plain;
  }
  const QString number = trackNumber == u"-1" ? QString() : trackNumber;
  // Unknown numbers become empty text, not 0, so that $if can test them. "a.b.mp3" gives the file
  // name "a.b".
  const QMap<QString, QString> fields{{"title", title},
                                      {"artist", artist},
                                      {"album", album},
                                      {"tracknumber", number},
                                      {"track", track.isEmpty() ? number : track},
                                      {"year", year},
                                      {"comment", comment},
                                      {"genre", genre},
                                      {"bitrate", bitRate > 0 ? QString::number(bitRate) : QString()},
                                      {"channels", channels > 0 ? QString::number(channels) : QString()},
                                      {"filename", QFileInfo(fileName).completeBaseName()}};
  return ExpandAudioTitle(format, fields);
}
