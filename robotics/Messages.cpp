/*
 * Turns message numbers into texts and shows them in boxes. A number is looked up first among the
 * R mark texts when the unit has that mark, then among the texts of the family kPlus selects, and
 * last among the shared ones. The box is put up on the UI thread through the common question
 * function, and the button clicked comes back as a Reply. The module's quiet, stop, rMark and
 * errorDialogOpen fields steer all this, so GetRoboVersion should have set the mark before a text
 * that depends on it is asked for.
 */
#include "Messages.h"

#include <QMessageBox>
#include <QPushButton>
#include <map>

#include "ErrorDialog.h"
#include "Family.h"
#include "Module.h"
#include "Waits.h"
#include "common/Questions.h"

namespace velto::robo {
namespace {

using Table = std::map<int, const char*>;

// Texts both families share.
const Table kCommonTexts = {
    {102, "No CD Recorders have been found. Please check the connections and try again."},
    {103, "You must select at least one Publisher drive to enable robotic support."},
    {106, "There was an internal printer communications error.\nPress the left button on the Media Courier to try again."},
    {108, "The disc was not picked.\nPush the Left button on the Media Courier to try again."},
    {109, "Cannot print .DISCUS file.\nYou must first install the Discus program by MagicMouse."},
    {118, "Media Courier"},
    {122, "Warning:  This print file type is unknown.\nThe currently supported types are .PRN, .STD, or .DISCUS"},
    {126, "The disc was not picked.\nPlease remove the disc from the printer.\nThen click OK to continue."},
    {127, "Robotics are BUSY.\nClick Retry to try again.\nYou may need to press the Power button to turn the unit off,\nthen press the Power button again to turn the unit back on again."},
    {130, "No response.\nMake sure the Media Courier is powered on and the \nUSB cable is connected."},
    {133, "Unable to write to the file to save the printer name."},
    {135, "Robotics has ERRORS pending.\nPress the Power button to turn the unit off.\nPress the Power button again to turn the unit back on.\nClick Retry after the unit finishes initializing."},
    {136, "Robotics are communicating - But error in communication. \nBe sure the USB cable is connected securely."},
    {138, "Errors enumerating the printers.\nMake sure you have a printer installed."},
    {140, "Waiting for the printing to finish..."},
    {143, "Tray movement error.\nPress the Left button on the Media Courier to try again."},
    {144, "Do you want the Duplicator to begin picking from the Initial QBN-TOP input bin?\nIf so, click YES.\nYou MUST remove any recorded discs and re-load the bins with blank discs\n(the far left bin must be empty).\n\nClick NO if you just want to continue picking from the bin last used\n"},
    {147, "There was a problem putting the disc into the printer.\nOpen the cover and put the disc back into the input bin (right side).\nThen shut the lid and click Retry.\n\nOr click Cancel to abort the job."},
    {148, "There was a problem finding the ink cartridges.\nOpen the lid and make sure the color cartridge is installed on the left and\nthe black is on the right.  Then close the lid."},
    {150, "There was an arm movement error.\nPress the left button on the Media Courier to try again."},
    {151, "Arm picker error (unable to home the picker or unable to hook up the picker).\nPress the left button on the Media Courier to try again."},
    {153, "Be sure to SAVE your .STD image and EXIT SureThing\nbefore you start your recording job."},
    {154, "WARNING:\n\nThe COLOR cartridge (left side) is LOW on ink.\n\nClick OK to install a new Color cartridge.\nClick Cancel to ignore and continue.\nIMPORTANT: You must click OK before installing the cartridge."},
    {155, "WARNING:\n\nThe BLACK cartridge (right side) is LOW on ink.\n\nClick OK to install a new Black cartridge.\nClick Cancel to ignore and continue.\nIMPORTANT: You must click OK before installing the cartridge."},
    {156, "WARNING:\n\nBOTH cartridges are LOW on ink.\n\nClick OK to install new cartridges.\nClick Cancel to ignore and continue.\nIMPORTANT: You must click OK before installing the cartridges."},
    {157, "NOTE:  The Ink Low warning will be reset now.\nWhen you do install a new cartridge be sure to reset the ink levels again."},
    {158, "Open the lid and install the new cartridge.\nThen close the lid and click OK to continue."},
    {159, "Open the lid and install the new cartridges.\nThen close the lid and click OK to continue."},
    {160, "The printer does not have the correct cartridges\n installed for the print file.\n Please install the cartridges now.  Then click OK."},
    {161, "The print file appears to be an invalid format for the printer."},
    {163, "The disc was dropped moving into the Printer.\nOpen the lid and place the disc in the printer.\n(if needed, gently push on the Black Cartridge holder to move\nthe arm to the left -- DO NOT push on the picker arm itself).\nThen shut the lid and press the left button on the Media Courier."},
    {164, "The disc was dropped moving into the Left output bin.\nOpen the lid and manually place the disc in the Left bin.\nThen shut the lid and press the left button on the Media Courier."},
    {165, "The disc was dropped moving to the Center output (or Reject slide).\nOpen the lid and remove the disc.\nThen shut the lid and press the left button on the Media Courier."},
    {166, "The disc was dropped."},
    {167, "The duplicator cover is open.\nShut the top cover to continue."},
    {169, "Cannot print .STD file.\nMake sure SureThing version 3.12 (or higher) is installed."},
    {170, "The SureThing program could not be located.\nYou must install SureThing version 3.12 (or higher) if you want to print .STD files.\nUntil then, you will be limited to printing .PRN files."},
    {171, "GLOBAL Command TOO BIG!"},
    {172, "Fatal GLOBAL Queue overflow!"},
    {173, "PRN Command TOO BIG!"},
    {174, "Fatal PRN Queue overflow!"},
    {175, "Invalid Drive String.  Reboot and try again"},
    {176, "This Media Courier is not configured for DVD-R.  Select a CD-R drive."},
    {178, "Error Opening the drive tray."},
    {179, "Error Closing the drive tray."},
    {180, "No external drives were found on your system, the robotics will be disabled.\nYou must re-start the software to attempt to find the external drive."},
    {182, "It appears that multiple discs have been placed into the recorder.  This can cause damage to the recorder.  Please remove any extra discs and press \"OK\"."},
    {183, "The PRN file that you have chosen is not valid for this printer.  Please select a valid PRN for this printer and try again."},
    {185, "It appears that multiple discs have been placed into the printer. Please remove any extra discs and press \"OK\"."},
    {186, "Timed out waiting for printing to finish.\nPress the Left button on the Media Courier to continue."},
    {187, "The printer does not have the proper cartridges installed for the current driver setting."},
    {192, "It appears that multiple discs have been placed into the top recorder.  This can cause damage to the recorder.  Please remove any extra discs and press \"OK\"."},
    {193, "The disc was not placed in the printer.\n\nOpen the cover and place the disc to be printed into the printer.\nFinally close the cover and click \"Ok\"."},
    {213, "Open the lid and install the new cartridge.\nThen press the left button on the Media Courier and click OK to continue."},
    {215, "There was a problem finding the ink cartridges.\nMake sure the color cartridge is installed on the left and\nthe black is on the right.  Then press the left button."},
};

// Texts of the two-recorder family only.
const Table kPlusTexts = {
    {105, "The input bin is empty or a disc failed to be picked.\nIf the input bin is empty add more discs and push the Left button on the Media Courier.  Otherwise just push the Left button to retry."},
    {188, "Unable to find 2 robotically controlled drives on the system.  Recording will only be enabled on 1 drive."},
    {189, "The disc was dropped moving into the bottom recorder.\nOpen the lid and manually place the disc in the bottom recorder.\nThen shut the lid and press the left button on the Media Courier."},
    {190, "The disc was dropped moving into the top recorder.\nOpen the lid and manually place the disc in the top recorder.\nThen shut the lid and press the left button on the Media Courier."},
    {197, "The QBNTop is paused.  Click the Pause button to continue."},
    {198, "There was an arm movement error on the QBNTop.  Click the Pause button to try again."},
    {199, "A disc was dropped from the QBNTop.  Please place the disc in its intended location and press the pause button to continue."},
    {200, "Multiple discs were picked.  Remove any extra discs, leaving exactly one disc in place.  Then press the Pause button on the QBN-TOP."},
    {201, "The disc was dropped moving into the Printer.  Please place the disc in the printer and press the \"Pause\" button to continue."},
    {209, "The disc was dropped moving into the top recorder.  Please place the disc in the top recorder and press the \"Pause\" button to continue."},
    {211, "The disc was dropped moving into the bottom recorder.  Please place the disc in the bottom recorder and press the \"Pause\" button to continue."},
    {212, "\"The disc was not picked.\nPush the \"\"Pick\"\" button on the QBN-TOP to try again.\""},
    {194, "The input bin is empty or a disc failed to be picked.\nIf the input bin is empty add more discs and push the Left button on the Media Courier.  Otherwise just push the Left button to retry.\n\nNOTE:  There is a recorded disc accumulated in the left bin.  All blank discs added to the left bin MUST be placed below the accumulated disc."},
    {195, "The input bin is empty or a disc failed to be picked.\nIf the input bin is empty add more discs and push the Left button on the Media Courier.  Otherwise just push the Left button to retry.\n\nNOTE:  There is a recorded disc accumulated in the right bin.  All blank discs added to the right bin MUST be placed below the accumulated disc."},
    {206, "The disc was dropped moving into the Right output bin.\nOpen the lid and manually place the disc in the Right bin.\nThen shut the lid and press the left button on the Media Courier."},
    {214, "This print-only model does not support disc burning."},
    {216, "There was a problem putting the disc into the printer.\nPut the disc back into the input bin (right side).\nThen click Retry.\n\nOr click Cancel to abort the job."},
    {218, "The disc was dropped moving into the Printer.\nManually place the disc in the printer.\n(if needed, gently push on the Black Cartridge holder to move\nthe arm to the left -- DO NOT push on the picker arm itself).\nThen press the left button on the Media Courier."},
    {219, "The disc was dropped moving into the Left output bin.\nManually place the disc in the Left bin.\nThen press the left button on the Media Courier."},
    {220, "The disc was dropped moving into the bottom recorder.\nManually place the disc in the bottom recorder.\nThen press the left button on the Media Courier."},
    {221, "The disc was dropped moving into the top recorder.\nManually place the disc in the top recorder.\nThen press the left button on the Media Courier."},
    {222, "The disc was dropped moving into the Right output bin.\nManually place the disc in the Right bin.\nThen press the left button on the Media Courier."},
    // Cartridges, ink and alignment.
    {196, "The alignment print requires a non-printed disc.  Please Open the cover and place a NON-PRINTED disc on top of the stack in the RIGHT bin, then close the cover and press \"OK\" to continue or \"Cancel\" to abort the job."},
    {202, "The Black cartridge is LOW on ink.\nWould you like to change the cartridge now?\nClick \"\"Yes\"\" to change the cartridges now, or Press the \"Cartridge\" button on the printer and click \"No\" to continue.\nIMPORTANT: You must click \"\"Yes\"\" before installing the cartridge."},
    {203, "The Color cartridge is LOW on ink.\nWould you like to change the cartridge now?\nClick \"\"Yes\"\" to change the cartridges now, or Press the \"Cartridge\" button on the printer and click \"No\" to continue.\nIMPORTANT: You must click \"\"Yes\"\" before installing the cartridge."},
    {204, "Both cartridges are LOW on ink.\nWould you like to change the cartridges now?\nClick \"\"Yes\"\" to change the cartridges now, or Press the \"Cartridge\" button on the printer and click \"No\" to continue.\nIMPORTANT: You must click \"\"Yes\"\" before installing the cartridge."},
    {205, "To change your cartridges...\n- Press the \"Cartridge\" button\n- Replace the cartridges\n- Close the cover\n- Click \"Ok\""},
    {208, "This printer does not work with a Pigment Black cartridge.\n\nClick \"Ok\" to install a Dye Black cartridge and continue the job,\nor click \"Cancel\" to abort the job."},
    {2025, "A Black cartridge is installed in the Color cartridge holder. \n\nClick \"Ok\" and install a Color cartridge in the Color holder to continue the print job, \nor click \"Cancel\" to abort the job."},
    {2026, "A Color cartridge is installed in the Black cartridge holder. \n\nClick \"Ok\" and install a Black cartridge in the Black holder to continue the print job, \nor click \"Cancel\" to abort the job."},
    {2027, "The Color and Black cartridges appear to be swapped. \n\nClick \"Ok\" and move the Black cartridge into the Black holder, \nand move the Color cartridge into the Color holder to continue.\nOr click \"Cancel\" to abort the job."},
    {2028, "There are no ink cartridges installed. \n\nClick \"Ok\" to install the cartridges and continue the job, \nor click \"Cancel\" to abort the job."},
    {2029, "Both ink cartridges are invalid. \n\n  Click \"Ok\" to install valid cartridges and continue the job, \nor click \"Cancel\" to abort the job."},
    {2030, "The Black ink cartridge is invalid.\n\nClick \"Ok\" to install a valid Black cartridge and continue the job,\nor click \"Cancel\" to abort the job."},
    {2031, "The Color ink cartridge is invalid.\n\nClick \"Ok\" to install a valid Color cartridge and continue the job,\nor click \"Cancel\" to abort the job."},
    {2032, "The cartridges are not properly aligned. \n\nClick \"OK\" to align the cartridges or \"Cancel\" to abort the job."},
    {2036, "Some of the alignment values are invalid. The job will be aborted."},
    {2038, "Alignment Failed! Please try again."},
    {2039, "To change your cartridges...\n- Open the printer cover\n- Replace the cartridges\n- Close the cover\n- Click \"Ok\""},
    {2046, "WAIT...Performing an alignment print..."},
    {2047, "The Black cartridge is LOW on ink.\nWould you like to change the cartridge now ?\nIMPORTANT: You must click \"\"Yes\"\" before installing the cartridge."},
    {2048, "The Color cartridge is LOW on ink.\nWould you like to change the cartridge now ?\nIMPORTANT: You must click \"\"Yes\"\" before installing the cartridge."},
    {2049, "Both cartridges are LOW on ink.\nWould you like to change the cartridges now?\nIMPORTANT: You must click \"\"Yes\"\" before installing the cartridges."},
    {2050, "Replace the cartridge.  Then press the Left button of the Media Courier.  Then click \"Ok\""},
    {2051, "Remove and discard the alignment disc just completed before continuing."},
};

// Texts of the one-recorder family only.
const Table kSingleTexts = {
    {105, "The input bin is empty.\nAdd more discs and push the Left button on the Media Courier."},
    {162, "The disc was dropped moving into the recorder.\nOpen the lid and manually place the disc in the recorder.\nThen shut the lid and press the left button on the Media Courier."},
    {188, "The disc was not picked.\nPush the \"Pick\" button on the QBN-TOP to try again."},
    {200, "The QBNTop is paused.  Click the Pause button to continue."},
    {201, "There was an arm movement error on the QBNTop.  Click the Pause button to try again."},
    {202, "A disc was dropped from the QBNTop.  Please place the disc in its intended location and press the pause button to continue."},
    {203, "Multiple discs were picked.  Please check that only 1 disc was placed into the destination.  Remove any extra discs and leave 1 disc in place.   Then press the \"Pause\" button to continue."},
    {204, "The disc was dropped moving into the Printer.  Please place the disc in the printer and press the \"Pause\" button to continue."},
    {205, "The disc was dropped moving into the recorder.  Please place the disc in the recorder and press the \"Pause\" button to continue."},
    {206, "The disc was dropped moving into the bottom recorder.  Please place the disc in the bottom recorder and press the \"Pause\" button to continue."},
};

// On units with the R mark a left-button instruction becomes the cover's.
const Table kRMarkTexts = {
    {10105, "The input bin is empty or a disc failed to be picked.\nIf the input bin is empty add more discs, then open and close the cover.  Otherwise just open and close the cover to retry."},
    {10106, "There was an internal printer communications error.\nOpen and close the cover of the Media Courier to try again."},
    {10108, "The disc was not picked.\nOpen and close the cover of the Media Courier to try again."},
    {10143, "Tray movement error.\nOpen and close the cover of the Media Courier to try again."},
    {10150, "There was an arm movement error.\nOpen and close the cover of the Media Courier to try again."},
    {10151, "Arm picker error (unable to home the picker or unable to hook up the picker).\nOpen and close the cover of the Media Courier to try again."},
    {10162, "The disc was dropped moving into the recorder.\nOpen the lid and manually place the disc in the recorder.\nThen shut the lid."},
    {10163, "The disc was dropped moving into the Printer.\nOpen the lid and place the disc in the printer.\n(if needed, gently push on the Black Cartridge holder to move\nthe arm to the left -- DO NOT push on the picker arm itself).\nThen shut the lid."},
    {10164, "The disc was dropped moving into the Left output bin.\nOpen the lid and manually place the disc in the Left bin.\nThen shut the lid."},
    {10165, "The disc was dropped moving to the Center output (or Reject slide).\nOpen the lid and remove the disc.\nThen shut the lid."},
    {10186, "Timed out waiting for printing to finish.\nOpen and close the cover of the Media Courier to continue."},
    {10189, "The disc was dropped moving into the bottom recorder.\nOpen the lid and manually place the disc in the bottom recorder.\nThen shut the lid."},
    {10190, "The disc was dropped moving into the top recorder.\nOpen the lid and manually place the disc in the top recorder.\nThen shut the lid."},
    {10206, "The disc was dropped moving into the Right output bin.\nOpen the lid and manually place the disc in the Right bin.\nThen shut the lid."},
    {10213, "Open the lid and install the new cartridge.\nThen close the lid and click OK to continue."},
    {10215, "There was a problem finding the ink cartridges.\nMake sure the color cartridge is installed on the left and\nthe black is on the right.  Then open and close the cover."},
};

// A number the table lacks gives null, which lets the callers chain tables and move on to the next
// one. The pointer leads to a string literal, so it stays valid however long a caller keeps it.
const char* Find(const Table& table, int id) {
  // Uses find because the tables are const; indexing with [] would not compile, and on a mutable
  // map it would insert an empty entry for each unknown number.
  const auto it = table.find(id);
  return it == table.end() ? nullptr : it->second;
}

// The order is a contract with ReplyOf, which knows a button only by its position: the agreeing
// choice must come first and the declining one second. Swapping "Retry" and "Cancel" here would
// swap the meaning of the clicks without any error from the compiler.
std::vector<std::string> Captions(Buttons buttons) {
  switch (buttons) {
    case Buttons::Ok: return {"OK"};
    case Buttons::OkCancel: return {"OK", "Cancel"};
    case Buttons::RetryCancel: return {"Retry", "Cancel"};
    case Buttons::YesNo: return {"Yes", "No"};
  }
  // Reached only by a value outside the four enumerators. The switch has no default, so a compiler
  // that warns about unhandled enumerators can point out a newly added one; it needs a case here
  // and in ReplyOf.
  return {"OK"};
}

// Translates a button position into the reply that fits the set of buttons. For YesNo, button 0
// becomes Yes and button 1 becomes No; for RetryCancel the same positions become Retry and Cancel.
// The caller must pass the same set that Captions was given, or the position is read against the
// wrong captions.
Reply ReplyOf(Buttons buttons, const Answer& answer) {
  // The cancelled flag outweighs the position: an answer with button 0 that is also marked
  // cancelled does not count as the first button. Any other position, a negative one included,
  // counts as declining.
  const bool first = !answer.cancelled && answer.button == 0;
  switch (buttons) {
    // A box with a single button has nothing to decline, so even a cancelled answer is reported as
    // Ok. A caller cannot learn from Ok that the user pressed the button.
    case Buttons::Ok: return Reply::Ok;
    // A box that was cancelled and one answered with the second button give the same reply, so
    // callers need to handle only two outcomes once a box has been shown.
    case Buttons::OkCancel: return first ? Reply::Ok : Reply::Cancel;
    case Buttons::RetryCancel: return first ? Reply::Retry : Reply::Cancel;
    // There is no separate reply for a cancelled question: it counts as No. The action asked about
    // should therefore be the one that Yes starts, so that dismissing the box does not start it.
    case Buttons::YesNo: return first ? Reply::Yes : Reply::No;
  }
  // Not reached for the four enumerators. Elsewhere None stands for a box that was not shown, so
  // callers should not take it for a refusal by the user.
  return Reply::None;
}

// Builds a Qt message box from the question and blocks until it is answered. Qt widgets may be
// used on the UI thread only, which holds here because Ask passes this function on from inside
// RunOnUiThread. The strings are read as UTF-8.
Answer ShowRealBox(const Question& question) {
  QMessageBox box;
  box.setWindowTitle(QString::fromStdString(question.title));
  box.setText(QString::fromStdString(question.text));
  // Kept in caption order, so that an index here is the same position ReplyOf works with. The box
  // owns the buttons; these pointers must not be used after it is destroyed at the end of the
  // function.
  std::vector<QAbstractButton*> buttons;
  // The buttons all get the same role, so the role cannot tell Cancel or No from the agreeing
  // button. That distinction rests on the position in the list alone.
  for (const std::string& caption : question.buttons)
    buttons.push_back(box.addButton(QString::fromStdString(caption), QMessageBox::AcceptRole));
  box.exec();
  Answer answer;
  // Finds the clicked button by comparing pointers and stores its index. With "Retry" and
  // "Cancel", a click on "Cancel" gives button 1 with cancelled false, and ReplyOf then makes
  // Reply::Cancel of it through the position, not through the flag.
  for (std::size_t i = 0; i < buttons.size(); ++i)
    if (box.clickedButton() == buttons[i]) answer.button = static_cast<int>(i);
  // When the loop matched no button, the index still has its starting value; a negative one marks
  // the answer as cancelled. This test relies on a fresh Answer starting below 0.
  answer.cancelled = answer.button < 0;
  return answer;
}

// The common end of the functions that show a box. It may be called from a worker thread: the box
// is shown on the UI thread, and the caller gets the reply once that is done. The quiet flag is
// not looked at here, so each public function has to test it before calling.
Reply Ask(const std::string& caption, const std::string& text, Buttons buttons) {
  // Remains None when the stop flag keeps the box from being shown.
  Reply reply = Reply::None;
  // The lambda captures the arguments and reply by reference, and reply is read straight
  // afterwards. Both depend on RunOnUiThread returning only after the lambda has run; a queued
  // call that returned early would leave the references dangling.
  RunOnUiThread([&] {
    // A box asked for while End runs would hold up the threads End waits for.
    if (M().stop) return;
    // The stop flag was tested inside the lambda, on the UI thread, and not before the hand-over.
    // A request that had to wait for that thread is thus still dropped if End raised the flag in
    // the meantime.
    Question question;
    question.kind = QuestionKind::Message;
    question.title = caption;
    question.text = text;
    question.buttons = Captions(buttons);
    // The qualified name means the common function in the outer namespace, not this one. It
    // receives the question as data together with a callback that can show the real box, so the
    // question can be answered without Qt being touched here.
    reply = ReplyOf(buttons, velto::Ask(question, [&] { return ShowRealBox(question); }));
  });
  return reply;
}

}  // namespace

// Gives the text without regard to the R mark. The family decides first, because the same number
// can mean different things: 202 is a low black cartridge in the two-recorder family but a dropped
// disc in the other. No number is at present both in a family table and in the shared one; if one
// were added to both, the family's text would win.
std::string PlainMessageText(int id) {
  if (const char* text = Find(kPlus ? kPlusTexts : kSingleTexts, id)) return text;
  if (const char* text = Find(kCommonTexts, id)) return text;
  // An unknown number gives an empty string and no error. That includes numbers belonging to the
  // other family: 214 has a text only in the two-recorder family, 162 only in the one-recorder
  // family.
  return {};
}

// The text as it suits the unit at hand. The R mark table is keyed by the ordinary number plus
// 10000, so 106 is looked up as 10106 and the user is told to open and close the cover, not to
// press the left button. Callers pass the ordinary number and need not know about the mark.
std::string MessageText(int id) {
  // The R mark table is shared by both families and is asked before either family's own. An entry
  // there must therefore be right for each family that uses its number.
  if (M().rMark)
    if (const char* text = Find(kRMarkTexts, id + 10000)) return text;
  // Reached on units without the mark, and on marked ones for numbers with no cover wording: 109
  // has no entry 10109, so its shared text is used.
  return PlainMessageText(id);
}

// Shows a numbered message and returns the button chosen. None comes back when the module is quiet
// or stopping, so a caller that asks a question has to decide what to do without an answer. The
// call blocks until the box is answered, and the caller should not hold the module's lock
// meanwhile.
Reply ShowRoboMessage(int id, Buttons buttons) {
  // Tested before the error dialog is touched, so a quiet module leaves that dialog as it is and
  // does not spend the pause below.
  if (M().quiet) return Reply::None;
  // An open error dialog is asked to close first, so that two boxes do not compete for the user.
  // The request is followed by a fixed nominal wait of 1500 ms, and nothing checks afterwards that
  // the dialog has gone. Callers must allow for this extra delay.
  if (M().errorDialogOpen) {
    RequestErrorDialogClose();
    Pause(1500);
  }
  // The text is looked up after the pause, so it follows the R mark as it stands when the box is
  // about to be shown. A number without a text still brings up a box, only with empty text.
  return Ask(kCaption, MessageText(id), buttons);
}

// For texts that have no number, such as the refusals in Options and Movements. The text is shown
// as given, without the R mark wording, and the quiet test is left to ShowBox.
Reply ShowPlainBox(const std::string& text, Buttons buttons) { return ShowBox(kPlainCaption, text, buttons); }

// Unlike ShowRoboMessage, this does not ask an open error dialog to close and does not pause, so
// the box can appear beside that dialog. A caller that needs the dialog gone has to see to it
// beforehand.
Reply ShowBox(const std::string& caption, const std::string& text, Buttons buttons) {
  // Without this test a quiet host would get a box that blocks the calling thread until someone
  // answers it.
  if (M().quiet) return Reply::None;
  return Ask(caption, text, buttons);
}

}  // namespace velto::robo
