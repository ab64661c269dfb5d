// dxvadump against ffmpeg's trace_headers: every picture and slice record the accelerator got
// carries the values of the stream's own headers, the slices sit where the NAL units are, and
// the pictures leave in presentation order.
#include <gtest/gtest.h>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <set>
#include "tests/support/TestChildProcess.h"

namespace {

// Runs a program to its end and returns its exit status, or -1 if it could not be started, so
// callers need only compare with 0. Output is asked for only where the caller gives an array for
// it.
int run(const QString& program, const QStringList& args, QByteArray* out = nullptr, QByteArray* err = nullptr) {
  TestChildProcess p;
  if (!p.Start(program, args, {}, out != nullptr, err != nullptr)) return -1;
  return p.Wait(240000, out, err);
}

// One syntax structure of the trace: its elements' values, positions and widths.
struct TUnit {
  // The heading the trace printed for the structure, such as "Slice Header"; empty while no
  // structure is open.
  QString kind;
  // Where a name occurs more than once in a structure, this keeps the first value, while end keeps
  // the last position.
  QMap<QString, qint64> value;
  QMap<QString, int> end;  // bit position after the element
  int last = 0;            // end of the last element that is no alignment bit
  // An element missing from the stream reads as the fallback. Zero suits the many elements that
  // the standard infers to be 0; where absence means something else, callers pass another fallback
  // or ask has first.
  qint64 v(const QString& name, qint64 fallback = 0) const { return value.value(name, fallback); }
  bool has(const QString& name) const { return value.contains(name); }
};

// The access units of the trace, each with its parameter sets in force and its slice headers.
struct TAccessUnit {
  // Copies, not references, so a parameter set that arrives later does not change the units before
  // it.
  TUnit sps, pps;
  std::vector<TUnit> slices;
};

// Lets ffmpeg copy the stream through its trace_headers filter and rebuilds the headers from the
// log. The log goes to standard error, hence the capture of that stream. The exit status is not
// looked at: a run that fails leads to no units, which the test asserts against.
std::vector<TAccessUnit> traceHeaders(const QString& file) {
  QByteArray err;
  run(QStringLiteral("ffmpeg"), {QStringLiteral("-hide_banner"), QStringLiteral("-i"), file, QStringLiteral("-c"),
                                 QStringLiteral("copy"), QStringLiteral("-bsf:v"), QStringLiteral("trace_headers"),
                                 QStringLiteral("-f"), QStringLiteral("null"), QStringLiteral("-")},
      nullptr, &err);
  // Matches position, name, bits and value. From "] 8 first_mb_in_slice 1 = 0" it takes position
  // 8, the bits "1" and the value 0; the number of binary digits is the element's width, so this
  // element ends at bit 9.
  static const QRegularExpression element(QStringLiteral("\\] (\\d+)\\s+(\\S+)\\s+([01]+) = (-?\\d+)$"));
  std::vector<TAccessUnit> units;
  TUnit sps, pps, current;
  bool inPacket = false;
  // Files the structure just finished: a parameter set becomes the one in force, and a slice
  // header joins the newest access unit. Headers seen before the first packet have no unit to join
  // and are dropped, as is every other kind of structure.
  auto flush = [&] {
    if (current.kind == QLatin1String("Sequence Parameter Set")) sps = current;
    else if (current.kind == QLatin1String("Picture Parameter Set")) pps = current;
    else if (current.kind == QLatin1String("Slice Header") && inPacket && !units.empty()) units.back().slices.push_back(current);
    current = TUnit{};
  };
  for (const QByteArray& raw : err.split('\n')) {
    // ffmpeg's progress line can stand in front of a trace line.
    QString line = QString::fromUtf8(raw).trimmed();
    const qsizetype at = line.indexOf(QLatin1String("[trace_headers"));
    if (at < 0) continue;
    line = line.mid(at);
    const auto m = element.match(line);
    if (m.hasMatch()) {
      const QString name = m.captured(2);
      const int end = m.captured(1).toInt() + int(m.captured(3).size());
      // Names can repeat within one header, for instance in a loop of reference list changes, and
      // the first value is the one kept.
      if (!current.value.contains(name)) current.value[name] = m.captured(4).toLongLong();
      current.end[name] = end;
      // Alignment and trailing bits are left out, so that last marks where the header's real
      // content ends. compareLongSlice compares BitOffsetToSliceData with that place.
      if (!name.contains(QLatin1String("alignment")) && !name.startsWith(QLatin1String("rbsp_"))) current.last = end;
      continue;
    }
    // A line that is no element begins something new, so the open structure is finished first.
    // Doing this before a packet is added matters: otherwise the last slice of one packet would be
    // filed under the next.
    flush();
    const QString text = line.section(u']', 1).trimmed();
    if (text.startsWith(QLatin1String("Packet:"))) {
      inPacket = true;
      // The unit starts with the parameter sets known so far, which for MP4 normally come from the
      // file's header rather than the packet.
      units.push_back({sps, pps, {}});
    } else {
      current.kind = text;
    }
  }
  // No heading follows the last structure, so it has to be filed here.
  flush();
  // Parameter sets inside a packet come before its slices: take the last ones seen.
  for (auto& u : units) {
    // Only units that began before any set was seen are filled in; one that already has a set
    // keeps it.
    if (!sps.value.isEmpty() && u.sps.value.isEmpty()) u.sps = sps;
    if (!pps.value.isEmpty() && u.pps.value.isEmpty()) u.pps = pps;
  }
  // A packet without slices has no picture in the dump, and keeping it would shift the pairing by
  // index of units and pictures.
  std::erase_if(units, [](const TAccessUnit& u) { return u.slices.empty(); });
  return units;
}

// Runs the tool and parses what it printed. A nonzero status is reported but does not end the test
// here; output that is no JSON gives an empty object, on which the caller's picture count then
// fails.
QJsonObject dump(const QString& file, bool longSlices) {
  QByteArray out;
  QStringList args{file};
  if (longSlices) args << QStringLiteral("--long");
  EXPECT_EQ(run(QStringLiteral(DXVADUMP), args, &out), 0);
  return QJsonDocument::fromJson(out).object();
}

// Encodes 40 generated frames with the given x264 settings. False means ffmpeg is absent, has no
// x264 or failed, and the test is then skipped.
bool makeClip(const QString& path, const QString& x264) {
  return run(QStringLiteral("ffmpeg"),
             {QStringLiteral("-loglevel"), QStringLiteral("error"), QStringLiteral("-y"), QStringLiteral("-f"),
              QStringLiteral("lavfi"), QStringLiteral("-i"), QStringLiteral("testsrc2=size=320x240:rate=25"),
              QStringLiteral("-frames:v"), QStringLiteral("40"), QStringLiteral("-c:v"), QStringLiteral("libx264"),
              QStringLiteral("-x264-params"), x264, QStringLiteral("-pix_fmt"), QStringLiteral("yuv420p"), path}) == 0;
}

// The order counts by the standard's rules: from pic_order_cnt_lsb (type 0) or from the frame
// numbers (type 2).
std::vector<int> orderCounts(const std::vector<TAccessUnit>& units) {
  std::vector<int> out;
  // State carried from picture to picture in decoding order: the first two serve type 0, the last
  // two type 2.
  int prevMsb = 0, prevLsb = 0, offset = 0, prevFrameNum = 0;
  for (const auto& u : units) {
    // The elements used here are the same in all slices of a picture, so the first slice is
    // enough.
    const TUnit& s = u.slices.front();
    if (u.sps.v("pic_order_cnt_type") == 2) {
      // frame_num wraps at this maximum. With log2_max_frame_num_minus4 at 0 it is 16, so a step
      // from 15 to 0 adds 16 to the offset and a reference picture gets 2 * (16 + 0) = 32.
      const int frameNum = int(s.v("frame_num")), max = 1 << (u.sps.v("log2_max_frame_num_minus4") + 4);
      if (s.v("nal_unit_type") == 5) offset = 0;
      else if (prevFrameNum > frameNum) offset += max;
      prevFrameNum = frameNum;
      // An instantaneous refresh picture restarts at 0. Other reference pictures get even counts,
      // and a non-reference picture gets one less than the even number.
      out.push_back(s.v("nal_unit_type") == 5 ? 0 : 2 * (offset + frameNum) - (s.v("nal_ref_idc") ? 0 : 1));
      continue;
    }
    const int maxLsb = 1 << (u.sps.v("log2_max_pic_order_cnt_lsb_minus4") + 4);
    const int lsb = int(s.v("pic_order_cnt_lsb"));
    // Type 5 is an instantaneous refresh picture, from which the counts start over.
    if (s.v("nal_unit_type") == 5) prevMsb = prevLsb = 0;
    int msb = prevMsb;
    // Only the low part of the count is coded, so a jump of about half its range is taken as a
    // wrap. With maxLsb 16 and a previous count of 14, a low part of 2 is 12 lower, so msb becomes
    // 16 and the count 18.
    if (lsb < prevLsb && prevLsb - lsb >= maxLsb / 2) msb += maxLsb;
    else if (lsb > prevLsb && lsb - prevLsb > maxLsb / 2) msb -= maxLsb;
    // The mirror case: after a previous count of 18 (msb 16, low part 2), a low part of 14 is 12
    // higher, so msb falls to 0 and the count is 14.
    out.push_back(msb + lsb);
    // Only reference pictures become the base for the next one. Updating it from the others would
    // put later counts in the wrong cycle.
    if (s.v("nal_ref_idc")) prevMsb = msb, prevLsb = lsb;
  }
  return out;
}

// Checks one picture's parameter record against the parameter sets and the first slice header of
// its access unit; poc is the count that orderCounts worked out for it.
void comparePicture(const TAccessUnit& u, const QJsonObject& p, int poc) {
  const QJsonObject pp = p.value("params").toObject(), f = pp.value("flags").toObject();
  const TUnit& s = u.slices.front();
  const bool intra = std::all_of(u.slices.begin(), u.slices.end(), [](const TUnit& x) { return x.v("slice_type") % 5 == 2; });
  // Two values need working out. The height is coded in map units, which span two macroblock rows
  // when frame_mbs_only_flag is 0: 240 lines of frame-only video give (14 + 1) * 1 - 1 = 14. The
  // second chroma offset equals the first when the parameter set does not carry it.
  const struct {
    const char* field;
    qint64 want;
  } fields[] = {
      {"wFrameWidthInMbsMinus1", u.sps.v("pic_width_in_mbs_minus1")},
      {"wFrameHeightInMbsMinus1", (u.sps.v("pic_height_in_map_units_minus1") + 1) * (2 - u.sps.v("frame_mbs_only_flag")) - 1},
      {"num_ref_frames", u.sps.v("max_num_ref_frames")},
      {"bit_depth_luma_minus8", u.sps.v("bit_depth_luma_minus8")},
      {"bit_depth_chroma_minus8", u.sps.v("bit_depth_chroma_minus8")},
      {"pic_init_qs_minus26", u.pps.v("pic_init_qs_minus26")},
      {"pic_init_qp_minus26", u.pps.v("pic_init_qp_minus26")},
      {"chroma_qp_index_offset", u.pps.v("chroma_qp_index_offset")},
      {"second_chroma_qp_index_offset", u.pps.v("second_chroma_qp_index_offset", u.pps.v("chroma_qp_index_offset"))},
      {"num_ref_idx_l0_active_minus1", u.pps.v("num_ref_idx_l0_default_active_minus1")},
      {"num_ref_idx_l1_active_minus1", u.pps.v("num_ref_idx_l1_default_active_minus1")},
      {"frame_num", s.v("frame_num")},
      {"log2_max_frame_num_minus4", u.sps.v("log2_max_frame_num_minus4")},
      {"pic_order_cnt_type", u.sps.v("pic_order_cnt_type")},
      {"log2_max_pic_order_cnt_lsb_minus4", u.sps.v("log2_max_pic_order_cnt_lsb_minus4")},
      {"delta_pic_order_always_zero_flag", u.sps.v("delta_pic_order_always_zero_flag")},
      {"direct_8x8_inference_flag", u.sps.v("direct_8x8_inference_flag")},
      {"entropy_coding_mode_flag", u.pps.v("entropy_coding_mode_flag")},
      {"pic_order_present_flag", u.pps.v("bottom_field_pic_order_in_frame_present_flag")},
      {"num_slice_groups_minus1", u.pps.v("num_slice_groups_minus1")},
      {"deblocking_filter_control_present_flag", u.pps.v("deblocking_filter_control_present_flag")},
      {"redundant_pic_cnt_present_flag", u.pps.v("redundant_pic_cnt_present_flag")},
  };
  for (const auto& c : fields) EXPECT_EQ(pp.value(c.field).toInteger(), c.want) << c.field;
  // chroma_format_idc is coded only for some profiles, and its absence means 1, that is 4:2:0.
  const struct {
    const char* flag;
    qint64 want;
  } flags[] = {
      {"field_pic_flag", s.v("field_pic_flag")},
      {"MbaffFrameFlag", u.sps.v("mb_adaptive_frame_field_flag") && !s.v("field_pic_flag")},
      {"chroma_format_idc", u.sps.v("chroma_format_idc", 1)},
      {"RefPicFlag", s.v("nal_ref_idc") != 0},
      {"constrained_intra_pred_flag", u.pps.v("constrained_intra_pred_flag")},
      {"weighted_pred_flag", u.pps.v("weighted_pred_flag")},
      {"weighted_bipred_idc", u.pps.v("weighted_bipred_idc")},
      {"frame_mbs_only_flag", u.sps.v("frame_mbs_only_flag")},
      {"transform_8x8_mode_flag", u.pps.v("transform_8x8_mode_flag")},
      {"IntraPicFlag", intra},
  };
  // The dump holds booleans beside numbers here. toInteger would return its default for a boolean,
  // so the value goes through QVariant, which turns true into 1.
  for (const auto& c : flags) EXPECT_EQ(f.value(c.flag).toVariant().toLongLong(), c.want) << c.flag;
  const QJsonArray cur = pp.value("CurrFieldOrderCnt").toArray();
  EXPECT_EQ(cur.at(0).toInt(), poc);
  // The bottom field's count is the top's plus a coded difference; where the header has none, both
  // are equal.
  EXPECT_EQ(cur.at(1).toInt(), poc + int(s.v("delta_pic_order_cnt_bottom")));
}

// Checks one long slice record against its traced header, with the picture parameter set supplying
// what the slice does not override.
void compareLongSlice(const TAccessUnit& u, const TUnit& s, const QJsonObject& j) {
  const int type = int(s.v("slice_type")) % 5;
  const bool b = type == 1, intra = type == 2 || type == 4;
  // A slice carries its own counts only when it overrides the defaults. An override can itself be
  // 0, meaning one reference, so presence is tested and not the value.
  const qint64 l0 = s.has("num_ref_idx_l0_active_minus1") ? s.v("num_ref_idx_l0_active_minus1")
                                                           : u.pps.v("num_ref_idx_l0_default_active_minus1");
  const qint64 l1 = s.has("num_ref_idx_l1_active_minus1") ? s.v("num_ref_idx_l1_active_minus1")
                                                           : u.pps.v("num_ref_idx_l1_default_active_minus1");
  // The counts are expected as 0 for lists the slice type does not use, even if the parameter set
  // has other defaults. The bit offset is counted from after the one-byte NAL header, while the
  // trace counts from its start: a header ending at bit 35 gives 27.
  const struct {
    const char* field;
    qint64 want;
  } fields[] = {
      {"first_mb_in_slice", s.v("first_mb_in_slice")},
      {"slice_type", s.v("slice_type")},
      {"num_ref_idx_l0_active_minus1", intra ? 0 : l0},
      {"num_ref_idx_l1_active_minus1", b ? l1 : 0},
      {"slice_alpha_c0_offset_div2", s.v("slice_alpha_c0_offset_div2")},
      {"slice_beta_offset_div2", s.v("slice_beta_offset_div2")},
      {"disable_deblocking_filter_idc", s.v("disable_deblocking_filter_idc")},
      {"slice_qp_delta", s.v("slice_qp_delta")},
      {"slice_qs_delta", s.v("slice_qs_delta")},
      {"cabac_init_idc", s.v("cabac_init_idc")},
      {"direct_spatial_mv_pred_flag", s.v("direct_spatial_mv_pred_flag")},
      {"redundant_pic_cnt", s.v("redundant_pic_cnt")},
      {"luma_log2_weight_denom", s.v("luma_log2_weight_denom")},
      {"chroma_log2_weight_denom", s.v("chroma_log2_weight_denom")},
      {"BitOffsetToSliceData", s.last - 8},
  };
  for (const auto& c : fields) EXPECT_EQ(j.value(c.field).toInteger(), c.want) << c.field;
  // Explicit weights: the coded ones, the defaults where a reference has none.
  if (!s.has("luma_log2_weight_denom")) return;
  // Only list 0 is compared. Each reference holds three pairs of weight and offset, and the first
  // pair is luma.
  const QJsonArray w = j.value("Weights").toArray().at(0).toArray();
  for (int i = 0; i <= l0; ++i) {
    const QString n = QString::number(i);
    const QJsonArray ref = w.at(i).toArray();
    // A reference without coded weights has a weight of one in the fixed-point scale: with a
    // denominator exponent of 5 that is 1 << 5 = 32. Its offset then reads as 0.
    const qint64 lw = s.v(QStringLiteral("luma_weight_l0_flag[%1]").arg(n)) ? s.v(QStringLiteral("luma_weight_l0[%1]").arg(n))
                                                                            : 1 << s.v("luma_log2_weight_denom");
    EXPECT_EQ(ref.at(0).toArray().at(0).toInt(), lw) << "luma weight " << i;
    EXPECT_EQ(ref.at(0).toArray().at(1).toInt(), s.v(QStringLiteral("luma_offset_l0[%1]").arg(n))) << "luma offset " << i;
  }
}

class DxvaDump : public ::testing::Test {
 protected:
  // Removed with its clips when the fixture is destroyed.
  QTemporaryDir dir;
};

TEST_F(DxvaDump, PicturesAndSlicesCarryTheStreamsHeaders) {
  // Together the settings cover both entropy coders, pictures with one and with several slices,
  // weighted prediction, and B-frames that serve as references themselves.
  const struct {
    const char* name;
    const char* x264;
  } clips[] = {
      {"cabac-b-slices-weighted", "slices=4:bframes=2:b-adapt=0:weightp=2:ref=3"},
      {"cavlc", "cabac=0:bframes=0:ref=2:weightp=1"},
      {"pyramid", "bframes=3:b-adapt=0:b-pyramid=normal:ref=4:slices=2"},
  };
  for (const auto& c : clips) {
    SCOPED_TRACE(c.name);
    const QString clip = dir.filePath(QLatin1String(c.name) + QStringLiteral(".mp4"));
    if (!makeClip(clip, QLatin1String(c.x264))) GTEST_SKIP() << "no ffmpeg with x264";
    const std::vector<TAccessUnit> units = traceHeaders(clip);
    ASSERT_FALSE(units.empty());
    // Worked out once per clip, since the slice form does not change the stream or its decoding
    // order.
    const std::vector<int> pocs = orderCounts(units);
    for (bool longSlices : {false, true}) {
      SCOPED_TRACE(longSlices ? "long slices" : "short slices");
      const QJsonObject d = dump(clip, longSlices);
      EXPECT_EQ(d.value("raw").toInt(), longSlices ? 1 : 2);
      const QJsonArray pictures = d.value("pictures").toArray();
      // The loop below indexes both arrays with the same number, so a difference in length must
      // end the test here.
      ASSERT_EQ(pictures.size(), qsizetype(units.size()));
      std::set<int> seen;
      for (qsizetype i = 0; i < pictures.size(); ++i) {
        SCOPED_TRACE(i);
        const TAccessUnit& u = units[std::size_t(i)];
        const QJsonObject p = pictures.at(i).toObject();
        comparePicture(u, p, pocs[std::size_t(i)]);
        // The feedback number counts pictures from 1, so the first one, at index 0, has 1.
        EXPECT_EQ(p.value("params").toObject().value("StatusReportFeedbackNumber").toInt(), i + 1);
        // The slice table points at the units of the bitstream buffer, one per slice.
        const QJsonArray slices = p.value("slices").toArray(), nals = p.value("nal_units").toArray();
        ASSERT_EQ(slices.size(), qsizetype(u.slices.size()));
        ASSERT_EQ(nals.size(), slices.size());
        EXPECT_EQ(p.value("bitstream").toInt() % 128, 0);
        for (qsizetype k = 0; k < slices.size(); ++k) {
          const QJsonObject s = slices.at(k).toObject();
          EXPECT_EQ(s.value("BSNALunitDataLocation").toInt(), nals.at(k).toArray().at(0).toInt());
          // In short form the last slice's size runs on through the padding, which nal_units
          // leaves out. With one unit of 200 bytes in a 256-byte buffer, the short record says 256
          // and the long one 200.
          const int bytes = s.value("SliceBytesInBuffer").toInt(), nal = nals.at(k).toArray().at(1).toInt();
          if (longSlices || k + 1 < slices.size()) EXPECT_EQ(bytes, nal);
          else EXPECT_EQ(bytes, p.value("bitstream").toInt() - s.value("BSNALunitDataLocation").toInt());
          if (!longSlices) continue;
          compareLongSlice(u, u.slices[std::size_t(k)], s);
          // The number of macroblocks follows from where the next slice starts: starts at 0 and 80
          // give 80. The last slice has no successor to compare with.
          if (k + 1 < slices.size())
            EXPECT_EQ(s.value("NumMbsForSlice").toInt(),
                      u.slices[std::size_t(k + 1)].v("first_mb_in_slice") - u.slices[std::size_t(k)].v("first_mb_in_slice"));
          // References: L0 before L1 in order count for B, every active entry a known frame.
          const QJsonArray refs = p.value("params").toObject().value("RefFrameList").toArray();
          const QJsonArray lists = s.value("RefPicList").toArray();
          const int type = int(u.slices[std::size_t(k)].v("slice_type")) % 5;
          // A B slice has two lists to look at, a P slice one and the rest none.
          for (int l = 0; l < (type == 1 ? 2 : type == 0 ? 1 : 0); ++l) {
            const int entry = lists.at(l).toArray().at(0).toInt();
            ASSERT_NE(entry, 255) << "list " << l;
            // The low seven bits of the entry are an index, which must lead to a filled place in
            // the picture's RefFrameList.
            ASSERT_NE(refs.at(entry & 0x7F).toInt(), 255) << "list " << l;
            if (type != 1) continue;
            const int refPoc = p.value("params").toObject().value("FieldOrderCntList").toArray().at(entry & 0x7F).toArray().at(0).toInt();
            // The first entry of list 0 should lie before the B picture in presentation order, and
            // that of list 1 after it. The top field's count stands for the frame.
            if (l == 0) EXPECT_LT(refPoc, pocs[std::size_t(i)]);
            else EXPECT_GT(refPoc, pocs[std::size_t(i)]);
          }
        }
      }
      // Presentation order: the times rise, and each picture is given once.
      const QJsonArray delivered = d.value("delivered").toArray();
      // Up to three pictures fewer than were decoded are accepted at the renderer.
      EXPECT_GE(delivered.size(), pictures.size() - 3);
      // The comparison is strict, so a picture delivered twice with the same time fails as well as
      // one out of order.
      for (qsizetype k = 1; k < delivered.size(); ++k)
        EXPECT_GT(delivered.at(k).toObject().value("start").toInteger(),
                  delivered.at(k - 1).toObject().value("start").toInteger());
    }
  }
}

}  // namespace
