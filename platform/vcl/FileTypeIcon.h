#pragma once
// The desktop's picture of a file type, standing in for the shell's file-type icon: the icon of
// the MIME type the extension names, else its generic one, else a plain file's, from the icon
// theme in force (Adwaita when the platform names none; hicolor after it).
#include <QImage>
#include <QString>

// extension: ".mp3" and the like. 16 px, or 32 px when large; a null image when no theme has one.
QImage FileTypeIcon(const QString& extension, bool large);
// The icon of a path: a folder's for folders, else its file type's.
QImage FileIcon(const QString& path, bool large);
