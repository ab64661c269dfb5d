/*
 * Converts line breaks to and from the "#13" escape and loads numbered message lists with it.
 * ReadMessageList offers the escaped present text as the default and unescapes what comes back, so
 * a missing key keeps the element's line breaks.
 */
#include "foundation/language/MultiLang.h"

namespace {

const QString Escape = QStringLiteral("#13");

// Searches from the start each time, as a replacement never creates a new occurrence.
QString ReplaceAll(QString text, const QString& what, const QString& with) {
  // Resuming behind the inserted text keeps it from being scanned again: "\r\r" becomes "#13#13"
  // in two rounds.
  for (qsizetype i = text.indexOf(what); i >= 0; i = text.indexOf(what, i + with.size()))
    text.replace(i, what.size(), with);
  return text;
}

}  // namespace

QString EscapeLineBreaks(const QString& text) { return ReplaceAll(text, QStringLiteral("\r\n"), Escape); }
QString EscapeCarriageReturns(const QString& text) { return ReplaceAll(text, QStringLiteral("\r"), Escape); }
QString UnescapeLineBreaks(const QString& text) { return ReplaceAll(text, Escape, QStringLiteral("\r\n")); }
QString UnescapeCarriageReturns(const QString& text) { return ReplaceAll(text, Escape, QStringLiteral("\r")); }

void ReadMessageList(TCustomIniFile& file, const QString& prefix, QString* texts, int highIndex) {
  // highIndex is inclusive: 2 reads three keys, and -1 reads none.
  for (int i = 0; i <= highIndex; ++i) {
    const QString value =
        file.ReadString(InternalMessageSection, prefix + QString::number(i), EscapeCarriageReturns(texts[i]));
    texts[i] = UnescapeCarriageReturns(value);
  }
}
