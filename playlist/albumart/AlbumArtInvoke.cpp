/*
 * Builds the XML call texts for the album movie and decodes the argument of the calls it sends
 * back. Most builders only format their parameters, but GetInvokeInitialize also creates the album
 * folder and updates the shared settings record, and GetInvokeSearchFinish reads the album files
 * on each call. Values are escaped as they enter a call, while ParseInvokeArgument undoes the XML
 * layer first and the percent encoding second.
 */
#include "playlist/albumart/AlbumArtInvoke.h"
#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QRegularExpression>
#include "foundation/files/DataFolder.h"
#include "playlist/albumart/AlbumArtSettings.h"
#include "playlist/albumart/AlbumXml.h"

namespace {
const QString kListFile = QStringLiteral("Zuv_ArtAlbumList.xml");

// Both values go in through one arg call, so a file name that itself contains "%2" is not taken
// for a placeholder.
QString property(const QString& id, const QString& value) {
  return QStringLiteral("<property id=\"%1\"><string>%2</string></property>").arg(XmlEscaped(id), XmlEscaped(value));
}

QString fixedCall(const char* name) {
  return QStringLiteral("<invoke name='%1' returntype='xml'></invoke>").arg(QLatin1String(name));
}

QStringList albumFiles(bool withList) {
  // The names come unsorted, so callers must not rely on their order.
  QStringList names = QDir(GetAlbumArtFolder()).entryList({"*.xml"}, QDir::Files, QDir::NoSort);
  if (!withList) names.removeAll(kListFile);
  return names;
}

QStringList lines(const QString& fileName) {
  QString text;
  if (!ReadAlbumText(fileName, text)) return {};
  // The CR LF pair stands first in the pattern so that it counts as one break and leaves no empty
  // line between.
  return text.split(QRegularExpression(QStringLiteral("\r\n|\n|\r")));
}

int hexValue(QChar c) {
  if (c >= u'0' && c <= u'9') return c.unicode() - '0';
  if (c >= u'a' && c <= u'f') return c.unicode() - 'a' + 10;
  if (c >= u'A' && c <= u'F') return c.unicode() - 'A' + 10;
  return -1;
}
}  // namespace

QString XmlEscaped(const QString& text) { return text.toHtmlEscaped(); }

QString XmlUnescaped(const QString& text) {
  QString out = text;
  out.replace(QLatin1String("&lt;"), QLatin1String("<"));
  out.replace(QLatin1String("&gt;"), QLatin1String(">"));
  out.replace(QLatin1String("&quot;"), QLatin1String("\""));
  out.replace(QLatin1String("&apos;"), QLatin1String("'"));
  // The ampersand comes last. Otherwise "&amp;lt;" would first become "&lt;" and then "<", instead
  // of stopping at the text "&lt;".
  out.replace(QLatin1String("&amp;"), QLatin1String("&"));
  return out;
}

QString GetInvokeCancelLoad() { return fixedCall("requestCancelLoad"); }
QString GetInvokeLoadingPage() { return fixedCall("requestLoadingPage"); }
QString GetInvokeSearchReadyFinish() { return fixedCall("requestSearchReadyFinish"); }
QString GetInvokeSearchCancelFinish() { return fixedCall("requestSearchCancelFinish"); }

QString GetInvokeLoadingProgress(const QString& fileName, int totalCount, int currentCount, int percent) {
  return QStringLiteral("<invoke name='requestLoadingProgress' returntype='xml'><arguments><object>") +
         property("Filename", fileName) + property("TotalCount", QString::number(totalCount)) +
         property("CurrentCount", QString::number(currentCount)) + property("Percent", QString::number(percent)) +
         QStringLiteral("</object></arguments></invoke>");
}

// A given name is stored and saved at once. The fallback to the first album found changes only the
// record in memory, and it reaches the registry with the next save.
QString GetInvokeInitialize(const QString& albumName) {
  QDir().mkpath(GetAlbumArtFolder());
  const QStringList albums = albumFiles(false);
  ALBUMART_REGISTRY_DATA& d = AlbumArtRegistryData();
  if (!albumName.isEmpty()) {
    d.strLastAlbumName = albumName;
    SaveAlbumArtSettings();
  }
  if (d.strLastAlbumName.isEmpty() && !albums.isEmpty()) d.strLastAlbumName = albums.first();
  QString call = QStringLiteral("<invoke name='requestInitialize' returntype='xml'><arguments><object>");
  call += property("viewtype", QString::number(d.nViewType));
  call += property("album_cnt", QString::number(albums.size()));
  call += property("last_album_name", d.strLastAlbumName);
  call += property("logo_display", QStringLiteral("1"));
  call += property("base_albumpath", GetAlbumArtFolder());
  // Each album is a property whose id is its index, so three albums get the ids 0, 1 and 2 and
  // album_cnt is 3.
  for (int i = 0; i < albums.size(); ++i) call += property(QString::number(i), albums[i]);
  call += property("run_type", d.wsRunType);
  return call + QStringLiteral("</object></arguments></invoke>");
}

// The item lines that hold the keyword, each marked with its album, inside the call's string;
// the lines are XML themselves, so the whole list goes into the string escaped.
QString GetInvokeSearchFinish(const QString& keyword) {
  QString items;
  int count = 0;
  for (const QString& name : albumFiles(true)) {
    QString album = name;
    album.remove(QLatin1String(".xml"));
    for (QString line : lines(GetAlbumArtFolder() + name)) {
      // The keyword is compared, case-sensitively, with the unescaped line, so "A&B" finds a
      // stored "A&amp;B". The whole line is searched, attribute names included.
      if (!XmlUnescaped(line).contains(keyword) || !line.contains(QLatin1String("media_path="))) continue;
      // The closing part is cut off so that album_name can be added inside the start tag, then it
      // is put back.
      line.remove(QLatin1String("></item>"));
      line += QStringLiteral(" album_name=\"%1\"></item>").arg(XmlEscaped(album));
      items += line;
      ++count;
    }
  }
  // The header is built after the loop because it carries the final count. With no hits the movie
  // still gets a list, with total_cnt 0.
  const QString list = QStringLiteral("<Items total_cnt=\"%1\">").arg(count) + items + QStringLiteral("</Items>");
  return QStringLiteral("<invoke name=\"requestSearchFinish\" returntype=\"xml\"><arguments><string>") + XmlEscaped(list) +
         QStringLiteral("</string></arguments></invoke>");
}

// Gives an empty text when the call is not well-formed XML or has no arguments/string element, so
// callers cannot tell that from an empty argument. The root element's name is not checked.
QString ParseInvokeArgument(const QByteArray& call) {
  QDomDocument document;
  if (!document.setContent(call)) return {};
  const QDomElement string = document.documentElement().firstChildElement("arguments").firstChildElement("string");
  if (string.isNull()) return {};
  const QString text = string.text();
  QString out;
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar c = text[i];
    if (c == u'+') {
      out += u' ';
    } else if (c == u'%') {
      // "%u" takes four hex digits and a plain "%" two: "%u0041" and "%41" both give "A". Each
      // sequence yields one UTF-16 unit, so a character beyond the first 65536 needs two "%u"
      // sequences.
      const bool wide = i + 1 < text.size() && (text[i + 1] == u'u' || text[i + 1] == u'U');
      const int digits = wide ? 4 : 2;
      const qsizetype start = i + (wide ? 2 : 1);
      int value = 0;
      bool ok = start + digits <= text.size();
      for (int k = 0; ok && k < digits; ++k) {
        const int h = hexValue(text[start + k]);
        ok = h >= 0;
        value = value * 16 + h;
      }
      if (ok) out += QChar(char16_t(value));
      // The loop's own increment adds the last step. In "%4Gx" i ends on the G, so only "x" is
      // output; a sequence cut off by the end of the text ends the loop.
      i = std::min<qsizetype>(start + digits, text.size()) - 1;  // a bad sequence is skipped whole
    } else {
      out += c;
    }
  }
  return out;
}
