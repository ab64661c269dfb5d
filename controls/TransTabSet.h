#pragma once
// A row of bottom tabs that hang from a line, the selected one joined to the area above it. It
// can paint its parent's picture under itself (Transparent) and scrolls with a pair of arrow
// buttons when its tabs do not fit. Captions live in a list that keeps the selection valid.
#include <QBitmap>
#include <QImage>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <vector>

class TTransTabSet;

// The captions; every change repaints the tab set and keeps its selection on a tab.
class TTransTabList {
 public:
  explicit TTransTabList(TTransTabSet* owner) : FOwner(owner) {}
  int Count() const { return int(FItems.size()); }
  const QString& operator[](int i) const { return FItems[i]; }
  int Add(const QString& caption);
  // A caption at or before the selected tab moves the selection up by one.
  void Insert(int index, const QString& caption);
  // The selection stays on a tab; deleting the selected tab fires the click event.
  void Delete(int index);
  void Put(int index, const QString& caption);
  void Clear();
  void AddStrings(const QStringList& captions);
  const QStringList& Strings() const { return FItems; }

 private:
  friend class TTransTabSet;
  TTransTabSet* FOwner;
  QStringList FItems;
};

// The two arrow buttons: a position between Min and Max stepped by Change.
class TScroller : public QWidget {
 public:
  enum TScrollButton { sbLeft, sbRight };
  explicit TScroller(QWidget* parent);
  int Min() const { return FMin; }
  int Max() const { return FMax; }
  int Position() const { return FPosition; }
  // Min only below Max and Max only above Min are taken.
  void SetMin(int value);
  void SetMax(int value);
  // Clamped; a change repaints and fires OnClick.
  void SetPosition(int value);
  int Change = 1;
  std::function<void()> OnClick;
  // With Transparent: paints what lies behind the control (a rectangle of the parent); without
  // it the parent's own painting is taken.
  std::function<void(QPainter& canvas, const QRect& parentRect)> OnPaintBackground;
  static constexpr int pWidth = 24, pHeight = 13;

 protected:
  void paintEvent(QPaintEvent*) override;
  void mousePressEvent(QMouseEvent*) override;
  void mouseDoubleClickEvent(QMouseEvent*) override;
  void mouseMoveEvent(QMouseEvent*) override;
  void mouseReleaseEvent(QMouseEvent*) override;

 private:
  bool canMove(TScrollButton b) const { return b == sbLeft ? FPosition > FMin : FPosition < FMax; }
  int FMin = 0, FMax = 0, FPosition = 0;
  bool FPressed = false, FDown = false;
  TScrollButton FCurrent = sbLeft;
};

class TTransTabSet : public QWidget {
 public:
  enum TTransTabStyle { tsStandard, tsOwnerDraw };
  explicit TTransTabSet(QWidget* parent = nullptr);

  TTransTabList& Tabs() { return FTabs; }
  // Copies the captions; the selection goes to tab 0 when there is one.
  void SetTabs(const QStringList& captions);
  int TabIndex() const { return FTabIndex; }
  // Raises std::out_of_range ("Tab index out of bounds") below -1 or past the last tab.
  void SetTabIndex(int value);
  int FirstIndex() const { return FFirstIndex; }
  void SetFirstIndex(int value);
  int VisibleTabs() const { return FVisibleTabs; }
  int TabHeight() const { return FTabHeight; }
  void SetTabHeight(int value);
  TTransTabStyle Style() const { return FStyle; }
  void SetStyle(TTransTabStyle value);
  void SetSoftTop(bool value);
  void SetTransparent(bool value);
  void SetDitherBackground(bool value);
  void SetAutoScroll(bool value);
  void SetStartMargin(int value);
  void SetEndMargin(int value);
  void SetColors(const QColor& selected, const QColor& unselected, const QColor& background);
  bool SoftTop() const { return FSoftTop; }
  bool Transparent() const { return FTransparent; }

  // The index in the visible run of the tab under a point, -1 when none.
  int ItemAtPos(QPoint p) const;
  QRect ItemRect(int visibleIndex) const;
  int ItemWidth(int index) const;
  QRect MinClientRect(int tabCount, bool includeScroller) const;
  QRect MinClientRect(bool includeScroller = false) const { return MinClientRect(FTabs.Count(), includeScroller); }
  void SelectNext(bool direction);
  TScroller* Scroller() const { return FScroller; }
  // The picture the control shows, as last painted.
  const QImage& Picture() const { return FMemBitmap; }

  std::function<void(int index, int& width)> OnMeasureTab;
  std::function<void(QPainter& canvas, const QRect& rect, int index, bool selected)> OnDrawTab;
  std::function<void(int newTab, bool& allowChange)> OnChange;
  std::function<void()> OnClick;
  // With Transparent: paints what lies behind the control (a rectangle of the parent); without
  // it the parent's own painting is taken.
  std::function<void(QPainter& canvas, const QRect& parentRect)> OnPaintBackground;

 protected:
  virtual void DrawTab(QPainter& canvas, const QRect& rect, int index, bool selected);
  virtual void MeasureTab(int index, int& width) const;
  void paintEvent(QPaintEvent*) override;
  void resizeEvent(QResizeEvent*) override;
  void mousePressEvent(QMouseEvent*) override;
  void keyPressEvent(QKeyEvent*) override;
  void changeEvent(QEvent*) override;

 private:
  friend class TTransTabList;
  void tabsChanged() { update(); }
  void createEdgeParts();
  void createBrushPattern();
  int calcTabPositions(int start, int stop);
  void fixTabPos();
  void paintBitmap();
  void click() {
    if (OnClick) OnClick();
  }

  TTransTabList FTabs{this};
  int FStartMargin = 5, FEndMargin = 5, FTabIndex = -1, FFirstIndex = 0, FVisibleTabs = 0;
  QColor FSelectedColor, FUnselectedColor, FBackgroundColor;
  bool FDitherBackground = true, FAutoScroll = true, FDoFix = false, FSoftTop = false, FTransparent = false;
  TTransTabStyle FStyle = tsStandard;
  int FOwnerDrawHeight = 20, FTabHeight = 20;
  QImage FMemBitmap, FBrushBitmap;
  QImage FEdges[4];
  std::vector<std::uint32_t> FTabPositions;  // left x in the upper 16 bits, width in the lower
  TScroller* FScroller;
};
