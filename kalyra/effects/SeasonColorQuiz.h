// The season colour questionnaire without its window: seven questions answered 1 to 4, the page
// moves and the season that fits the answers.
#pragma once
#include <array>

namespace season {

constexpr int kQuestions = 7;
constexpr int kResultPage = 7;

// The answer given most often (1 to 4), a tie going to the lower answer; 0 when none was given.
int ComputeSeasonResult(const std::array<int, kQuestions>& answers);

class SeasonQuiz {
 public:
  // Question 1, no answers.
  void Restart();
  // Each returns true when the page changed (a question or the result page is to be shown).
  bool Next();
  bool Back();
  // Answer 1 to 4 for the question shown; moves on like Next.
  bool Answer(int answer);

  int QuestionIndex() const { return index_; }
  bool OnResultPage() const { return index_ == kResultPage; }
  // 1 to 4 on the result page, else 0.
  int Result() const { return result_; }
  const std::array<int, kQuestions>& Answers() const { return answers_; }

 private:
  bool Advance();

  std::array<int, kQuestions> answers_{};
  int index_ = 0;
  int result_ = 0;
};

}  // namespace season
