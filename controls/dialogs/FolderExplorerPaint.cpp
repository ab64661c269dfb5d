// The browser's picture: header, rows, footer and scroll strip drawn into the panel's bitmap,
// which also goes over the video when the browser carries an overlay.
#include <QFileInfo>
#include <QFontMetrics>
#include <QPainter>
#include <algorithm>
#include "controls/SkinLabel.h"
#include "controls/SkinPanel.h"
#include "controls/dialogs/FolderExplorer.h"
#include "foundation/language/MessageTexts.h"
#include "platform/vcl/Menus.h"

namespace {

// The system's edge: light on the top and left, dark on the bottom and right (pressed: reversed).
void edge(QPainter& dc, const QRect& r, bool sunken) {
  const QColor light(255, 255, 255), dark(64, 64, 64);
  dc.setPen(sunken ? dark : light);
  dc.drawLine(r.topLeft(), r.topRight());
  dc.drawLine(r.topLeft(), r.bottomLeft());
  dc.setPen(sunken ? light : dark);
  dc.drawLine(r.bottomLeft(), r.bottomRight());
  dc.drawLine(r.topRight(), r.bottomRight());
}

void button(QPainter& dc, const QRect& r, bool pressed) {
  dc.fillRect(r, QColor(212, 208, 200));
  edge(dc, r, pressed);
}

void arrow(QPainter& dc, const QRect& r, bool up, bool pressed) {
  button(dc, r, pressed);
  // A pressed arrow moves one pixel right and down along with its reversed edge, so the button
  // seems to sink.
  const QPoint c = r.center() + (pressed ? QPoint(1, 1) : QPoint());
  // A quarter of the shorter side, at least 2 so that a tiny button still shows a triangle: 23 x
  // 20 gives 5.
  const int s = std::max(2, std::min(r.width(), r.height()) / 4);
  const QPolygon tri = up ? QPolygon({c + QPoint(-s, s / 2), c + QPoint(s, s / 2), c + QPoint(0, -s / 2 - 1)})
                          : QPolygon({c + QPoint(-s, -s / 2), c + QPoint(s, -s / 2), c + QPoint(0, s / 2 + 1)});
  dc.setPen(Qt::NoPen);
  dc.setBrush(Qt::black);
  dc.drawPolygon(tri);
  dc.setBrush(Qt::NoBrush);
}

// A menu caption as shown: "&&" is an ampersand, a single "&" marks the access key and goes.
QString withoutPrefix(const QString& text) {
  QString out;
  for (int i = 0; i < text.size(); ++i) {
    // Stepping over the "&" lets the line below append the character after it unexamined, so
    // "&Open" gives "Open" and "A && B" gives "A & B". The length test keeps a trailing "&" from
    // reading past the end; it is dropped.
    if (text[i] == u'&' && i + 1 < text.size()) ++i;
    else if (text[i] == u'&') continue;
    out += text[i];
  }
  return out;
}

QColor colourOf(std::uint32_t c) { return ColorOf(TColor(c)); }

}  // namespace

QString TFolderSearchForm::TitleText() const {
  if (FMenuType == 2) return QStringLiteral("The Rerudoza");
  if (FMenuType == 14) return RootEntryText(4);  // the album explorer
  if (FMenuType == 15) return RootEntryText(4) + QStringLiteral("->") + FSettedPL;
  if (FMenuType == 3) {
    QStringList path;
    // Climbs from the open sub-menu to the main menu, prepending so that the outermost caption
    // comes first. At the main menu itself, or with no menu set, the path stays empty and the root
    // entry's text is used.
    for (TMenuItem* m = FSettedMenu; m && m != FHost.MainMenu(); m = m->Parent()) path.prepend(withoutPrefix(m->Caption));
    return path.isEmpty() ? RootEntryText(3) : path.join(QStringLiteral("->"));  // the menu explorer
  }
  return FCurrentDir;
}

QString TFolderSearchForm::RowText(const TFileSearchItem& e) {
  if (e.filetype == 0 && !e.CarriesMenu()) return u'<' + FolderSearchPlayAllMsg + u'>';
  if ((e.filetype == 1 || e.filetype == 2) && !e.MenuItem) {
    // Trailing slashes go first because QFileInfo finds no file name after one: "/media/films/" is
    // shown as "films :: /media/films". A lone "/" is kept.
    QString path = e.FileName;
    while (path.size() > 1 && path.endsWith(u'/')) path.chop(1);
    return (e.Title.isEmpty() ? QFileInfo(path).fileName() : e.Title) + QStringLiteral(" :: ") + path;
  }
  if (e.filetype == 5) return u'<' + e.FileName.trimmed() + u'>';
  // Tested before type 4, which leaf menu items share with files, so that a menu item gets no size
  // behind its caption.
  if (e.CarriesMenu()) return withoutPrefix(e.FileName);
  if (e.filetype == 4) return e.FileName + QStringLiteral(" (") + SizeText(e.size) + u')';
  return e.FileName;
}

QString TFolderSearchForm::SummaryText() const {
  if (FMenuType != 0 && FMenuType != 1) return QStringLiteral(" The Rerudoza");
  // Files are the file entries: the header, the play-all entry, folders and drives are not.
  const auto files = std::count_if(FItem.begin(), FItem.end(), [](const TFileSearchItem& e) {
    return (e.filetype == 2 || e.filetype == 4) && !e.CarriesMenu();
  });
  return QStringLiteral(" Folders: %1, Files: %2, Drives: %3").arg(FnFolder).arg(files).arg(FnDrive);
}

// Painting also settles the list's state: FItemHeight, FSelected and FTopIndex are corrected here
// for the bitmap's size and the present number of entries. Until the next paint they may still fit
// the earlier list or size.
void TFolderSearchForm::Panel2Paint(TFastDIB& dib) {
  if (FItem.isEmpty()) return;
  QImage* canvas = dib.GetCanvas();
  if (!canvas) return;
  const int W = dib.Width(), H = dib.Height();
  QPainter dc(canvas);
  dc.fillRect(0, 0, W, H, colourOf(FSet.Color[1]));
  QFont font(FSet.FontName);
  // 15 points at 96 dots per inch, which is 20 pixels; a pixel size keeps the text independent of
  // the screen's resolution.
  font.setPixelSize(15 * 96 / 72);
  font.setBold(true);
  dc.setFont(font);
  // 1. The header.
  const QRect header(0, 0, W, 33);
  dc.fillRect(header, colourOf(FSet.Color[5]));
  const QString title = TitleText();
  dc.setPen(colourOf(FSet.Color[6]));
  dc.drawText(header, Qt::AlignCenter | Qt::TextSingleLine, QFontMetrics(font).elidedText(title, Qt::ElideRight, W - 8));
  edge(dc, header.adjusted(0, 0, -1, -1), false);
  // The title is already drawn, so it stays bold whatever the setting; rows and footer follow it.
  if (!FSet.Bold) font.setBold(false);

  // 2. The list's font and row height.
  int size;
  // A touch skin's size wins over the user's, which counts only in a free window at least 800
  // wide. Otherwise the bitmap's height decides.
  if (isTouch()) size = myTouchFontSizePlus;
  else if (FFreeSize && W >= 800) size = FSet.FontSize;
  else size = H < 100 ? 11 : H < 200 ? 12 : H < 300 ? 13 : H < 400 ? 14 : H < 500 ? 15 : 16;
  font.setPixelSize(size * 96 / 72);
  dc.setFont(font);
  const QFontMetrics metrics(font);
  // Measured on a Hangul syllable, which fills its square more than Latin letters do. The minimum
  // of 16 leaves room for the icon box.
  FItemHeight = std::max(16, metrics.boundingRect(QStringLiteral("하")).height() + 2);
  // 64 is the 40 pixels above the first row plus the footer's 24: a height of 600 with rows of 30
  // shows 17.
  const int visible = std::max(1, (H - 64) / FItemHeight);
  const int count = int(FItem.size());

  // 3. The selection inside the list and in view.
  FSelected = std::clamp(FSelected, 0, count - 1);
  // A selection outside the view is brought to its middle: with 17 rows visible, selecting 30 from
  // top 0 makes the top 22. Near the start this goes negative, which the next line corrects.
  if (FSelected < FTopIndex || FSelected >= FTopIndex + visible) FTopIndex = FSelected - visible / 2;
  FTopIndex = std::clamp(FTopIndex, 0, count - 1);

  // 4.-6. The rows.
  for (int r = 0; FTopIndex + r < count; ++r) {
    const int y = 40 + r * FItemHeight;
    // Rows may run into the footer's area; the footer is painted later and covers them.
    if (y > H) break;
    const int index = FTopIndex + r;
    const TFileSearchItem& e = FItem[index];
    const QRect row(10, y, W - 40, FItemHeight), textRect(40, y, W - 70, FItemHeight);
    const QString text = RowText(e);
    QColor colour;
    switch (e.filetype) {
      case 1:
      case 2: colour = colourOf(FSet.Color[7]); break;
      case 4: colour = colourOf(FSet.Color[2]); break;
      case 5: colour = colourOf(FSet.Color[4]); break;
      default: colour = colourOf(e.CarriesMenu() ? FSet.Color[8] : FSet.Color[3]); break;
    }
    // Only a menu entry counts as a separator, so a file named "-" keeps its text.
    const bool separator = e.FileName == QStringLiteral("-") && e.CarriesMenu();
    const bool selected = index == FSelected;
    if (selected) {
      button(dc, row, FMouseDown);
      colour = Qt::black;
    }
    const QString shown = metrics.elidedText(text, Qt::ElideRight, textRect.width());
    const int flags = Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine;
    if (separator) {
      dc.setPen(colour);
      dc.drawLine(row.left() + 5, row.center().y(), row.right() - 5, row.center().y());
    } else {
      if (!selected) {
        dc.setPen(Qt::black);
        // With a transparent background the text may lie straight on the picture, so it gets a
        // black outline from twelve shifted copies; otherwise one shadow is enough.
        if (FSet.Trans && !FSet.Mode) {
          static const QPoint around[12] = {{0, -2}, {-1, -1}, {0, -1}, {1, -1}, {-2, 0}, {-1, 0},
                                            {1, 0},  {2, 0},   {-1, 1}, {0, 1},  {1, 1},  {0, 2}};
          for (const QPoint& d : around) dc.drawText(textRect.translated(d), flags, shown);
        } else {
          dc.drawText(textRect.translated(2, 2), flags, shown);
        }
      }
      dc.setPen(colour);
      dc.drawText(textRect, flags, shown);
    }
    const QRect box(14, y + (FItemHeight - 16) / 2, 16, 16);
    if (!e.MenuItem) {
      if (!e.Icon.isNull()) dc.drawImage(box, e.Icon);
    } else if (!separator) {
      if (e.MenuItem->Checked) {
        dc.setPen(QPen(colour, 2));
        if (e.MenuItem->RadioItem) {
          dc.setBrush(colour);
          dc.drawEllipse(box.adjusted(5, 5, -5, -5));
          dc.setBrush(Qt::NoBrush);
        } else {
          dc.drawPolyline(QPolygon({box.topLeft() + QPoint(3, 8), box.topLeft() + QPoint(6, 12), box.topLeft() + QPoint(13, 4)}));
        }
      }
      if (e.MenuItem->ShortCut) {
        dc.setPen(colour);
        dc.drawText(textRect.adjusted(0, 0, -10, 0), Qt::AlignRight | Qt::AlignVCenter | Qt::TextSingleLine,
                    ShortCutToText(e.MenuItem->ShortCut));
      }
    }
  }

  // 7. The footer.
  const QRect footer(0, H - 24, W, 24);
  dc.fillRect(footer, colourOf(FSet.Color[5]));
  QFont small = font;
  small.setPixelSize(12 * 96 / 72);
  dc.setFont(small);
  dc.setPen(colourOf(FSet.Color[6]));
  dc.drawText(footer, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, SummaryText());
  edge(dc, footer.adjusted(0, 0, -1, -1), false);

  // 8. The scroll strip.
  button(dc, QRect(W - 25, 33, 23, H - 24 - 33), false);
  // The division comes first and drops its remainder: height 600, 99 entries and rows of 30 give
  // 502 / 100 = 5, times 30 = 150. The inner maximum keeps the clamp's bounds in order on a low
  // panel.
  int thumb = std::clamp((H - 98) / (count + 1) * FItemHeight, 30, std::max(30, H - 98));
  // On a panel too low for a 30-pixel thumb, the thumb shrinks to the space between the arrows.
  thumb = std::min(thumb, std::max(0, H - 98));
  const int range = std::max(0, H - thumb - 98);
  // The grip follows the point midway between top row and selection, so it moves even while the
  // list stands still. Continuing the example with 17 visible, top 40 and selection 50: 45 * 352 /
  // 82 = 193. The divisor is at least 1 for a list that fits entirely.
  const int offset = std::clamp((FTopIndex + (FSelected - FTopIndex) / 2) * range / std::max(1, count - visible), 0, range);
  const QRect grip(W - 24, 53 + offset, 21, thumb);
  button(dc, grip, false);
  dc.setPen(QColor(128, 128, 128));
  for (int k = -1; k <= 1; ++k) dc.drawLine(grip.left() + 5, grip.center().y() + 3 * k, grip.right() - 5, grip.center().y() + 3 * k);
  arrow(dc, QRect(W - 25, 33, 23, 20), true, FScrollDown == 1);
  arrow(dc, QRect(W - 25, H - 45, 23, 21), false, FScrollDown == 2);
  edge(dc, QRect(0, 0, W - 1, H - 1), false);
  // Ends painting before the bitmap is handed to the overlay below.
  dc.end();

  // 9. Over the video.
  if (!FFreeSize && FHost.HasVideoTransform()) {
    const std::uint32_t c = FSet.Color[1];
    // Swaps the lowest and third bytes, so 0x123456 becomes 0x563412. The key is the background
    // colour filled in at the start; -1 is passed when transparency is off.
    const std::int64_t key = ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
    FHost.SetVideoOverlay(&dib, FSet.Alpha, FSet.Trans ? key : -1);
  }
}
