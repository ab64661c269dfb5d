#pragma once
// Page and tab controls that lay the style's tab body over their whole client, as themed tab pages
// look, unless the body texture is switched off (a plain background then).
#include <QTabBar>
#include <QTabWidget>

class TXPPageControl : public QTabWidget {
 public:
  explicit TXPPageControl(QWidget* parent = nullptr);
  bool BodyTexture() const { return fBodyTexture; }
  void SetBodyTexture(bool value);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  bool fBodyTexture = true;
};

// Tabs above one client area; the tab change is the caller's (currentChanged of Tabs()).
class TXPTabControl : public QWidget {
 public:
  explicit TXPTabControl(QWidget* parent = nullptr);
  QTabBar* Tabs() const { return FTabs; }
  // The area below the tabs, where the caller's controls go.
  QWidget* Client() const { return FClient; }
  bool BodyTexture() const { return fBodyTexture; }
  void SetBodyTexture(bool value);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  bool fBodyTexture = true;
  QTabBar* FTabs;
  QWidget* FClient;
};

// The style's tab body over rect grown by 4 pixels on every side (the themed pages' texture), or
// the window colour when the texture is off.
void PaintTabBody(QWidget* control, const QRect& rect, bool texture);
