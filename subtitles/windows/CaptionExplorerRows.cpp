// The explorer's rows as drawn: time, text in its own colours, and the time in ms.
#include <QHeaderView>
#include <QPainter>
#include "platform/vcl/ColorDialog.h"
#include "platform/vcl/VirtualListBox.h"
#include "subtitles/AssConversion.h"
#include "subtitles/windows/CaptionExplorer.h"
#include "subtitles/windows/SubtitleWindowHost.h"

namespace {

// A start at or above this value counts as having no time: drawItem then leaves out both time
// columns and gives the text the whole row.
constexpr std::int64_t kUntimed = 1572864000;  // $5DC00000
constexpr int kTextFlags = Qt::AlignVCenter | Qt::TextSingleLine;

// One line of text from a left edge, cut with an ellipsis at the rectangle's right edge.
class TPainterLineCanvas : public TCaptionLineCanvas {
 public:
  TPainterLineCanvas(QPainter& p, QColor colour) : FPainter(p), FColour(colour) {}
  TColor FontColor() const override { return ValueOfColor(FColour); }
  // The new colour shows from the next DrawText on, because that method sets the pen from FColour
  // each time.
  void SetFontColor(TColor color) override { FColour = ColorOfValue(color); }
  void DrawText(const QRect& rect, const QString& text) override {
    if (rect.width() <= 0) return;
    FPainter.setPen(FColour);
    const QString shown = FPainter.fontMetrics().elidedText(text, Qt::ElideRight, rect.width());
    FPainter.drawText(rect, kTextFlags | Qt::AlignLeft, shown);
  }
  int TextWidth(const QString& text) override { return FPainter.fontMetrics().horizontalAdvance(text); }

 private:
  QPainter& FPainter;
  QColor FColour;
};

}  // namespace

// Paints one row in a fixed order: background, then time, then text, then milliseconds. The row
// number is first turned into a class and an entry by MapRow, and the two header sections give the
// column widths.
void TCaptionExplorerForm::drawItem(QPainter& canvas, int row, const QRect& rect, bool selected) {
  TSmiAnalysis* m = model();
  int cls = 0, entry = 0;
  const bool mapped = m && MapRow(row, cls, entry);
  const bool playing = mapped && cls < int(FCurrentIndex.size()) && FCurrentIndex[std::size_t(cls)] == entry;
  const QColor font = ColorOfValue(playing ? FPlayColor : FTextColor), back = ColorOfValue(FBackColor);
  const bool focused = ListBox1->hasFocus();
  // With focus, the selected rows are inverted; without it, only the row at ItemIndex is, whatever
  // the selection.
  const bool inverted = (selected && focused) || (!focused && row == ListBox1->ItemIndex());
  canvas.fillRect(rect, inverted ? font : back);
  // The background is already filled here, so a row without an entry is still cleared.
  if (!mapped) return;
  const QColor pen = inverted ? back : font;
  canvas.setFont(ListBox1->font());
  canvas.setPen(pen);
  const TCaptionClassList& c = m->FClassList[std::size_t(cls)];
  std::int64_t f = std::int64_t(EntryStart(*c.SmiList, entry));
  if (SubtitleWindowHost) f += SubtitleWindowHost->SamiSyncPos() + SubtitleWindowHost->SeamlessSyncPos();
  // The test comes after the global offsets and before the class offset. A start of 61000 with
  // global offsets of 500 and a SyncTime of -200 passes as 61500 and is shown as 61300 ms.
  const bool timed = f < kUntimed;
  const int s0 = HeaderControl1->sectionSize(0), s1 = HeaderControl1->sectionSize(1);
  QRect textRect(rect.left() + 5, rect.top(), rect.width() - 10, rect.height());
  if (timed) {
    f += c.SyncTime;
    canvas.drawText(QRect(rect.left() + 5, rect.top(), s0 - 5, rect.height()), kTextFlags, ExplorerTimeText(f));
    textRect = QRect(rect.left() + s0, rect.top(), s1, rect.height());
  }
  QString text = m->FCaptionMode == 1 ? QStringLiteral("Bitmap Subtitle") : c.SmiList->Get(entry);
  // One character replaces one character, so the text keeps its length and the per-character
  // styles still line up: "a", CR, LF, "b" becomes "a//b".
  text.replace(u'\r', u'/').replace(u'\n', u'/');
  const TCaptionStyleList styles = m->FCaptionMode == 0 && std::size_t(entry) < c.StyList.size()
                                      ? c.StyList[std::size_t(entry)].Expand()
                                      : TCaptionStyleList();
  // The saved state takes the clip away again before the milliseconds column, which lies outside
  // textRect.
  canvas.save();
  canvas.setClipRect(textRect);
  TPainterLineCanvas line(canvas, pen);
  // Plain text in the row's pen is the fallback: for a selected row, for fewer styles than
  // characters, and when the styled drawing reports false.
  if (selected || styles.size() < std::size_t(text.size()) || !DrawStyledCaptionLine(line, textRect, text, styles))
    line.DrawText(textRect, text);
  canvas.restore();
  if (timed)
    canvas.drawText(QRect(rect.left() + s0 + s1, rect.top(), rect.width() - s0 - s1 - 5, rect.height()),
                    kTextFlags | Qt::AlignRight, QString::number(f) + QStringLiteral(" ms"));
}
