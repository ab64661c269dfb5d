#pragma once
// Skin statics: a three-slice picture (active and inactive look), and the picture label that
// spells a time or number from a glyph strip or picks one cell of a picture by its text.
#include <QString>
#include <memory>
#include "controls/BaseSkin.h"
#include "controls/SkinLabel.h"

class TSkinStatic : public TBaseSkinControl {
 public:
  explicit TSkinStatic(TWinControl* aOwner) : TBaseSkinControl(aOwner) {}
  TFastDIB& ActiveBitmap() { return FActiveBmp; }
  TFastDIB& InactiveBitmap() { return FInactiveBmp; }
  bool Active() const { return FActive; }
  void SetActive(bool value);
  void SetSkinMargin1(int value);
  void SetSkinMargin2(int value);
  void DrawTo(TFastDIB& Dib) override;

 private:
  TFastDIB FActiveBmp, FInactiveBmp;
  bool FActive = true;
  int FSkinMargin1 = 0, FSkinMargin2 = 0;
};

class TSkinPicLabel : public TBaseSkinControl {
 public:
  explicit TSkinPicLabel(TWinControl* aOwner) : TBaseSkinControl(aOwner) { FTransparent = 0; }
  TFastDIB& PictureImage() { return FPicture; }
  TFastDIB& PictureImage1() { return FPicture1; }
  const QString& Caption() const { return FCaption; }
  void SetCaption(const QString& value);
  void SetAlignment(TAlignment value);
  bool IsRunning() const { return FIsRunning; }
  void SetIsRunning(bool value);
  QString TagString, MapString;
  // Shows the desktop's icon of the file type its caption names (".mp4").
  bool UseFileExt = false, LargeExtSize = false;
  const TFastDIB* Icon() const { return FIcon.get(); }
  // The cell drawn for the caption with a map (0 when nothing matches).
  int MappedCell() const;
  void DrawTo(TFastDIB& Dib) override;

 private:
  int offsetFor(int contentWidth) const;
  TFastDIB FPicture, FPicture1;
  std::unique_ptr<TFastDIB> FIcon;
  QString FCaption;
  TAlignment FAlignment = taLeftJustify;
  bool FIsRunning = false;
};
