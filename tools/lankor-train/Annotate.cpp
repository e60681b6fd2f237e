// lankor-annotate LIST OUTDIR: annotates training faces for the landmark model.
// LIST holds one "group<TAB>image path" per line. For each face the 68-point annotator finds, a
// box of the built-in frontal cascade is paired with it; faces without a box, too small or turned
// too far are dropped. One text file per kept face goes to OUTDIR: source, group, box, the 68
// annotated points and the 103-point layout.
#include <dlib/image_io.h>
#include <dlib/image_processing.h>
#include <dlib/image_processing/frontal_face_detector.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <opencv2/core.hpp>
#include <opencv2/objdetect.hpp>
#include <sstream>
#include <string>

#include "tools/lankor-train/LandmarkMapping.h"

using lankor_train::Annotation;
using lankor_train::Pt;

int main(int argc, char** argv) {
  if (argc < 3) {
    std::cerr << "usage: lankor-annotate LIST OUTDIR [CASCADE.xml] [PREDICTOR.dat]\n";
    return 2;
  }
  const std::string cascadePath =
      argc > 3 ? argv[3] : "/usr/share/opencv4/haarcascades/haarcascade_frontalface_alt.xml";
  const std::string predictorPath = argc > 4 ? argv[4] : "/usr/share/dlib/shape_predictor_68_face_landmarks.dat";
  cv::CascadeClassifier cascade;
  if (!cascade.load(cascadePath)) {
    std::cerr << "cannot load " << cascadePath << "\n";
    return 1;
  }
  dlib::frontal_face_detector detector = dlib::get_frontal_face_detector();
  dlib::shape_predictor predictor;
  dlib::deserialize(predictorPath) >> predictor;

  std::ifstream list(argv[1]);
  std::string line;
  int kept = 0, annotated = 0, noBox = 0, small = 0, turned = 0;
  while (std::getline(list, line)) {
    const size_t tab = line.find('\t');
    if (tab == std::string::npos) continue;
    const std::string group = line.substr(0, tab), path = line.substr(tab + 1);
    dlib::array2d<unsigned char> img;
    try {
      dlib::load_image(img, path);
    } catch (const std::exception& e) {
      std::cerr << "skip " << path << ": " << e.what() << "\n";
      continue;
    }
    cv::Mat grey(static_cast<int>(img.nr()), static_cast<int>(img.nc()), CV_8UC1, &img[0][0],
                 static_cast<size_t>(img.width_step()));
    std::vector<cv::Rect> boxes;
    cascade.detectMultiScale(grey, boxes, 1.2, 2);
    const auto faces = detector(img, 1);
    int index = 0;
    for (const auto& f : faces) {
      const auto shape = predictor(img, f);
      Annotation a{};
      for (int i = 0; i < 68; ++i) a[i] = Pt{static_cast<double>(shape.part(i).x()), static_cast<double>(shape.part(i).y())};
      ++annotated;
      const double iod = lankor_train::InterOcular(a);
      const lankor_train::Layout l = lankor_train::MapToLayout(a);
      const Pt mid{(l[96].x + l[97].x) / 2, (l[96].y + l[97].y) / 2};
      if (iod < 30) { ++small; continue; }
      if (std::fabs(a[30].x - mid.x) > 0.25 * iod) { ++turned; continue; }
      // The box whose centre is nearest the eye midpoint, among boxes of a plausible width.
      const cv::Rect* best = nullptr;
      double bestDist = 1e18;
      for (const auto& b : boxes) {
        const double cx = b.x + b.width / 2.0, cy = b.y + b.height / 2.0;
        const double dist = std::hypot(cx - mid.x, cy - mid.y);
        if (b.width < 1.5 * iod || b.width > 4 * iod || dist > 0.5 * b.width) continue;
        if (dist < bestDist) { bestDist = dist; best = &b; }
      }
      if (!best) { ++noBox; continue; }
      std::ostringstream name;
      name << argv[2] << "/" << group << "-" << kept << ".face";
      std::ofstream out(name.str());
      out.precision(3);
      out << std::fixed << "source " << path << "\ngroup " << group << "\nface " << index++ << "\nbox " << best->x
          << " " << best->y << " " << best->width << " " << best->height << "\np68";
      for (const auto& p : a) out << " " << p.x << " " << p.y;
      out << "\np103";
      for (const auto& p : l) out << " " << p.x << " " << p.y;
      out << "\n";
      ++kept;
    }
  }
  std::printf("annotated %d faces, kept %d (no box %d, small %d, turned %d)\n", annotated, kept, noBox, small, turned);
  return 0;
}
