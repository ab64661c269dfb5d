#pragma once
// Small shared helpers: text-encoding sniffing, splitting, version numbers, the caption style
// of one subtitle character, the list of dynamically made menu items, and the memory INI file
// the settings store keeps its portable settings in.
#include "platform/vcl/FontStyles.h"
#include "platform/vcl/IniFiles.h"
#include "platform/vcl/Stream.h"

#include <QString>
#include <QStringList>

#include <array>
#include <bitset>
#include <cstdint>
#include <vector>

// Text encodings DetectTextEncoding tells apart.
enum : int { teAnsi = 0, teUtf16LE = 1, teUtf16BE = 2, teUtf8 = 3 };

// Reads from the stream's position: a byte-order mark is consumed, otherwise the position is
// kept. Without a mark, text that is valid UTF-8 (plain ASCII included) gives teUtf8.
int DetectTextEncoding(TStream& stream);

// A set of delimiter characters; only U+0000..U+00FF can be members.
using TSysCharSet = std::bitset<256>;
TSysCharSet CharSet(QStringView chars);

// Replaces the list's items by the pieces of text between delimiters (empty pieces kept, a
// trailing empty piece dropped); line breaks in the pieces become CR LF. An empty text leaves
// the list as it is. Raises Exception when list is null.
void SplitTextToList(const QString& text, const TSysCharSet& delimiters, QStringList* list);
QStringList SplitByChar(const QString& text, QChar delimiter);
void SplitByCharInto(const QString& text, QChar delimiter, QStringList* list);

// "a.b.c.d" to four numbers; missing or non-numeric pieces are 0.
std::array<std::int32_t, 4> ParseVersion(const QString& text);
// 1 when a is the newer version, -1 when b is, 0 when they are equal.
int CompareVersionStrings(const QString& a, const QString& b);

using TColor = std::int32_t;

// How one character of a caption line is drawn.
class TCaptionStyle {
 public:
  QString FontName;
  TColor FontColor = 0;
  TFontStyles FontStyle = 0;
  std::int32_t RubyStep = 0;  // ruby level of the character

  bool IsEqual(const TCaptionStyle* other) const;
};
using TCaptionStyleList = std::vector<TCaptionStyle*>;

// The menu layer's item; the entries only point at it.
class TMenuItem;
using TShortCut = std::uint16_t;

class TMenuItemPack {
 public:
  TMenuItem* MenuItem = nullptr;
  QString TagString;  // what the item opens, e.g. a settings value or a file
  TShortCut _backup = 0;
};

// Menu items made at run time, in order. The list owns its entries only through Clear.
class TZuvMenuItems {
 public:
  TZuvMenuItems() = default;
  ~TZuvMenuItems() = default;  // does not free the entries; the owner calls Clear
  TZuvMenuItems(const TZuvMenuItems&) = delete;
  TZuvMenuItems& operator=(const TZuvMenuItems&) = delete;

  int Add(TMenuItemPack* entry);
  // Takes the entry out without freeing it; its former index, -1 when absent.
  int Remove(TMenuItemPack* entry);
  // Frees every entry, last to first.
  void Clear();
  int Count() const { return int(FList.size()); }
  // Raises EListError "List index out of bounds (%d)" for a bad index.
  TMenuItemPack* GetItems(int index) const;
  TMenuItemPack* Items(int index) const { return GetItems(index); }
  TMenuItemPack* FindMenuItem(const TMenuItem* item) const;

 private:
  std::vector<TMenuItemPack*> FList;
};

// A 64-bit value as the INI files here are read: "0x"/"0X" (with at least one character
// after it) is hex; text that is no 64-bit integer gives the default.
std::int64_t IniInt64(const QString& text, std::int64_t def);

class TZuvMemIniFile : public TMemIniFile {
 public:
  using TMemIniFile::TMemIniFile;
  // The file held any line.
  bool IsExist() const;
  // "0x"/"0X" (with at least one character after it) is read as hex; text that is no 64-bit
  // integer gives the default. Never raises.
  std::int64_t ReadInt64(const QString& section, const QString& ident, std::int64_t def) override;
};
