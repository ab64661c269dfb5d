/*
 * Loads and saves the one album-art settings record, with a table that ties each integer value
 * name to its field, range and default. LoadAlbumArtSettings has to run before anything saves:
 * until then the integers are 0, and a save would store those. The setters change the record and
 * write all stored values back at once.
 */
#include "playlist/albumart/AlbumArtSettings.h"
#include <QFile>
#include "foundation/files/DataFolder.h"
#include "foundation/settings/ZuvRegistry.h"
#include "platform/win32/registry/RegistryApi.h"

namespace {
// The member pointer lets loading and saving run over the same table, so a new integer setting
// needs only a field and a row here.
struct TIntegerSetting {
  const char* Name;
  int ALBUMART_REGISTRY_DATA::*Field;
  int Low, High, Default;
};
const TIntegerSetting kIntegers[] = {
    {"JPG_Quality", &ALBUMART_REGISTRY_DATA::nJPG_Quality, 51, 100, 80},
    {"ExtractType", &ALBUMART_REGISTRY_DATA::nExtractType, 0, 1, 0},
    {"ExtractTimeSec1", &ALBUMART_REGISTRY_DATA::nExtractTimeSec1, 1, 1800, 60},
    {"ExtractTimeSec2", &ALBUMART_REGISTRY_DATA::nExtractTimeSec2, 1, 3000, 300},
    {"ExtractTimeBaseSizeMegaByte", &ALBUMART_REGISTRY_DATA::nExtractTimeBaseSizeMegaByte, 1, 800, 120},
    {"ExtractFrame", &ALBUMART_REGISTRY_DATA::nExtractFrame, 1, 10000, 200},
    {"ViewType", &ALBUMART_REGISTRY_DATA::nViewType, 0, 2, 0},
    {"ThumbnailStoreType", &ALBUMART_REGISTRY_DATA::nThumbnailStoreType, 0, 2, 0},
    {"UsingPlaylistOff", &ALBUMART_REGISTRY_DATA::nUsingPlaylistOff, 0, 1, 0},
    {"UseRecycleBinOff", &ALBUMART_REGISTRY_DATA::nUseRecycleBinOff, 0, 1, 0},
    {"RemoveEmptyFolder", &ALBUMART_REGISTRY_DATA::nRemoveEmptyFolder, 0, 1, 1},
    {"AntiBlackThumbnail", &ALBUMART_REGISTRY_DATA::nAntiBlackThumbnail, 0, 1, 1},
    {"ExcludeAudioFile", &ALBUMART_REGISTRY_DATA::nExcludeAudioFile, 0, 1, 0}};

QString albumArtKey() { return SettingsRegistryKey + QStringLiteral("AlbumArt"); }
}  // namespace

ALBUMART_REGISTRY_DATA& AlbumArtRegistryData() {
  static ALBUMART_REGISTRY_DATA data;
  return data;
}

void IncludeBackslash(QString& path) {
  // An empty path becomes "/", so callers that have a default must fill it in first, as
  // LoadAlbumArtSettings does.
  if (!path.endsWith(u'/')) path += u'/';
}

QString GetAlbumXmlFolder() { return GetAlbumArtFolder() + QStringLiteral("XML/"); }

QString GetAlbumXmlName(const QString&, const QString& albumName) {
  // With run type "main" and album "Trip" this gives "[main]Trip.xml".
  return u'[' + AlbumArtRegistryData().wsRunType + u']' + albumName + QStringLiteral(".xml");
}

// A value that is missing or out of range takes its own default; the others keep what was stored.
void LoadAlbumArtSettings() {
  ALBUMART_REGISTRY_DATA& d = AlbumArtRegistryData();
  // The whole record is reset first, so fields that are not stored, such as wsFolder, lose their
  // value on a reload.
  d = ALBUMART_REGISTRY_DATA();
  d.wsRunType = QStringLiteral("main");
  TZuvRegistry reg(false);
  reg.SetRootKey(HKEY_CURRENT_USER);
  const bool open = reg.OpenKey(albumArtKey(), false);
  for (const TIntegerSetting& s : kIntegers) {
    std::int32_t value = s.Default;
    // An out-of-range value is replaced, not clamped: a stored JPG_Quality of 50 becomes 80, not
    // 51. The default is set again because the read may already have changed value.
    if (!open || !reg.TryReadInteger(QLatin1String(s.Name), value) || value < s.Low || value > s.High) value = s.Default;
    d.*s.Field = value;
  }
  if (open) {
    reg.TryReadString(QStringLiteral("LastAlbumName"), d.strLastAlbumName);
    reg.TryReadString(QStringLiteral("ThumbnailStorePath"), d.strThumbnailStorePath);
    reg.CloseKey();
  }
  // A remembered album whose file is gone from the XML folder is forgotten, so GetInvokeInitialize
  // can choose another.
  if (!d.strLastAlbumName.isEmpty() && !QFile::exists(GetAlbumXmlFolder() + d.strLastAlbumName)) d.strLastAlbumName.clear();
  if (d.strThumbnailStorePath.isEmpty()) d.strThumbnailStorePath = GetAlbumArtFolder();
  IncludeBackslash(d.strThumbnailStorePath);
}

void SaveAlbumArtSettings() {
  const ALBUMART_REGISTRY_DATA& d = AlbumArtRegistryData();
  TZuvRegistry reg(false);
  reg.SetRootKey(HKEY_CURRENT_USER);
  // If the key can't be opened or created, nothing is stored and the caller is not told; the
  // record in memory keeps its values.
  if (!reg.OpenKey(albumArtKey(), true)) return;
  reg.WriteString(QStringLiteral("LastAlbumName"), d.strLastAlbumName);
  reg.WriteString(QStringLiteral("ThumbnailStorePath"), d.strThumbnailStorePath);
  for (const TIntegerSetting& s : kIntegers) reg.WriteInteger(QLatin1String(s.Name), d.*s.Field);
  reg.CloseKey();
}

void SetAlbumArtViewType(const QString& command) {
  int& view = AlbumArtRegistryData().nViewType;
  view = command == u"cmdviewtype1" ? 1 : command == u"cmdviewtype2" ? 2 : 0;
  SaveAlbumArtSettings();
}

void SetLastAlbumName(const QString& albumXmlPath) {
  // Without a slash lastIndexOf gives -1, so mid starts at 0 and the whole text is kept as the
  // name.
  AlbumArtRegistryData().strLastAlbumName = albumXmlPath.mid(albumXmlPath.lastIndexOf(u'/') + 1);
  SaveAlbumArtSettings();
}
