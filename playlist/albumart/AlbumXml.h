#pragma once
// Album XML files: UTF-16 with a byte-order mark, one line per element, written from the items a
// folder scan reports, and the edits the album panel makes to them.
#include <QList>
#include <QString>
#include <cstdint>

struct ALBUMART_XML_ITEM {
  QString strMediaPath, strThumbnailPath, strMediaFileName;
  int nMediaType = 0;  // 0 video, 1 audio
  QString strThumbnail, strFileSize;
  int nWidth = 0, nHeight = 0;
  int nTotalFileCount = 0, nCurrentFileCount = 0, nCompleteRate = 0;
};

struct ALBUMART_XML_DATA {
  QString strAlbumFileName, strAlbumPath;
};

// "512B", "3KB", "1MB", "2GB": the size in its largest unit, the fraction dropped.
QString AlbumSizeText(std::int64_t bytes);
// One "item" line of the album file (values escaped).
QString AlbumItemLine(const ALBUMART_XML_ITEM& item);
// Writes the declaration, the items element around the lines, and its end; false on failure.
bool WriteAlbumXml(const QString& fileName, const QString& albumName, const QString& basePath, const QStringList& itemLines);

// The text of an album file (UTF-16 with its mark, or UTF-8); false when it cannot be read.
bool ReadAlbumText(const QString& fileName, QString& text);
QString ReadAlbumBasePath(const QString& albumXmlPath);
bool RemoveMediaFromAlbumXml(const QString& albumXmlPath, const QString& mediaPath);
bool GetAlbumTotalSize(const QString& albumXmlPath);
