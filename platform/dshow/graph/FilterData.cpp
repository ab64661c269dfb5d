/*
 * Converts filter registration data between three forms: REGFILTER2 structures, TFilterData in
 * memory, and a packed byte block. The block holds a 16-byte header, then one record per pin
 * followed by its type records, then a pool of GUIDs that the records refer to by offset from the
 * start of the block. Encoding and decoding must agree on this layout, and decoding checks sizes
 * and offsets against the block, which others may have written. AllocRegFilter2 leads back to the
 * COM structures, in a single allocation.
 */
#include "platform/dshow/graph/FilterData.h"

#include <cstring>
#include <map>
#include "platform/com/ComApi.h"

namespace {
constexpr size_t kHeaderSize = 16;
// Version 2 adds two dwords to the version 1 record: the number of mediums and the offset of the
// category GUID.
constexpr size_t kPinSizeV2 = 24;
constexpr size_t kPinSizeV1 = 16;
constexpr size_t kTypeSize = 16;

void putDword(std::vector<BYTE>& out, size_t at, DWORD v) {
  for (int i = 0; i < 4; ++i) out[at + i] = BYTE(v >> (8 * i));
}
DWORD getDword(const BYTE* p) {
  return DWORD(p[0]) | DWORD(p[1]) << 8 | DWORD(p[2]) << 16 | DWORD(p[3]) << 24;
}
GUID getGuid(const BYTE* p) {
  GUID g;
  std::memcpy(&g, p, sizeof g);
  return g;
}

// Bounds-checked reader over the blob.
struct TReader {
  const BYTE* base;
  size_t size;
  // Compares with the room left instead of adding, because at + n could wrap around. With size
  // 100, at 97 leaves 3 bytes, so a dword does not fit.
  bool fits(size_t at, size_t n) const { return at <= size && n <= size - at; }
  std::optional<DWORD> dword(size_t at) const {
    if (!fits(at, 4)) return std::nullopt;
    return getDword(base + at);
  }
  std::optional<GUID> guid(size_t at) const {
    // Offset 0 is the header and so can never be a GUID; EncodeFilterData writes it for a pin
    // without a category.
    if (at == 0 || !fits(at, sizeof(GUID))) return std::nullopt;
    return getGuid(base + at);
  }
};
}  // namespace

std::optional<TFilterData> FilterDataFromRegFilter2(const REGFILTER2* rf2) {
  if (!rf2 || (rf2->dwVersion != 1 && rf2->dwVersion != 2)) return std::nullopt;
  TFilterData d;
  d.version = rf2->dwVersion;
  d.merit = rf2->dwMerit;
  // A null array counts as no types whatever n says, and a null GUID pointer becomes GUID_NULL.
  auto typesOf = [](UINT n, const REGPINTYPES* t, TFilterDataPin& pin) {
    for (UINT i = 0; t && i < n; ++i)
      pin.types.emplace_back(t[i].clsMajorType ? *t[i].clsMajorType : GUID_NULL,
                             t[i].clsMinorType ? *t[i].clsMinorType : GUID_NULL);
  };
  if (rf2->dwVersion == 1) {
    for (ULONG i = 0; rf2->rgPins && i < rf2->cPins; ++i) {
      const REGFILTERPINS& rp = rf2->rgPins[i];
      TFilterDataPin pin;
      pin.flags = (rp.bRendered ? REG_PINFLAG_B_RENDERER : 0) | (rp.bOutput ? REG_PINFLAG_B_OUTPUT : 0) |
                  (rp.bZero ? REG_PINFLAG_B_ZERO : 0) | (rp.bMany ? REG_PINFLAG_B_MANY : 0);
      typesOf(rp.nMediaTypes, rp.lpMediaType, pin);
      d.pins.push_back(std::move(pin));
    }
  } else {
    for (ULONG i = 0; rf2->rgPins2 && i < rf2->cPins2; ++i) {
      const REGFILTERPINS2& rp = rf2->rgPins2[i];
      TFilterDataPin pin;
      pin.flags = rp.dwFlags;
      pin.instances = rp.cInstances;
      typesOf(rp.nMediaTypes, rp.lpMediaType, pin);
      if (rp.clsPinCategory) pin.category = *rp.clsPinCategory;
      d.pins.push_back(std::move(pin));
    }
  }
  return d;
}

std::vector<BYTE> EncodeFilterData(const TFilterData& data) {
  const bool v1 = data.version == 1;
  const size_t pinSize = v1 ? kPinSizeV1 : kPinSizeV2;
  size_t records = kHeaderSize;
  // The pool starts where the records end, so their total size must be known before the first
  // offset is given out. One version 2 pin with one type and no category takes 16 + 24 + 16 = 56
  // bytes, which puts its two GUIDs, if they differ, at 56 and 72.
  for (const auto& pin : data.pins) records += pinSize + pin.types.size() * kTypeSize;

  // Each distinct GUID once, after the records, in order of first use.
  std::vector<GUID> pool;
  std::map<GUID, DWORD> offsets;
  auto offsetOf = [&](const GUID& g) {
    auto it = offsets.find(g);
    if (it != offsets.end()) return it->second;
    DWORD at = DWORD(records + pool.size() * sizeof(GUID));
    pool.push_back(g);
    offsets.emplace(g, at);
    return at;
  };

  std::vector<BYTE> out(records);
  putDword(out, 0, data.version);
  putDword(out, 4, data.merit);
  putDword(out, 8, DWORD(data.pins.size()));
  putDword(out, 12, 0);
  size_t at = kHeaderSize;
  for (size_t i = 0; i < data.pins.size(); ++i) {
    const auto& pin = data.pins[i];
    // The digit is the pin's index modulo 10, so pin 10 has '0' again. DecodeFilterData goes by
    // position and does not look at these tags.
    out[at] = BYTE('0' + i % 10);
    out[at + 1] = 'p';
    out[at + 2] = 'i';
    out[at + 3] = '3';
    putDword(out, at + 4, pin.flags);
    putDword(out, at + 8, pin.instances);
    putDword(out, at + 12, DWORD(pin.types.size()));
    if (!v1) {
      putDword(out, at + 16, 0);  // mediums are not kept
      putDword(out, at + 20, pin.category ? offsetOf(*pin.category) : 0);
    }
    at += pinSize;
    for (size_t j = 0; j < pin.types.size(); ++j) {
      out[at] = BYTE('0' + j % 10);
      out[at + 1] = 't';
      out[at + 2] = 'y';
      out[at + 3] = '3';
      putDword(out, at + 4, 0);
      putDword(out, at + 8, offsetOf(pin.types[j].first));
      putDword(out, at + 12, offsetOf(pin.types[j].second));
      at += kTypeSize;
    }
  }
  // Appended in pool order right after the records, which is what the offsets already written
  // assume.
  for (const GUID& g : pool) {
    const BYTE* b = reinterpret_cast<const BYTE*>(&g);
    out.insert(out.end(), b, b + sizeof(GUID));
  }
  return out;
}

std::optional<TFilterData> DecodeFilterData(const BYTE* p, size_t size) {
  if (!p) return std::nullopt;
  TReader r{p, size};
  auto version = r.dword(0), merit = r.dword(4), count = r.dword(8);
  // Three dwords fit in 12 bytes; the last check also asks for the fourth, whose value is not
  // used.
  if (!version || !merit || !count || !r.fits(0, kHeaderSize)) return std::nullopt;
  if (*version != 1 && *version != 2) return std::nullopt;
  const size_t pinSize = *version == 1 ? kPinSizeV1 : kPinSizeV2;
  // Every pin needs its record: a count larger than the block can hold is a broken block.
  if (*count > size / pinSize) return std::nullopt;
  TFilterData d;
  d.version = *version;
  d.merit = *merit;
  size_t at = kHeaderSize;
  for (DWORD i = 0; i < *count; ++i) {
    if (!r.fits(at, pinSize)) return std::nullopt;
    TFilterDataPin pin;
    pin.flags = getDword(p + at + 4);
    pin.instances = getDword(p + at + 8);
    DWORD types = getDword(p + at + 12);
    DWORD mediums = 0;
    if (*version == 2) {
      mediums = getDword(p + at + 16);
      // 0 means no category. An offset outside the block also leaves the pin without one, while a
      // bad type offset below rejects the whole block.
      if (DWORD cat = getDword(p + at + 20)) pin.category = r.guid(cat);
    }
    at += pinSize;
    if (types > size / kTypeSize) return std::nullopt;
    for (DWORD j = 0; j < types; ++j) {
      if (!r.fits(at, kTypeSize)) return std::nullopt;
      auto major = r.guid(getDword(p + at + 8));
      auto sub = r.guid(getDword(p + at + 12));
      if (!major || !sub) return std::nullopt;
      pin.types.emplace_back(*major, *sub);
      at += kTypeSize;
    }
    // Mediums written by others: one offset each, skipped.
    if (mediums > size / 4 || !r.fits(at, size_t(mediums) * 4)) return std::nullopt;
    at += size_t(mediums) * 4;
    d.pins.push_back(std::move(pin));
  }
  return d;
}

// Returns one CoTaskMemAlloc block, or null if that fails. The inner pointers lead into the same
// block, so the caller frees it with a single CoTaskMemFree.
BYTE* AllocRegFilter2(const TFilterData& data) {
  const bool v1 = data.version == 1;
  size_t nTypes = 0, nCategories = 0;
  for (const auto& pin : data.pins) {
    nTypes += pin.types.size();
    if (pin.category) ++nCategories;
  }
  const size_t pinBytes = data.pins.size() * (v1 ? sizeof(REGFILTERPINS) : sizeof(REGFILTERPINS2));
  const size_t size = sizeof(REGFILTER2) + pinBytes + nTypes * sizeof(REGPINTYPES) +
                      (nTypes * 2 + nCategories) * sizeof(GUID);
  BYTE* block = static_cast<BYTE*>(CoTaskMemAlloc(size));
  if (!block) return nullptr;
  std::memset(block, 0, size);
  auto* rf2 = reinterpret_cast<REGFILTER2*>(block);
  BYTE* cursor = block + sizeof(REGFILTER2);
  // Two views of the same area; the version decides which one is filled and how large it is.
  auto* pins1 = reinterpret_cast<REGFILTERPINS*>(cursor);
  auto* pins2 = reinterpret_cast<REGFILTERPINS2*>(cursor);
  cursor += pinBytes;
  auto* types = reinterpret_cast<REGPINTYPES*>(cursor);
  cursor += nTypes * sizeof(REGPINTYPES);
  auto* guids = reinterpret_cast<GUID*>(cursor);

  rf2->dwVersion = v1 ? 1 : 2;
  rf2->dwMerit = data.merit;
  // cPins shares its storage with cPins2, so this serves both versions.
  rf2->cPins = ULONG(data.pins.size());
  if (v1) rf2->rgPins = pins1;
  else rf2->rgPins2 = pins2;
  for (size_t i = 0; i < data.pins.size(); ++i) {
    const auto& pin = data.pins[i];
    REGPINTYPES* first = types;
    for (const auto& t : pin.types) {
      *guids = t.first;
      // Each use gets its own slot, without the sharing EncodeFilterData does. This takes exactly
      // the 2 per type and 1 per category that size allows for.
      types->clsMajorType = guids++;
      *guids = t.second;
      types->clsMinorType = guids++;
      ++types;
    }
    if (v1) {
      REGFILTERPINS& rp = pins1[i];
      rp.bRendered = pin.IsRenderer();
      rp.bOutput = pin.IsOutput();
      rp.bZero = (pin.flags & REG_PINFLAG_B_ZERO) != 0;
      rp.bMany = (pin.flags & REG_PINFLAG_B_MANY) != 0;
      rp.nMediaTypes = UINT(pin.types.size());
      rp.lpMediaType = first;
    } else {
      REGFILTERPINS2& rp = pins2[i];
      rp.dwFlags = pin.flags;
      rp.cInstances = pin.instances;
      rp.nMediaTypes = UINT(pin.types.size());
      rp.lpMediaType = first;
      if (pin.category) {
        *guids = *pin.category;
        rp.clsPinCategory = guids++;
      }
    }
  }
  return block;
}
