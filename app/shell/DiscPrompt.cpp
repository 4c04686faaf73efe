/*
 * Wraps one drive-watching box in a question: the box calls DiscWatch::Tick through its callback,
 * and its result becomes an answer and then a result again, so both branches return by the same
 * conversion.
 */
#include "DiscPrompt.h"

#include "MessageBox.h"

namespace velto {
namespace {

Question DiscPromptQuestion(const std::string& prompt) {
  Question question = MessageQuestion(kDriveWaitCaption, prompt, MbOkCancel);
  question.defaultButton = 1;  // the lone Cancel of the real prompt
  return question;
}

}  // namespace

int ShowDiscPrompt(DiscWatchDrives& drives, int drive, const std::string& prompt, int mode,
                   std::vector<std::int32_t> wantedDiscIds) {
  const Question question = DiscPromptQuestion(prompt);
  if (MessageBoxOpen()) {
    return ResultOfAnswer(
        Ask(question,
            [&] { return AnswerForResult(RunSystemMessageBox(prompt, MbOkCancel), MbOkCancel); }),
        MbOkCancel);
  }
  MessageBoxOpenScope open;
  // The callback holds the watch by reference, so the watch must stay alive until Ask returns.
  DiscWatch watch(drives, drive, mode, std::move(wantedDiscIds));
  const Answer answer = Ask(question, [&] {
    const int result = RunMyMsgBox(prompt, kDiscPromptFlags, [&watch] { return watch.Tick(); });
    return AnswerForResult(result, MbOkCancel);
  });
  return ResultOfAnswer(answer, MbOkCancel);
}

}  // namespace velto
