/*
 * Finds faces at many sizes in one image: the pixels are summed into integral images, a window of
 * growing size slides over them, and neighbouring hits are merged into faces. cvDetectFaces checks
 * the arguments, owns the temporaries and runs the scan, then the grouping, which is skipped when
 * minNeighbors is 0. A cascade of more than two stages first tries an eight-wide scan at each size
 * and falls back to a window-by-window scan when that declines. Scanning changes the caller's
 * cascade (its stage count and scaled features), so two scans must not share one at the same time.
 */
#include "visorel/src/DetectFaces.h"

#include "visorel/src/CvHandles.h"
#include "visorel/src/StumpScan.h"

#include <algorithm>
#include <memory>
#include <new>
#include <vector>

namespace visorel {
namespace {

constexpr const char* kDetect = "cvDetectFaces";


int CompareCallback(const void* a, const void* b, void*) {
  return CompareFaceCandidates(*static_cast<const CvRect*>(a), *static_cast<const CvRect*>(b));
}

// Restores the cascade's full stage count however the scan ends.
struct StageCountGuard {
  CvHidHaarClassifierCascade* cascade;
  int count;
  ~StageCountGuard() { cascade->count = count; }
};

// Only the width and height of scan are read here, since the pixels arrive through the sums. That
// lets mask, which may have held the grey copy the sums were built from, be cleared and reused to
// mark windows.
void Scan(const IplImage* scan, CvHidHaarClassifierCascade* cascade, IplImage* mask, CvMat* sum, CvMat* sqsum,
          CvMat* tilted, double scaleFactor, int knob, int& nestThreshold, CvSeq* hits, bool hitsAreFaces) {
  const int W = scan->width, H = scan->height;
  const int S = cascade->count;
  // With more than two stages, the first two thin out the windows and the others run only where
  // mask is set. A shorter cascade runs completely in one pass and records its hits directly.
  const int split = S > 2 ? 2 : S;
  const int passes = S > 2 ? 2 : 1;
  const CvSize orig = cascade->orig_window_size;
  StageCountGuard guard{cascade, S};

  // The element pushed must match the sequence: a CvAvgComp with 0 neighbours when hits is the
  // final result, a bare CvRect when the hits are still to be grouped.
  auto record = [&](int x, int y, CvSize window) {
    CvAvgComp hit{cvRect(x, y, window.width, window.height), 0};
    cvSeqPush(hits, hitsAreFaces ? static_cast<void*>(&hit) : static_cast<void*>(&hit.rect));
  };

  std::vector<CvPoint> found;
  ScanMemo memo;
  bool unscaled = false;
  // The sum image is the scan's own: it is split for the window sizes scanned two pixels apart
  // and joined again before any other.
  ColumnSplit columns(sum->data.i, sum->cols, sum->rows, sum->step / 4);
  const bool splits = passes == 2 && EightWideScanAvailable() && !cascade->has_tilted_features;
  // The window must stay smaller than the shorter image side less 10 pixels. For a 20-pixel window
  // in a 100 x 80 image the limit is 70, so sizes are tried while factor is below 3.5.
  for (double factor = 1.0; std::min(W - 10, H - 10) > orig.width * factor; factor *= scaleFactor) {
    const double ystep = std::max(2.0, factor);
    const CvSize window = cvSize(cvRound(orig.width * factor), cvRound(orig.height * factor));
    // The stops keep windows inside the image. With height 100, a 20-pixel window and a step of 2
    // there are 39 rows; the last starts at y = 76 and ends at 96.
    const int stopRows = cvRound((H - window.height - ystep) / ystep);
    const int stopColumns = cvRound((W - window.width - 2 * ystep) / ystep);
    // Clearing the status first means the check below sees only errors raised while this size is
    // being set up.
    cv1::SetErrStatus(cv1::StsOk);
    // The eight-wide scan scales the features it reaches itself; the cascade's own are scaled
    // for the window-by-window scan, and at the end for the last size, as the scan leaves them.
    const bool set = SetHaarImages(cascade, sum, sqsum, tilted, factor);
    unscaled = unscaled || set;
    if (!set || cv1::GetErrStatus() < 0) break;
    found.clear();
    columns.Apply(splits && ystep == 2.0);
    const std::ptrdiff_t odd = splits && ystep == 2.0 ? columns.oddColumns() : 0;
    if (passes == 2 && ScanScaleEightWide(cascade, {ystep, stopRows, stopColumns, scaleFactor == 1.1, odd}, knob, found,
                                          &memo)) {
      if (scaleFactor == 1.1) nestThreshold = 1;
      for (const CvPoint& p : found) record(p.x, p.y, window);
      continue;
    }
    // The window-by-window scan needs the sum image joined and the cascade's own features scaled,
    // neither of which holds after the eight-wide attempt.
    columns.Apply(false);
    ScaleHaarFeatures(cascade);
    unscaled = false;
    cvSetZero(mask);

    for (int pass = 0; pass < passes; ++pass) {
      // Lowering the stage count makes the first pass stop after the split stages; the second pass
      // restores it and starts at stage split.
      cascade->count = pass == 0 ? split : S;
      for (int r = 0; r < stopRows; ++r) {
        const int y = cvRound(r * ystep);
        auto* maskRow = reinterpret_cast<unsigned char*>(mask->imageData + mask->widthStep * y);
        int step = 1;
        for (int c = 0; c < stopColumns; c += step) {
          // Both passes derive x and y from the same indices, so the second finds exactly the mask
          // bytes the first set. At a step of 2.4, x runs 0, 2, 5, 7, 10.
          const int x = cvRound(c * ystep);
          if (pass == 0) {
            if (scaleFactor == 1.1) {
              step = 1;
              nestThreshold = 1;
            } else {
              // At scale factors other than 1.1 the column after a window is skipped unless that
              // window's result was negative, which sets the step back to 1 below.
              step = 2;
            }
            const int result = cvRunHaarClassifierCascade(cascade, x, y, 0, knob);
            if (result > 0) {
              if (passes == 2)
                maskRow[x] = 1;
              else
                record(x, y, window);
            }
            if (result < 0) step = 1;
          } else if (maskRow[x]) {
            if (cvRunHaarClassifierCascade(cascade, x, y, split, knob) < 1)
              maskRow[x] = 0;
            else
              record(x, y, window);
          }
        }
      }
    }
    cascade->count = S;
  }
  // When the last size was handled by the eight-wide scan, the cascade's features still have to be
  // brought to that size.
  if (unscaled) ScaleHaarFeatures(cascade);
}

}  // namespace

void GroupRawHits(CvSeq* hits, CvMemStorage* work, int minNeighbors, int nestThreshold, CvSeq* result) {
  CvSeq* labels = nullptr;
  const int classes = cvSeqPartition(hits, work, &labels, CompareCallback, nullptr);
  struct Totals {
    long long x = 0, y = 0, w = 0, h = 0, n = 0;
  };
  // One entry per class; labels runs parallel to hits and holds each hit's class index.
  std::vector<Totals> totals(classes);
  for (int i = 0; i < hits->total; ++i) {
    const auto& r = *reinterpret_cast<const CvRect*>(cvGetSeqElem(hits, i));
    Totals& t = totals[*reinterpret_cast<const int*>(cvGetSeqElem(labels, i))];
    t.x += r.x;
    t.y += r.y;
    t.w += r.width;
    t.h += r.height;
    t.n += 1;
  }
  std::vector<CvAvgComp> faces;
  for (const Totals& t : totals) {
    if (t.n < minNeighbors) continue;
    const long long n2 = 2 * t.n;
    // Adding n before dividing by 2n rounds the mean to nearest: x values 10, 11 and 11 give (64 +
    // 3) / 6 = 11.
    faces.push_back({cvRect(static_cast<int>((t.x * 2 + t.n) / n2), static_cast<int>((t.y * 2 + t.n) / n2),
                            static_cast<int>((t.w * 2 + t.n) / n2), static_cast<int>((t.h * 2 + t.n) / n2)),
                     static_cast<int>(t.n)});
  }
  // A face inside a better-supported one, or a weak face inside any other, is dropped.
  const int T = nestThreshold;
  // Inside allows a margin of a fifth of the outer width. With T = 3, a face of 2 hits is dropped
  // inside any other, one of 5 hits only inside a face of 6 or more. With T = 1 only the
  // better-supported rule can apply. Dropped faces still count as enclosing ones.
  for (std::size_t i = 0; i < faces.size(); ++i) {
    const CvAvgComp& r1 = faces[i];
    bool keep = true;
    for (std::size_t j = 0; j < faces.size() && keep; ++j) {
      if (i == j) continue;
      const CvAvgComp& r2 = faces[j];
      const int d = cvRound(r2.rect.width * 0.2);
      if (r1.rect.x >= r2.rect.x - d && r1.rect.y >= r2.rect.y - d &&
          r1.rect.x + r1.rect.width <= r2.rect.x + r2.rect.width + d &&
          r1.rect.y + r1.rect.height <= r2.rect.y + r2.rect.height + d &&
          (r2.neighbors > std::max(T, r1.neighbors) || r1.neighbors < T))
        keep = false;
    }
    if (keep) cvSeqPush(result, &faces[i]);
  }
}

bool CompareFaceCandidates(const CvRect& a, const CvRect& b) {
  // For a width of 20, b may lie up to 4 pixels away on each axis and be 17 to 24 wide. Heights
  // are not compared.
  const int d = cvRound(a.width * 0.2);
  return b.x <= a.x + d && b.x >= a.x - d && b.y <= a.y + d && b.y >= a.y - d && b.width <= cvRound(a.width * 1.2) &&
         cvRound(b.width * 1.2) >= a.width;
}

CvSeq* cvDetectFaces(const CvArr* arr, CvHidHaarClassifierCascade* cascade, CvMemStorage* storage,
                     double scaleFactor, int minNeighbors, int flags, int knob) {
  const auto* image = static_cast<const IplImage*>(arr);
  if (!image || !CV_IS_IMAGE_HDR(image) || !image->imageData || image->depth != IPL_DEPTH_8U ||
      (image->nChannels != 1 && image->nChannels != 3)) {
    CV1_ERROR(cv1::StsBadArg, kDetect, "Invalid source image");
    return nullptr;
  }
  if (!cascade || cascade->headerSize != kHidHeaderSize) {
    CV1_ERROR(cv1::StsBadArg, kDetect, "Invalid classifier cascade");
    return nullptr;
  }
  if (!storage) {
    CV1_ERROR(cv1::StsNullPtr, kDetect, "Null storage pointer");
    return nullptr;
  }
  // A step of 1 or less would scan the same window size for ever.
  if (!(scaleFactor > 1.0)) {
    CV1_ERROR(cv1::StsOutOfRange, kDetect, "Scale factor must be above 1");
    return nullptr;
  }

  // Declared outside the try block so that a failure after its creation still returns the
  // sequence, with whatever was pushed by then, and leaves the error in the status.
  CvSeq* result = nullptr;
  try {
    result = cvCreateSeq(0, sizeof(CvSeq), sizeof(CvAvgComp), storage);
    const CvSize size = cvGetSize(image);
    ImagePtr mask(cvCreateImage(size, IPL_DEPTH_8U, 1));
    // Integral images have one more row and column than the image, for the leading zeros.
    MatPtr sum(cvCreateMat(size.height + 1, size.width + 1, CV_32SC1));
    MatPtr sqsum(cvCreateMat(size.height + 1, size.width + 1, CV_64FC1));
    MatPtr tilted(cascade->has_tilted_features ? cvCreateMat(size.height + 1, size.width + 1, CV_32SC1) : nullptr);
    StoragePtr work(cvCreateChildMemStorage(storage));

    const IplImage* scan = image;
    if (image->nChannels == 3) {
      cvCvtColor(image, mask.get(), CV_BGR2GRAY);
      scan = mask.get();
    }
    cvIntegral(scan, sum.get(), sqsum.get(), tilted.get());

    int nestThreshold = 3;
    const bool direct = minNeighbors == 0;
    // Raw hits live in the child storage, which is released on return, so only result stays in the
    // caller's storage.
    CvSeq* hits = direct ? result : cvCreateSeq(0, sizeof(CvSeq), sizeof(CvRect), work.get());
    Scan(image, cascade, mask.get(), sum.get(), sqsum.get(), tilted.get(), scaleFactor, knob, nestThreshold, hits,
         direct);
    if (!direct && hits->total > 0) {
      try {
        GroupRawHits(hits, work.get(), minNeighbors, nestThreshold, result);
      } catch (const std::bad_alloc&) {
        CV1_ERROR(cv1::StsBackTrace, kDetect, "Inner function failed.");
      }
    }
  } catch (...) {
    // OpenCV reports failures (no memory for the temporaries) by throwing.
    CV1_ERROR(cv1::StsBackTrace, kDetect, "Inner function failed.");
  }
  return result;
}

}  // namespace visorel
