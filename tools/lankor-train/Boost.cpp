// Our boosting trainer for the detector blocks: discrete AdaBoost over stumps on the
// scan's own feature kinds and values (v / sigma of the whole window), stage by stage, each stage
// keeping a set share of the positives and the negatives mined from the real search boxes with
// the cascade trained so far.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <numeric>
#include <opencv2/imgproc.hpp>
#include <sstream>
#include <thread>

#include "lankor/src/engine/PointDetector.h"
#include "tools/lankor-train/Samples.h"
#include "tools/lankor-train/Training.h"

namespace lankor_train {
namespace {

using lankor::FeatureRecord;

// Lists every placement of the feature kinds that fits the window, shuffles the list and keeps the
// first size entries, which makes the pool a random sample without repeats. Threshold and polarity
// are filled in only when boosting picks a feature.
std::vector<FeatureRecord> FeaturePool(int W, int H, int size, std::mt19937& rng) {
  std::vector<FeatureRecord> all;
  auto add = [&](int kind, int x1, int y1, int x2, int y2, int w, int h) {
    FeatureRecord f;
    f.kind = kind;
    f.x1 = x1;
    f.y1 = y1;
    f.x2 = x2;
    f.y2 = y2;
    f.w = w;
    f.h = h;
    all.push_back(f);
  };
  for (int w = 2; w <= W; ++w)
    for (int h = 2; h <= H; ++h)
      for (int x = 0; x < W; ++x)
        for (int y = 0; y < H; ++y) {
          if (x + 2 * w <= W && y + h <= H) add(2, x, y, x + w, y, w, h);      // second rectangle right
          if (x + w <= W && y + 2 * h <= H) add(2, x, y, x, y + h, w, h);      // below
          if (x + 2 * w <= W && y + 2 * h <= H) add(2, x, y, x + w, y + h, w, h);  // diagonal
          // Kind 3 needs a width divisible by 3 and kind 4 an even width and height, so that their
          // parts are whole pixels: w = 6, h = 4 gives both. They have one rectangle, hence the
          // zeros for the second corner.
          if (w % 3 == 0 && x + w <= W && y + h <= H) add(3, x, y, 0, 0, w, h);
          if (w % 2 == 0 && h % 2 == 0 && x + w <= W && y + h <= H) add(4, x, y, 0, 0, w, h);
        }
  std::shuffle(all.begin(), all.end(), rng);
  if (static_cast<int>(all.size()) > size) all.resize(static_cast<size_t>(size));
  return all;
}

// One search region of one face at one scan scale, scaled so that a scan window is the base
// window: its pixels, integral images and the target in its coordinates.
struct Region {
  cv::Mat pixels;
  // Computed from pixels once they are in place; mining reads window statistics and stage sums
  // from here instead of adding up pixels for each window.
  lankor::IntegralImages ii;
  double tx = 0, ty = 0, radius = 0;  // windows centred nearer the target than radius are not negatives
};

struct Sample {
  // In the order of the pool, so an index into the pool is also an index here.
  std::vector<float> values;  // per pool feature: v / sigma
};

// Returns false when Prepare refuses the window; out is then left as it was and the callers drop
// the sample. Otherwise out has one value per pool feature.
bool FeatureValues(const cv::Mat& window, const std::vector<FeatureRecord>& pool, std::vector<float>& out) {
  WindowSums w;
  if (!w.Prepare(window)) return false;
  const double sigma = std::sqrt(w.variance);
  out.resize(pool.size());
  for (size_t i = 0; i < pool.size(); ++i)
    out[i] = static_cast<float>(lankor::EvaluateHaarFeature(w.ii, pool[i], 0, 0) / sigma);
  return true;
}

}  // namespace

// Reads "name:share:maxTurn:negativeCopies" with an optional ":real" at the end.
// "nose:0.3:20:2:real" gives section 1, a share of 0.3, turns up to 20 degrees, 2 negative copies
// and realHead set.
std::optional<DetectorTurn> ParseDetectorTurn(const std::string& text) {
  static const char* const kNames[3] = {"eye", "nose", "mouth"};
  const size_t colon = text.find(':');
  if (colon == std::string::npos) return std::nullopt;
  DetectorTurn t;
  const std::string name = text.substr(0, colon);
  t.section = -1;
  for (int k = 0; k < 3; ++k)
    if (name == kNames[k]) t.section = k;
  std::string numbers = text.substr(colon + 1);
  constexpr const char* kReal = ":real";
  // The suffix has to come off before the scan below, which accepts nothing after the third
  // number.
  if (numbers.size() > std::strlen(kReal) && numbers.ends_with(kReal)) {
    t.realHead = true;
    numbers.resize(numbers.size() - std::strlen(kReal));
  }
  // Catches anything left behind the last number: "0.3:20:2x" converts four items instead of three
  // and is refused.
  char tail = 0;
  if (t.section < 0 ||
      std::sscanf(numbers.c_str(), "%lf:%lf:%d%c", &t.share, &t.maxTurn, &t.negativeCopies, &tail) != 3)
    return std::nullopt;
  // The ranges are written as negated tests so that a NaN, which fails every comparison, is
  // refused too.
  if (!(t.share >= 0.0 && t.share <= 1.0) || !(t.maxTurn >= 0.0 && t.maxTurn < 90.0) || t.negativeCopies < 0 ||
      t.negativeCopies > 8)
    return std::nullopt;
  return t;
}

// Gathers positives and search regions from the training faces, then adds stages until the
// estimated false rate reaches its target, the stage or feature limit is hit, or too few negatives
// are left. Returns false with fewer than 100 positives, without regions, or if no stage was made.
bool TrainBoostedDetector(const std::vector<Face>& faces, const BoostSettings& st, lankor::DetectorBlockData& out,
                          std::string& log) {
  // One generator feeds the pool, the jitter and the mining, and the worker threads never draw
  // from it. Adding, removing or moving a draw changes everything that is random after it.
  std::mt19937 rng(st.seed);
  std::uniform_real_distribution<double> uni(-1.0, 1.0);
  std::normal_distribution<double> gauss(0.0, 1.0);
  const int W = st.windowWidth, H = st.windowHeight;
  const double d = st.referenceDistance;
  auto targetOf = [&](const Face& f, bool right) { return DetectorTarget(f.p68, st.section, right); };
  // A share of the jittered positives comes from the face turned out of the picture's plane; only
  // the area round the window is turned, as the whole portrait would cost most of the training.
  auto turnNow = [&] { return st.turnShare > 0 && (uni(rng) + 1.0) / 2.0 < st.turnShare; };
  auto turnAround = [&](cv::Mat& portrait, const Layout& layout, double degrees, Pt centre, double size) {
    // Half the side of the square that is turned. It exceeds half the window by a wide margin,
    // which leaves room for the jitter and slant of the later cut: a size of 40 gives a reach of
    // 52 and a square of 104.
    const int reach = static_cast<int>(size * 1.2) + 4;
    cv::Mat whole;
    Layout turned;
    TurnFace(portrait, layout, degrees, whole, turned,
             cv::Rect(static_cast<int>(centre.x) - reach, static_cast<int>(centre.y) - reach, 2 * reach, 2 * reach),
             st.head);
    portrait = whole;
  };
  static const char* const kNames[3] = {"eye", "nose", "mouth"};
  const std::vector<FeatureRecord> pool = FeaturePool(W, H, st.poolSize, rng);
  std::ostringstream msg;
  msg << kNames[st.section] << ": pool of " << pool.size() << " features\n";

  // Positives: the left-side target and the mirrored right-side one, jittered.
  std::vector<std::vector<float>> positives;
  std::vector<Region> regions;
  GreySource images;
  // Counts the video faces that get as far as the negative regions; the first, third, fifth and so
  // on are skipped there, though they still gave positives.
  int frame = 0;
  for (const Face& f : faces) {
    // Text covers the chins of the thumbnails.
    if (f.test || (st.section == 2 && f.group == "thumbs")) continue;
    const cv::Mat& grey = images.Load(f.source);
    if (grey.empty()) continue;
    const double iod = InterOcular(f.p68);
    const int copies = f.IsVideo() ? st.videoCopies : st.photoCopies;
    // Side 1 is the right-side target, cut mirrored, so that one detector learns both sides as the
    // same pattern.
    for (int side = 0; side < 2; ++side) {
      const Pt target = targetOf(f, side == 1);
      // The same point in the 103-point layout, which the turn moves.
      const int point = DetectorTargetPoint(st.section, side == 1);
      for (int c = 0; c < copies; ++c) {
        // Copy 0 is always the plain cut from the source picture. With augment set, the further
        // copies come from a portrait that is rotated, zoomed and shifted the way an inexact face
        // box would place it.
        if (c > 0 && st.augment) {
          const double angle = std::clamp(gauss(rng) * st.angleSpread, -15.0, 15.0);
          // The exponential keeps the zoom above zero and makes enlarging and shrinking by the
          // same ratio equally likely.
          const double zoom = std::exp(gauss(rng) * st.box.scale);
          const cv::Mat m = PortraitTransform(f.box, angle, zoom, gauss(rng) * st.box.x, gauss(rng) * st.box.y);
          cv::Mat portrait = MakePortrait(grey, m);
          // The window stays upright, as the scan's are; only the face turns.
          const double piod = iod * std::hypot(m.at<double>(0, 0), m.at<double>(0, 1));
          Pt centre = Apply(m, target);
          if (turnNow()) {
            const double degrees = uni(rng) * st.maxTurn;
            Layout layout;
            for (int i = 0; i < kLayoutCount; ++i) layout[i] = Apply(m, f.p103[i]);
            const Layout turned = TurnedLayout(layout, degrees, st.head);
            const Pt moved = turned[point], was = layout[point];
            // Only the shift caused by the turn is added. The target is computed from the 68
            // points and need not coincide with the layout point, so taking the turned point
            // itself would lose that offset.
            centre.x += moved.x - was.x;
            centre.y += moved.y - was.y;
            turnAround(portrait, layout, degrees, centre, W * piod / d);
          }
          Degrade(portrait, rng);
          centre.x += uni(rng) * 0.03 * piod;
          centre.y += uni(rng) * 0.03 * piod;
          // W window pixels stand for an eye distance of d, so the cut grows with the face: W =
          // 20, d = 40 and an eye distance of 80 give 40 pixels, before up to 8 % of jitter.
          const double size = W * piod / d * (1.0 + uni(rng) * 0.08);
          const cv::Mat win = CutWindow(portrait, centre, size, W, H, 0.0, side == 1);
          std::vector<float> v;
          if (FeatureValues(win, pool, v)) positives.push_back(std::move(v));
          continue;
        }
        Pt centre = target;
        double size = W * iod / d, angle = 0.0;
        // Reached without augment only, since augmented copies have left the loop body above.
        if (c > 0 && turnNow()) {
          // Cut from the portrait with the face turned, jittered as the plain copies are.
          const cv::Mat m = PortraitTransform(f.box);
          const double degrees = uni(rng) * st.maxTurn, piod = iod * m.at<double>(0, 0);
          Layout layout;
          for (int i = 0; i < kLayoutCount; ++i) layout[i] = Apply(m, f.p103[i]);
          const Layout turned = TurnedLayout(layout, degrees, st.head);
          centre = Apply(m, target);
          centre.x += turned[point].x - layout[point].x + uni(rng) * 0.03 * piod;
          centre.y += turned[point].y - layout[point].y + uni(rng) * 0.03 * piod;
          const double wsize = W * piod / d * (1.0 + uni(rng) * 0.08);
          cv::Mat portrait = MakePortrait(grey, m);
          turnAround(portrait, layout, degrees, centre, wsize);
          cv::Mat win = CutWindow(portrait, centre, wsize, W, H, uni(rng) * 5.0, side == 1);
          // Contrast changes by a factor of 0.8 to 1.2 and brightness by up to 15 grey levels
          // either way; the conversion to 8 bits clips at 0 and 255.
          win.convertTo(win, CV_8U, 1.0 + uni(rng) * 0.2, uni(rng) * 15.0);
          std::vector<float> v;
          if (FeatureValues(win, pool, v)) positives.push_back(std::move(v));
          continue;
        }
        if (c > 0) {
          centre.x += uni(rng) * 0.03 * iod;
          centre.y += uni(rng) * 0.03 * iod;
          size *= 1.0 + uni(rng) * 0.08;
          angle = uni(rng) * 5.0;
        }
        cv::Mat win = CutWindow(grey, centre, size, W, H, angle, side == 1);
        if (c > 0) win.convertTo(win, CV_8U, 1.0 + uni(rng) * 0.2, uni(rng) * 15.0);
        std::vector<float> v;
        if (FeatureValues(win, pool, v)) positives.push_back(std::move(v));
      }
    }
    // Negative regions: the run-time search boxes of the portrait, every second video frame; not
    // the padded crops, whose reflected borders are no scene the scan ever sees.
    if (f.group == "padded" || (f.IsVideo() && ++frame % 2)) continue;
    const cv::Mat m = PortraitTransform(f.box);
    const cv::Mat portrait = MakePortrait(grey, m);
    const double piod = iod * m.at<double>(0, 0);
    auto addRegions = [&](const cv::Mat& picture, const Pt targets[2]) {
      for (SearchRegion& s : SearchRegions(picture, targets, piod, st.section, W, H, d)) {
        Region r;
        r.pixels = std::move(s.pixels);
        // Must follow the move above: the pixels now belong to r, and s no longer holds them.
        r.ii.Compute(r.pixels.data, r.pixels.cols, r.pixels.rows);
        r.tx = s.tx;
        r.ty = s.ty;
        r.radius = s.radius;
        regions.push_back(std::move(r));
      }
    };
    // Both eyes, or both sides of the other targets, are mapped with the same transform as the
    // portrait, so picture and targets share coordinates.
    const Pt plain[2] = {Apply(m, targetOf(f, false)), Apply(m, targetOf(f, true))};
    addRegions(portrait, plain);
    // Turned positives are otherwise trained against frontal windows only, some of which look like
    // them; the same face turned gives negatives near the moved point instead.
    if (f.IsVideo()) continue;
    for (int c = 0; c < st.turnedNegativeCopies; ++c) {
      const double degrees = uni(rng) * st.maxTurn;
      Layout layout;
      for (int i = 0; i < kLayoutCount; ++i) layout[i] = Apply(m, f.p103[i]);
      Pt moved[2];
      // The call in the first argument fills moved. The second argument is just the array's
      // address, so addRegions sees the filled points whichever argument is evaluated first.
      addRegions(TurnedSearchPortrait(portrait, layout, degrees, st.section, W, H, d, plain, moved, st.head), moved);
    }
  }
  msg << "  " << positives.size() << " positives, " << regions.size() << " negative regions\n";
  if (positives.size() < 100 || regions.empty()) return false;

  out = {};
  out.section = st.section;
  out.windowWidth = W;
  out.windowHeight = H;
  out.referenceDistance = d;
  // Cleared for positives that a finished stage rejects; later stages train only on those the
  // cascade still lets through.
  std::vector<char> posAlive(positives.size(), 1);
  double falseRate = 1.0;
  std::vector<size_t> order(regions.size());
  std::iota(order.begin(), order.end(), 0);

  for (int stage = 0; stage < st.maxStages && falseRate > st.targetFalseRate; ++stage) {
    // Mine negatives that pass every stage so far.
    const lankor::SectionModel section = out.stages.empty() ? lankor::SectionModel() : ToSection(out);
    // A new order for each stage, so that the quota is not filled from the same faces every time.
    std::shuffle(order.begin(), order.end(), rng);
    std::vector<std::vector<float>> negatives;
    long tried = 0, passed = 0;
    // The quota is tested between regions only, so the last region is scanned to its end and the
    // stage may get more negatives than asked for.
    for (size_t oi = 0; oi < order.size() && static_cast<int>(negatives.size()) < st.negativesPerStage; ++oi) {
      const Region& r = regions[order[oi]];
      for (int y = 0; y + H <= r.pixels.rows; ++y)
        for (int x = 0; x + W <= r.pixels.cols; ++x) {
          const double cx = x + W / 2.0, cy = y + H / 2.0;
          // Windows close to the target show the feature itself, so they count neither as tried
          // nor as negatives.
          if (std::hypot(cx - r.tx, cy - r.ty) < r.radius) continue;
          float mean;
          double variance;
          r.ii.WindowStatistics(x, y, W, H, mean, variance);
          if (variance <= lankor::kVarianceFloor) continue;
          ++tried;
          bool ok = true;
          for (int k = 0; k < section.stageCount && ok; ++k)
            ok = lankor::StageSum(r.ii, section, 0, k, x, y, variance) >= section.stageThresholds[k];
          if (!ok) continue;
          // Counted ahead of the thinning below, which therefore does not lower the measured pass
          // rate.
          ++passed;
          // Thin out dense early finds so that the stage sees many faces.
          if (stage == 0 && rng() % 8) continue;
          std::vector<float> v;
          // The window is a view into the region and has its row step; the clone packs its rows
          // together.
          if (FeatureValues(r.pixels(cv::Rect(x, y, W, H)).clone(), pool, v)) negatives.push_back(std::move(v));
        }
    }
    if (negatives.size() < 50) {
      msg << "  stage " << stage << ": only " << negatives.size() << " negatives left, done\n";
      break;
    }
    std::vector<size_t> pos;
    for (size_t i = 0; i < positives.size(); ++i)
      if (posAlive[i]) pos.push_back(i);
    // From here on, samples 0 to np - 1 are positives and the rest negatives. Every i < np test
    // below rests on this order.
    const size_t np = pos.size(), nn = negatives.size(), n = np + nn;
    const size_t F = pool.size();
    // Feature-major copies: each feature's values, and the samples sorted by them, lie together.
    std::vector<float> cols(F * n), sortedValues(F * n);
    // The three tables take 4 bytes per feature and sample each: 5000 features and 8000 samples
    // need 160 MB apiece. Pool size and negatives per stage therefore drive the memory used.
    std::vector<std::uint32_t> sortedIndex(F * n);
    for (size_t i = 0; i < n; ++i) {
      const std::vector<float>& v = i < np ? positives[pos[i]] : negatives[i - np];
      for (size_t fi = 0; fi < F; ++fi) cols[fi * n + i] = v[fi];
    }
    // Splits the features into one range per thread and waits for all of them. The chunk is
    // rounded up and the ends are capped: 10 features on 4 threads give 0-3, 3-6, 6-9 and 9-10.
    // Workers need no lock as long as they write only to their own range or slot.
    auto parallel = [&](auto&& work) {
      std::vector<std::thread> threads;
      const size_t chunk = (F + st.threads - 1) / st.threads;
      for (int t = 0; t < st.threads; ++t)
        threads.emplace_back([&, t] { work(std::min(F, t * chunk), std::min(F, (t + 1) * chunk), t); });
      for (auto& t : threads) t.join();
    };
    // One sort per stage is enough, because boosting changes the weights and never the values.
    // Equal values are ordered by sample index, which keeps the result repeatable.
    parallel([&](size_t a, size_t b, int) {
      std::vector<std::pair<float, std::uint32_t>> pairs(n);
      for (size_t fi = a; fi < b; ++fi) {
        for (size_t i = 0; i < n; ++i) pairs[i] = {cols[fi * n + i], static_cast<std::uint32_t>(i)};
        std::sort(pairs.begin(), pairs.end());
        for (size_t i = 0; i < n; ++i) {
          sortedValues[fi * n + i] = pairs[i].first;
          sortedIndex[fi * n + i] = pairs[i].second;
        }
      }
    });

    std::vector<double> w(n);
    // Each class starts with half of the total weight whatever its size: 1000 positives get 0.0005
    // each and 4000 negatives 0.000125 each.
    for (size_t i = 0; i < n; ++i) w[i] = i < np ? 0.5 / np : 0.5 / nn;
    std::vector<double> sums(n, 0.0);
    std::vector<lankor::FeatureData> chosen;
    double threshold = 0.0, stageFalse = 1.0;
    while (static_cast<int>(chosen.size()) < st.maxFeaturesPerStage &&
           static_cast<int>(out.features.size() + chosen.size()) < lankor::kMaxFeatures) {
      double tp = 0, tn = 0;
      for (size_t i = 0; i < n; ++i) (i < np ? tp : tn) += w[i];
      struct Best {
        // Above any real error, since the weights add up to 1; the first candidate always replaces
        // it.
        double error = 2.0;
        size_t feature = 0;
        float threshold = 0;
        int polarity = 1;
      };
      std::vector<Best> best(static_cast<size_t>(st.threads));
      parallel([&](size_t a, size_t b, int t) {
        Best& bt = best[static_cast<size_t>(t)];
        for (size_t fi = a; fi < b; ++fi) {
          const std::uint32_t* idx = sortedIndex.data() + fi * n;
          const float* val = sortedValues.data() + fi * n;
          double pl = 0, nl = 0;  // weights at or below the candidate threshold
          for (size_t j = 0; j + 1 < n; ++j) {
            (idx[j] < np ? pl : nl) += w[idx[j]];
            const float lo = val[j], hi = val[j + 1];
            // Equal values cannot be split by a threshold. Their weight has already been added, so
            // the next real gap accounts for all of them.
            if (!(hi > lo)) continue;
            // Missed positives plus accepted negatives. With tp = tn = 0.5, pl = 0.1 and nl = 0.4,
            // e1 is 0.1 + 0.1 = 0.2 and e0 is 0.4 + 0.4 = 0.8, so the stump votes above the
            // threshold.
            const double e1 = pl + (tn - nl);  // votes above
            const double e0 = (tp - pl) + nl;  // votes below
            if (e1 < bt.error || e0 < bt.error) {
              bt.error = std::min(e1, e0);
              bt.feature = fi;
              bt.threshold = lo + (hi - lo) / 2;
              bt.polarity = e1 <= e0 ? 1 : 0;
            }
          }
        }
      });
      // On equal errors the first slot wins, and each worker keeps its first minimum, so the
      // lowest feature index is chosen however many threads run.
      Best b = *std::min_element(best.begin(), best.end(), [](const Best& x, const Best& y) { return x.error < y.error; });
      // Keeps the logarithm finite and alpha above zero. An error of 0.2 gives alpha = 0.5 * ln 4,
      // about 0.69; a perfect stump is held to about 10.4.
      const double e = std::clamp(b.error, 1e-9, 0.5 - 1e-9);
      const double alpha = 0.5 * std::log((1 - e) / e);
      lankor::FeatureData fd;
      fd.record = pool[b.feature];
      fd.record.threshold = b.threshold;
      fd.record.polarity = b.polarity;
      fd.weight = alpha;
      chosen.push_back(fd);
      double total = 0;
      for (size_t i = 0; i < n; ++i) {
        const float v = cols[b.feature * n + i];
        const bool votes = b.polarity ? v > b.threshold : v < b.threshold;
        if (votes) sums[i] += alpha;
        const bool right = votes == (i < np);
        // With an error of 0.2, right samples are halved and wrong ones doubled. After the
        // division by total the wrong ones hold half of all weight, which pushes the next stump
        // towards them.
        w[i] *= std::exp(right ? -alpha : alpha);
        total += w[i];
      }
      for (double& x : w) x /= total;
      std::vector<double> ps(sums.begin(), sums.begin() + static_cast<long>(np));
      std::sort(ps.begin(), ps.end());
      // The score that the wanted share of positives reaches: at a hit rate of 0.99 and 1000
      // positives it is the entry at index 10, so at most 10 fall below. It is set anew after each
      // feature, as the scores have changed.
      threshold = ps[static_cast<size_t>((1.0 - st.stageHitRate) * np)];
      size_t fp = 0;
      for (size_t i = np; i < n; ++i) fp += sums[i] >= threshold;
      // Measured at the threshold just set; the stage is complete as soon as this is low enough,
      // otherwise another feature is added.
      stageFalse = static_cast<double>(fp) / nn;
      if (stageFalse <= st.stageFalseRate) break;
    }
    if (chosen.empty()) break;
    // Sums of the kept features exactly as the scan adds them, so the threshold keeps its share.
    out.stages.push_back({static_cast<int>(chosen.size()), threshold});
    out.features.insert(out.features.end(), chosen.begin(), chosen.end());
    for (size_t i = 0; i < np; ++i)
      if (sums[i] < threshold) posAlive[pos[i]] = 0;
    const double mined = tried > 0 ? static_cast<double>(passed) / tried : 0.0;
    // An estimate for the whole cascade: mined is the share of windows that passed the earlier
    // stages, measured afresh each time. If 1 % got through and this stage accepts 40 % of them,
    // the rate is 0.004.
    falseRate = mined * stageFalse;
    std::ostringstream line;
    line << "  stage " << stage << ": " << chosen.size() << " features, " << np << " positives, " << nn
         << " negatives (" << mined * 100 << " % of windows reached it), stage false rate " << stageFalse << "\n";
    std::fputs(line.str().c_str(), stderr);
    msg << line.str();
    if (static_cast<int>(out.features.size()) >= lankor::kMaxFeatures) break;
  }
  log += msg.str();
  return !out.stages.empty();
}

}  // namespace lankor_train
