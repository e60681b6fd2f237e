/*
 * Leads the user through a picture quiz and ends on a result picture. The quiz member holds the
 * position and the answers, while the dialog's other members hold what is drawn. OnInitDialog
 * loads the pictures and prepares question 1. A mouse release goes to ClickAt, which asks the quiz
 * to answer, advance or go back; if the quiz accepts, ShowPage prepares the new page and
 * invalidates, and Paint draws the prepared members. Pressing and moving the mouse only change the
 * faces of the two buttons and the cursor.
 */
#include "kalyra/effects/CPopOutSeasonColorTest.h"

#include "foundation/imaging/Resample.h"
#include "foundation/imaging/ViewGeometry.h"
#include "kalyra/app/CKalyraApp.h"
#include "kalyra/app/CMainFrame.h"
#include "kalyra/ui/SkinResources.h"

namespace {

void RegisterSeasonTemplate() {
  platform::win::RegisterDialogTemplateOnce(IDD_POPOUT_SEASON_COLOR_TEST, platform::win::CentredModalTemplate(530, 330));
}

// A missing file gives an empty bitmap, which draws nothing.
CPopOutSeasonColorTest::BitmapPtr LoadPicture(const CString& path) {
  // The pointer is non-null even if loading failed, because GDI+ reports failure through the
  // object's status. LoadSeasonImages and OnInitDialog can therefore store it unchecked.
  auto* b = new Gdiplus::Bitmap(path.GetString(), FALSE);
  return CPopOutSeasonColorTest::BitmapPtr(b);
}

CPopOutSeasonColorTest::BitmapPtr ArgbCopy(Gdiplus::Bitmap* b) {
  // A picture that did not load has zero size and becomes null here, which is what Paint and
  // ShowPage test for.
  if (!b || b->GetWidth() == 0 || b->GetHeight() == 0) return nullptr;
  return CPopOutSeasonColorTest::BitmapPtr(
      b->Clone(Gdiplus::Rect(0, 0, static_cast<INT>(b->GetWidth()), static_cast<INT>(b->GetHeight())),
               PixelFormat32bppARGB));
}

Gdiplus::Rect R(const CRect& r) { return Gdiplus::Rect(r.left, r.top, r.Width(), r.Height()); }

}  // namespace

IMPLEMENT_DYNAMIC(CPopOutSeasonColorTest, COwnDrawDialog)

BEGIN_MESSAGE_MAP(CPopOutSeasonColorTest, COwnDrawDialog)
  ON_WM_PAINT()
  ON_WM_ERASEBKGND()
  ON_WM_SIZE()
  ON_WM_LBUTTONDOWN()
  ON_WM_LBUTTONUP()
  ON_WM_MOUSEMOVE()
END_MESSAGE_MAP()

CPopOutSeasonColorTest::CPopOutSeasonColorTest(const ProgramContext& context, CWnd* parent)
    : COwnDrawDialog(context, IDD_POPOUT_SEASON_COLOR_TEST, parent) {
  RegisterSeasonTemplate();
}

CPopOutSeasonColorTest::~CPopOutSeasonColorTest() = default;

void CPopOutSeasonColorTest::DoDataExchange(CDataExchange* dx) { COwnDrawDialog::DoDataExchange(dx); }

// The question number is 1-based: question 3 reads the text KYPopOutSeasonClrQuestion03.
CString CPopOutSeasonColorTest::GetQuestionText(int question) const {
  CString key;
  key.Format(L"KYPopOutSeasonClrQuestion%.2d", question);
  return context.Text(key);
}

// Both numbers are 1-based: question 3, answer 2 reads KYPopOutSeasonClrQuestion03Tip02.
CString CPopOutSeasonColorTest::GetAnswerText(int question, int answer) const {
  CString key;
  key.Format(L"KYPopOutSeasonClrQuestion%.2dTip%.2d", question, answer);
  return context.Text(key);
}

void CPopOutSeasonColorTest::LoadSeasonImages(const CString& folder) {
  for (int q = 1; q <= 7; ++q)
    for (int a = 1; a <= 4; ++a) {
      CString name;
      name.Format(L"\\%d-%d.png", q, a);
      // File 3-2.png, for example, lands in slot (3 - 1) * 4 + (2 - 1) = 9. ShowQuestion relies on
      // the same order.
      answerImages[(q - 1) * 4 + (a - 1)] = LoadPicture(folder + name);
    }
  for (int r = 1; r <= 4; ++r) {
    CString name;
    name.Format(L"\\result%.2d.png", r);
    resultImages[r - 1] = LoadPicture(folder + name);
  }
}

void CPopOutSeasonColorTest::ShowQuestion(int question) {
  // An out-of-range number leaves the shown question as it is. The function only prepares the
  // texts and pictures; repainting is up to the caller.
  if (question < 1 || question > 7) return;
  questionText = GetQuestionText(question);
  for (int i = 0; i < 4; ++i) {
    answerTexts[i] = GetAnswerText(question, i + 1);
    // Question 3 takes slots 8 to 11. The copies leave the loaded pictures untouched for going
    // back.
    shownAnswerImages[i] = ArgbCopy(answerImages[(question - 1) * 4 + i].get());
  }
}

BOOL CPopOutSeasonColorTest::OnInitDialog() {
  COwnDrawDialog::OnInitDialog();
  caption = CString(L"   ") + L"四季色彩测试";
  const CString skin = AppFolderPath + L"\\SkinBag\\Default\\dkdlgskin\\";
  const wchar_t* faces[3] = {L"_n.png", L"_h.png", L"_d.png"};
  for (int i = 0; i < 3; ++i) {
    backImages[i] = LoadPicture(skin + L"syb_btn" + faces[i]);
    nextImages[i] = LoadPicture(skin + L"xyb_btn" + faces[i]);
  }
  // These two pointers borrow from the image arrays, so replacing an array element means setting
  // them again.
  backShown = backImages[0].get();
  nextShown = nextImages[0].get();
  LoadSeasonImages(skin + L"seasonclr");
  // The quiz and the prepared page are separate state, so both are put at the first question
  // together.
  quiz.Restart();
  resultPicture.reset();
  ShowQuestion(1);
  SetWindowPos(nullptr, 0, 0, 800, 500, SWP_NOMOVE | SWP_NOZORDER);
  CenterWindow();
  allowDrag = 0;

  if (CMainFrame* frame = mainFrame) {
    CRect panel;
    GetWindowRect(&panel);
    frame->ShowMaskAround(panel);
  }
  return TRUE;
}

void CPopOutSeasonColorTest::OnSize(UINT type, int cx, int cy) {
  COwnDrawDialog::OnSize(type, cx, cy);
  questionRect = CRect(150, 50, 650, 100);
  // Each picture is 167 wide with a gap of 10, so the left edges are 45, 222, 399 and 576 and the
  // last one ends at 743. These places are fixed; only the two buttons below follow the client
  // size.
  for (int i = 0; i < 4; ++i) answerRects[i] = CRect(45 + 177 * i, 145, 45 + 177 * i + 167, 325);
  backRect = CRect(cx / 2 - 110, cy - 60, cx / 2 - 15, cy - 30);
  nextRect = CRect(cx / 2 + 15, cy - 60, cx / 2 + 110, cy - 30);
}

void CPopOutSeasonColorTest::ShowPage() {
  if (quiz.OnResultPage()) {
    // The result number is used as 1-based, so it has to lie between 1 and 4 here.
    Gdiplus::Bitmap* result = resultImages[quiz.Result() - 1].get();
    CRect client;
    GetClientRect(&client);
    const int w = result ? static_cast<int>(result->GetWidth()) : 0, h = result ? static_cast<int>(result->GetHeight()) : 0;
    resultRect = FitImageRect(CRect(0, 0, client.Width(), client.Height() - 50), w, h);
    BitmapPtr copy = ArgbCopy(result);
    // Resampling happens on entering the page rather than at each paint. A missing picture or an
    // empty rectangle leaves resultPicture null, and Paint then draws only the white ground.
    resultPicture.reset(copy && !resultRect.IsRectEmpty()
                            ? ResampleBitmap(resultRect.Width(), resultRect.Height(), copy.get())
                            : nullptr);
  } else {
    // QuestionIndex counts from 0 and ShowQuestion from 1.
    ShowQuestion(quiz.QuestionIndex() + 1);
  }
  Invalidate(FALSE);
}

// Next, Back and the answers are tested in turn, so one click does at most one thing. When the
// quiz returns false, the page stays unchanged. On the result page clicks are ignored, so there is
// no way back from it.
void CPopOutSeasonColorTest::ClickAt(CPoint p) {
  if (quiz.OnResultPage()) return;
  if (nextRect.PtInRect(p)) {
    if (quiz.Next()) ShowPage();
  } else if (backRect.PtInRect(p)) {
    if (quiz.Back()) ShowPage();
  } else {
    for (int i = 0; i < 4; ++i)
      if (answerRects[i].PtInRect(p)) {
        if (quiz.Answer(i + 1)) ShowPage();
        break;
      }
  }
}

void CPopOutSeasonColorTest::OnLButtonDown(UINT flags, CPoint p) {
  if (!quiz.OnResultPage()) {
    if (backRect.PtInRect(p)) backShown = backImages[2].get();
    if (nextRect.PtInRect(p)) nextShown = nextImages[2].get();
  }
  COwnDrawDialog::OnLButtonDown(flags, p);
}

void CPopOutSeasonColorTest::OnLButtonUp(UINT flags, CPoint p) {
  // The click counts on release, and only the release point decides what was hit.
  ClickAt(p);
  COwnDrawDialog::OnLButtonUp(flags, p);
}

void CPopOutSeasonColorTest::OnMouseMove(UINT flags, CPoint p) {
  if (!quiz.OnResultPage()) {
    // Each move chooses between the normal and the hover face, so a pressed face set by
    // OnLButtonDown lasts only until the next move.
    Gdiplus::Bitmap* back = backImages[backRect.PtInRect(p) ? 1 : 0].get();
    Gdiplus::Bitmap* next = nextImages[nextRect.PtInRect(p) ? 1 : 0].get();
    bool overAnswer = false;
    for (const CRect& r : answerRects) overAnswer = overAnswer || r.PtInRect(p);
    if (overAnswer || backRect.PtInRect(p) || nextRect.PtInRect(p)) ::SetCursor(::LoadCursor(nullptr, IDC_HAND));
    // Comparing the borrowed pointers limits repainting to moves that change a face.
    if (back != backShown || next != nextShown) {
      backShown = back;
      nextShown = next;
      Invalidate(FALSE);
    }
  }
  COwnDrawDialog::OnMouseMove(flags, p);
}

BOOL CPopOutSeasonColorTest::OnEraseBkgnd(CDC* dc) {
  CRect client;
  GetClientRect(&client);
  dc->FillSolidRect(3, 0, client.Width() - 3, client.Height() - 2, bkColor);
  return TRUE;
}

void CPopOutSeasonColorTest::OnPaint() {
  CPaintDC dc(this);
  Paint(dc);
}

void CPopOutSeasonColorTest::Paint(CDC& dc) {
  CRect window;
  GetWindowRect(&window);
  const int w = window.Width(), h = window.Height();
  // The final copy is w - 20 by h - 50 pixels, so a smaller window would leave nothing to copy.
  if (w <= 20 || h <= 50) return;
  Gdiplus::Bitmap buffer(w, h, PixelFormat32bppARGB);
  {
    Gdiplus::Graphics g(&buffer);
    g.Clear(Gdiplus::Color(255, 255, 255, 255));
    g.SetSmoothingMode(Gdiplus::SmoothingModeAntiAlias);
    if (quiz.OnResultPage()) {
      if (resultPicture) g.DrawImage(resultPicture.get(), R(resultRect));
    } else {
      Gdiplus::SolidBrush fill(Gdiplus::Color(255, 220, 237, 247));
      const CRect& q = questionRect;
      const int x = q.left, y = q.top, qw = q.Width(), qh = q.Height();
      // The rounded panel is pieced together from a middle block, two side strips and four quarter
      // pies of diameter 52. With the 500 by 50 question rectangle the strips have height 50 - 50
      // = 0, so the pies alone form the ends.
      g.FillRectangle(&fill, x + 25, y, qw - 50, qh);
      g.FillRectangle(&fill, x, y + 25, 25, qh - 50);
      g.FillRectangle(&fill, x + qw - 25, y + 25, 25, qh - 50);
      g.FillPie(&fill, x, y, 52, 52, 180.0f, 90.0f);
      g.FillPie(&fill, x + qw - 52, y, 52, 52, 270.0f, 90.0f);
      g.FillPie(&fill, x + qw - 52, y + qh - 52, 52, 52, 0.0f, 90.0f);
      g.FillPie(&fill, x, y + qh - 52, 52, 52, 90.0f, 90.0f);
      if (context.pens.font13 && context.pens.brushBlack) {
        const float s = 13.0f;
        const CPoint c = q.CenterPoint();
        // The text is centred by estimate, counting 13 units per character: 20 characters start 20
        // * 13 / 2 = 130 to the left of the centre.
        g.DrawString(questionText, -1, context.pens.font13,
                     Gdiplus::PointF(c.x - questionText.GetLength() * s / 2, c.y - s / 2), context.pens.brushBlack);
      }
      for (int i = 0; i < 4; ++i) {
        if (shownAnswerImages[i]) g.DrawImage(shownAnswerImages[i].get(), R(answerRects[i]));
        if (context.pens.font12 && context.pens.brushBlack)
          g.DrawString(
              answerTexts[i], -1, context.pens.font12,
              Gdiplus::PointF(static_cast<float>(answerRects[i].left), static_cast<float>(answerRects[i].bottom + 5)),
              context.pens.brushBlack);
      }
      // Each button picture is drawn at its own pixel size from the rectangle's top left corner.
      // Passing width and height explicitly keeps GDI+ from scaling it by the file's resolution.
      for (auto [image, rect] : {std::pair{backShown, backRect}, std::pair{nextShown, nextRect}})
        if (image && image->GetWidth() > 0)
          g.DrawImage(image, rect.left, rect.top, static_cast<INT>(image->GetWidth()), static_cast<INT>(image->GetHeight()));
    }
  }
  Gdiplus::Graphics screen(dc.m_hDC);
  screen.DrawImage(&buffer, Gdiplus::Rect(5, 0, w - 20, h - 50), 0, 0, w - 20, h - 50, Gdiplus::UnitPixel);
}
