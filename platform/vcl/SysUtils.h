#pragma once
// Run-time helpers with Delphi behaviour that the stream and INI classes share: integer
// conversion ("$"/"0x" hex, no blanks after), Trim, full file names and system messages.
#include "platform/vcl/Stream.h"
#include <QString>
#include <cstdint>

// Text to integer as Delphi's Val does it: leading blanks, a sign, then decimal digits or hex
// after "$", "x" or "0x"; nothing may follow. Hex may fill all bits (wrapping to negative);
// decimal must fit the type.
bool TryStrToInt(QStringView text, std::int32_t& value);
bool TryStrToInt64(QStringView text, std::int64_t& value);
std::int32_t StrToIntDef(QStringView text, std::int32_t def);
std::int64_t StrToInt64Def(QStringView text, std::int64_t def);

// Removes characters up to U+0020 at both ends.
QString Trim(QStringView text);

// Absolute, cleaned form of a native path (relative names resolve against the current folder).
QString ExpandFileName(const QString& fileName);

// The system's text for an errno value.
QString SysErrorMessage(int error);

// Raised for a failing system call that has no more specific exception.
class EOSError : public Exception {
 public:
  EOSError(int error, const QString& message) : Exception(message), FErrorCode(error) {}
  int ErrorCode() const { return FErrorCode; }

 private:
  int FErrorCode;
};
// "System Error.  Code: N." CR LF message, as the run time words it.
[[noreturn]] void RaiseLastOSError(int error);
