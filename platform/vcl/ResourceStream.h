#pragma once
// Resources compiled into the program. A resource is found by type and name: first among the
// ones registered at run time (the program's built-in data, tests), then in the Qt resource
// system as ":/zuv/<type>/<NAME>" (names compared in upper case, as resource names are).
#include <QByteArray>
#include <QString>
#include "platform/vcl/MemoryStream.h"
#include "platform/win32/WinTypes.h"

constexpr int RT_BITMAP = 2;
constexpr int RT_RCDATA = 10;

class EResNotFound : public Exception { using Exception::Exception; };

void RegisterResource(int type, const QString& name, const QByteArray& data);
void UnregisterResource(int type, const QString& name);
// Empty optional-like result: false when there is no such resource.
bool FindResourceData(int type, const QString& name, QByteArray& data);

// Read-only stream over a resource; raises "Resource <name> not found" when it is missing.
class TResourceStream : public TCustomMemoryStream {
 public:
  TResourceStream(HINSTANCE instance, const QString& name, int type);
  std::int32_t Write(const void*, std::int32_t) override { return 0; }

 private:
  QByteArray FData;
};
