#pragma once
// JSON written straight into text, for the dump tools whose outputs can hold many thousand rows.
#include <QByteArray>
#include <QString>
#include <cstdio>

inline void AppendJsonString(QString& out, const QString& text) {
  out += u'"';
  for (QChar c : text) {
    switch (c.unicode()) {
      case u'"': out += QStringLiteral("\\\""); break;
      case u'\\': out += QStringLiteral("\\\\"); break;
      case 13:  // the subtitle model's line break
      case 10: out += QStringLiteral("\\n"); break;
      case 9: out += QStringLiteral("\\t"); break;
      default:
        if (c.unicode() < 0x20) out += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QChar(u'0'));
        else out += c;
    }
  }
  out += u'"';
}

// Text for standard output, written out a piece at a time so that a dump of many rows is
// never held whole. Flush before the tool ends.
class TJsonStdout {
 public:
  QString& Text() { return FText; }
  // Writes what is held once it is a piece's worth.
  void Pass() {
    if (FText.size() >= kPiece) Flush();
  }
  void Flush() {
    const QByteArray bytes = FText.toUtf8();
    std::fwrite(bytes.constData(), 1, std::size_t(bytes.size()), stdout);
    std::fflush(stdout);
    FText.clear();
  }

 private:
  static constexpr qsizetype kPiece = 1 << 16;
  QString FText;
};
