#pragma once
// A window's drop target for what a plain file drop does not carry: links and text from
// browsers, and members dragged out of an archive's folder view. Every drop becomes messages to
// the target window: WM_DROPFILES with wParam 0 and lParam the first line of a link or text
// (UTF-16, NUL-ended), and 0x92C with a file-drop block (the shell layout: a 20-byte header,
// then NUL-ended UTF-16 names and a closing NUL), whose lParam is the block too for the source's
// own files and 0 for "zip://archive,member" names. The data lives only during the call.
//
// Archive members come as the formats "Shell IDList Array" (a count, offsets, then item lists;
// here the first list's one item holds the parent folder's path in UTF-16) and
// "FileGroupDescriptorW" or "FileGroupDescriptor" (a count and file descriptors of 592 or 332
// bytes whose names sit at byte 72).
#include <QObject>
#include <QStringList>
#include <cstdint>
#include <vector>
#include "platform/win32/WinTypes.h"

class QMimeData;
class QWidget;

constexpr UINT MsgURLDropFiles = 0x92C;

// The block for the names; its size and layout as a receiver reads it.
std::vector<std::uint8_t> MakeDropFilesBlock(const QStringList& names);
// The names of a block (nothing for a malformed one).
QStringList DropFilesNames(const void* block);

class TURLDragDrop : public QObject {
 public:
  // Registers on the owner's window; the messages go to target.
  TURLDragDrop(QWidget* owner, HWND target);
  ~TURLDragDrop() override;
  // A drop of the data: true when a link or text was delivered.
  bool Drop(const QMimeData& data);
  // The Windows-style name of a format ("CF_TEXT", "UniformResourceLocator", ...).
  static QString FormatName(const QString& mimeType);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  bool TextPass(const QMimeData& data);
  void FilePass(const QMimeData& data);
  QWidget* FOwner;
  HWND FHandle;
};
