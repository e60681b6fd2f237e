/*
 * Checks how seven answers become one result and how the quiz steps between its questions and the
 * result page, where a refused move returns false and leaves the place as it was.
 */
#include "kalyra/effects/SeasonColorQuiz.h"

#include <gtest/gtest.h>

namespace {

using season::ComputeSeasonResult;
using season::SeasonQuiz;

// A 0 is a question without an answer and is not counted, so six zeros and one 3 give 3. In 4 3 4
// 3 1 1 2 the values 1, 3 and 4 tie at two each, and 1 wins.
TEST(SeasonResult, MostFrequentAnswerTieGoesLower) {
  struct Case {
    std::array<int, 7> answers;
    int result;
  } cases[] = {
      {{1, 2, 2, 3, 3, 4, 0}, 2},
      {{4, 4, 4, 4, 4, 4, 4}, 4},
      {{0, 0, 0, 0, 0, 0, 0}, 0},
      {{0, 0, 0, 0, 0, 0, 3}, 3},
      {{4, 3, 4, 3, 1, 1, 2}, 1},
      {{4, 4, 3, 3, 3, 0, 0}, 3},
  };
  for (const Case& c : cases) EXPECT_EQ(ComputeSeasonResult(c.answers), c.result);
}

TEST(SeasonQuiz, SkippingEverythingStaysOnTheLastQuestion) {
  SeasonQuiz q;
  for (int i = 0; i < 6; ++i) EXPECT_TRUE(q.Next());
  EXPECT_EQ(q.QuestionIndex(), 6);
  EXPECT_FALSE(q.Next());
  EXPECT_EQ(q.QuestionIndex(), 6);
  EXPECT_FALSE(q.OnResultPage());
}

TEST(SeasonQuiz, BackOnFirstQuestionAndReplacingAnAnswer) {
  SeasonQuiz q;
  EXPECT_FALSE(q.Back());
  EXPECT_EQ(q.QuestionIndex(), 0);
  q.Answer(1);
  q.Answer(2);
  EXPECT_TRUE(q.Back());
  EXPECT_TRUE(q.Back());
  q.Answer(4);  // replaces question 1's answer and moves on to question 2
  EXPECT_EQ(q.QuestionIndex(), 1);
  EXPECT_EQ(q.Answers()[0], 4);
  EXPECT_EQ(q.Answers()[1], 2);
}

TEST(SeasonQuiz, ResultPageIgnoresClicksAndRestartClears) {
  SeasonQuiz q;
  // Answering the seventh question opens the result page without a call to Next.
  for (int i = 0; i < 7; ++i) q.Answer(4);
  ASSERT_TRUE(q.OnResultPage());
  EXPECT_EQ(q.Result(), 4);
  EXPECT_FALSE(q.Back());
  EXPECT_FALSE(q.Answer(1));
  EXPECT_FALSE(q.Next());
  EXPECT_TRUE(q.OnResultPage());
  q.Restart();
  EXPECT_EQ(q.QuestionIndex(), 0);
  EXPECT_EQ(q.Result(), 0);
  for (int a : q.Answers()) EXPECT_EQ(a, 0);
}

}  // namespace
