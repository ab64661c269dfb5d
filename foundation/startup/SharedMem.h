#pragma once
// A small named block of memory shared by the program's processes (the single-instance slots).
// The owner (a QObject, as the component tree of the program) frees it with itself.
#include <QObject>
#include <QString>
#include <cstdint>
#include "platform/vcl/Exceptions.h"
#include "platform/win32/WinTypes.h"

class TSharedMem : public QObject {
 public:
  explicit TSharedMem(QObject* AOwner);
  ~TSharedMem() override;

  const QString& MapName() const { return FMapName; }
  void SetMapName(const QString& value);
  std::int32_t Size() const { return FSize; }
  void SetSize(std::int32_t value);
  bool Active() const { return FActive; }
  // Raises Exception "Error creating FileMapping memory %s (%d)" or
  // "Error creating MapViewOfFile memory %s (%d)" when the block cannot be opened.
  void SetActive(bool value);
  void* Buffer() const { return FBuffer; }

 private:
  void Open();
  void Close();

  QString FMapName = QStringLiteral("ShareMem");
  std::int32_t FSize = 10;
  bool FActive = false;
  void* FBuffer = nullptr;
  HANDLE FHandle = nullptr;
};
