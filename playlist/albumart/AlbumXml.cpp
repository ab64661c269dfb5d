/*
 * Turns album items into text lines, and edits album files by loading them, changing the tree and
 * writing the whole file again. ReadAlbumText sits under both ways of reading: loadItems parses
 * its result into a DOM tree, while ReadAlbumBasePath only searches the text. An edit runs from
 * loadItems through a change in the tree to saveItems, which prints the elements by hand in a
 * fixed attribute order. saveItems and WriteAlbumXml both end in saveLines.
 */
#include "playlist/albumart/AlbumXml.h"
#include <QDomDocument>
#include <QFile>
#include <QStringDecoder>
#include "platform/vcl/AtomicFile.h"
#include "playlist/albumart/AlbumArtInvoke.h"

namespace {
const QString kDeclaration = QStringLiteral("<?xml version=\"1.0\" encoding=\"Unicode\"?>");
const char* const kItemsOrder[] = {"title", "lastposition", "base_path", "filesize"};
const char* const kItemOrder[] = {"media_path", "thumbnailpath", "media_filename", "media_type",
                                  "thumbnail",  "filesize",      "width",          "height"};

// One arg call fills both places in a single pass, so a "%1" inside a value stays as it is.
QString attribute(const QString& name, const QString& value) {
  return QStringLiteral(" %1=\"%2\"").arg(name, XmlEscaped(value));
}

// The UTF-16 units follow the FF FE mark in the machine's own byte order, which agrees with that
// mark on a little-endian machine. A unit takes two bytes, hence size() * 2.
bool saveLines(const QString& fileName, const QStringList& lines) {
  const QString text = lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
  QByteArray bytes("\xFF\xFE", 2);
  bytes.append(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
  return SaveFileAtomically(fileName, bytes);
}

// The element's attributes in the album file's order, then any others.
QString attributesOf(const QDomElement& e, const char* const* order, int count) {
  QString out;
  QStringList done;
  for (int i = 0; i < count; ++i) {
    const QString name = QLatin1String(order[i]);
    if (!e.hasAttribute(name)) continue;
    out += attribute(name, e.attribute(name));
    done << name;
  }
  const QDomNamedNodeMap all = e.attributes();
  for (int i = 0; i < all.count(); ++i) {
    const QString name = all.item(i).nodeName();
    if (!done.contains(name)) out += attribute(name, all.item(i).nodeValue());
  }
  return out;
}

// Fails on an unreadable file, on malformed XML and when no items element exists. The element is a
// handle into document's tree, so the caller keeps both together.
bool loadItems(const QString& fileName, QDomDocument& document, QDomElement& items) {
  QString text;
  if (!ReadAlbumText(fileName, text)) return false;
  // The text is already decoded, so the declaration and the encoding it names are cut off before
  // the parser sees them.
  if (text.startsWith(QLatin1String("<?xml"))) text = text.mid(text.indexOf(QLatin1String("?>")) + 2);
  if (!document.setContent(text)) return false;
  items = document.documentElement().tagName() == u"items" ? document.documentElement()
                                                           : document.elementsByTagName("items").item(0).toElement();
  return !items.isNull();
}

// Only child elements are written, each as an empty element on its own line. The counts 4 and 8
// must match the lengths of the two order arrays.
bool saveItems(const QString& fileName, const QDomElement& items) {
  QStringList lines{kDeclaration, QStringLiteral("<items") + attributesOf(items, kItemsOrder, 4) + u'>'};
  for (QDomElement e = items.firstChildElement(); !e.isNull(); e = e.nextSiblingElement())
    lines << u'<' + e.tagName() + attributesOf(e, kItemOrder, 8) + QStringLiteral("></") + e.tagName() + u'>';
  lines << QStringLiteral("</items>");
  return saveLines(fileName, lines);
}
}  // namespace

bool ReadAlbumText(const QString& fileName, QString& text) {
  QFile f(fileName);
  if (!f.open(QIODevice::ReadOnly)) return false;
  const QByteArray bytes = f.readAll();
  if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF")) text = QStringDecoder(QStringDecoder::Utf16)(bytes);
  else text = QString::fromUtf8(bytes);
  // A mark left after decoding would keep loadItems from finding the declaration at position 0.
  if (text.startsWith(QChar(0xFEFF))) text.remove(0, 1);
  return true;
}

QString AlbumSizeText(std::int64_t n) {
  if (n < 1024) return QString::number(n) + QStringLiteral("B");
  if (n < 1048576) return QString::number(n / 1024) + QStringLiteral("KB");
  if (n < 1073741824) return QString::number(n / 1048576) + QStringLiteral("MB");
  return QString::number(n / 1073741824) + QStringLiteral("GB");
}

QString AlbumItemLine(const ALBUMART_XML_ITEM& item) {
  return QStringLiteral("<item") + attribute("media_path", item.strMediaPath) +
         attribute("thumbnailpath", item.strThumbnailPath) + attribute("media_filename", item.strMediaFileName) +
         attribute("media_type", QString::number(item.nMediaType)) + attribute("thumbnail", item.strThumbnail) +
         attribute("filesize", item.strFileSize) + attribute("width", QString::number(item.nWidth)) +
         attribute("height", QString::number(item.nHeight)) + QStringLiteral("></item>");
}

// The item lines go in unchanged, so they must already be escaped, as AlbumItemLine makes them. No
// filesize is written here; GetAlbumTotalSize adds it later.
bool WriteAlbumXml(const QString& fileName, const QString& albumName, const QString& basePath, const QStringList& itemLines) {
  QStringList lines{kDeclaration, QStringLiteral("<items") + attribute("title", albumName) + attribute("lastposition", "0") +
                                      attribute("base_path", basePath) + u'>'};
  lines << itemLines << QStringLiteral("</items>");
  return saveLines(fileName, lines);
}

QString ReadAlbumBasePath(const QString& albumXmlPath) {
  QString text;
  if (!ReadAlbumText(albumXmlPath, text)) return {};
  const qsizetype at = text.indexOf(QLatin1String("base_path=\""));
  if (at < 0) return {};
  // 11 is the length of the searched text, base_path=" with its quote.
  const qsizetype start = at + 11;
  // The value ends at its closing quote (values are escaped); the items element gains a filesize
  // attribute after it, so the first quote before a ">" would take that one in too.
  const qsizetype end = text.indexOf(u'"', start);
  if (end < start) return {};
  return XmlUnescaped(text.mid(start, end - start));
}

// mediaPath must equal the item's folder and file name joined, as in "/a/" + "b.mp3". Only the
// first match goes, and the loop must end there, since a removed element has no next sibling.
bool RemoveMediaFromAlbumXml(const QString& albumXmlPath, const QString& mediaPath) {
  QDomDocument document;
  QDomElement items;
  if (!loadItems(albumXmlPath, document, items)) return false;
  for (QDomElement e = items.firstChildElement(); !e.isNull(); e = e.nextSiblingElement())
    if (e.attribute("media_path") + e.attribute("media_filename") == mediaPath) {
      items.removeChild(e);
      return saveItems(albumXmlPath, items);
    }
  return false;
}

// Returns whether the total was stored, not the total. It adds up the shortened texts of the
// items: "1024KB", "512KB" and "0B" make 1572864 bytes, stored as "1MB". A text without leading
// digits counts as 0.
bool GetAlbumTotalSize(const QString& albumXmlPath) {
  QDomDocument document;
  QDomElement items;
  if (!loadItems(albumXmlPath, document, items)) return false;
  std::int64_t total = 0;
  for (QDomElement e = items.firstChildElement(); !e.isNull(); e = e.nextSiblingElement()) {
    const QString size = e.attribute("filesize");
    qsizetype digits = 0;
    while (digits < size.size() && size[digits].isDigit()) ++digits;
    std::int64_t value = size.left(digits).toLongLong();
    if (size.contains(QLatin1String("GB"))) value *= 1073741824;
    else if (size.contains(QLatin1String("MB"))) value *= 1048576;
    else if (size.contains(QLatin1String("KB"))) value *= 1024;
    total += value;
  }
  items.setAttribute("filesize", AlbumSizeText(total));
  return saveItems(albumXmlPath, items);
}
