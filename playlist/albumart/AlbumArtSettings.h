#pragma once
// The album-art settings record, kept under the settings root's "AlbumArt" key, always in the
// registry (also in portable mode).
#include <QString>

struct ALBUMART_REGISTRY_DATA {
  QString strLastAlbumName;
  int nJPG_Quality = 0;
  int nExtractType = 0;
  int nExtractTimeSec1 = 0;
  int nExtractTimeSec2 = 0;
  int nExtractTimeBaseSizeMegaByte = 0;
  int nExtractFrame = 0;
  int nViewType = 0;
  int nThumbnailStoreType = 0;
  QString strThumbnailStorePath;
  int nUsingPlaylistOff = 0;
  int nCompanyLogoOff = 0;
  int nUseRecycleBinOff = 0;
  int nRemoveEmptyFolder = 0;
  int nAntiBlackThumbnail = 0;
  int nExcludeAudioFile = 0;
  QString wsRunType = QStringLiteral("main");
  QString wsFolder;
};

// The one record, read and changed on the main thread; the scan copies what it needs at start.
ALBUMART_REGISTRY_DATA& AlbumArtRegistryData();

void LoadAlbumArtSettings();
void SaveAlbumArtSettings();
// "cmdviewtype1" 1, "cmdviewtype2" 2, else 0; saved.
void SetAlbumArtViewType(const QString& command);
// The file name of an album XML path; saved.
void SetLastAlbumName(const QString& albumXmlPath);

// Appends the path delimiter when the last character is not one.
void IncludeBackslash(QString& path);
// The album-art folder's "XML" subfolder, with its delimiter.
QString GetAlbumXmlFolder();
// "[" + run type + "]" + album name + ".xml" (the path is not used).
QString GetAlbumXmlName(const QString& albumPath, const QString& albumName);
