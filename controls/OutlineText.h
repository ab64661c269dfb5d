#pragma once
// A label that draws its caption with a one-to-two-pixel outline. Transparent, it takes the
// shape of its text: its window region covers the text and the outline only, so the video
// shows around the letters.
#include <QColor>
#include <QString>
#include <QWidget>
#include <cstdint>

class TOutlineText : public QWidget {
 public:
  explicit TOutlineText(QWidget* parent = nullptr);
  void SetCaption(const QString& text);
  const QString& Caption() const { return FCaption; }
  void SetOutline(bool value);
  void SetOutlineColor(QColor value);
  void SetTransparent(bool value);
  bool Outline() const { return FOutline; }
  QColor OutlineColor() const { return FOutlineColor; }
  bool Transparent() const { return FTransparent; }
  // The font's colour and the fill; an invalid fill colour (clNone) fills with $010100.
  QColor FontColor{0, 0, 0};
  QColor Color;
  // Painting happens only while set; ForceUpdate rebuilds the region at the next paint.
  bool IsUpdate = true;
  bool ForceUpdate = false;
  // The tick count of the last message (the heartbeat hides the label some time after it).
  std::uint32_t Tag = 0;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  void DrawCaption(class QPainter& dc) const;
  bool FOutline = true;
  QColor FOutlineColor{0, 0, 0};
  bool FTransparent = false;
  QString FCaption;
  QString FOldStr;
  int FOldWidth = -1;
};
