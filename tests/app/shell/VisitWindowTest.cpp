/*
 * Checks the visit message, its window and the opening of web links, without starting a browser.
 * The fixture puts in an opener that records the addresses it receives, and edition settings that
 * supply the title and the link. Tests of the message script the button to be chosen; tests of the
 * window build it directly and send it events. In the message and link tests, the recorded list
 * shows whether anything was opened.
 */
#include "app/shell/VisitWindow.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>

#include <string>
#include <vector>

#include "ScriptedAnswers.h"
#include "ShellTestApp.h"
#include "app/shell/EditionConfig.h"

namespace velto {
namespace {

[[maybe_unused]] const auto* app = testing::RegisterShellTestApp();

class VisitWindowTest : public ::testing::Test {
protected:
  // The lambda writes to a member declared after it, so it may not be called before the fixture is
  // fully built. Returning true reports the link as opened.
  ScopedWebLinkOpenerForTesting opener{[this](const QUrl& url) {
    opened.push_back(url.toString().toStdString());
    return true;
  }};
  std::vector<std::string> opened;
  // A site entry holds a name and an address parted by a bar: the name appears in the message, the
  // address is what gets opened.
  ScopedEditionForTesting edition{
      {{"CONF_SHORTTITLE", "CD Paragon"},
       {"CONF_INTERNETSITES", "Lindera News & Marketplace|https://lindera.example/news"}}};
};

struct LinkCase {
  const char* link;
  bool opens;
};

void PrintTo(const LinkCase& c, std::ostream* os) { *os << '"' << c.link << '"'; }

// The fixture already derives from Test, so the parameter comes in through the interface class;
// TestWithParam would bring in a second Test base.
class WebLinks : public VisitWindowTest, public ::testing::WithParamInterface<LinkCase> {};

TEST_P(WebLinks, OnlyWebAddressesAreOpened) {
  EXPECT_EQ(OpenWebLink(GetParam().link), GetParam().opens) << GetParam().link;
  // The result alone is not enough: a refused link must not have reached the opener either.
  EXPECT_EQ(opened.size(), GetParam().opens ? 1u : 0u);
}

// The scheme counts in any case, but a web scheme without a host is refused, as are local paths,
// scripts and ftp.
INSTANTIATE_TEST_SUITE_P(Links, WebLinks,
                         ::testing::Values(LinkCase{"https://lindera.example/news", true},
                                           LinkCase{"HTTP://lindera.example", true},
                                           LinkCase{"file:///etc/passwd", false},
                                           LinkCase{"/usr/bin/xterm", false},
                                           LinkCase{"javascript:alert(1)", false},
                                           LinkCase{"", false}, LinkCase{"https://", false},
                                           LinkCase{"ftp://lindera.example/x", false}));

TEST_F(VisitWindowTest, VisitNowOpensTheEditionsLink) {
  testing::ScriptedAnswers answers;
  answers.ExpectMessage("Visit the Lindera News & Marketplace!", 0);
  ShowMirelVisit(nullptr);
  EXPECT_EQ(opened, (std::vector<std::string>{"https://lindera.example/news"}));
  const Question& question = answers.LastQuestion();
  EXPECT_EQ(question.title, kVisitCaption);
  EXPECT_EQ(question.buttons, (std::vector<std::string>{"Visit Now", "Visit Later"}));
  EXPECT_EQ(question.defaultButton, 0);
}

TEST_F(VisitWindowTest, VisitLaterOrClosingOpensNothing) {
  testing::ScriptedAnswers answers;
  // The two answers are used up in order: button 1, "Visit Later", for the first call and closing
  // the message for the second.
  answers.ExpectMessage("Hint:", 1).ExpectCancel(QuestionKind::Message);
  ShowMirelVisit(nullptr);
  ShowMirelVisit(nullptr);
  EXPECT_TRUE(opened.empty());
}

TEST_F(VisitWindowTest, TheWindowHasItsTextsAndItsPictureActsAsVisitNow) {
  frmMirelVisit window;
  window.show();
  EXPECT_EQ(window.windowTitle(), QStringLiteral("Mirel CD Paragon"));
  EXPECT_EQ(window.lblVisit[0]->text(), QString::fromUtf8(kVisitMedia));
  EXPECT_EQ(window.lblVisit[1]->text(), QString::fromUtf8(kVisitSupport));
  EXPECT_EQ(window.lblVisit[2]->text(), QString::fromUtf8(kVisitNews));
  EXPECT_EQ(window.lblVisit[3]->text(), QString::fromUtf8(kVisitHint));
  EXPECT_TRUE(window.cmdVisitNow->isDefault());

  const QPointF inside(5, 5);
  // The release is sent straight to the picture with no press before it, so the picture must act
  // on the release alone.
  QMouseEvent release(QEvent::MouseButtonRelease, inside, window.imgVisit->mapToGlobal(inside),
                      Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(window.imgVisit, &release);
  EXPECT_TRUE(window.VisitChosen());
  EXPECT_FALSE(window.isVisible());
}

TEST_F(VisitWindowTest, EnterVisitsAndEscDoesNot) {
  // Either key closes the window, so each one needs a new window; VisitChosen is what tells the
  // two apart.
  for (int key : {int(Qt::Key_Return), int(Qt::Key_Escape)}) {
    frmMirelVisit window;
    window.show();
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(&window, &press);
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(window.VisitChosen(), key == Qt::Key_Return);
  }
}

}  // namespace
}  // namespace velto
