/*
 * Tests the font and colour dialogs GetAFont and GetAColor without showing a window. An installed
 * answerer receives the question that a dialog would put to the user and returns the reply:
 * ConfirmUnchanged echoes the question, while ScriptedAnswers plays back prepared answers in
 * order. The checks cover both directions, from the caller's units to the question and from the
 * answer back to the caller. Font sizes are in twentieths of a point, and colours hold blue, green
 * and red from the high byte to the low.
 */
#include <gtest/gtest.h>

#include <QFont>
#include <cstring>
#include <string>

#include "ScriptedAnswers.h"
#include "TestApplication.h"
#include "utility/QzSub.h"

namespace {

using velto::Answer;
using velto::Question;
using velto::QuestionKind;
using velto::testing::ScriptedAnswers;

// The caller's side of the font dialog.
struct FontOutputs {
  // The four extra bytes lie past the size the routine is told to expect, so a test can fill them
  // and see whether they were overwritten.
  char face[QZSUB_FACE_NAME_SIZE + 4] = "Arial";
  // 240 twentieths are 12 points.
  std::int32_t size = 240;
  std::int32_t weight = 700;
  std::int32_t italic = 1;
  std::int32_t underline = 0;
  std::int32_t color = 0x00336699;

  std::int32_t Choose() { return GetAFont(0, face, &size, &weight, &italic, &underline, &color); }
};

// The user who presses OK without changing anything: the answer is the
// question's own font and the colour the dialog started with.
class ConfirmUnchanged : public velto::Answerer {
public:
  // Installs itself for its own lifetime and removes itself in the destructor, so it must outlive
  // the call under test and no second answerer may be active beside it.
  explicit ConfirmUnchanged(std::uint32_t color) : color_(color) { velto::InstallAnswerer(this); }
  ~ConfirmUnchanged() override { velto::InstallAnswerer(nullptr); }
  Answer Respond(const Question& question) override {
    // Keeps a copy, so the test can examine the question after the dialog call has returned.
    asked = question;
    Answer answer;
    answer.text = question.text;
    answer.color = color_;
    return answer;
  }
  Question asked;

private:
  std::uint32_t color_;
};

Answer Chosen(const QFont& font, std::uint32_t color) {
  Answer answer;
  // The answer carries the font as the text QFont::toString writes, the same form in which the
  // question describes it.
  answer.text = font.toString().toStdString();
  answer.color = color;
  return answer;
}

class FontColorTest : public ::testing::Test {
protected:
  // Runs once before the first test of the suite, as Qt's fonts need an application object.
  static void SetUpTestSuite() { velto::testing::EnsureApplication(); }
};

TEST_F(FontColorTest, TheDialogStartsOnTheCallersFontAndGivesItBackUnchanged) {
  FontOutputs outputs;
  ConfirmUnchanged user(0x00336699);
  EXPECT_EQ(outputs.Choose(), 1);
  ASSERT_EQ(user.asked.kind, QuestionKind::Font);
  QFont shown;
  ASSERT_TRUE(shown.fromString(QString::fromStdString(user.asked.text)));
  EXPECT_EQ(shown.family(), "Arial");
  // 240 / 20 = 12. The size is checked on the question, since a wrong factor applied both ways
  // would cancel out in the returned value.
  EXPECT_DOUBLE_EQ(shown.pointSizeF(), 12.0);
  EXPECT_EQ(shown.weight(), QFont::Bold);
  EXPECT_TRUE(shown.italic());
  EXPECT_STREQ(outputs.face, "Arial");
  EXPECT_EQ(outputs.size, 240);
  EXPECT_EQ(outputs.weight, 700);
  EXPECT_EQ(outputs.italic, 1);
  EXPECT_EQ(outputs.underline, 0);
  EXPECT_EQ(outputs.color, 0x00336699);
}

TEST_F(FontColorTest, AChosenFontAndColourComeBackInTheCallersUnits) {
  QFont font("Liberation Serif");
  font.setPointSizeF(10.5);
  font.setUnderline(true);
  font.setWeight(QFont::Normal);
  QFont tiny("Liberation Sans");
  tiny.setPointSize(6);
  ScriptedAnswers answers;
  answers.Expect(QuestionKind::Font, "", Chosen(font, 0x000000FF))
      .Expect(QuestionKind::Font, "", Chosen(tiny, 0));
  FontOutputs outputs;
  EXPECT_EQ(outputs.Choose(), 1);
  EXPECT_STREQ(outputs.face, "Liberation Serif");
  EXPECT_EQ(outputs.size, 210);  // 105 tenths of a point, twice
  EXPECT_EQ(outputs.weight, 400);
  EXPECT_EQ(outputs.italic, 0);
  EXPECT_EQ(outputs.underline, 1);
  EXPECT_EQ(outputs.color, 0x000000FF);
  // The second call starts from the values the first one wrote and takes the second scripted
  // answer, so size must go from 210 to 120: 6 points times 20.
  EXPECT_EQ(outputs.Choose(), 1);
  EXPECT_EQ(outputs.size, 120);  // the 6 points chosen, not a size the caller did not ask for
}

TEST_F(FontColorTest, ALongFaceNameKeepsWithinItsBuffer) {
  ScriptedAnswers answers;
  answers.Expect(QuestionKind::Font, "", Chosen(QFont(QString(40, 'F')), 0));
  FontOutputs outputs;
  std::memset(outputs.face + QZSUB_FACE_NAME_SIZE, '#', 4);
  EXPECT_EQ(outputs.Choose(), 1);
  // The 40 letters are cut to leave room for the closing NUL.
  EXPECT_EQ(std::strlen(outputs.face), QZSUB_FACE_NAME_SIZE - 1u);
  EXPECT_EQ(std::string(outputs.face + QZSUB_FACE_NAME_SIZE, 4), "####");
}

TEST_F(FontColorTest, CancellingChangesNothing) {
  ScriptedAnswers answers;
  answers.ExpectCancel(QuestionKind::Font).ExpectCancel(QuestionKind::Color);
  FontOutputs outputs;
  EXPECT_EQ(outputs.Choose(), 0);
  EXPECT_STREQ(outputs.face, "Arial");
  EXPECT_EQ(outputs.size, 240);
  EXPECT_EQ(outputs.color, 0x00336699);
  // -1 means cancelled. It cannot be mistaken for a colour, since colours here leave the high byte
  // zero.
  EXPECT_EQ(GetAColor(0, 0x00FFFFFF), -1);
}

TEST_F(FontColorTest, TheColourDialogGivesBlueGreenRed) {
  Answer orange;
  orange.color = 0x000080FF;
  ScriptedAnswers answers;
  // The question writes the colour as red, green, blue: 0x00302010 has red 0x10 in its low byte
  // and blue 0x30 in the third, hence "#102030".
  answers.Expect(QuestionKind::Color, "#102030", orange);
  EXPECT_EQ(GetAColor(0, 0x00302010), 0x000080FF);
}

}  // namespace
