// The block-structured format: named blocks of "name: value;" parameters, "time" blocks with
// start and stop, "@ { text }" blocks, and "#name" definitions that other blocks refer to.
#include <QHash>
#include <algorithm>
#include <memory>
#include "subtitles/ConverterSupport.h"
#include "subtitles/SmiAnalysis.h"

namespace {

constexpr int kLastLine = 101;
// Blocks nested deeper than this are read as ignored text: real files nest two or three, and
// a deeper tree would be torn down by recursion.
constexpr std::size_t kMaxBlockNesting = 32;

struct TTagListItem {
  QString TagName;
  QStringList ParamList;
  std::vector<std::unique_ptr<TTagListItem>> SubNode;
  std::vector<const TTagListItem*> RefNode;  // owned by the definitions they came from
};
using TTagList = std::vector<std::unique_ptr<TTagListItem>>;
// The first top-level block of each "#name", as references look it up.
using TDefinitions = QHash<QString, const TTagListItem*>;

bool isDefinition(const TTagListItem* item, const TDefinitions& definitions) {
  return definitions.value(item->TagName, nullptr) == item;
}

// A block just closed that the conversion will never read goes at once, so that a file of
// empty braces costs no memory: below the second level nothing is read; on the second level
// only "time" and "@" blocks, or any block of a definition (references point at those);
// on the top level a block without blocks in it, unless it is a definition. The closed block
// is the last of its parent's; openAbove counts the blocks still open around it.
void dropIfUnread(const TTagListItem* closed, TTagListItem* parent, std::size_t openAbove, TTagList& top,
                  const TDefinitions& definitions) {
  bool unread;
  if (!parent) unread = closed->SubNode.empty() && closed->RefNode.empty() && !isDefinition(closed, definitions);
  else if (openAbove == 1) unread = !isDefinition(parent, definitions) && closed->TagName != u"time" && closed->TagName != u"@";
  else unread = true;
  if (!unread) return;
  TTagList& siblings = parent ? parent->SubNode : top;
  if (!siblings.empty() && siblings.back().get() == closed) siblings.pop_back();
}

// Builds the item tree; false when the give-up line passed with no top-level item.
bool buildTree(const TTextLines& src, TTagList& top) {
  int depth = 0, braces = 0;
  bool quoted = false, nameSeen = false;
  QString token, name;
  TTagListItem* current = nullptr;
  std::vector<TTagListItem*> parents;
  TDefinitions definitions;
  std::size_t ignored = 0;  // open braces past the nesting limit
  bool anyTop = false;      // a top-level block was met, kept or not
  for (int i = 0; i < src.size(); ++i) {
    const QString& line = src[i];
    for (qsizetype k = 0; k < line.size(); ++k) {
      const QChar c = line[k];
      if (depth < 0) depth = 0;
      if (c == u'/' && k + 1 < line.size() && line[k + 1] == u'*') {
        ++depth;
        ++k;
        continue;
      }
      if (c == u'*' && k + 1 < line.size() && line[k + 1] == u'/') {
        --depth;
        ++k;
        continue;
      }
      if (depth <= 0 && c == u'"') {
        quoted = !quoted;
        continue;
      }
      if (quoted) {
        token += c;
        continue;
      }
      if (depth > 0 || c == u'\t') continue;
      if (ignored > 0) {
        if (c == u'{') ++ignored;
        else if (c == u'}') --ignored;
        continue;
      }
      const bool textBlock = current && current->TagName == u"@";
      if (!textBlock && c == u':' && name.isEmpty()) {
        if (!token.isEmpty()) {
          name = token;
          nameSeen = true;
          token.clear();
        }
      } else if (!textBlock && c == u';') {
        if (nameSeen && current) current->ParamList << name.trimmed() + u'=' + token.trimmed();
        nameSeen = false;
        token.clear();
        name.clear();
      } else if (c == u'{' && textBlock) {
        token += c;
        ++braces;
      } else if (c == u'{' && parents.size() >= kMaxBlockNesting) {
        ignored = 1;
        token.clear();
        name.clear();
        nameSeen = false;
      } else if (c == u'{') {
        auto item = std::make_unique<TTagListItem>();
        QString refs;
        if (!name.isEmpty()) {
          refs = token.trimmed();
          item->TagName = name;
        } else {
          item->TagName = token.trimmed();
        }
        for (const QString& word : refs.split(u' ', Qt::SkipEmptyParts)) {
          if (const TTagListItem* def = definitions.value(u'#' + word, nullptr)) {
            item->ParamList << def->ParamList;
            for (const auto& sub : def->SubNode) item->RefNode.push_back(sub.get());
          }
        }
        TTagListItem* made = item.get();
        if (!current && made->TagName.startsWith(u'#') && !definitions.contains(made->TagName))
          definitions.insert(made->TagName, made);
        (current ? current->SubNode : top).push_back(std::move(item));
        if (!current) anyTop = true;
        parents.push_back(current);
        current = made;
        token.clear();
        name.clear();
        nameSeen = false;
      } else if (c == u'}' && textBlock && braces > 0) {
        token += c;
        --braces;
      } else if (c == u'}') {
        if (textBlock) current->ParamList << token;
        TTagListItem* closed = current;
        current = parents.empty() ? nullptr : parents.back();
        if (!parents.empty()) parents.pop_back();
        if (closed) dropIfUnread(closed, current, parents.size(), top, definitions);
        token.clear();
        name.clear();  // a name left open inside the block ends with it
      } else {
        token += c;
      }
    }
    nameSeen = false;
    if (!anyTop && i >= kLastLine) return false;
  }
  return true;
}

// Bracketed spans go (while a "[" comes before the first "]"), then every brace; "\n" becomes a
// line break, also where a removal joins one.
QString cleanText(const QString& text) {
  QString kept;
  kept.reserve(text.size());
  qsizetype pos = 0;
  for (;;) {
    const qsizetype open = text.indexOf(u'[', pos), close = text.indexOf(u']', pos);
    if (open < 0 || close < open) break;
    kept += QStringView(text).mid(pos, open - pos);
    pos = close + 1;
  }
  kept += QStringView(text).mid(pos);
  QString out;
  out.reserve(kept.size());
  for (QChar c : std::as_const(kept)) {
    if (c == u'{' || c == u'}') continue;
    if (c == u'n' && out.endsWith(u'\\')) out.back() = QChar(13);
    else out += c;
  }
  return out;
}

}  // namespace

std::int64_t ParseTagTime(const QString& value, std::int64_t base) {
  QString v = value.toLower();
  QChar sign;
  if (v.startsWith(u'-') || v.startsWith(u'+')) {
    sign = v[0];
    v.remove(0, 1);
  }
  std::int64_t accumulated = 0, current = 0;
  bool scaled = false;
  constexpr std::int64_t kLimit = std::int64_t(1) << 52;
  const auto clamp = [&](std::int64_t x) { return std::clamp<std::int64_t>(x, -kLimit, kLimit); };
  // A product past the limit is held at it without overflowing on the way.
  const auto times = [&](std::int64_t x, std::int64_t m) { return std::abs(x) > kLimit / m ? (x < 0 ? -kLimit : kLimit) : x * m; };
  for (QChar c : v) {
    if (c >= u'0' && c <= u'9') {
      current = clamp(current * 10 + (c.unicode() - u'0'));
    } else if (c == u's' || c == u'm' || c == u'h') {
      accumulated = times(current, c == u's' ? 1000 : c == u'm' ? 60000 : 3600000);
      current = 0;
      scaled = true;
      break;
    } else if (c == u':') {
      accumulated = times(clamp(accumulated + current), 60);
      current = 0;
    } else if (c == u'.') {
      accumulated = times(clamp(accumulated + current), 1000);
      current = 0;
      scaled = true;
    }
  }
  if (!scaled) accumulated = times(accumulated, 1000);
  const std::int64_t result = clamp(accumulated + current);
  if (sign == u'-') return base - result;
  if (sign == u'+') return base + result;
  return result;
}

bool TSmiAnalysis::ConvertTagBlocks(const TTextLines& Src, TTextLines& Dst, const QString& capcls) {
  Dst.clear();
  TTagList top;
  if (!buildTree(Src, top)) return false;
  std::int64_t start = 0, stop = 0;
  const auto visit = [&](const TTagListItem& item, bool own) {
    if (item.TagName == u"time") {
      for (const QString& p : item.ParamList) {
        const qsizetype eq = p.indexOf(u'=');
        const QString key = p.left(eq), value = p.mid(eq + 1);
        if (key == u"start") start = ParseTagTime(value, start);
        else if (key == u"stop") stop = ParseTagTime(value, stop);
      }
    } else if (own && item.TagName == u"@") {
      const QString text = cleanText(item.ParamList.join(QString()));
      if (start < stop)
        Dst << QStringLiteral("<Sync Start=%1 End=%2><P class=%3>").arg(CheckedTime(start)).arg(CheckedTime(stop)).arg(capcls);
      else
        Dst << QStringLiteral("<Sync Start=%1><P class=%2>").arg(CheckedTime(start)).arg(capcls);
      Dst << text;
    }
  };
  for (const auto& item : top) {
    for (const TTagListItem* ref : item->RefNode) visit(*ref, false);
    for (const auto& sub : item->SubNode) visit(*sub, true);
  }
  return !Dst.isEmpty();
}
