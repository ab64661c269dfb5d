#pragma once
// Sets (or, for a null value, removes) an environment variable for a test's scope and puts the
// old value back afterwards.
#include <QByteArray>
#include <QtGlobal>

class EnvGuard {
 public:
  EnvGuard(const char* name, const QByteArray& value)
      : FName(name), FOld(qgetenv(name)), FHad(qEnvironmentVariableIsSet(name)) {
    if (value.isNull()) qunsetenv(name);
    else qputenv(name, value);
  }
  ~EnvGuard() {
    if (FHad) qputenv(FName, FOld);
    else qunsetenv(FName);
  }
  EnvGuard(const EnvGuard&) = delete;
  EnvGuard& operator=(const EnvGuard&) = delete;

 private:
  const char* FName;
  QByteArray FOld;
  bool FHad;
};
