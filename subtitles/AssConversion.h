#pragma once
// SSA/ASS override tags as HTML, and one caption line drawn with its characters' colours.
#include <QRect>
#include <QString>
#include "foundation/misc/ZuvMisc.h"

// Rewrites the text in place: "\h" removed, "\n" and "\N" as "<br>", and each "{...}" block as
// the HTML tag of its first override (nothing with StripOnly).
void ConvertAssOverrideTags(QString& Text, bool StripOnly);

// Where a caption line is drawn: text on one line, vertically centred and cut with an ellipsis,
// in a colour, and measured. The subtitle windows supply one over their canvas.
class TCaptionLineCanvas {
 public:
  virtual ~TCaptionLineCanvas() = default;
  virtual TColor FontColor() const = 0;
  virtual void SetFontColor(TColor color) = 0;
  virtual void DrawText(const QRect& rect, const QString& text) = 0;
  virtual int TextWidth(const QString& text) = 0;
};

// False (nothing drawn) when there are fewer styles than characters.
bool DrawStyledCaptionLine(TCaptionLineCanvas& Canvas, QRect Rect, const QString& Text, const TCaptionStyleList& Styles);
