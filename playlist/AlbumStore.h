#pragma once
// Where albums are kept: one subkey of "WideAlbum" per album, and the media library's playlist
// views, which appear as albums named "*" + the view's name.
#include <QString>
#include <QStringList>
#include <vector>

// The default album's key name; it is shown as the "BaseAlbum" text.
inline const QString DefaultAlbumKey = QStringLiteral("(Default Album)");

// The album keys in the store's order (none when the store or the key is missing).
QStringList StoredAlbumNames();

// The playlist views (kind 32) of a media-library settings file, in their order; nothing when
// the file is missing or unreadable.
struct TLibraryView {
  int number;
  QString name, file;
};
std::vector<TLibraryView> MediaLibraryViews(const QString& iniFile);
