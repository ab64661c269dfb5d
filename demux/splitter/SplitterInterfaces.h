#pragma once
// The splitter's own in-process interface for file lists (native calls, no marshalling).
#include "platform/com/Unknown.h"
#include <cstdint>

class TMyWideStrings;
class TInt64List;

struct ISeamlessControl : IUnknown {
  static constexpr GUID iid = "{2CC96268-828F-4661-A18E-5149DDF6650A}"_guid;
  virtual TMyWideStrings* GetFiles() = 0;
  virtual void GetKeyFrame(TInt64List* kfs) = 0;
  virtual std::int64_t GetIndexDuration(std::int32_t index) = 0;
  virtual std::int32_t GetCurrentIndex() = 0;
};
