#include "controls/dialogs/URLDragDrop.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>
#include <QWidget>
#include <cstring>
#include "platform/win32/messages/WindowMessages.h"
#include "platform/win32/FileNames.h"

namespace {

const QString kWindowsMime = QStringLiteral("application/x-qt-windows-mime;value=\"%1\"");

QByteArray windowsFormat(const QMimeData& data, const char* name) { return data.data(kWindowsMime.arg(QLatin1String(name))); }

std::uint32_t word32(const QByteArray& b, qsizetype at) {
  std::uint32_t v = 0;
  if (at >= 0 && at + 4 <= b.size()) std::memcpy(&v, b.constData() + at, 4);
  return v;
}

// The first line of a text, cut at a NUL, a CR or an LF.
QString firstLine(QString text) {
  for (QChar stop : {QChar(u'\0'), QChar(u'\r'), QChar(u'\n')})
    if (const qsizetype at = text.indexOf(stop); at >= 0) text.truncate(at);
  return text;
}

// The parent folder of the dragged items: the first item list's one item.
QString parentFolder(const QByteArray& ida) {
  const std::uint32_t count = word32(ida, 0);
  if (count == 0 || count > 65535) return {};
  // Offsets come from another program: summed in 64 bits, so a huge one cannot wrap around.
  const std::uint64_t at = word32(ida, 4);
  if (at + 2 > std::uint64_t(ida.size())) return {};
  std::uint16_t cb = 0;
  std::memcpy(&cb, ida.constData() + at, 2);
  if (cb < 2 || at + cb > std::uint64_t(ida.size())) return {};
  // The item may sit at an odd offset: its units are copied out, not read in place.
  QString path((cb - 2) / 2, Qt::Uninitialized);
  std::memcpy(path.data(), ida.constData() + at + 2, std::size_t(path.size()) * 2);
  return path;
}

// The names of a descriptor group (wide or 8-bit records).
QStringList descriptorNames(const QByteArray& group, bool wide) {
  const qsizetype size = wide ? 592 : 332, nameAt = 72;
  const std::uint32_t count = word32(group, 0);
  QStringList names;
  for (std::uint32_t i = 0; i < count; ++i) {
    const qsizetype at = 4 + qsizetype(i) * size;
    if (at + size > group.size()) break;
    const char* name = group.constData() + at + nameAt;
    if (wide) {
      const auto* w = reinterpret_cast<const char16_t*>(name);
      qsizetype n = 0;
      while (n < 260 && w[n]) ++n;
      names << QString::fromUtf16(w, n);
    } else {
      names << QString::fromLocal8Bit(name, qsizetype(strnlen(name, 260)));
    }
  }
  return names;
}

}  // namespace

std::vector<std::uint8_t> MakeDropFilesBlock(const QStringList& names) {
  std::vector<std::uint8_t> block(20, 0);
  const std::uint32_t offset = 20, wide = 1;
  std::memcpy(block.data(), &offset, 4);
  std::memcpy(block.data() + 16, &wide, 4);
  for (const QString& name : names) {
    const auto* p = reinterpret_cast<const std::uint8_t*>(name.utf16());
    block.insert(block.end(), p, p + name.size() * 2);
    block.insert(block.end(), {0, 0});
  }
  block.insert(block.end(), {0, 0});
  return block;
}

QStringList DropFilesNames(const void* block) {
  QStringList names;
  if (!block) return names;
  std::uint32_t offset = 0, wide = 0;
  std::memcpy(&offset, block, 4);
  std::memcpy(&wide, static_cast<const std::uint8_t*>(block) + 16, 4);
  if (offset != 20 || wide == 0) return names;
  const auto* p = reinterpret_cast<const char16_t*>(static_cast<const std::uint8_t*>(block) + offset);
  while (*p) {
    // Not fromUtf16: it takes a leading U+FEFF for a byte-order mark, and the walk would lose step.
    const QString name(reinterpret_cast<const QChar*>(p));
    names << name;
    p += name.size() + 1;
  }
  return names;
}

TURLDragDrop::TURLDragDrop(QWidget* owner, HWND target) : QObject(owner), FOwner(owner), FHandle(target) {
  owner->setAcceptDrops(true);
  owner->installEventFilter(this);
}

TURLDragDrop::~TURLDragDrop() {
  if (FOwner) FOwner->removeEventFilter(this);
}

QString TURLDragDrop::FormatName(const QString& mimeType) {
  if (mimeType == QLatin1String("text/plain")) return QStringLiteral("CF_TEXT");
  if (mimeType == QLatin1String("text/uri-list")) return QStringLiteral("UniformResourceLocator");
  static const QString prefix = QStringLiteral("application/x-qt-windows-mime;value=\"");
  if (mimeType.startsWith(prefix) && mimeType.endsWith(u'"')) return mimeType.mid(prefix.size(), mimeType.size() - prefix.size() - 1);
  return mimeType;
}

bool TURLDragDrop::TextPass(const QMimeData& data) {
  QStringList localFiles;
  for (const QUrl& url : data.urls())
    if (url.isLocalFile()) localFiles << LocalFileOfUrl(url) << url.toString();
  for (const QString& format : data.formats()) {
    const QString name = FormatName(format).toUpper();
    QString text;
    if (format == QLatin1String("text/uri-list")) {
      // A file manager's files are the file pass's; a link is the first other address.
      for (const QUrl& url : data.urls())
        if (!url.isLocalFile()) {
          text = url.toString();
          break;
        }
    } else if (name == QLatin1String("UNIFORMRESOURCELOCATOR") || name == QLatin1String("CF_TEXT")) {
      text = firstLine(format == QLatin1String("text/plain") ? data.text() : QString::fromLocal8Bit(data.data(format)));
      if (localFiles.contains(text.trimmed())) text.clear();  // the dropped files' own names as text
    } else {
      continue;
    }
    if (text.isEmpty()) continue;
    SendMessage(FHandle, WM_DROPFILES, 0, LPARAM(text.utf16()));
    return true;
  }
  return false;
}

void TURLDragDrop::FilePass(const QMimeData& data) {
  QStringList files;
  for (const QUrl& url : data.urls())
    if (url.isLocalFile()) files << LocalFileOfUrl(url);
  if (!files.isEmpty()) {
    std::vector<std::uint8_t> block = MakeDropFilesBlock(files);
    SendMessage(FHandle, MsgURLDropFiles, WPARAM(block.data()), LPARAM(block.data()));
    return;
  }
  const QString folder = parentFolder(windowsFormat(data, "Shell IDList Array"));
  if (folder.isEmpty()) return;
  const QByteArray wide = windowsFormat(data, "FileGroupDescriptorW");
  const QStringList members = wide.isEmpty() ? descriptorNames(windowsFormat(data, "FileGroupDescriptor"), false) : descriptorNames(wide, true);
  QStringList names;
  for (const QString& member : members) names << QStringLiteral("zip://%1,%2").arg(folder, member);
  if (names.isEmpty()) return;
  std::vector<std::uint8_t> block = MakeDropFilesBlock(names);
  SendMessage(FHandle, MsgURLDropFiles, WPARAM(block.data()), 0);
}

bool TURLDragDrop::Drop(const QMimeData& data) {
  const bool text = TextPass(data);
  FilePass(data);
  return text;
}

bool TURLDragDrop::eventFilter(QObject* watched, QEvent* event) {
  if (watched != FOwner) return false;
  switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
      auto* e = static_cast<QDragMoveEvent*>(event);
      e->setDropAction(e->possibleActions() & Qt::LinkAction ? Qt::LinkAction : Qt::CopyAction);
      e->accept();
      return true;
    }
    case QEvent::Drop: {
      auto* e = static_cast<QDropEvent*>(event);
      Drop(*e->mimeData());
      e->setDropAction(Qt::IgnoreAction);  // nothing moves at the source
      e->accept();
      return true;
    }
    default: return false;
  }
}
