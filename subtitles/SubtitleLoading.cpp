// Bringing a subtitle file, URL or text into the model: fetch, decode, recognise the format,
// convert to SAMI, tokenize and read.
#include <QFile>
#include <QUrl>
#include "foundation/general/NetHelpers.h"
#include "platform/vcl/Encoding.h"
#include "platform/win32/CodePage.h"
#include "platform/win32/Keyboard.h"
#include "platform/win32/Path.h"
#include "subtitles/ConverterSupport.h"
#include "subtitles/HtmlParser.h"
#include "subtitles/SmiAnalysis.h"

namespace {

constexpr qsizetype kMaxDownload = 1048576;
constexpr qsizetype kFirstBlock = 1024;
// Subtitle files are text; anything larger is not read.
constexpr qint64 kMaxSubtitleFile = qint64(256) << 20;

bool hasDownloadScheme(const QString& upper) {
  return upper.startsWith(u"HTTP://") || upper.startsWith(u"HTTPS://") || upper.startsWith(u"ZUV1://") ||
         upper.startsWith(u"ZUV2://") || upper.startsWith(u"NFTP://");
}

// The program's own schemes name plain HTTP.
QString httpName(const QString& name) {
  const QString upper = name.toUpper();
  if (upper.startsWith(u"ZUV1://") || upper.startsWith(u"ZUV2://") || upper.startsWith(u"NFTP://"))
    return QStringLiteral("HTTP") + name.mid(4);
  return name;
}

bool sameOrigin(const QString& a, const QString& b) {
  const QUrl ua(httpName(a)), ub(httpName(b));
  return ua.isValid() && ub.isValid() && ua.scheme().compare(ub.scheme(), Qt::CaseInsensitive) == 0 &&
         ua.host().compare(ub.host(), Qt::CaseInsensitive) == 0 && ua.port(80) == ub.port(80);
}

// Bytes up to the first zero byte, in the load's code page.
QString decodeToZero(const QByteArray& bytes, UINT codePage) {
  const qsizetype zero = bytes.indexOf('\0');
  return DecodeCodePage(codePage, QByteArrayView(bytes).first(zero < 0 ? bytes.size() : zero));
}

QString download(const QString& name, UINT codePage) {
  QByteArray body;
  const auto textLike = [codePage](const QByteArray& first) {
    // A zero byte cuts the text short; control bytes mark binary data. Only characters below
    // U+0100 are tested: Hangul and other scripts have every low byte.
    if (first.contains('\0')) return false;
    for (QChar c : DecodeCodePage(codePage, first))
      if (c.unicode() < 0x100 && ContainsBinaryChars(QString(c))) return false;
    return true;
  };
  if (!HttpFetchBytes(httpName(name), kMaxDownload, kFirstBlock, textLike, body)) return QString();
  return decodeToZero(body, codePage);
}

// Binary data (a picture stream, a video) has zeros and low control codes among its first
// bytes; text has neither, in any encoding read here. Unlike the download's test, letters such
// as "þ" pass.
bool beginsAsText(const QByteArray& head, UINT codePage) {
  for (QChar c : DecodeText(head, codePage))
    if (c.unicode() <= 8) return false;
  return true;
}

// The file's lines, UTF-8 first; without a mark an 8-bit file is in the load's code page. The
// file is read a block at a time and decoded a line at a time: neither its bytes nor its text
// are held whole beside its lines.
bool readSubtitleFile(const QString& fileName, UINT codePage, TTextLines& lines) {
  QFile file(fileName);
  if (!file.open(QIODevice::ReadOnly) || file.size() > kMaxSubtitleFile) return false;
  if (!beginsAsText(file.peek(kFirstBlock), codePage)) return false;
  return ForEachTextLine(file, codePage, false, [&lines](const QString& line) { lines.append(line); });
}

}  // namespace

bool TSmiAnalysis::LoadSmiFile(const QString& SmiFileName, bool AutoAddBr, std::int32_t ms, bool reset,
                               bool uni_class, bool only_exist) {
  if (SmiFileName.isEmpty()) return false;
  if (AnyModifierKeyDown()) ms = 0;
  const bool known = FileExists(SmiFileName) || hasDownloadScheme(SmiFileName.toUpper()) ||
                     SmiFileName.toUpper().startsWith(u"FTP://");
  if (!known && only_exist) return false;
  if (!LoadSmiFileSub(SmiFileName, AutoAddBr, QString(), reset, ms, uni_class)) return false;
  FSmiType = 1;
  return true;
}

bool TSmiAnalysis::LoadSmiFileSub(const QString& SmiFileName, bool AutoAddBr, const QString& capcls, bool reset,
                                  std::int32_t ms, bool uni_class) {
  FCaptionMode = 0;
  if (reset) Clear();
  const QString ext = ExtractFileExt(SmiFileName).toUpper();
  if (ext == u".SUB" || ext == u".IDX") {
    if (LoadVobSub(SmiFileName, ms)) {
      FSmiFileName = ChangeFileExt(SmiFileName, QStringLiteral(".idx"));
      FCaptionMode = 1;
      return true;
    }
  }
  const QString upper = SmiFileName.toUpper();
  QString name = SmiFileName;
  const qsizetype query = upper.indexOf(u'?');
  const qsizetype sami = query < 0 ? -1 : upper.indexOf(QStringView(u"SAMI="), query);
  if (sami >= 0) name = SmiFileName.mid(sami + 5);

  QString text;
  if (ext == u".SMI" && hasDownloadScheme(upper)) {
    // A subtitle named inside a media URL comes from the same server only.
    if (sami < 0 || sameOrigin(SmiFileName, name)) text = download(name, GetDefaultCodePage());
  }
  if (!LoadSmiFileMem(text, name, AutoAddBr, capcls, reset, ms, uni_class)) return false;
  FSmiType = 1;
  return true;
}

bool TSmiAnalysis::LoadSmiFileMem(const QString& urldata, const QString& SmiFileName, bool AutoAddBr,
                                  const QString& capcls, bool Reset, std::int32_t ms, bool uni_class) {
  if (urldata.isEmpty() && !FileExists(SmiFileName)) return false;
  try {
    if (FSmiFileName.isEmpty()) FSmiFileName = SmiFileName;
    TTextLines lines;
    if (!urldata.isEmpty()) ForEachLine(urldata, [&lines](const QString& line) { lines.append(line); });
    else if (!readSubtitleFile(SmiFileName, GetDefaultCodePage(), lines)) return false;

    TTextLines& out = FHTMLParser->Lines;
    out.clear();
    QString forcedClass = capcls;
    // Short files too: a text format of one cue is three lines.
    if (!lines.isEmpty() && !lines.first().toUpper().contains(QStringView(u"<SAMI>"))) {
      using TConverter = bool (TSmiAnalysis::*)(const TTextLines&, TTextLines&, const QString&);
      static constexpr TConverter chain[] = {
          &TSmiAnalysis::ConvertTagBlocks,   nullptr,  // SSA/ASS takes a layout argument
          &TSmiAnalysis::ConvertSubViewer,   &TSmiAnalysis::ConvertSubRip, &TSmiAnalysis::ConvertBracedHMS,
          &TSmiAnalysis::ConvertSetTimeStart, &TSmiAnalysis::ConvertMicroDVD, &TSmiAnalysis::ConvertTMPlayer,
          &TSmiAnalysis::ConvertLRC,
      };
      try {
        for (TConverter convert : chain) {
          if (!out.isEmpty()) break;
          if (convert) (this->*convert)(lines, out, capcls);
          else LoadAssStyle(lines, out, capcls, -1);
        }
      } catch (const std::exception&) {
        out.clear();
      }
      if (!out.isEmpty()) forcedClass.clear();
    }
    if (out.isEmpty()) out = std::move(lines);
    lines.clear();  // the source text goes once it is converted
    out.squeeze();

    ReadStyleBlock(out);
    // Each token is read into the model as the tokenizer makes it.
    Analysis(Reset, ms, uni_class, true, [&](const THTMLTokenSink& read) {
      FHTMLParser->Execute(AutoAddBr, [&](THTMLToken& token) {
        if (!forcedClass.isEmpty() && token.IsTag && token.Name == u"P")
          for (THTMLAttribute& a : token.Attributes)
            if (a.Name == u"CLASS") a.Value = forcedClass;
        read(token);
      });
    });
    FHTMLParser->FreeList();
    return true;
  } catch (const std::exception&) {
    return false;
  }
}
