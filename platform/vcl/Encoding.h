#pragma once
// Text encodings as the run time's TEncoding offers them: UTF-16 (both byte orders), UTF-8 and
// the 8-bit Windows code pages of the code-page layer.
#include "platform/vcl/Stream.h"
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>

class QIODevice;

class EEncodingError : public Exception { using Exception::Exception; };

class TEncoding {
 public:
  static constexpr int cpLatin1 = 28591;
  static constexpr int cpUtf8 = 65001;
  static constexpr int cpUtf16LE = 1200;
  static constexpr int cpUtf16BE = 1201;

  static TEncoding Unicode() { return TEncoding(Kind::Utf16LE, cpUtf16LE); }
  static TEncoding BigEndianUnicode() { return TEncoding(Kind::Utf16BE, cpUtf16BE); }
  static TEncoding UTF8() { return TEncoding(Kind::Utf8, cpUtf8); }
  // The system ANSI code page (GetACP) at the time of the call; no preamble.
  static TEncoding Default();
  // 1200/1201/65001 give the Unicode forms, 0 to 3 the system pages; raises EEncodingError for
  // a code page the system does not know.
  static TEncoding GetEncoding(int codePage);

  int CodePage() const { return FCodePage; }
  bool IsUnicode() const { return FKind != Kind::CodePage; }
  // The byte-order mark written before text: FF FE, FE FF, EF BB BF, or nothing for code pages.
  QByteArray GetPreamble() const;
  // Bytes a code page cannot decode become U+FFFD; characters it cannot hold become '?'.
  QByteArray GetBytes(QStringView text) const;
  QString GetString(QByteArrayView bytes) const;

  // The encoding named by a byte-order mark at the start of bytes, with the mark's length;
  // false when there is none.
  static bool DetectPreamble(QByteArrayView bytes, TEncoding& encoding, int& preambleSize);

  bool operator==(const TEncoding& other) const { return FKind == other.FKind && FCodePage == other.FCodePage; }

 private:
  enum class Kind { CodePage, Utf8, Utf16LE, Utf16BE };
  TEncoding(Kind kind, int codePage) : FKind(kind), FCodePage(codePage) {}
  Kind FKind;
  int FCodePage;
};

// The text of a file whose encoding is not stated: by its byte-order mark when it has one
// (a UTF-8 mark is skipped), else UTF-8 when the bytes are valid UTF-8 (or utf8 says so), else
// the given 8-bit code page.
QString DecodeText(QByteArrayView bytes, unsigned codePage, bool utf8 = false);
// Lines split at CR LF, CR or LF; no empty line for a final line break.
QStringList SplitTextLines(const QString& text);
void ForEachLine(const QString& text, const std::function<void(QString)>& line);
// The lines of DecodeText's text, as SplitTextLines splits them, decoded one line at a time:
// the whole text is never held beside its lines.
void ForEachTextLine(QByteArrayView bytes, unsigned codePage, bool utf8, const std::function<void(QString)>& line);
// The same read from a device a block at a time, from its start: a first reading tells UTF-8
// from the code page, the second decodes, so that neither the text nor its bytes are ever held
// whole. False when the device cannot be read from its start.
bool ForEachTextLine(QIODevice& device, unsigned codePage, bool utf8, const std::function<void(QString)>& line);
// Each line with its own bytes too, when the text is 8-bit (empty for UTF-16).
using TTextLineSink = std::function<void(QString line, QByteArrayView bytes)>;
bool ForEachTextLine(QIODevice& device, unsigned codePage, bool utf8, const TTextLineSink& line);
