// --blush-template N and --blush-template-gradient N: the blush panel's template N (0 to 10) put on
// both cheeks by the left bar's blush controller, in one colour or as a two-colour gradient, at
// the strength the history list gives a new blush (50; the gradient at 100).
#include <cstdio>

#include "tools/render-makeup/RenderMakeup.h"

namespace {

bool CheckTemplate(const std::string& value) {
  int v;
  return ParseInt(value, 0, 10, v);
}

bool Apply(MakeupSession& s, const std::string& value, BlushFill fill) {
  int n = 0;
  if (!ParseInt(value, 0, 10, n)) return false;
  s.bar.blush.SetBlushColorMode(fill);
  if (fill == BlushFill::Gradient) {
    // Two palette colours as the colour bar would give them: rose into peach.
    for (MakeupLayer& cheek : s.view.blushLayer) {
      cheek.colors[0] = RGB(225, 95, 120);
      cheek.colors[1] = RGB(245, 165, 120);
    }
  }
  s.bar.blush.ApplyBlushTemplate(n);
  for (MakeupLayer& cheek : s.view.blushLayer) {
    if (!cheek.image || !cheek.sourceImage) {
      std::fprintf(stderr, "render-makeup: blush template %d gave no blush\n", n);
      return false;
    }
    // What the history list's strength slider does to a new blush: half of the source's alpha.
    // The gradient, much fainter, is shown with the slider at 100.
    cheek.image.reset(CloneWholeBitmap(cheek.sourceImage));
    if (fill == BlushFill::Single) CKalyraView::ScaleAlpha(cheek.image.get(), 0.5);
    s.AddOverlay(cheek);
  }
  return true;
}

bool Single(MakeupSession& s, const std::string& value) { return Apply(s, value, BlushFill::Single); }
bool Gradient(MakeupSession& s, const std::string& value) { return Apply(s, value, BlushFill::Gradient); }

const RegisterMakeupOption kSingle{{"--blush-template", "N", "blush template N (0 to 10) in one colour", Single,
                                    false, CheckTemplate}};
const RegisterMakeupOption kGradient{{"--blush-template-gradient", "N",
                                      "blush template N (0 to 10) as a two-colour gradient", Gradient, false,
                                      CheckTemplate}};

}  // namespace
