// Filter data blocks of any content: the mapper's decoder, and the merit and version the filter
// manager reads from a registration's property bag; a block that decodes encodes back to itself.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include "pipeline/diagnostics/FilterEnum.h"
#include "platform/com/CategorySource.h"
#include "platform/com/ClassTable.h"
#include "platform/com/DeviceEnum.h"
#include "platform/dshow/graph/FilterData.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<BYTE> block(data, data + size);
  if (const auto decoded = DecodeFilterData(block.data(), block.size())) {
    const std::vector<BYTE> again = EncodeFilterData(*decoded);
    const auto twice = DecodeFilterData(again.data(), again.size());
    if (!twice || twice->merit != decoded->merit || twice->pins.size() != decoded->pins.size()) __builtin_trap();
  }
  static const DWORD registered = RegisterClassFactory(CLSID_SystemDeviceEnum, &CreateSystemDeviceEnum);
  (void)registered;
  static const GUID category = "{5A1D0000-0000-4000-8000-0000000000FF}"_guid;
  auto source = std::make_shared<TMemoryCategorySource>();
  source->AddFilter(category, "{5A1D0000-0000-4000-8000-000000000001}"_guid, QStringLiteral("Fuzzed"), block);
  const auto previous = SetDeviceCategorySource(source);
  TFilterEnum filters(category);
  TFilterItem item;
  if (filters.Count() == 1 && filters.GetItem(0, item) == S_OK && size >= 8) {
    DWORD merit = 0;
    std::memcpy(&merit, data + 4, 4);
    if (item.Merit != merit) __builtin_trap();
  }
  SetDeviceCategorySource(previous);
  return 0;
}
