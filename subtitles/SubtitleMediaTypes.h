#pragma once
// The subtitle media types: the kinds of the subtitle major type's subtypes, and a media type
// with the subtitle information block for a stream's header, for the outside library.
#include <QByteArray>
#include <QString>
#include <cstdint>
#include <vector>
#include "demux/common/CaptionPosts.h"
#include "platform/dshow/DShowTypes.h"

inline constexpr GUID MEDIASUBTYPE_SubUTF8 = "{87C0B230-03A8-4FDF-8010-B27A5848200D}"_guid;
inline constexpr GUID MEDIASUBTYPE_SubSSA = "{3020560F-255A-4DDC-806E-6C5CC6DCD70A}"_guid;
inline constexpr GUID MEDIASUBTYPE_SubASS = "{326444F7-686F-47FF-A4B2-C8C96307B4C2}"_guid;
inline constexpr GUID MEDIASUBTYPE_SubASS2 = "{370689E7-B226-4F67-978D-F10BC1A9C6AE}"_guid;
inline constexpr GUID MEDIASUBTYPE_SubUSF = "{B753B29A-0A96-45BE-985F-68351D9CAB90}"_guid;
inline constexpr GUID MEDIASUBTYPE_SubSSF = "{76C421C4-DB89-42EC-936E-A9FBC1794714}"_guid;
inline constexpr GUID MEDIASUBTYPE_SubVOBSUB = "{F7239E31-9599-4E43-8DD5-FBAF75CF37F1}"_guid;
inline constexpr GUID MEDIASUBTYPE_SubHDMVSUB = "{04EBA53E-9330-436C-9133-553EC87031DC}"_guid;

// The kind a subtitle subtype carries; false for subtypes outside the table.
bool SubtitleKindOfSubtype(const GUID& subtype, TSubTitleType& kind);
// The subtype of a kind (GUID_NULL for plain text and XSUB).
GUID SubtitleSubtypeOfKind(std::int32_t kind);

// The 520-byte subtitle information block: header offset, language, track name.
constexpr std::size_t kSubtitleInfoSize = 520;

// A subtitle media type whose format block holds the information block followed by the header.
class TSubtitleMediaType {
 public:
  TSubtitleMediaType(std::int32_t kind, const QString& language, const QByteArray& header);
  const AM_MEDIA_TYPE& Type() const { return FType; }

 private:
  std::vector<BYTE> FFormat;
  AM_MEDIA_TYPE FType{};
};

// The header text of a subtitle media type's information block (from its offset to the end of
// the block), checked against the block's size.
QByteArray SubtitleHeaderOf(const AM_MEDIA_TYPE& mt);
