#pragma once
// The SAMI and HTML tokenizer: lines in, a flat list of tags (upper-cased names with their
// attributes) and text runs out, with entities and comments resolved on the way.
#include <QString>
#include <QStringList>
#include <utility>
#include <vector>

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

class THTMLParser {
 public:
  THTMLParser() = default;
  void Execute(bool IsAddBR);
  // Frees the tokens; the list keeps its room for the next load.
  void FreeList();

  QString Text;
  QString Tag;
  bool isTag = false;
  std::vector<THTMLToken> parsed;
  QStringList Lines;

  // A tag's text (between "<" and ">") split into its name and attributes.
  static THTMLToken SplitTag(const QString& tag);
  // The named and numeric entities of one line resolved.
  static void ReplaceEntities(QString& line);

 private:
  void addText();
  void addTag();
};
