#include "subtitles/HtmlParser.h"
#include <algorithm>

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

const TNamedEntity* simpleEntityAt(QStringView rest, qsizetype skip) {
  for (const TNamedEntity& e : kSimpleEntities)
    if (rest.startsWith(e.Name.mid(skip), Qt::CaseInsensitive)) return &e;
  return nullptr;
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

// One pass with the result of three: the simple entities everywhere, preferred first; then
// "&AMP;" (a run of "AMP;" after it counts once), whose made "&" takes a simple entity name
// that follows it; then numeric entities, until the first "&#" that is none. Only an ampersand
// made from "&AMP;" can start a new entity, and only where it was made.
bool THTMLParser::ReplaceEntities(QStringView in, QString& out) {
  out = QString();
  if (!in.contains(u'&')) return false;
  bool numeric = true;
  qsizetype from = 0;  // what is not yet in out: copied when a replacement comes
  const auto replace = [&](qsizetype at, qsizetype after, QChar by) {
    if (out.isNull()) out.reserve(in.size());
    out += in.sliced(from, at - from);
    out += by;
    from = after;
  };
  // An ampersand at `at` ending before `after` (as written, or made from "&AMP;"): a numeric
  // entity may follow it; the scan goes on at the answer.
  const auto ampersand = [&](qsizetype at, qsizetype after) {
    if (numeric && after < in.size() && in[after] == u'#') {
      qsizetype end = after + 1;
      unsigned value = 0;
      while (end < in.size() && in[end] >= u'0' && in[end] <= u'9') {
        value = (value * 10 + unsigned(in[end].unicode() - u'0')) & 0xFFFF;
        ++end;
      }
      if (end > after + 1 && value != 0) {
        if (end < in.size() && in[end] == u';') ++end;
        replace(at, end, QChar(char16_t(value)));
        return end;
      }
      numeric = false;
    }
    if (after > at + 1) replace(at, after, u'&');
    return after;
  };
  for (qsizetype at = in.indexOf(u'&'), next = 0; at >= 0; at = in.indexOf(u'&', next)) {
    if (const TNamedEntity* e = simpleEntityAt(in.sliced(at), 0)) {
      next = at + e->Name.size();
      replace(at, next, e->Replacement);
    } else if (!in.sliced(at).startsWith(kAmp, Qt::CaseInsensitive)) {
      next = ampersand(at, at + 1);
    } else {
      qsizetype made = at + kAmp.size();
      while (in.sliced(made).startsWith(kAmp.mid(1), Qt::CaseInsensitive)) made += kAmp.size() - 1;
      if (const TNamedEntity* e = simpleEntityAt(in.sliced(made), 1)) {
        next = made + e->Name.size() - 1;
        replace(at, next, e->Replacement);
      } else {
        next = ampersand(at, made);
      }
    }
  }
  if (out.isNull()) return false;
  out += in.sliced(from);
  return true;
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

void THTMLParser::deliver(THTMLToken&& token) {
  if (FSink) (*FSink)(token);
  else parsed.push_back(std::move(token));
}

// The collecting buffer keeps its room and each token gets an exact copy; a long run (a whole
// line taken at once, or a text without tags) is handed over instead of copied.
void THTMLParser::addText() {
  if (Text.isEmpty()) return;
  constexpr qsizetype kCopiedRun = 4096;
  THTMLToken token;
  if (!Text.isDetached()) {
    token.Name = std::exchange(Text, QString());
  } else if (Text.size() > kCopiedRun) {
    Text.squeeze();
    token.Name = std::exchange(Text, QString());
  } else {
    token.Name = QString(Text.constData(), Text.size());
    Text.resize(0);
  }
  deliver(std::move(token));
}

void THTMLParser::collect(QString& into, QStringView run, const QString* whole) {
  // A line that is one run shares the line's text.
  if (into.isEmpty() && whole && whole->size() == run.size() && run.size() <= MaxCaptionText) {
    into = *whole;
    return;
  }
  const qsizetype room = MaxCaptionText - into.size();
  if (room > 0) into.append(run.first(std::min(room, run.size())));
}

void THTMLParser::addTag() {
  if (!Tag.isEmpty()) deliver(SplitTag(Tag));
  Tag.resize(0);
}

void THTMLParser::Execute(bool IsAddBR, const THTMLTokenSink& sink) {
  FreeList();
  Text.clear();
  Tag.clear();
  isTag = false;
  FSink = sink ? &sink : nullptr;
  if (!FSink) parsed.reserve(std::size_t(Lines.size()) * 3);
  bool inComment = false, textBeforeTag = false, autoBreak = false;

  for (const QString& source : std::as_const(Lines)) {
    // The line is looked at through a view; it is copied only where comments or entities
    // change it.
    QStringView line = QStringView(source).trimmed();
    QString changed;
    if (inComment) {
      const qsizetype end = line.indexOf(QStringView(u"-->"));
      if (end >= 0) {
        line = line.sliced(end + 3);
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
        changed = line.first(open).toString();
        if (close >= 0) changed += line.sliced(close + 3);
        line = changed;
      } else {
        line.truncate(open);
        inComment = true;
      }
    }
    if (QString replaced; ReplaceEntities(line, replaced)) {
      changed = std::move(replaced);
      line = changed;
    }
    // The string that holds exactly the line, when there is one: a line of one run shares it.
    const QString* whole = line.size() == changed.size() && line.data() == changed.constData() ? &changed
                           : line.size() == source.size() && line.data() == source.constData() ? &source
                                                                                           : nullptr;

    const qsizetype n = line.size();
    const QChar* chars = line.constData();
    for (qsizetype i = 0; i < n; ++i) {
      const QChar c = chars[i];
      if (c != u'<' && c != u'>') {
        // A run of ordinary characters at once.
        qsizetype end = i;
        while (end < n && chars[end] != u'<' && chars[end] != u'>' && chars[end].unicode() >= 20) ++end;
        if (end > i) {
          collect(isTag ? Tag : Text, QStringView(chars + i, end - i), i == 0 && end == n ? whole : nullptr);
          i = end - 1;
        }
        continue;  // a control character is dropped
      }
      if (c == u'<') {
        if (i + 1 < n && chars[i + 1] == u'<') {
          collect(Text, u"<");
          ++i;
          continue;
        }
        // As in HTML, a "<" before a blank, a digit or a sign starts no tag: "a < b" is text.
        if (!isTag && i + 1 < n && !chars[i + 1].isLetter() && chars[i + 1] != u'/' && chars[i + 1] != u'!') {
          collect(Text, u"<");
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
          collect(isTag ? Tag : Text, u">");
          ++i;
          continue;
        }
        // A ">" outside a tag is text.
        if (!isTag) {
          collect(Text, u">");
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
      deliver(std::move(br));
      autoBreak = true;
    }
  }
  addTag();
  addText();
  FSink = nullptr;
}

void THTMLParser::FreeList() { parsed.clear(); }
