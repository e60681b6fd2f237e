#include "kalyra/effects/CPopOutSeasonColorTest.h"

#include <gtest/gtest.h>

#include "kalyra/ui/SkinImages.h"
#include "platform/backend/headless/HeadlessDesktop.h"

namespace {

// The questionnaire run modally on the in-memory desktop, clicked through with real input.
class SeasonTestWindow : public ::testing::Test {
 protected:
  void ClickClient(CPoint p) {
    dialog.ClientToScreen(&p);
    desk.MoveTo(p.x, p.y);
    desk.Click(p.x, p.y);
  }

  platform::headless::HeadlessDesktop desk{1280, 800, 40};
  OwnProgramContext own;
  CPopOutSeasonColorTest dialog{own.context};
};

TEST_F(SeasonTestWindow, AnswerClicksReachTheResultPageWhichIgnoresClicks) {
  int questionsSeen = 0;
  desk.Script([&] {
    EXPECT_EQ(dialog.questionRect, CRect(150, 50, 650, 100));
    for (int q = 0; q < 7; ++q) {
      if (dialog.quiz.QuestionIndex() == q) ++questionsSeen;
      ClickClient(dialog.answerRects[q == 0 ? 1 : 2].CenterPoint());  // 2, then 3 six times
    }
    EXPECT_TRUE(dialog.quiz.OnResultPage());
    EXPECT_EQ(dialog.quiz.Result(), 3);
    ClickClient(dialog.backRect.CenterPoint());
    EXPECT_TRUE(dialog.quiz.OnResultPage());
    SendMessage(dialog.m_hWnd, WM_CLOSE, 0, 0);
  });
  dialog.DoModal();
  EXPECT_EQ(questionsSeen, 7);
}

TEST_F(SeasonTestWindow, SkippingEveryQuestionKeepsTheLastOneAndReopeningStartsAgain) {
  desk.Script([&] {
    ClickClient(dialog.backRect.CenterPoint());
    EXPECT_EQ(dialog.quiz.QuestionIndex(), 0);
    for (int i = 0; i < 7; ++i) ClickClient(dialog.nextRect.CenterPoint());
    EXPECT_EQ(dialog.quiz.QuestionIndex(), 6);
    EXPECT_FALSE(dialog.quiz.OnResultPage());
    ClickClient(dialog.answerRects[0].CenterPoint());
    EXPECT_EQ(dialog.quiz.Result(), 1);
    SendMessage(dialog.m_hWnd, WM_CLOSE, 0, 0);
  });
  dialog.DoModal();
  desk.Script([&] {
    EXPECT_EQ(dialog.quiz.QuestionIndex(), 0);
    for (int a : dialog.quiz.Answers()) EXPECT_EQ(a, 0);
    SendMessage(dialog.m_hWnd, WM_CLOSE, 0, 0);
  });
  dialog.DoModal();
}

// The program makes the questionnaire with the top bar, before the skins are loaded; its caption
// still shows the close button, and a press on it ends the dialog (also from the result page).
TEST_F(SeasonTestWindow, TheCaptionsCloseButtonEndsTheDialogFromTheResultPage) {
  ASSERT_EQ(own.images.pop_close_normal, nullptr);
  own.images.pop_close_normal = new Gdiplus::Bitmap(24, 20, PixelFormat32bppARGB);
  own.images.pop_close_hover = new Gdiplus::Bitmap(24, 20, PixelFormat32bppARGB);
  bool forced = false;
  desk.Script([&] {
    for (int q = 0; q < 7; ++q) ClickClient(dialog.answerRects[0].CenterPoint());
    EXPECT_TRUE(dialog.quiz.OnResultPage());
    CRect window;
    dialog.GetWindowRect(&window);
    EXPECT_EQ(dialog.closeButton.rect.Width(), 24);
    const CPoint close(window.left + dialog.closeButton.rect.CenterPoint().x,
                       window.top + dialog.closeButton.rect.CenterPoint().y);
    desk.MoveTo(close.x, close.y);
    desk.Click(close.x, close.y);
  });
  // Runs only when the press left the dialog open.
  desk.Script([&] {
    forced = true;
    SendMessage(dialog.m_hWnd, WM_CLOSE, 0, 0);
  });
  EXPECT_EQ(dialog.DoModal(), IDCANCEL);
  EXPECT_FALSE(forced);
  own.images.FreeAll();
}

}  // namespace
