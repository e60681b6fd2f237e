#include "kalyra/effects/CPopOutSeasonColorTest.h"

#include <gtest/gtest.h>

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
  CPopOutSeasonColorTest dialog;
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

}  // namespace
