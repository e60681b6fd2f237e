// Every tab switch: the double-eyelid tip stops, the hair panel leaves curve editing.
#include "kalyra/bars/CBarLeft.h"

void CBarLeft::StopEyelidTipAndCurve() {
  eyelidPanel.StopAnimation();
  hair.StopCurveEditing();
}
