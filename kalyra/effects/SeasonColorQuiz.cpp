/*
 * Holds one answer per question and the current page; Next and Answer share Advance, which works
 * out the season on leaving the last question, while Back moves only among the questions.
 */
#include "kalyra/effects/SeasonColorQuiz.h"

namespace season {

int ComputeSeasonResult(const std::array<int, kQuestions>& answers) {
  std::array<int, 5> count{};
  for (int a : answers)
    if (a >= 1 && a <= 4) ++count[a];
  // count[0] stays 0, so no answers give 0; counts of 1, 3, 3 and 0 for answers 1 to 4 give 2.
  int best = 0;
  for (int a = 1; a <= 4; ++a)
    if (count[a] > count[best]) best = a;  // strictly more: a tie keeps the lower answer
  return best;
}

void SeasonQuiz::Restart() {
  answers_.fill(0);
  index_ = 0;
  result_ = 0;
}

bool SeasonQuiz::Advance() {
  ++index_;
  if (index_ < kResultPage) return true;
  result_ = ComputeSeasonResult(answers_);
  if (result_ == 0) {
    // Nothing answered: the last question stays on screen.
    index_ = kResultPage - 1;
    return false;
  }
  return true;
}

bool SeasonQuiz::Next() {
  if (OnResultPage()) return false;
  return Advance();
}

bool SeasonQuiz::Back() {
  if (OnResultPage() || index_ == 0) return false;
  --index_;
  return true;
}

bool SeasonQuiz::Answer(int answer) {
  if (OnResultPage() || answer < 1 || answer > 4) return false;
  answers_[index_] = answer;
  return Advance();
}

}  // namespace season
