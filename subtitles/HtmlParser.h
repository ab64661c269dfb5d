#pragma once
// The SAMI and HTML tokenizer: lines in, a flat list of tags (upper-cased names with their
// attributes) and text runs out, with entities and comments resolved on the way.
#include <QString>
#include <functional>
#include <utility>
#include <vector>
#include "subtitles/TextLines.h"

struct THTMLAttribute {
  QString Name;   // upper case
  QString Value;  // case kept; empty without "="
};

struct THTMLToken {
  bool IsTag = false;
  QString Name;  // the tag name upper-cased ("SYNC", "/P"), or the text of a run
  std::vector<THTMLAttribute> Attributes;
  // The value of the first attribute of that (upper-case) name; empty when absent.
  QString Value(QStringView name) const;
};

// The longest text run or tag the tokenizer keeps; the rest of a longer one (a text file
// without tags, a "<" never closed) is dropped. No caption shows as much.
constexpr qsizetype MaxCaptionText = qsizetype(1) << 20;

// Takes each token as the tokenizer makes it, instead of the token list.
using THTMLTokenSink = std::function<void(THTMLToken&)>;

class THTMLParser {
 public:
  THTMLParser() = default;
  // With a sink the tokens go there one by one and the list stays empty: a big text is never
  // held twice, once as lines and once as tokens.
  void Execute(bool IsAddBR, const THTMLTokenSink& sink = {});
  // Frees the tokens; the list keeps its room for the next load.
  void FreeList();

  QString Text;
  QString Tag;
  bool isTag = false;
  std::vector<THTMLToken> parsed;
  TTextLines Lines;

  // A tag's text (between "<" and ">") split into its name and attributes.
  static THTMLToken SplitTag(const QString& tag);
  // The named and numeric entities of one line resolved into out; false (out empty) when the
  // line has none.
  static bool ReplaceEntities(QStringView line, QString& out);

 private:
  void addText();
  void addTag();
  // Appends a run to the text or tag being collected; whole is the string that holds just
  // this run, when there is one to share.
  void collect(QString& into, QStringView run, const QString* whole = nullptr);
  void deliver(THTMLToken&& token);
  const THTMLTokenSink* FSink = nullptr;
};
