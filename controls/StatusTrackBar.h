#pragma once
// A track bar that writes its position, divided and formatted, into a label it does not own.
#include <QPointer>
#include <QSlider>
#include <QString>
#include <functional>

class QLabel;

class TStatusTrackBar : public QSlider {
 public:
  explicit TStatusTrackBar(QWidget* owner = nullptr);
  void SetTntLabel(QLabel* value);
  void SetFormat(const QString& value);
  void SetDevider(double value);
  QLabel* TntLabel() const { return FLabel; }
  const QString& Format() const { return FFormat; }
  double Devider() const { return FDevider; }
  // Runs after the position changed, before the label is updated.
  std::function<void()> OnChange;

 private:
  void UpdateLabel();
  QPointer<QLabel> FLabel;
  QString FFormat;
  double FDevider = 1.0;
};
