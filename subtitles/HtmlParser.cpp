#include "subtitles/HtmlParser.h"

namespace {

struct TNamedEntity {
  QStringView Name;
  QChar Replacement;
};
// In order of preference.
constexpr TNamedEntity kSimpleEntities[] = {
    {u"&NBSP;", u' '}, {u"&NBSP", u' '}, {u"&QUOT;", u'"'}, {u"&LT;", u'<'}, {u"&GT;", u'>'},
};
constexpr QStringView kAmp = u"&AMP;";

void replaceNumericEntities(QString& line) {
  qsizetype at = line.indexOf(QStringView(u"&#"));
  if (at < 0) return;
  QString out;
  out.reserve(line.size());
  qsizetype from = 0;
  while (at >= 0) {
    qsizetype end = at + 2;
    unsigned value = 0;
    while (end < line.size() && line[end] >= u'0' && line[end] <= u'9') {
      value = (value * 10 + unsigned(line[end].unicode() - u'0')) & 0xFFFF;
      ++end;
    }
    if (end == at + 2 || value == 0) break;
    if (end < line.size() && line[end] == u';') ++end;
    out += QStringView(line).mid(from, at - from);
    out += QChar(char16_t(value));
    from = end;
    at = line.indexOf(QStringView(u"&#"), from);
  }
  out += QStringView(line).mid(from);
  line = std::move(out);
}

// Names that nearly every SAMI file uses, kept once instead of upper-cased per tag.
QString upperName(QStringView name) {
  static const QString known[] = {
      QStringLiteral("SYNC"), QStringLiteral("P"),     QStringLiteral("BR"),    QStringLiteral("/P"),
      QStringLiteral("START"), QStringLiteral("END"),  QStringLiteral("CLASS"), QStringLiteral("FONT"),
      QStringLiteral("/FONT"), QStringLiteral("COLOR"), QStringLiteral("FACE"), QStringLiteral("B"),
      QStringLiteral("/B"),    QStringLiteral("I"),     QStringLiteral("/I"),   QStringLiteral("U"),
      QStringLiteral("/U"),    QStringLiteral("/BR"),  QStringLiteral("BODY"),  QStringLiteral("/BODY"),
  };
  for (const QString& k : known)
    if (name.size() == k.size() && name.compare(k, Qt::CaseInsensitive) == 0) return k;
  return name.toString().toUpper();
}

bool isBreakTag(const QString& tag) {
  if (tag.size() > 3) return false;
  const QString upper = tag.toUpper();
  return upper == u"BR" || upper == u"/BR" || upper == u"P" || upper == u"/P";
}

}  // namespace

QString THTMLToken::Value(QStringView name) const {
  for (const THTMLAttribute& a : Attributes)
    if (a.Name == name) return a.Value;
  return QString();
}

void THTMLParser::ReplaceEntities(QString& line) {
  if (!line.contains(u'&')) return;
  // Each replacement rescans from the start with the most preferred entity first. Only an
  // ampersand made from "&AMP;" can start a new entity, and only where it was made.
  for (const TNamedEntity& e : kSimpleEntities) line.replace(e.Name.toString(), QString(e.Replacement), Qt::CaseInsensitive);
  qsizetype at = line.indexOf(kAmp, 0, Qt::CaseInsensitive);
  if (at >= 0) {
    QString out;
    out.reserve(line.size());
    qsizetype from = 0;
    while (at >= 0) {
      out += QStringView(line).mid(from, at - from);
      qsizetype next = at + kAmp.size();
      while (QStringView(line).mid(next).startsWith(kAmp.mid(1), Qt::CaseInsensitive)) next += kAmp.size() - 1;
      // The made "&" with what follows it.
      const TNamedEntity* e = nullptr;
      for (const TNamedEntity& candidate : kSimpleEntities)
        if (QStringView(line).mid(next).startsWith(candidate.Name.mid(1), Qt::CaseInsensitive)) {
          e = &candidate;
          break;
        }
      if (e) {
        out += e->Replacement;
        next += e->Name.size() - 1;
      } else {
        out += u'&';
      }
      from = next;
      at = line.indexOf(kAmp, from, Qt::CaseInsensitive);
    }
    out += QStringView(line).mid(from);
    line = std::move(out);
  }
  replaceNumericEntities(line);
}

THTMLToken THTMLParser::SplitTag(const QString& tag) {
  THTMLToken token;
  token.IsTag = true;
  const qsizetype blank = tag.indexOf(u' ');
  if (blank < 0) {
    token.Name = upperName(tag);
    return token;
  }
  token.Name = upperName(QStringView(tag).left(blank));
  QStringView restView = QStringView(tag).mid(blank + 1).trimmed();
  QString rest;

  const auto blankRun = [&rest](qsizetype from) {
    qsizetype n = 0;
    while (from + n < rest.size() && rest[from + n] == u' ') ++n;
    return n;
  };
  qsizetype firstBlank = restView.indexOf(u' ');
  qsizetype firstEq = restView.indexOf(u'=');
  const bool blankBeforeEq = firstBlank >= 0 && (firstEq < 0 || firstBlank < firstEq);
  const bool blankAfterEq = firstEq >= 0 && firstEq + 1 < restView.size() && restView[firstEq + 1] == u' ';
  if (blankBeforeEq || blankAfterEq) {
    rest = restView.toString();
    restView = QStringView();
  }
  if (blankBeforeEq) {
    // Each blank there that a blank or "=" follows: the whole run before "=", else all but one.
    const qsizetype run = blankRun(firstBlank);
    const bool beforeEq = firstBlank + run < rest.size() && rest[firstBlank + run] == u'=';
    rest.remove(firstBlank, beforeEq ? run : run - 1);
    firstBlank = rest.indexOf(u' ');
    firstEq = rest.indexOf(u'=');
  }
  if (!rest.isNull() && firstEq >= 0 && (firstBlank < 0 || firstEq < firstBlank)) rest.remove(firstEq + 1, blankRun(firstEq + 1));
  if (!rest.isNull()) restView = rest;

  const auto addAttribute = [&token](QStringView p) {
    THTMLAttribute a;
    const qsizetype eq = p.indexOf(u'=');
    if (eq < 0) {
      a.Name = upperName(p);
    } else {
      a.Name = upperName(p.left(eq));
      QStringView v = p.mid(eq + 1);
      if (v.size() >= 2 && (v.front() == u'"' || v.front() == u'\'') && v.back() == v.front()) v = v.mid(1, v.size() - 2);
      a.Value = v.toString();
    }
    token.Attributes.push_back(std::move(a));
  };
  token.Attributes.reserve(std::size_t(restView.count(u' ')) + 1);
  bool quoted = false;
  qsizetype from = 0;
  for (qsizetype i = 0; i < restView.size(); ++i) {
    const QChar c = restView[i];
    if (c == u'"' || c == u'\'') quoted = !quoted;
    if (c == u' ' && !quoted) {
      if (i > from) addAttribute(restView.mid(from, i - from));
      from = i + 1;
    }
  }
  if (restView.size() > from) addAttribute(restView.mid(from));
  return token;
}

// The collecting buffers keep their room; each token gets an exact copy.
void THTMLParser::addText() {
  if (Text.isEmpty()) return;
  THTMLToken token;
  token.Name = QString(Text.constData(), Text.size());
  parsed.push_back(std::move(token));
  Text.resize(0);
}

void THTMLParser::addTag() {
  if (!Tag.isEmpty()) parsed.push_back(SplitTag(Tag));
  Tag.resize(0);
}

void THTMLParser::Execute(bool IsAddBR) {
  FreeList();
  Text.clear();
  Tag.clear();
  isTag = false;
  parsed.reserve(std::size_t(Lines.size()) * 3);
  bool inComment = false, textBeforeTag = false, autoBreak = false;

  for (const QString& source : std::as_const(Lines)) {
    QString line = source.trimmed();
    if (inComment) {
      const qsizetype end = line.indexOf(QStringView(u"-->"));
      if (end >= 0) {
        line.remove(0, end + 3);
        inComment = false;
      } else if (line.contains(QStringView(u"<SYNC"), Qt::CaseInsensitive)) {
        inComment = false;
      } else {
        continue;
      }
    }
    const qsizetype open = line.indexOf(QStringView(u"<!--"));
    if (open >= 0) {
      if (line.contains(QStringView(u"-->"))) {
        const qsizetype close = line.indexOf(QStringView(u"-->"), open + 4);
        line.remove(open, close < 0 ? line.size() - open : close + 3 - open);
      } else {
        line.truncate(open);
        inComment = true;
      }
    }
    ReplaceEntities(line);

    const qsizetype n = line.size();
    const QChar* chars = line.constData();
    for (qsizetype i = 0; i < n; ++i) {
      const QChar c = chars[i];
      if (c != u'<' && c != u'>') {
        // A run of ordinary characters at once.
        qsizetype end = i;
        while (end < n && chars[end] != u'<' && chars[end] != u'>' && chars[end].unicode() >= 20) ++end;
        if (end > i) {
          (isTag ? Tag : Text).append(chars + i, end - i);
          i = end - 1;
        }
        continue;  // a control character is dropped
      }
      if (c == u'<') {
        if (i + 1 < n && chars[i + 1] == u'<') {
          Text += u'<';
          ++i;
          continue;
        }
        // As in HTML, a "<" before a blank, a digit or a sign starts no tag: "a < b" is text.
        if (!isTag && i + 1 < n && !chars[i + 1].isLetter() && chars[i + 1] != u'/' && chars[i + 1] != u'!') {
          Text += u'<';
          continue;
        }
        if (!Text.isEmpty()) {
          textBeforeTag = true;
          autoBreak = false;
        }
        addText();
        isTag = true;
      } else {
        if (i + 1 < n && chars[i + 1] == u'>') {
          (isTag ? Tag : Text) += u'>';
          ++i;
          continue;
        }
        // A ">" outside a tag is text.
        if (!isTag) {
          Text += u'>';
          continue;
        }
        if (isBreakTag(Tag)) {
          textBeforeTag = false;
          if (autoBreak) Tag.clear();
          autoBreak = false;
        }
        addTag();
        isTag = false;
      }
    }
    if (IsAddBR && textBeforeTag) {
      if (!Text.trimmed().isEmpty()) addText();
      THTMLToken br;
      br.IsTag = true;
      br.Name = QStringLiteral("BR");
      parsed.push_back(std::move(br));
      autoBreak = true;
    }
  }
  addTag();
  addText();
}

void THTMLParser::FreeList() { parsed.clear(); }
