#pragma once
// JSON written straight into text, for the dump tools whose outputs can hold many thousand rows.
#include <QString>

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
