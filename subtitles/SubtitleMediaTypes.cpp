/*
 * Maps subtitle kinds to subtypes and back through one table, and packs a stream's header into a
 * media type's format block or reads it out again. Writer and reader share one layout: a 4-byte
 * offset first, then the header from that offset to the block's end. The reader goes by the stored
 * offset, so it does not need the header to start at byte 520.
 */
#include "subtitles/SubtitleMediaTypes.h"

#include <cstring>
#include "platform/dshow/MediaGuids.h"

namespace {
struct TKindRow {
  GUID subtype;
  TSubTitleType kind;
};
// Both lookups take the first match, so a subtype or kind entered twice would hide its later row.
constexpr TKindRow kKinds[] = {
    {MEDIASUBTYPE_SubUTF8, stUTF8}, {MEDIASUBTYPE_SubSSA, stSSA},       {MEDIASUBTYPE_SubASS, stASS},
    {MEDIASUBTYPE_SubASS2, stASS2}, {MEDIASUBTYPE_SubUSF, stUSF},       {MEDIASUBTYPE_SubSSF, stSSF},
    {MEDIASUBTYPE_SubVOBSUB, stVOBSUB}, {MEDIASUBTYPE_SubHDMVSUB, stHDMVSUB},
};
}  // namespace

bool SubtitleKindOfSubtype(const GUID& subtype, TSubTitleType& kind) {
  for (const TKindRow& row : kKinds)
    if (row.subtype == subtype) {
      kind = row.kind;
      return true;
    }
  return false;
}

GUID SubtitleSubtypeOfKind(std::int32_t kind) {
  for (const TKindRow& row : kKinds)
    if (row.kind == kind) return row.subtype;
  return GUID{};
}

TSubtitleMediaType::TSubtitleMediaType(std::int32_t kind, const QString& language, const QByteArray& header)
    : FFormat(kSubtitleInfoSize + std::size_t(header.size()), 0) {
  const std::uint32_t offset = kSubtitleInfoSize;
  std::memcpy(FFormat.data(), &offset, 4);
  const QByteArray lang = language.left(3).toLatin1();
  // At most three bytes go in; the rest of the block keeps the zeros FFormat was filled with.
  std::memcpy(FFormat.data() + 4, lang.constData(), std::size_t(lang.size()));
  if (!header.isEmpty()) std::memcpy(FFormat.data() + kSubtitleInfoSize, header.constData(), std::size_t(header.size()));
  FType.majortype = MEDIATYPE_Subtitle;
  FType.subtype = SubtitleSubtypeOfKind(kind);
  FType.formattype = FORMAT_SubtitleInfo;
  FType.cbFormat = ULONG(FFormat.size());
  // Points into FFormat, which must not be resized afterwards.
  FType.pbFormat = FFormat.data();
}

QByteArray SubtitleHeaderOf(const AM_MEDIA_TYPE& mt) {
  if (mt.formattype != FORMAT_SubtitleInfo || !mt.pbFormat || mt.cbFormat < kSubtitleInfoSize) return QByteArray();
  std::uint32_t offset = 0;
  std::memcpy(&offset, mt.pbFormat, 4);
  if (offset >= mt.cbFormat) return QByteArray();
  return QByteArray(reinterpret_cast<const char*>(mt.pbFormat) + offset, qsizetype(mt.cbFormat - offset));
}
