// The season colour test: seven questions answered by clicking one of four pictures, then the
// picture of the season that fits. Touches neither the photo nor the makeup; stores nothing.
#pragma once
#include <memory>

#include "kalyra/effects/SeasonColorQuiz.h"
#include "kalyra/ui/COwnDrawDialog.h"

class CMainFrame;

enum : UINT { IDD_POPOUT_SEASON_COLOR_TEST = 177 };

class CPopOutSeasonColorTest : public COwnDrawDialog {
  DECLARE_DYNAMIC(CPopOutSeasonColorTest)

 public:
  using BitmapPtr = std::unique_ptr<Gdiplus::Bitmap>;
  explicit CPopOutSeasonColorTest(const ProgramContext& context, CWnd* parent = nullptr);
  ~CPopOutSeasonColorTest() override;

  // The main frame the dialog masks while it is open, handed in by its opener (null: none).
  CMainFrame* mainFrame = nullptr;

  COLORREF bkColor = 0xFFFFFF;
  Gdiplus::SolidBrush bkBrush{Gdiplus::Color(255, 255, 255, 255)};
  BitmapPtr answerImages[28];  // (question - 1) * 4 + (answer - 1)
  BitmapPtr resultImages[4];
  BitmapPtr shownAnswerImages[4];
  BitmapPtr resultPicture;
  CString answerTexts[4];
  CString questionText;
  CRect answerRects[4], resultRect, questionRect, backRect, nextRect;
  season::SeasonQuiz quiz;
  // Normal, hover, pressed; and the face each button shows.
  BitmapPtr backImages[3], nextImages[3];
  Gdiplus::Bitmap* backShown = nullptr;
  Gdiplus::Bitmap* nextShown = nullptr;

  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* dx) override;

  void LoadSeasonImages(const CString& folder);
  void ShowQuestion(int question);
  CString GetQuestionText(int question) const;
  CString GetAnswerText(int question, int answer) const;
  int ComputeSeasonResult() const { return season::ComputeSeasonResult(quiz.Answers()); }
  // The click handling without the message (client coordinates).
  void ClickAt(CPoint p);

 protected:
  void OnPaint();
  BOOL OnEraseBkgnd(CDC* dc);
  void OnSize(UINT type, int cx, int cy);
  void OnLButtonDown(UINT flags, CPoint p);
  void OnLButtonUp(UINT flags, CPoint p);
  void OnMouseMove(UINT flags, CPoint p);
  DECLARE_MESSAGE_MAP()

 private:
  void ShowPage();
  void Paint(CDC& dc);
};
