// iris-marks: hand-checked iris centres and radii on annotated faces, and how far the program's
// lens placement lies from them.
//
//   iris-marks propose FACES MARKS
//     For every annotated face (the landmark trainer's *.face files under FACES: source photo,
//     face box, 68 points) proposes each eye's iris as the darkest disc between the lids whose rim
//     is brightest outside, searched at full size; writes MARKS, one line per eye:
//       NAME EYE X Y R STATE   (NAME folder-stem-face of the photo, EYE 0 the image's left; photo
//                               pixels; STATE "proposed", "ok" when checked, "moved", "drop")
//   iris-marks sheet FACES MARKS OUT.png [FIRST COUNT]
//     Draws the eyes of MARKS (from line FIRST, COUNT of them) as a contact sheet: each eye
//     enlarged, the mark's circle and centre on it, its line number beside. Look at it and mend
//     the lines that miss with `set`.
//   iris-marks set MARKS LINE X Y R | iris-marks set MARKS LINE drop | iris-marks set MARKS LINE ok
//     Moves mark LINE (photo pixels, "drop" leaves the eye out, "ok" marks it checked).
//   iris-marks portraits FACES MARKS OUTDIR
//     Writes each marked face's irises in the pixels of its makeup-measure portrait (cut 2 x 2.2
//     face boxes around the box, the box 300 pixels wide) as OUTDIR/PORTRAIT.iris, one line
//     "EYE X Y R" per eye that was not dropped; makeup-measure score takes them for the irises.
//   iris-marks score FACES MARKS [located]
//     Against the marks (dropped ones left out), per eye and in eye distances (IOD, between the
//     eyelid centroids): the iris centre of the program's finder (both eyes searched together, as
//     the lens placement does) from the annotated eye points,
//     the default lens centre of the eye template from the same points, and the eyelid centroid;
//     and the lens radius either way against the marked radius. With "located" the eye points are
//     the program's own: each face is cut out as a portrait (2 x 2.2 face boxes, the box 300
//     pixels wide, as makeup-measure cuts them) and located as the open-photo wizard locates it.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <unistd.h>
#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "kalyra/app/OverlayComposer.h"
#include "kalyra/bars/EyeTemplates.h"
#include "kalyra/renderer/IrisFinder.h"
#include "kalyra/testing/ImageFiles.h"
#include "tools/common/ToolFace.h"

namespace fs = std::filesystem;

namespace {

struct Face {
  std::string name, portrait, source;  // portrait: the name makeup-measure gives its portrait
  cv::Rect box;
  std::vector<cv::Point2d> p;  // 68
};

struct Mark {
  std::string name;
  int eye = 0;
  double x = 0, y = 0, r = 0;
  std::string state;
};

// A folder that is missing or cannot be read holds no faces; main says so and stops.
std::vector<Face> ReadFaces(const std::string& dir) {
  std::vector<fs::path> files;
  std::error_code error;
  for (fs::recursive_directory_iterator it(dir, fs::directory_options::follow_directory_symlink, error), end;
       !error && it != end; it.increment(error))
    if (it->path().extension() == ".face") files.push_back(it->path());
  if (error) std::fprintf(stderr, "iris-marks: cannot read the faces folder %s: %s\n", dir.c_str(), error.message().c_str());
  std::sort(files.begin(), files.end());
  std::vector<Face> faces;
  for (const fs::path& f : files) {
    std::ifstream in(f);
    std::string line;
    Face face;
    int index = 0;
    while (std::getline(in, line)) {
      std::istringstream s(line);
      std::string key;
      s >> key;
      if (key == "source") std::getline(s >> std::ws, face.source);
      if (key == "box") s >> face.box.x >> face.box.y >> face.box.width >> face.box.height;
      if (key == "face") s >> index;
      if (key == "p68") {
        double x, y;
        while (s >> x >> y) face.p.emplace_back(x, y);
      }
    }
    if (face.source.empty() || face.p.size() != 68) continue;
    // Named by the photo (its folder and stem) and the face in it, as makeup-measure names its
    // portraits, so marks outlive a new annotation run.
    const fs::path source(face.source);
    face.portrait = source.parent_path().filename().string() + "-" + source.stem().string() + "-" + std::to_string(index);
    face.name = face.portrait;
    std::replace(face.name.begin(), face.name.end(), ' ', '_');  // a marks line splits at spaces
    faces.push_back(face);
  }
  return faces;
}

std::vector<Mark> ReadMarks(const std::string& path) {
  std::vector<Mark> marks;
  std::ifstream in(path);
  Mark m;
  while (in >> m.name >> m.eye >> m.x >> m.y >> m.r >> m.state) marks.push_back(m);
  return marks;
}

void WriteMarks(const std::string& path, const std::vector<Mark>& marks) {
  std::ofstream out(path);
  for (const Mark& m : marks)
    out << m.name << " " << m.eye << " " << cv::format("%.1f %.1f %.1f", m.x, m.y, m.r) << " " << m.state << "\n";
}

cv::Point2d Centroid(const Face& f, int eye) {
  cv::Point2d c(0, 0);
  for (int i = 36 + 6 * eye; i < 42 + 6 * eye; ++i) c += f.p[i] / 6.0;
  return c;
}

double Iod(const Face& f) { return cv::norm(Centroid(f, 0) - Centroid(f, 1)); }

// The eye's eight points in control-point order from the six annotated ones (36 outer corner,
// 37-38 upper lid, 39 inner corner, 40-41 lower lid for the image's left eye; 42-47 the right).
void EyePoints(const Face& f, int eye, POINT out[8]) {
  const int b = 36 + 6 * eye;
  auto pt = [](cv::Point2d p) { return POINT{static_cast<LONG>(std::lround(p.x)), static_cast<LONG>(std::lround(p.y))}; };
  const cv::Point2d L = f.p[b], R = f.p[b + 3], u1 = f.p[b + 1], u2 = f.p[b + 2], d1 = f.p[b + 5], d2 = f.p[b + 4];
  out[0] = pt(L);
  out[1] = pt(d1);
  out[2] = pt((d1 + d2) / 2);
  out[3] = pt(d2);
  out[4] = pt(R);
  out[5] = pt(u2);
  out[6] = pt((u1 + u2) / 2);
  out[7] = pt(u1);
}

std::map<std::string, cv::Mat> g_greys;
const cv::Mat& Grey(const std::string& source) {
  auto it = g_greys.find(source);
  if (it != g_greys.end()) return it->second;
  return g_greys[source] = cv::imread(source, cv::IMREAD_GRAYSCALE);
}

// The proposal: full size, independent of the program's finder. Every centre inside the opening
// and every radius of 0.15..0.26 eye widths: the mean darkness inside the disc (within the
// opening) plus the mean rise of grey across the circle on its visible sides.
Mark Propose(const Face& f, int eye) {
  Mark m;
  m.name = f.name, m.eye = eye, m.state = "proposed";
  const cv::Mat& grey = Grey(f.source);
  POINT e[8];
  EyePoints(f, eye, e);
  std::vector<cv::Point> poly;
  for (const POINT& p : e) poly.emplace_back(p.x, p.y);
  cv::Mat opening = cv::Mat::zeros(grey.size(), CV_8U);
  cv::fillPoly(opening, std::vector<std::vector<cv::Point>>{poly}, cv::Scalar(255));
  cv::Mat smooth;
  cv::morphologyEx(grey, smooth, cv::MORPH_OPEN, cv::getStructuringElement(cv::MORPH_ELLIPSE, cv::Size(5, 5)));
  cv::GaussianBlur(smooth, smooth, cv::Size(3, 3), 0);
  const double w = std::hypot(e[4].x - e[0].x, e[4].y - e[0].y);
  const cv::Rect bounds = cv::boundingRect(poly) & cv::Rect(0, 0, grey.cols, grey.rows);
  const double mean = cv::mean(smooth, opening)[0];
  double best = -1e9;
  auto in = [&](double x, double y) {
    const int ix = cvRound(x), iy = cvRound(y);
    return ix >= 0 && iy >= 0 && ix < grey.cols && iy < grey.rows && opening.at<uchar>(iy, ix);
  };
  const double stepR = std::max(0.5, w / 80);
  for (int y = bounds.y; y < bounds.y + bounds.height; ++y)
    for (int x = bounds.x; x < bounds.x + bounds.width; ++x) {
      if (!opening.at<uchar>(y, x)) continue;
      for (double r = 0.15 * w; r <= 0.26 * w; r += stepR) {
        double edge = 0;
        int n = 0;
        const double d = std::max(1.0, 0.04 * w);
        for (int a = 0; a < 64; ++a) {
          const double t = a * CV_PI / 32, c = std::cos(t), s = std::sin(t);
          if (std::fabs(s) > 0.85) continue;
          const double ix = x + (r - d) * c, iy = y + (r - d) * s, ox = x + (r + d) * c, oy = y + (r + d) * s;
          if (!in(ix, iy) || !in(ox, oy)) continue;
          edge += smooth.at<uchar>(cvRound(oy), cvRound(ox)) - smooth.at<uchar>(cvRound(iy), cvRound(ix));
          ++n;
        }
        if (n < 8) continue;
        const cv::Rect roi = cv::Rect(cvRound(x - r), cvRound(y - r), cvRound(2 * r) + 1, cvRound(2 * r) + 1) &
                             cv::Rect(0, 0, grey.cols, grey.rows);
        double sum = 0;
        int cnt = 0;
        for (int yy = roi.y; yy < roi.y + roi.height; ++yy)
          for (int xx = roi.x; xx < roi.x + roi.width; ++xx)
            if ((xx - x) * (xx - x) + (yy - y) * (yy - y) <= 0.6 * r * r && opening.at<uchar>(yy, xx)) {
              sum += smooth.at<uchar>(yy, xx);
              ++cnt;
            }
        if (!cnt) continue;
        const double score = edge / n + 0.7 * (mean - sum / cnt);
        if (score > best) best = score, m.x = x, m.y = y, m.r = r;
      }
    }
  return m;
}

int ProposeAll(const std::vector<Face>& all, const std::string& marksPath) {
  std::vector<Mark> marks;
  for (const Face& f : all) {
    if (Grey(f.source).empty()) continue;
    for (int eye = 0; eye < 2; ++eye) marks.push_back(Propose(f, eye));
    g_greys.clear();
  }
  WriteMarks(marksPath, marks);
  std::printf("iris-marks: %zu eyes proposed in %s\n", marks.size(), marksPath.c_str());
  return 0;
}

int Sheet(const std::vector<Face>& all, const std::string& marksPath, const std::string& out, int first, int count) {
  std::map<std::string, Face> faces;
  for (const Face& f : all) faces[f.name] = f;
  const std::vector<Mark> marks = ReadMarks(marksPath);
  constexpr int cw = 240, ch = 150, cols = 8;
  const int last = std::min<int>(static_cast<int>(marks.size()), first + count);
  const int n = std::max(0, last - first);
  cv::Mat sheet(((n + cols - 1) / cols) * ch, cols * cw, CV_8UC3, cv::Scalar(40, 40, 40));
  for (int i = first; i < last; ++i) {
    const Mark& m = marks[i];
    auto it = faces.find(m.name);
    if (it == faces.end()) continue;
    const Face& f = it->second;
    const cv::Mat photo = cv::imread(f.source, cv::IMREAD_COLOR);
    if (photo.empty()) continue;
    POINT e[8];
    EyePoints(f, m.eye, e);
    const double w = std::hypot(e[4].x - e[0].x, e[4].y - e[0].y);
    const double s = cw / (1.6 * w);
    const cv::Point2d c = Centroid(f, m.eye);
    cv::Mat affine = (cv::Mat_<double>(2, 3) << s, 0, cw / 2.0 - s * c.x, 0, s, ch / 2.0 - s * c.y);
    cv::Mat cell;
    cv::warpAffine(photo, cell, affine, cv::Size(cw, ch), cv::INTER_CUBIC, cv::BORDER_REPLICATE);
    const cv::Point2d mc(s * m.x + affine.at<double>(0, 2), s * m.y + affine.at<double>(1, 2));
    const cv::Scalar colour = m.state == "drop" ? cv::Scalar(0, 0, 255) : cv::Scalar(0, 255, 0);
    cv::circle(cell, cv::Point(cvRound(mc.x * 4), cvRound(mc.y * 4)), cvRound(s * m.r * 4), colour, 1, cv::LINE_AA, 2);
    cv::drawMarker(cell, cv::Point(cvRound(mc.x), cvRound(mc.y)), colour, cv::MARKER_CROSS, 8, 1);
    cv::putText(cell, std::to_string(i), cv::Point(4, 16), cv::FONT_HERSHEY_SIMPLEX, 0.5, cv::Scalar(255, 255, 0), 1);
    const int k = i - first;
    cell.copyTo(sheet(cv::Rect((k % cols) * cw, (k / cols) * ch, cw, ch)));
  }
  cv::imwrite(out, sheet);
  return 0;
}

int Set(const std::string& marksPath, const std::vector<std::string>& args) {
  std::vector<Mark> marks = ReadMarks(marksPath);
  const int line = std::stoi(args[0]);
  if (line < 0 || line >= static_cast<int>(marks.size())) return 2;
  if (args.size() == 2 && (args[1] == "drop" || args[1] == "ok")) {
    marks[line].state = args[1];
  } else if (args.size() == 4) {
    marks[line].x = std::stod(args[1]), marks[line].y = std::stod(args[2]), marks[line].r = std::stod(args[3]);
    marks[line].state = "moved";
  } else {
    return 2;
  }
  WriteMarks(marksPath, marks);
  return 0;
}

struct Stats {
  std::vector<double> v;
  void Add(double x) { v.push_back(x); }
  double Mean() const {
    double s = 0;
    for (double x : v) s += x;
    return v.empty() ? 0 : s / v.size();
  }
  double Quantile(double q) const {
    if (v.empty()) return 0;
    std::vector<double> s = v;
    std::sort(s.begin(), s.end());
    return s[std::min(s.size() - 1, static_cast<size_t>(q * s.size()))];
  }
  double ShareAbove(double t) const {
    return v.empty() ? 0 : static_cast<double>(std::count_if(v.begin(), v.end(), [&](double x) { return x > t; })) / v.size();
  }
};

// One face as the score sees it: a photo, both eyes' control points in it and the map of the
// marks (photo pixels of the source) into it.
struct Scene {
  bool ok = false;
  std::unique_ptr<Gdiplus::Bitmap> photo;
  POINT cp[kControlPointCount]{};
  double scale = 1, tx = 0, ty = 0;
  double iod = 0;  // between the annotated eyelid centroids, in the scene
};

Scene Annotated(const Face& f) {
  Scene s;
  s.photo.reset(LoadArgbBitmap(f.source));
  POINT both[2][8];
  EyePoints(f, 0, both[0]);
  EyePoints(f, 1, both[1]);
  for (int i = 0; i < 8; ++i) s.cp[9 + i] = both[0][i], s.cp[17 + i] = both[1][i];
  s.iod = Iod(f);
  s.ok = s.photo && s.iod > 0;
  return s;
}

Scene Located(const Face& f, const std::string& scratch) {
  Scene s;
  const cv::Mat photo = cv::imread(f.source, cv::IMREAD_COLOR);
  if (photo.empty() || f.box.width <= 0) return s;
  constexpr int kBox = 300;
  s.scale = static_cast<double>(kBox) / f.box.width;
  const int w = 2 * kBox, h = static_cast<int>(2.2 * kBox);
  s.tx = w / 2.0 - s.scale * (f.box.x + f.box.width / 2.0);
  s.ty = h / 2.0 - s.scale * (f.box.y + f.box.height / 2.0);
  cv::Mat affine = (cv::Mat_<double>(2, 3) << s.scale, 0, s.tx, 0, s.scale, s.ty);
  cv::Mat portrait;
  cv::warpAffine(photo, portrait, affine, cv::Size(w, h), cv::INTER_AREA, cv::BORDER_REPLICATE);
  cv::imwrite(scratch, portrait);
  s.photo.reset(LoadArgbBitmap(scratch));
  LandmarkSet landmarks{};
  int rect[4] = {};
  if (!s.photo || !LocateLandmarks(s.photo.get(), landmarks, rect)) return s;
  // As the wizard scales them: each coordinate times width / 400, truncated.
  for (POINT& p : landmarks)
    p = POINT{static_cast<LONG>(p.x * (w / 400.0)), static_cast<LONG>(p.y * (w / 400.0))};
  ControlPointSet controls{};
  DeriveControlPoints(landmarks, controls);
  std::copy(controls.begin(), controls.end(), s.cp);
  s.iod = Iod(f) * s.scale;
  s.ok = true;
  return s;
}

int Score(const std::vector<Face>& all, const std::string& marksPath, bool located) {
  std::map<std::string, Face> faces;
  for (const Face& f : all) faces[f.name] = f;
  if (located && !StartFaceLibraries(IRIS_MARKS_PROGRAM_FOLDER)) {
    std::fprintf(stderr, "iris-marks: the face libraries did not start\n");
    return 1;
  }
  const std::string scratch = (fs::temp_directory_path() / ("iris-marks-" + std::to_string(getpid()) + ".png")).string();
  Stats finder, lens, centroid, lensRadius, finderRadius, found, finderDx, finderDy, markedRadius, markedByWidth;
  int unlocated = 0, facesScored = 0;
  std::string sceneName;
  Scene scene;
  for (const Mark& m : ReadMarks(marksPath)) {
    if (m.state == "drop") continue;
    auto it = faces.find(m.name);
    if (it == faces.end()) continue;
    const Face& f = it->second;
    if (m.name != sceneName) {
      sceneName = m.name;
      scene = located ? Located(f, scratch) : Annotated(f);
      if (!scene.ok && located) ++unlocated;
      if (scene.ok) ++facesScored;
    }
    if (!scene.ok) continue;
    const double iod = scene.iod;
    const POINT* e = &scene.cp[m.eye == 0 ? 9 : 17];
    // Both eyes searched together, as the lens placement searches them.
    const IrisDisc d =
        FindIrisPair(scene.photo.get(), &scene.cp[9], &scene.cp[17], EyeDistance(&scene.cp[9], &scene.cp[17]))[m.eye];
    found.Add(d.found ? 1 : 0);
    const cv::Point2d truth(scene.scale * m.x + scene.tx, scene.scale * m.y + scene.ty);
    const double r = m.r * scene.scale;
    markedRadius.Add(r / iod);
    markedByWidth.Add(r / std::hypot(e[4].x - e[0].x, e[4].y - e[0].y));
    // Without a disc the lens keeps its default place, as the program does.
    const POINT pivot[2]{};
    const double angle[2]{};
    const EyeGeometry g = ComputeEyeGeometry(scene.cp, pivot, angle);
    const POINT dc = LensPlaceFor(m.eye, m.eye == 0 ? POINT{0, 0} : POINT{1, 1}).centre;
    const cv::Point2d lensCentre(g.box[m.eye].x + dc.x * g.unit[2 * m.eye], g.box[m.eye].y + dc.y * g.unit[2 * m.eye + 1]);
    const double defaultRadius = LensRadius(100) * g.unit[2 * m.eye];
    cv::Point2d middle(0, 0);
    for (int i = 0; i < 8; ++i) middle += cv::Point2d(e[i].x, e[i].y) / 8.0;
    lens.Add(cv::norm(lensCentre - truth) / iod);
    lensRadius.Add(defaultRadius / r);
    centroid.Add(cv::norm(middle - truth) / iod);
    finder.Add(cv::norm((d.found ? cv::Point2d(d.x, d.y) : lensCentre) - truth) / iod);
    if (d.found) finderDx.Add((d.x - truth.x) / iod), finderDy.Add((d.y - truth.y) / iod);
    finderRadius.Add((d.found ? d.radius : defaultRadius) / r);
  }
  fs::remove(scratch);
  if (located) std::printf("eye points located by the program (%d faces not located, left out)\n", unlocated);
  else std::printf("eye points as annotated\n");
  std::printf("%zu marked eyes of %d faces; iris found in %.1f %%\n", finder.v.size(), facesScored, 100 * found.Mean());
  std::printf("centre error / IOD          mean   median  p90    over 0.03\n");
  auto row = [](const char* what, const Stats& s) {
    std::printf("  %-24s %.4f %.4f %.4f %5.1f %%\n", what, s.Mean(), s.Quantile(0.5), s.Quantile(0.9), 100 * s.ShareAbove(0.03));
  };
  row("iris finder", finder);
  std::printf("    (found discs: mean offset across %+.4f, down %+.4f)\n", finderDx.Mean(), finderDy.Mean());
  row("default lens centre", lens);
  row("middle of the eye points", centroid);
  std::printf("marked radius / IOD %.4f (p10 %.4f, p90 %.4f); / eye width %.4f (p10 %.4f, p90 %.4f)\n",
              markedRadius.Mean(), markedRadius.Quantile(0.1), markedRadius.Quantile(0.9), markedByWidth.Mean(),
              markedByWidth.Quantile(0.1), markedByWidth.Quantile(0.9));
  std::printf("radius / marked radius       mean   median  p10    p90   (the lens is 0.8 of the found one)\n");
  std::printf("  %-24s %.3f  %.3f  %.3f  %.3f\n", "found iris", finderRadius.Mean(), finderRadius.Quantile(0.5),
              finderRadius.Quantile(0.1), finderRadius.Quantile(0.9));
  std::printf("  %-24s %.3f  %.3f  %.3f  %.3f\n", "default lens (size 100)", lensRadius.Mean(), lensRadius.Quantile(0.5),
              lensRadius.Quantile(0.1), lensRadius.Quantile(0.9));
  return 0;
}

int Portraits(const std::vector<Face>& all, const std::string& marksPath, const std::string& outDir) {
  std::map<std::string, Face> faces;
  for (const Face& f : all) faces[f.name] = f;
  std::map<std::string, std::vector<Mark>> byFace;
  for (const Mark& m : ReadMarks(marksPath))
    if (m.state != "drop" && faces.count(m.name)) byFace[m.name].push_back(m);
  fs::create_directories(outDir);
  for (const auto& [name, marks] : byFace) {
    const Face& f = faces[name];
    if (f.box.width <= 0) continue;
    constexpr int kBox = 300;
    const double scale = static_cast<double>(kBox) / f.box.width;
    const double tx = kBox - scale * (f.box.x + f.box.width / 2.0);
    const double ty = 1.1 * kBox - scale * (f.box.y + f.box.height / 2.0);
    std::ofstream out(outDir + "/" + f.portrait + ".iris");
    for (const Mark& m : marks)
      out << m.eye << " " << cv::format("%.2f %.2f %.2f", scale * m.x + tx, scale * m.y + ty, scale * m.r) << "\n";
  }
  std::printf("iris-marks: irises of %zu portraits in %s\n", byFace.size(), outDir.c_str());
  return 0;
}

int Usage() {
  std::fprintf(stderr,
               "usage: iris-marks propose FACES MARKS | sheet FACES MARKS OUT.png [FIRST COUNT] |\n"
               "       set MARKS LINE (X Y R | drop | ok) | portraits FACES MARKS OUTDIR |\n"
               "       score FACES MARKS [located]\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> a(argv + 1, argv + argc);
  if (a.empty()) return Usage();
  const std::string& command = a[0];
  try {
    if (a.size() >= 4 && command == "set") return Set(a[1], std::vector<std::string>(a.begin() + 2, a.end()));
    const bool known = (a.size() == 3 && command == "propose") ||
                       ((a.size() == 4 || a.size() == 6) && command == "sheet") ||
                       (a.size() == 4 && command == "portraits") ||
                       ((a.size() == 3 || (a.size() == 4 && a[3] == "located")) && command == "score");
    if (!known) return Usage();
    const std::vector<Face> faces = ReadFaces(a[1]);
    if (faces.empty()) {
      std::fprintf(stderr, "iris-marks: no annotated faces in %s\n", a[1].c_str());
      return 1;
    }
    if (command == "propose") return ProposeAll(faces, a[2]);
    if (command == "sheet")
      return Sheet(faces, a[2], a[3], a.size() == 6 ? std::stoi(a[4]) : 0, a.size() == 6 ? std::stoi(a[5]) : 1 << 20);
    if (command == "portraits") return Portraits(faces, a[2], a[3]);
    return Score(faces, a[2], a.size() == 4);
  } catch (const std::logic_error&) {  // a line or mark number that is not a number
    return Usage();
  }
}
