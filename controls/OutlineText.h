#pragma once
// A transparent label that draws its caption with an outline, shown over the video.
#include <QColor>
#include <QString>
#include <QWidget>

class TOutlineText : public QWidget {
 public:
  explicit TOutlineText(QWidget* parent = nullptr);
  void SetCaption(const QString& text);
  const QString& Caption() const { return FCaption; }
  QColor FontColor{255, 255, 0};
  QColor OutlineColor{0, 0, 0};
  // The tick count of the last message (the heartbeat hides the label some time after it).
  std::uint32_t Tag = 0;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QString FCaption;
};
