/*
 * Lets the user choose where data entries go on the disc and corrects what was typed before
 * accepting it. ProposeDestinations derives the paths behind the three buttons, and
 * CheckDestination validates and normalises the destination together with the source lines.
 * Neither needs the dialog, and CheckDestination looks at the disk through the probe it is handed.
 * cmdOK_Click joins both sides: it passes the boxes' contents to the check, shows a refusal or the
 * corrections, and stores the result before closing. A single entry's source can be edited too and
 * is then checked on disk.
 */
#include "ModifyFolderDialog.h"

#include <sys/stat.h>

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "DataEntries.h"
#include "app/engine/JobHooks.h"
#include "app/shell/AppSettings.h"
#include "app/shell/InterfaceFont.h"
#include "app/shell/MessageBox.h"
#include "app/shell/TextTemplates.h"

namespace velto {
namespace {

// Long enough for the user to see what OK corrected before the dialog goes.
constexpr int kCorrectionPauseMs = 500;

// The search resumes where it erased, so longer runs shrink completely: "a///b" becomes "a//b",
// matches again at the same place and ends as "a/b".
std::string ReduceDoubledSlashes(std::string text) {
  for (std::size_t at = text.find("//"); at != std::string::npos; at = text.find("//", at))
    text.erase(at, 1);
  return text;
}

std::string Trimmed(std::string_view text) {
  const std::size_t first = text.find_first_not_of(" \t");
  // Text made up of nothing but blanks and tabs comes back empty.
  if (first == std::string_view::npos) return {};
  const std::size_t last = text.find_last_not_of(" \t");
  return std::string(text.substr(first, last - first + 1));
}

std::string ForbiddenCharacterList() {
  std::string list;
  for (const char c : kForbiddenNameCharacters) {
    if (!list.empty()) list += ' ';
    list += c;
  }
  return list;
}

// The one source the user may have edited: it must exist; a folder named
// without its contents pattern gets it.
DestinationCheck CheckOneSource(std::vector<std::string>& sources, const PathProbe& probe) {
  DestinationCheck check;
  // A reference, so that the contents pattern added below reaches the caller's list. The list must
  // not be empty; CheckDestination sees to that.
  std::string& source = sources.front();
  if (!FitsEntryList(source)) {
    check.refusal = DestinationRefusal::RefusedSource;
    check.message = RefusedNamesMessage({source});
    return check;
  }
  const std::string path = WithoutFolderContents(source);
  // An empty path counts as missing without being probed.
  const PathOnDisk found = path.empty() ? PathOnDisk::Missing : probe(path);
  if (found == PathOnDisk::Missing) {
    check.refusal = DestinationRefusal::BadSource;
    check.message = "Ongeldige map- of bestandsnaam.";
    return check;
  }
  if (!IsFolderSource(source) && found == PathOnDisk::Folder)
    source += std::string(kFolderContents);
  return check;
}

// Gives the destination the form its first source calls for: a leading slash, no doubled ones, and
// the contents pattern for a folder or a name for a file. For the file /home/a.txt, " music/ " is
// trimmed to "music/", becomes "/music/" and ends as "/music/a.txt".
std::string CorrectedDestination(std::string_view destination, const std::string& firstSource) {
  std::string corrected = Trimmed(destination);
  // From here the text has at least one character, which the back() call for a file source relies
  // on.
  if (corrected.empty() || corrected.front() != '/') corrected.insert(0, "/");
  corrected = ReduceDoubledSlashes(corrected);
  if (IsFolderSource(firstSource)) {
    if (!IsFolderSource(corrected)) {
      // Strips trailing dots, slashes and asterisks so that the pattern joins a plain name:
      // "/music/" becomes "/music". A lone "/" is emptied, which leaves the pattern by itself, the
      // root of the disc.
      while (!corrected.empty() &&
             std::string_view("./*").find(corrected.back()) != std::string_view::npos)
        corrected.pop_back();
      corrected += std::string(kFolderContents);
    }
  } else if (corrected.back() == '/') {
    // A file needs a name on the disc: it keeps its own.
    corrected += LastComponent(firstSource);
  }
  return corrected;
}

// CR LF lines as the text box shows them.
QString ShownLines(const std::string& lines) {
  QStringList shown;
  for (const std::string& line : SplitPathLines(lines)) shown << QString::fromStdString(line);
  return shown.join('\n');
}

}  // namespace

// stat follows links, so a link to a folder counts as a folder. Anything else that exists is a
// File, and every stat failure, a denied one included, reads as Missing.
PathOnDisk ProbePath(const std::string& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return PathOnDisk::Missing;
  return S_ISDIR(info.st_mode) ? PathOnDisk::Folder : PathOnDisk::File;
}

// For the folder /home/pics with its contents pattern, partial is /pics plus the pattern and root
// is the pattern alone. For the file /home/a.txt, root is /a.txt and the partial proposal keeps
// its defaults.
DestinationProposals ProposeDestinations(std::string_view firstSource) {
  DestinationProposals proposals;
  proposals.full = PathWithoutRoot(firstSource);
  // A source that is the whole root would propose the same path as the root button.
  proposals.fullEnabled = proposals.full != kFolderContents;
  if (IsFolderSource(firstSource)) {
    proposals.partial =
        "/" + LastComponent(WithoutFolderContents(firstSource)) + std::string(kFolderContents);
    // A folder directly below the root has the same partial and full path, so one button is
    // enough.
    proposals.partialEnabled = proposals.partial != proposals.full;
    proposals.root = std::string(kFolderContents);
  } else {
    proposals.root = "/" + LastComponent(firstSource);
  }
  return proposals;
}

// The sources are settled first, because the destination's form depends on whether the first one
// is a folder. When a source is refused, the result carries the refusal and message without
// corrected texts.
DestinationCheck CheckDestination(int count, std::string_view destination, std::string_view entries,
                                  const PathProbe& probe) {
  std::vector<std::string> sources = SplitPathLines(ReduceDoubledSlashes(std::string(entries)));
  // Later steps read sources.front(), so an empty list becomes one empty source.
  if (sources.empty()) sources.emplace_back();
  // With any other count the dialog's entry box is read-only, so the sources are not probed.
  if (count == 1) {
    DestinationCheck refused = CheckOneSource(sources, probe);
    if (refused.refusal != DestinationRefusal::None) return refused;
  }
  DestinationCheck check;
  check.entries = JoinEntryLines(sources);
  check.destination = CorrectedDestination(destination, sources.front());
  // Both comparisons use the text as it was given, so a trimmed blank or a reduced double slash
  // also counts as a correction.
  check.corrected =
      check.destination != destination || sources != SplitPathLines(std::string(entries));
  // The contents pattern is not part of the name, so it is taken off before the characters are
  // tested.
  const std::string name = IsFolderSource(sources.front())
                               ? WithoutFolderContents(check.destination)
                               : check.destination;
  if (name.find_first_of(kForbiddenNameCharacters) != std::string::npos) {
    check.refusal = DestinationRefusal::BadCharacters;
    check.message =
        FormatText("Een map- of bestandsnaam mag geen van de volgende tekens bevatten: %n%n   %1",
                   ForbiddenCharacterList());
  }
  return check;
}

// --- The dialog ---

frmModifyFolder::frmModifyFolder(int mode, int count, const std::string& destination,
                                 const std::string& entries, QWidget* parent)
    : QDialog(parent), mode_(mode), count_(count) {
  setObjectName("frmModifyFolder");
  setWindowTitle("Bestemming op schijf wijzigen");
  setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);
  BuildControls(count);
  ApplyUiFont(this);

  txtEntries->setPlainText(ShownLines(entries));
  txtFolder->setText(QString::fromStdString(destination));
  // Worked out from the entries as passed in, not from what is later typed in the box.
  LoadProposals(entries);

  // Changing existing entries never changes how later ones are added.
  const bool asking = mode_ == kModifyWhileAdding;
  for (QWidget* control : std::initializer_list<QWidget*>{
           separator_, optNoAskPutRoot, optNoAskPutFullPath, optKeepAsking, lblNote_}) {
    control->setVisible(asking);
    control->setEnabled(asking);
  }
}

void frmModifyFolder::BuildControls(int count) {
  auto* entriesLabel = new QLabel("Geselecteerd:", this);
  txtEntries = new QPlainTextEdit(this);
  txtEntries->setObjectName("txtEntries");
  txtEntries->setLineWrapMode(QPlainTextEdit::NoWrap);
  txtEntries->setFixedHeight(txtEntries->fontMetrics().lineSpacing() * 4 + 12);
  // Only a single entry's source can be corrected here.
  txtEntries->setReadOnly(count != 1);
  // The button colour shows that the box cannot be edited.
  if (count != 1) {
    QPalette palette = txtEntries->palette();
    palette.setColor(QPalette::Base, palette.color(QPalette::Button));
    txtEntries->setPalette(palette);
  }
  entriesLabel->setBuddy(txtEntries);

  auto* folderLabel = new QLabel("&Bestemming:", this);
  txtFolder = new QLineEdit(this);
  txtFolder->setObjectName("txtFolder");
  folderLabel->setBuddy(txtFolder);

  btnRoot = new QPushButton("/   (h&oofdmap)", this);
  btnRoot->setObjectName("btnRoot");
  btnPartialPath = new QPushButton("Gedeeltelijk &pad", this);
  btnPartialPath->setObjectName("btnPartialPath");
  btnFullPath = new QPushButton("O&rigineel pad", this);
  btnFullPath->setObjectName("btnFullPath");

  separator_ = new QFrame(this);
  separator_->setFrameShape(QFrame::HLine);
  separator_->setFrameShadow(QFrame::Sunken);
  optNoAskPutRoot = new QRadioButton("Niet meer &vragen, altijd gedeeltelijke pad gebruiken", this);
  optNoAskPutRoot->setObjectName("optNoAskPutRoot");
  optNoAskPutFullPath = new QRadioButton("Niet &meer vragen, altijd volledige pad gebruiken", this);
  optNoAskPutFullPath->setObjectName("optNoAskPutFullPath");
  optKeepAsking = new QRadioButton("&Telkens vragen wanneer ik gegeven aan lijst toevoeg", this);
  optKeepAsking->setObjectName("optKeepAsking");
  // Preselected, so that OK without touching the group leaves DropMode as it was. The three radio
  // buttons exclude one another because they share a parent.
  optKeepAsking->setChecked(true);
  lblNote_ =
      new QLabel("Selecteer Extra -> Opties -> Gegevenstaak om deze optie te herstellen.", this);

  cmdOK = new QPushButton("OK", this);
  cmdOK->setObjectName("cmdOK");
  cmdOK->setDefault(true);
  cmdCancel = new QPushButton("Annuleren", this);
  cmdCancel->setObjectName("cmdCancel");

  auto* grid = new QGridLayout;
  grid->addWidget(entriesLabel, 0, 0, Qt::AlignTop);
  grid->addWidget(txtEntries, 0, 1);
  grid->addWidget(folderLabel, 1, 0);
  grid->addWidget(txtFolder, 1, 1);
  auto* proposals = new QHBoxLayout;
  for (QPushButton* button : {btnRoot, btnPartialPath, btnFullPath}) proposals->addWidget(button);
  proposals->addStretch();
  grid->addLayout(proposals, 2, 1);
  auto* buttons = new QVBoxLayout;
  buttons->addWidget(cmdOK);
  buttons->addWidget(cmdCancel);
  buttons->addStretch();
  grid->addLayout(buttons, 0, 2, 3, 1);

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(grid);
  layout->addWidget(separator_);
  for (QWidget* control : std::initializer_list<QWidget*>{optNoAskPutRoot, optNoAskPutFullPath,
                                                          optKeepAsking, lblNote_})
    layout->addWidget(control);
  // Holds the dialog at its layout's size hint, so it closes up when the constructor hides the
  // asking controls, and the minimum width set below takes effect.
  layout->setSizeConstraint(QLayout::SetFixedSize);
  txtFolder->setMinimumWidth(txtFolder->fontMetrics().averageCharWidth() * 60);

  // The three handlers read proposals_ when clicked, so LoadProposals may fill it after they are
  // connected.
  connect(btnRoot, &QPushButton::clicked, this,
          [this] { txtFolder->setText(QString::fromStdString(proposals_.root)); });
  connect(btnPartialPath, &QPushButton::clicked, this,
          [this] { txtFolder->setText(QString::fromStdString(proposals_.partial)); });
  connect(btnFullPath, &QPushButton::clicked, this,
          [this] { txtFolder->setText(QString::fromStdString(proposals_.full)); });
  connect(cmdOK, &QPushButton::clicked, this, [this] { cmdOK_Click(); });
  connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
}

// The first entry alone decides the proposals, even when several are selected.
void frmModifyFolder::LoadProposals(const std::string& entries) {
  const std::vector<std::string> sources = SplitPathLines(entries);
  proposals_ = ProposeDestinations(sources.empty() ? std::string() : sources.front());
  btnFullPath->setEnabled(proposals_.fullEnabled);
  btnPartialPath->setEnabled(proposals_.partialEnabled);
}

// Turns the box's newline-separated lines back into the entry form that SplitPathLines reads.
std::string frmModifyFolder::EntriesText() const {
  std::vector<std::string> lines;
  for (const QString& line : txtEntries->toPlainText().split('\n'))
    lines.push_back(line.toStdString());
  return JoinEntryLines(lines);
}

void frmModifyFolder::cmdOK_Click() {
  const DestinationCheck check =
      CheckDestination(count_, txtFolder->text().toStdString(), EntriesText(), ProbePath);
  if (check.refusal != DestinationRefusal::None) {
    ShowMessage(check.message, MbOk);
    // Focus goes to the box that caused the refusal: the destination for bad characters, the
    // entries for a refused or missing source.
    if (check.refusal == DestinationRefusal::BadCharacters)
      txtFolder->setFocus();
    else
      txtEntries->setFocus();
    return;
  }
  if (check.corrected) {
    txtFolder->setText(QString::fromStdString(check.destination));
    txtEntries->setPlainText(ShownLines(check.entries));
    GoEventsHook(kCorrectionPauseMs);
  }
  // The choices are disabled when existing entries are being changed, so DropMode cannot change
  // then. optKeepAsking needs no branch, as the setting simply stays.
  if (optNoAskPutRoot->isEnabled() && optNoAskPutRoot->isChecked())
    Settings().DropMode = kDropPartialPath;
  if (optNoAskPutFullPath->isEnabled() && optNoAskPutFullPath->isChecked())
    Settings().DropMode = kDropFullPath;
  // Taken from the check rather than read back from the boxes, and stored before accept() so that
  // they are ready when the dialog returns.
  destination_ = check.destination;
  entries_ = check.entries;
  accept();
}

}  // namespace velto
