// A drop's data from outside: the input is cut into the formats a drop carries (the item-ID
// array, the wide and narrow file descriptors, a link and text), which the drop target reads.
#include <QApplication>
#include <QMimeData>
#include <QWidget>
#include <cstddef>
#include <cstdint>
#include "controls/dialogs/URLDragDrop.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  new QApplication(*argc, *argv);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const QByteArray input(reinterpret_cast<const char*>(data), qsizetype(size));
  // Five parts split at 0xFF 0xFE 0xFD, so the fuzzer can grow each one on its own.
  const QList<QByteArray> parts = input.split(char(0xFD));
  static const char* const formats[] = {"Shell IDList Array", "FileGroupDescriptorW", "FileGroupDescriptor",
                                        "UniformResourceLocatorW", "CF_UNICODETEXT"};
  QMimeData mime;
  for (int i = 0; i < 5 && i < parts.size(); ++i)
    mime.setData(QStringLiteral("application/x-qt-windows-mime;value=\"%1\"").arg(QLatin1String(formats[i])), parts[i]);
  if (parts.size() > 5) mime.setText(QString::fromUtf8(parts[5]));
  if (parts.size() > 6) mime.setData(QStringLiteral("text/uri-list"), parts[6]);
  static QWidget* owner = new QWidget;
  static TURLDragDrop target(owner, HWND(nullptr));
  target.Drop(mime);
  return 0;
}
