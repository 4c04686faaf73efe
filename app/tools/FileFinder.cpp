/*
 * Searches mounted file systems for image, audio or video files and lets the user select or delete
 * what was found. btnFind_Click runs the whole scan inside one call: DCXFolderScan descends
 * through the folders, DescribeFoundFile judges each regular file by its name and sometimes its
 * content, and AddFound lists the matches. GoEventsHook lets the window react meanwhile, so the
 * button handlers can run in the middle of a scan. They do not end it themselves but leave a
 * request in searchState_, and the window closes through Finish once the scan has unwound.
 */
#include "FileFinder.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <sys/stat.h>

#include <cstdio>
#include <fstream>
#include <set>

#include "app/engine/DiscInfo.h"
#include "app/engine/JobHooks.h"
#include "app/shell/AppSettings.h"
#include "app/shell/DriveTable.h"
#include "app/shell/InterfaceFont.h"
#include "app/shell/ListViewStyle.h"
#include "app/shell/MessageBox.h"
#include "app/shell/MessageButtons.h"
#include "app/shell/SizeFormat.h"
#include "app/shell/TextTemplates.h"
#include "app/shell/ThemeIcons.h"
#include "app/shell/Twips.h"
#include "app/shell/UtilityLibrary.h"
#include "common/Clock.h"
#include "common/TextCase.h"
#include "platform/qz/QzEngineClient.h"

namespace velto {
namespace {

// The values of searchState_. A search goes from kIdle to kSearching; a handler may change that to
// one of the two requests, and btnFind_Click returns it to kIdle when the scan has come back.
constexpr int kIdle = 0;
constexpr int kCloseRequested = 1;
constexpr int kStopRequested = 2;
constexpr int kSearching = 3;
constexpr int kRestartMs = 250;
constexpr int kPathRole = Qt::UserRole;

// The place kept for the program's run: 0 all, n entry n - 1.
int& RememberedPlace() {
  // A static local, so the place outlives the dialog. Callers write through the reference: Finish
  // stores the choice and the constructor reads it.
  static int place = 0;
  return place;
}

// A name shorter than count is returned whole, which keeps substr within its range.
std::string Ending(const std::string& name, std::size_t count) {
  return name.size() >= count ? name.substr(name.size() - count) : name;
}

// Ignores case, so "CLIP.MPG" ends with ".mpg". A name shorter than the ending cannot match.
bool EndsWith(const std::string& name, const char* ending) {
  return EqualsIgnoringCase(Ending(name, std::string(ending).size()), ending);
}

std::string UpperAscii(std::string text) {
  // Changes a to z alone, so bytes of UTF-8 characters pass through untouched.
  for (char& c : text)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return text;
}

std::int64_t SizeKB(const std::string& path) {
  struct stat info {};
  // Rounds down to whole kilobytes: 1535 bytes give 1. A file whose status cannot be read counts
  // as 0.
  return ::stat(path.c_str(), &info) == 0 ? static_cast<std::int64_t>(info.st_size) / 1024 : 0;
}

// The playing time of a Wave file of CD audio in sectors; -1 when it is none.
int WaveSectors(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  char header[12] = {};
  if (!file.read(header, 12) || std::string(header, 4) != "RIFF" ||
      std::string(header + 8, 4) != "WAVE")
    return -1;
  bool cdFormat = false;
  char chunk[8];
  // Walks the chunks in file order. "fmt " has to come before "data", because the length is given
  // only if the format has been accepted by then.
  while (file.read(chunk, 8)) {
    // The size is little-endian. The bytes are made unsigned first, or one of 0x80 and above would
    // spread its sign over the upper bits; the top byte is widened so that its shift cannot
    // overflow an int.
    const std::uint32_t size = static_cast<std::uint8_t>(chunk[4]) |
                               static_cast<std::uint8_t>(chunk[5]) << 8 |
                               static_cast<std::uint8_t>(chunk[6]) << 16 |
                               static_cast<std::uint32_t>(static_cast<std::uint8_t>(chunk[7])) << 24;
    const std::string id(chunk, 4);
    if (id == "fmt ") {
      unsigned char format[16] = {};
      if (size < 16 || !file.read(reinterpret_cast<char*>(format), 16)) return -1;
      const int channels = format[2] | format[3] << 8;
      // 44100 is 0xAC44, stored as 44 AC 00, so the first three bytes are enough for the
      // comparison.
      const int rate = format[4] | format[5] << 8 | format[6] << 16;
      const int bits = format[14] | format[15] << 8;
      cdFormat = (format[0] | format[1] << 8) == 1 && channels == 2 && rate == 44100 && bits == 16;
      // Skips what is left of a longer format chunk, plus the padding byte that follows an odd
      // size. A size of 18 skips 2 bytes.
      file.seekg(size - 16 + (size & 1), std::ios::cur);
    } else if (id == "data") {
      // A sector of CD audio has 2352 bytes: 176400 bytes give 75 sectors, one second.
      return cdFormat ? static_cast<int>(size / 2352) : -1;
    } else {
      file.seekg(size + (size & 1), std::ios::cur);
    }
  }
  return -1;
}

QIcon FinderIcon(int icon) {
  const char* name = icon == 1 ? "media-optical" : icon == 2 ? "audio-x-wav" : "audio-x-generic";
  return ThemeIcon(name, [](QPainter& painter) { painter.drawEllipse(2, 2, 12, 12); });
}

}  // namespace

// Returns a result with matched unset when the name does not fit the kind, and the scan then
// leaves the file out.
FoundFile DescribeFoundFile(const std::string& path, int kind) {
  FoundFile found;
  // Without a slash find_last_of gives npos, and npos + 1 wraps to 0, so the whole path is taken
  // as the name.
  const std::string name = path.substr(path.find_last_of('/') + 1);
  const std::string four = Ending(name, 4);
  const auto typed = [&](const std::string& type) {
    found.matched = true;
    found.icon = 1;
    found.sizeKB = SizeKB(path);
    found.info = FormatText("Bestandstype %1", type);
  };
  if (kind == kFindImages) {
    if (EndsWith(name, ".dcp")) {
      // A capsule is read through the engine, and its size is the total the engine reports, not
      // the size of the file on disk.
      const DiscInfo info =
          GetDiscInfo(*RecordingEngine(), Drives().ProgramHandle, kImageFileDrive, path, false);
      found.matched = true;
      found.icon = 1;
      found.sizeKB = info.totalKB;
      found.info = info.text;
    } else if (EndsWith(name, ".iso") || EndsWith(name, ".ima") || EndsWith(name, ".img") ||
               EndsWith(name, ".udi")) {
      typed(UpperAscii(four));
    } else if (EndsWith(name, ".image")) {
      // Written out, because the last four characters of this ending would be "mage".
      typed(".IMAGE");
    }
  } else if (kind == kFindAudio) {
    const auto audio = [&](int icon, const std::string& info) {
      found.matched = true;
      found.icon = icon;
      found.sizeKB = SizeKB(path);
      found.info = info;
    };
    if (EndsWith(name, ".wav")) {
      // A Wave file is listed only if its header shows CD audio: stereo, 16 bits, 44100 Hz. The
      // other two audio types are judged by name alone.
      const int sectors = WaveSectors(path);
      if (sectors >= 0)
        audio(2, FormatSectorsAsMinSec(sectors) + " - Wave 44,1 KHz 16-bits stereo");
    } else if (EndsWith(name, ".wma")) {
      audio(3, "Microsoft Audio");
    } else if (EndsWith(name, ".mp3")) {
      audio(3, "MP3-bestand");
    }
  } else if (kind == kFindVideo) {
    if (EndsWith(name, ".dat") || EndsWith(name, ".mpg") || EndsWith(name, ".mpeg"))
      typed(UpperAscii(four));
  }
  return found;
}

namespace {

std::vector<std::string>& PlacesForTesting() {
  // Empty except while a ScopedFinderPlacesForTesting exists. The constructor of the dialog then
  // uses these places instead of the mounted file systems.
  static std::vector<std::string> places;
  return places;
}

}  // namespace

ScopedFinderPlacesForTesting::ScopedFinderPlacesForTesting(std::vector<std::string> places) {
  PlacesForTesting() = std::move(places);
}

// Empties the list instead of restoring an earlier one, so two of these objects must not overlap.
ScopedFinderPlacesForTesting::~ScopedFinderPlacesForTesting() { PlacesForTesting().clear(); }

std::vector<std::string> LocalFileSystems() {
  // Types without ordinary user files are skipped. The test goes by this list alone: a mount of
  // another type is kept, network ones included.
  static const std::set<std::string> virtualTypes = {
      "proc",       "sysfs",   "devtmpfs",  "devpts",   "tmpfs",     "cgroup",   "cgroup2",
      "securityfs", "pstore",  "debugfs",   "tracefs",  "mqueue",    "hugetlbfs", "configfs",
      "fusectl",    "bpf",     "autofs",    "binfmt_misc", "nsfs",   "ramfs",    "rpc_pipefs",
      "efivarfs",   "squashfs", "selinuxfs", "overlay_proc"};
  std::vector<std::string> places;
  std::ifstream mounts("/proc/self/mounts");
  std::string device, point, type, rest;
  // getline takes the remaining fields of the line, so that the next round starts at a device name
  // again.
  while (mounts >> device >> point >> type && std::getline(mounts, rest)) {
    if (virtualTypes.count(type) || point.rfind("/proc", 0) == 0 || point.rfind("/sys", 0) == 0 ||
        point.rfind("/dev", 0) == 0)
      continue;
    places.push_back(point);
  }
  return places;
}

frmDCXFinder::frmDCXFinder(int mode, int kind, QWidget* owner, std::vector<std::string> places)
    : QDialog(owner), mode_(mode), kind_(kind) {
  setObjectName("frmDCXFinder");
  setModal(true);
  CreateControls();
  ApplyUiFont(this);
  SetGridLines(lvwFoundDCX, Settings().GridLines != 0);
  // The places come from the argument, else from the test list, else from the mounted file
  // systems. The first that is not empty wins.
  if (places.empty()) places = PlacesForTesting();
  if (places.empty()) places = LocalFileSystems();
  for (const std::string& place : places) drvFind->addItem(QString::fromStdString(place));
  btnSelect->setVisible(mode_ != kFinderBrowse);
  lvwFoundDCX->setSelectionMode(mode_ == kFinderChooseSeveral
                                    ? QAbstractItemView::ExtendedSelection
                                    : QAbstractItemView::SingleSelection);
  std::string patterns = "*.dcp - *.iso *.ima *.img *.image *.udi";
  if (kind_ == kFindAudio) patterns = "*.wav *.mp3 *.wma";
  if (kind_ == kFindVideo) patterns = "*.dat *.mpg *.mpeg";
  setWindowTitle(QString::fromStdString("Bestanden zoeken  (" + patterns + ")"));
  const int place = RememberedPlace();
  // The remembered number may exceed a list that has since become shorter. Place 3 with two
  // entries falls back to searching everywhere.
  if (place > 0 && place - 1 < drvFind->count()) {
    drvFind->setCurrentIndex(place - 1);
    optSearchOnly->setChecked(true);
  } else {
    optSearchAll->setChecked(true);
  }
  EnabDeleteSelect();
  ClearSearch();
}

void frmDCXFinder::CreateControls() {
  resize(TwipsToPixels(9000), TwipsToPixels(6000));
  optSearchAll = new QRadioButton("Zoeken op &alle vaste schijven", this);
  optSearchAll->setObjectName("optSearchAll");
  optSearchOnly = new QRadioButton("Z&oeken in:", this);
  optSearchOnly->setObjectName("optSearchOnly");
  drvFind = new QComboBox(this);
  drvFind->setObjectName("drvFind");
  btnFind = new QPushButton("&Zoeken", this);
  btnFind->setObjectName("btnFind");
  btnDelete = new QPushButton("Verwij&deren", this);
  btnDelete->setObjectName("btnDelete");
  btnSelect = new QPushButton("Selecteren", this);
  btnSelect->setObjectName("btnSelect");
  btnSelect->setDefault(true);
  btnClose = new QPushButton("Sluiten", this);
  btnClose->setObjectName("btnClose");
  lvwFoundDCX = new QTreeWidget(this);
  lvwFoundDCX->setObjectName("lvwFoundDCX");
  lvwFoundDCX->setHeaderLabels({"Bestand met Disc-Capsule", "Bestandsgrootte", "Info"});
  lvwFoundDCX->setRootIsDecorated(false);
  lvwFoundDCX->setColumnWidth(0, TwipsToPixels(4200));
  // Automatic sorting stays off, so rows found during a scan are added at the end. Sorting happens
  // on a click on the header, which needs the clickable sections set below.
  lvwFoundDCX->setSortingEnabled(false);
  lvwFoundDCX->header()->setSectionsClickable(true);
  sbrStatusBar = new QStatusBar(this);
  sbrStatusBar->setSizeGripEnabled(false);
  sbrPanel1 = new QLabel(sbrStatusBar);
  sbrPanel1->setObjectName("sbrPanel1");
  sbrPanel1->setMinimumWidth(TwipsToPixels(1800));
  sbrPanel2 = new QLabel(sbrStatusBar);
  sbrPanel2->setObjectName("sbrPanel2");
  sbrStatusBar->addWidget(sbrPanel1);
  sbrStatusBar->addWidget(sbrPanel2, 1);
  tmrTimer = new QTimer(this);
  // Fires once per start, so one change of place leads to one new search.
  tmrTimer->setSingleShot(true);

  auto* grid = new QGridLayout;
  grid->addWidget(optSearchAll, 0, 0, 1, 2);
  grid->addWidget(btnFind, 0, 3);
  grid->addWidget(optSearchOnly, 1, 0);
  grid->addWidget(drvFind, 1, 1);
  grid->addWidget(btnDelete, 1, 3);
  grid->setColumnStretch(2, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(btnSelect);
  buttons->addWidget(btnClose);
  auto* window = new QVBoxLayout(this);
  window->addLayout(grid);
  window->addWidget(lvwFoundDCX, 1);
  window->addLayout(buttons);
  window->addWidget(sbrStatusBar);

  connect(btnFind, &QPushButton::clicked, this, &frmDCXFinder::btnFind_Click);
  connect(btnSelect, &QPushButton::clicked, this, &frmDCXFinder::btnSelect_Click);
  connect(btnDelete, &QPushButton::clicked, this, &frmDCXFinder::btnDelete_Click);
  // Closing goes through closeEvent to reject, which can hold the window open until a running scan
  // has ended.
  connect(btnClose, &QPushButton::clicked, this, &QDialog::close);
  connect(lvwFoundDCX, &QTreeWidget::itemSelectionChanged, this, &frmDCXFinder::EnabDeleteSelect);
  connect(lvwFoundDCX, &QTreeWidget::itemDoubleClicked, this, [this] {
    if (mode_ != kFinderBrowse) btnSelect_Click();
  });
  connect(lvwFoundDCX->header(), &QHeaderView::sectionClicked, this, [this](int column) {
    // A second click on a column sorted upwards turns it round; another column starts upwards.
    const Qt::SortOrder order = lvwFoundDCX->header()->sortIndicatorSection() == column &&
                                        lvwFoundDCX->header()->sortIndicatorOrder() ==
                                            Qt::AscendingOrder
                                    ? Qt::DescendingOrder
                                    : Qt::AscendingOrder;
    // The rows are compared by their texts, so the size column depends on the padding that
    // AddFound gives it.
    lvwFoundDCX->sortItems(column, order);
    lvwFoundDCX->header()->setSortIndicator(column, order);
  });
  // clicked comes from the user's action, not from setChecked, so the constructor and the handler
  // below can set the buttons without triggering PlaceChanged a second time.
  connect(optSearchAll, &QRadioButton::clicked, this, &frmDCXFinder::PlaceChanged);
  connect(optSearchOnly, &QRadioButton::clicked, this, &frmDCXFinder::PlaceChanged);
  connect(drvFind, qOverload<int>(&QComboBox::activated), this, [this] {
    optSearchOnly->setChecked(true);
    PlaceChanged();
  });
  connect(tmrTimer, &QTimer::timeout, this, &frmDCXFinder::btnFind_Click);
}

void frmDCXFinder::ClearSearch() {
  sbrPanel1->clear();
  sbrPanel2->clear();
  lvwFoundDCX->clear();
}

// Runs on selection changes too, so choosing a row during a search enables both buttons again.
// btnSelect_Click is prepared for that.
void frmDCXFinder::EnabDeleteSelect() {
  const bool any = !lvwFoundDCX->selectedItems().isEmpty();
  btnDelete->setEnabled(any);
  btnSelect->setEnabled(any);
}

void frmDCXFinder::EnableControl(bool enable) {
  // Enabling is left to the selection: after a search without a selected row both buttons stay
  // off.
  btnDelete->setEnabled(enable);
  if (enable)
    EnabDeleteSelect();
  else
    btnSelect->setEnabled(false);
}

void frmDCXFinder::PlaceChanged() {
  // With no search running, a new place has no immediate effect; it is read at the next start.
  if (searchState_ != kSearching) return;
  searchState_ = kStopRequested;
  // The request above makes the scan unwind first. The timer then calls btnFind_Click, which
  // starts again with the new place.
  tmrTimer->start(static_cast<int>(ScaledTimerMs(kRestartMs)));
}

void frmDCXFinder::btnFind_Click() {
  // The button has two roles. During a search the click arrives from inside the scan, so it just
  // leaves the request, and the outer call of this method tidies up.
  if (searchState_ == kSearching) {
    searchState_ = kStopRequested;
    return;
  }
  ClearSearch();
  found_ = 0;
  EnableControl(false);
  // Kept before it changes to "Stoppen", and put back once the search has ended.
  findCaption_ = btnFind->text();
  btnFind->setText("Stoppen");
  searchState_ = kSearching;
  if (optSearchAll->isChecked()) {
    for (int i = 0; i < drvFind->count(); ++i) {
      DCXFolderScan(drvFind->itemText(i).toStdString());
      // DCXFolderScan returns nothing, so the state shows whether to go on to the next place.
      if (searchState_ == kCloseRequested || searchState_ == kStopRequested) break;
    }
  } else if (drvFind->currentIndex() >= 0) {
    DCXFolderScan(drvFind->currentText().toStdString());
  }
  sbrPanel2->setText(searchState_ == kStopRequested ? "Bewerking afgebroken door gebruiker." : "");
  // reject has emptied choice_ and left the window open for this moment. The buttons are not
  // restored, since the dialog ends here.
  if (searchState_ == kCloseRequested) {
    searchState_ = kIdle;
    Finish(choice_);
    return;
  }
  searchState_ = kIdle;
  btnFind->setText(findCaption_);
  EnableControl(true);
  // A selection made during the search was only noted by btnSelect_Click; the dialog closes with
  // it now that the scan is over.
  if (selected_) Finish(choice_);
}

// Calls itself for subfolders, with an open search per level. A stop request is noticed at each
// level after the current entry, so the whole chain returns in turn.
void frmDCXFinder::DCXFolderScan(const std::string& folder) {
  sbrPanel2->setText(QString::fromStdString(folder));
  GoEventsHook(0);
  FileSearchEntry entry;
  UtilityLibrary& utility = UtilityLibrary::Instance();
  // Makes sure of exactly one slash at the join: "/home" becomes "/home/", and "/" stays as it is.
  const std::string base = folder.empty() || folder.back() != '/' ? folder + "/" : folder;
  const std::int32_t search = utility.FFirst(base + "*", entry);
  // No search was opened, so there is none to end. An unreadable folder is passed over without a
  // message.
  if (search == -1) return;
  bool more = true;
  while (more) {
    // Leaves out "." and "..", which would make the recursion endless, and with them all hidden
    // files and folders.
    if (!entry.longName.empty() && entry.longName[0] != '.') {
      const std::string path = base + entry.longName;
      struct stat info {};
      // Only real folders are entered (no loops through links) and only
      // regular files looked into (never a pipe or a device).
      if (::lstat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) {
        DCXFolderScan(path);
      } else if (::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode)) {
        const FoundFile found = DescribeFoundFile(path, kind_);
        if (found.matched) AddFound(path, found);
      }
    }
    // Lets clicks through after each entry. Without it neither Stop nor Close could change
    // searchState_ during the scan.
    GoEventsHook(0);
    // Leaves the loop instead of returning, so that FEnd below still closes this level's search.
    if (searchState_ == kCloseRequested || searchState_ == kStopRequested) break;
    more = utility.FNext(search, entry);
  }
  utility.FEnd(search);
}

void frmDCXFinder::AddFound(const std::string& path, const FoundFile& found) {
  // The tree is given as parent and owns the item, until clear or btnDelete_Click destroys it.
  auto* item = new QTreeWidgetItem(
      lvwFoundDCX, {QString::fromStdString(path), QString::fromStdString(FormatKBPadded(found.sizeKB)),
                    QString::fromStdString(found.info)});
  item->setData(0, kPathRole, QString::fromStdString(path));
  item->setIcon(0, FinderIcon(found.icon));
  ++found_;
  sbrPanel1->setText(QString::fromStdString(FormatText("%1 bestand(en)", found_)));
}

void frmDCXFinder::btnSelect_Click() {
  // The scan is asked to stop, but the rows selected now are still collected below. btnFind_Click
  // hands them over when it has unwound.
  if (searchState_ == kSearching) {
    searchState_ = kStopRequested;
  }
  if (lvwFoundDCX->topLevelItemCount() == 0) return;
  choice_ = FinderChoice{};
  for (int row = 0; row < lvwFoundDCX->topLevelItemCount(); ++row) {
    QTreeWidgetItem* item = lvwFoundDCX->topLevelItem(row);
    if (!item->isSelected()) continue;
    const std::string path = item->data(0, kPathRole).toString().toStdString();
    choice_.paths.push_back(path);
    // One file gives its bare path as text. Several give a path and a line end each, so two files
    // make count 2 and a text of two lines.
    if (mode_ == kFinderChooseOne) {
      choice_.count = 1;
      choice_.text = path;
      break;
    }
    choice_.text += path + "\r\n";
    ++choice_.count;
  }
  selected_ = true;
  // Closing during a scan would end the dialog under the running loop, so unless the state is idle
  // just selected_ is left behind.
  if (searchState_ == kIdle) Finish(choice_);
}

void frmDCXFinder::btnDelete_Click() {
  if (ShowMessage("Waarschuwing! Weet u zeker dat u de geselecteerde bestanden permanent wilt "
                  "verwijderen van uw vaste schijf?",
                  MbYesNo | MbIconQuestion | MbDefaultButton2) != IdYes)
    return;
  // Goes from the last row to the first, because deleting an item moves the rows after it up and
  // an upward count would skip some.
  for (int row = lvwFoundDCX->topLevelItemCount() - 1; row >= 0; --row) {
    QTreeWidgetItem* item = lvwFoundDCX->topLevelItem(row);
    if (!item->isSelected()) continue;
    std::remove(item->data(0, kPathRole).toString().toStdString().c_str());
    delete item;
  }
  EnabDeleteSelect();
}

void frmDCXFinder::Finish(const FinderChoice& choice) {
  choice_ = choice;
  const int count = choice.count;
  // Stored as index + 1, leaving 0 for the search everywhere. This happens on cancelling too, so
  // the next dialog opens with the same place.
  RememberedPlace() = optSearchAll->isChecked() ? 0 : drvFind->currentIndex() + 1;
  // An empty choice counts as rejected, whichever way the dialog came to its end.
  done(count > 0 ? Accepted : Rejected);
}

void frmDCXFinder::closeEvent(QCloseEvent* event) {
  // The event is refused and reject decides instead, so the window's close button and the Escape
  // key follow the same path.
  event->ignore();
  reject();
}

void frmDCXFinder::reject() {
  if (searchState_ == kSearching || searchState_ == kStopRequested) {
    // The scan unwinds first; it then closes the window with no choice.
    choice_ = FinderChoice{};
    // Replaces a pending stop as well. A selection noted earlier is dropped, because choice_ has
    // just been emptied.
    searchState_ = kCloseRequested;
    return;
  }
  Finish(FinderChoice{});
}

FinderChoice ShowFinder(int mode, int kind, QWidget* owner) {
  frmDCXFinder finder(mode, kind, owner);
  // Blocks until Finish has called done. The choice is read while the dialog still exists; after a
  // cancel its count is 0.
  finder.exec();
  return finder.Choice();
}

}  // namespace velto
