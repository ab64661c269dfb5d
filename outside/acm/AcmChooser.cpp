/*
 * Runs a modal Qt dialog in which the user picks an encoder and one of its formats, and returns
 * the chosen wave-format record with its two display names. One combo box lists the codecs and the
 * other is refilled whenever the first changes, so the rows of each run parallel to a list, and a
 * row number is all that is needed to find the record again. The result stays empty unless the
 * dialog was accepted with a row selected in both boxes.
 */
#include "outside/acm/AcmChooser.h"
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include "outside/acm/AcmCodecs.h"

TAcmChoice ChooseAcmFormat(HWND, const WAVEFORMATEX& start) {
  TAcmChoice choice;
  // Widgets need a QApplication; with no application object, or a plain QCoreApplication, the
  // empty choice goes back, which callers read as a cancel.
  if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return choice;
  QDialog dialog(QApplication::activeWindow());
  dialog.setWindowTitle(QStringLiteral("Sound Selection"));
  auto* tags = new QComboBox(&dialog);
  auto* formats = new QComboBox(&dialog);
  // Row i of the tag box is codecs[i]. Codecs without formats are left out, so these rows are not
  // positions in AcmCodecs().
  std::vector<const TAcmCodec*> codecs;
  for (const TAcmCodec& c : AcmCodecs())
    if (c.tag != 1 && !AcmFormats(c).empty()) {
      codecs.push_back(&c);
      tags->addItem(QString::fromLatin1(c.shortName));
    }
  auto fill = [&](int tagIndex) {
    formats->clear();
    if (tagIndex < 0 || tagIndex >= int(codecs.size())) return;
    const std::vector<TAcmFormat>& list = AcmFormats(*codecs[std::size_t(tagIndex)]);
    for (std::size_t i = 0; i < list.size(); ++i) {
      formats->addItem(list[i].description);
      const WAVEFORMATEX& f = list[i].Format();
      // Bit rate is not compared. If several entries match, the last one wins; if none does, the
      // box keeps its first row.
      if (f.wFormatTag == start.wFormatTag && f.nSamplesPerSec == start.nSamplesPerSec && f.nChannels == start.nChannels)
        formats->setCurrentIndex(int(i));
    }
  };
  QObject::connect(tags, qOverload<int>(&QComboBox::currentIndexChanged), &dialog, fill);
  for (std::size_t i = 0; i < codecs.size(); ++i)
    if (codecs[i]->tag == start.wFormatTag) tags->setCurrentIndex(int(i));
  // Selecting a row that is already current emits no signal, so the format box has to be filled
  // once by hand.
  fill(tags->currentIndex());
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
  QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
  auto* layout = new QFormLayout(&dialog);
  layout->addRow(QStringLiteral("Format:"), tags);
  layout->addRow(QStringLiteral("Attributes:"), formats);
  layout->addRow(buttons);
  if (dialog.exec() != QDialog::Accepted || tags->currentIndex() < 0 || formats->currentIndex() < 0) return choice;
  const TAcmCodec& codec = *codecs[std::size_t(tags->currentIndex())];
  // The row is a direct index here because fill adds the formats in list order without skipping
  // one.
  const TAcmFormat& f = AcmFormats(codec)[std::size_t(formats->currentIndex())];
  choice.wfx = f.wfx;
  choice.tagName = QString::fromLatin1(codec.shortName);
  choice.formatName = f.description;
  return choice;
}
