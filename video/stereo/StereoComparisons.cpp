// The two comparisons of the stereo layout detector, over OpenCV: a module of its own
// ("zuvstereo.dll"), loaded by file name for a comparison and freed after it, so that OpenCV and
// what it brings are loaded only when a frame is compared.
#include <QImage>
#include <cmath>
#include <opencv2/core.hpp>
#include <opencv2/features2d.hpp>
#include <opencv2/flann.hpp>
#include <opencv2/imgproc.hpp>
#include "video/tools/StereoModule.h"

namespace {

constexpr int kW = 320, kH = 240;

// The two pieces of a test, each stretched to 320 x 240 (BGR).
bool pieces(const QImage& frame, bool sideBySide, cv::Mat& first, cv::Mat& second) {
  const QImage rgb = frame.convertToFormat(QImage::Format_RGB888);
  const int w = rgb.width(), h = rgb.height();
  if (w < 2 || h < 2) return false;
  const QRect a = sideBySide ? QRect(0, 0, w / 2, h) : QRect(0, 0, w, h / 2);
  const QRect b = sideBySide ? QRect(w / 2, 0, w - w / 2, h) : QRect(0, h / 2, w, h - h / 2);
  auto piece = [&](const QRect& r, cv::Mat& out) {
    const QImage part = rgb.copy(r);
    const cv::Mat view(part.height(), part.width(), CV_8UC3, const_cast<uchar*>(part.constBits()),
                       std::size_t(part.bytesPerLine()));
    cv::resize(view, out, cv::Size(kW, kH), 0, 0, cv::INTER_LINEAR);
  };
  piece(a, first);
  piece(b, second);
  return true;
}

struct TFound {
  bool Ran = false;
  cv::Rect Template, Found;
};

TFound matchCentre(const QImage& frame, bool sideBySide) {
  TFound f;
  cv::Mat first, second;
  if (!pieces(frame, sideBySide, first, second)) return f;
  // The centred 75 % of the first piece, looked for in the second.
  const int tw = kW * 75 / 100, th = kH * 75 / 100;
  f.Template = cv::Rect(kW / 2 - tw / 2, kH / 2 - th / 2, tw, th);
  cv::Mat map;
  cv::matchTemplate(second, first(f.Template), map, cv::TM_CCOEFF_NORMED);
  cv::Point best;
  cv::minMaxLoc(map, nullptr, nullptr, nullptr, &best);
  f.Found = cv::Rect(best.x, best.y, tw, th);
  f.Ran = true;
  return f;
}

int rectError(const TFound& f, int& dx, int& dy) {
  dx = std::abs(f.Template.x - f.Found.x);
  dy = std::abs(f.Template.y - f.Found.y);
  const int dr = std::abs(f.Template.br().x - f.Found.br().x), db = std::abs(f.Template.br().y - f.Found.br().y);
  return dx + dy + dr + db;
}

// Matches of the second piece's features in the first, near where they should be; -1 on failure.
int siftMatches(const QImage& frame, bool sideBySide) {
  try {
    cv::Mat first, second;
    if (!pieces(frame, sideBySide, first, second)) return -1;
    cv::Mat g1, g2;
    cv::cvtColor(first, g1, cv::COLOR_RGB2GRAY);
    cv::cvtColor(second, g2, cv::COLOR_RGB2GRAY);
    cv::Ptr<cv::SIFT> sift = cv::SIFT::create();
    std::vector<cv::KeyPoint> k1, k2;
    cv::Mat d1, d2;
    sift->detectAndCompute(g1, cv::noArray(), k1, d1);
    sift->detectAndCompute(g2, cv::noArray(), k2, d2);
    if (k1.size() < 2 || k2.empty()) return 0;
    cv::flann::Index tree(d1, cv::flann::KDTreeIndexParams(4));
    cv::Mat indices, distances;
    tree.knnSearch(d2, indices, distances, 2, cv::flann::SearchParams(200));
    const int xTolerance = kW / 100 * 5, yTolerance = kH / 100 * 5;
    int count = 0;
    for (int i = 0; i < d2.rows; ++i) {
      const int n0 = indices.at<int>(i, 0), n1 = indices.at<int>(i, 1);
      if (n0 < 0 || n1 < 0) continue;
      // FLANN's L2 distances are squared.
      if (!(distances.at<float>(i, 0) < 0.8f * distances.at<float>(i, 1))) continue;
      const cv::Point2f a = k2[std::size_t(i)].pt, b = k1[std::size_t(n0)].pt;
      if (std::abs(std::lround(a.x) - std::lround(b.x)) <= xTolerance &&
          std::abs(std::lround(a.y) - std::lround(b.y)) <= yTolerance)
        ++count;
    }
    return count;
  } catch (const cv::Exception&) {
    return -1;
  }
}

TStereoTemplateAnswer templateAnswer(const QImage& frame) {
  TStereoTemplateAnswer a;
  TFound sbs, tb;
  try {
    sbs = matchCentre(frame, true);
  } catch (const cv::Exception&) {
    sbs = TFound();
  }
  try {
    tb = matchCentre(frame, false);
  } catch (const cv::Exception&) {
    tb = TFound();
  }
  if (!tb.Ran) {
    a.Result = StereoError;
    return a;
  }
  int sx = 0, sy = 0, tx = 0, ty = 0;
  // A side-by-side match that failed alone counts with an empty found rectangle.
  if (!sbs.Ran) sbs.Template = tb.Template, sbs.Found = cv::Rect();
  const int S = rectError(sbs, sx, sy), T = rectError(tb, tx, ty);
  const int Th = int(std::nearbyint((kH / 10) / 2.5)), Tw = int(std::nearbyint((kW / 10) / 2.5));
  if (S == T) {
    a.Failed = true;
    return a;
  }
  // x is measured against the width's tolerance and y against the height's, for both layouts.
  const int dx = S < T ? sx : tx, dy = S < T ? sy : ty;
  if (dx <= Tw && dy <= Th) {
    a.Result = S < T ? StereoSideBySide : StereoTopBottom;
    a.Exact = dx <= Tw / 2 && dy <= Th / 2;
  } else if (dx <= 2 * Tw && dy <= 2 * Th) {
    a.Result = StereoUncertain;
  } else {
    a.Failed = true;
  }
  return a;
}

TStereoSiftAnswer siftAnswer(const QImage& frame) {
  TStereoSiftAnswer a;
  const int c1 = siftMatches(frame, true), c2 = siftMatches(frame, false);
  if (c1 < 0 || c2 < 0) {
    a.Result = StereoError;
    return a;
  }
  if (c1 > c2) a.Result = StereoSideBySide, a.Matches = c1;
  else if (c2 > c1) a.Result = StereoTopBottom, a.Matches = c2;
  return a;
}

}  // namespace

extern "C" {

__attribute__((visibility("default"))) void ZuvCompareStereoByTemplate(const QImage* frame, TStereoTemplateAnswer* answer) {
  if (!frame || !answer) return;
  try {
    *answer = templateAnswer(*frame);
  } catch (...) {
    *answer = TStereoTemplateAnswer{StereoError};  // nothing is thrown across the module's edge
  }
}

__attribute__((visibility("default"))) void ZuvCompareStereoBySift(const QImage* frame, TStereoSiftAnswer* answer) {
  if (!frame || !answer) return;
  try {
    *answer = siftAnswer(*frame);
  } catch (...) {
    *answer = TStereoSiftAnswer{StereoError};
  }
}

}  // extern "C"
