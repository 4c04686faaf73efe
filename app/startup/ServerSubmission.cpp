/*
 * Turns a slot's data job into files in a server folder. One ServerTicket carries the paths from
 * step to step; the ticket and disc face paths both derive from the image path the dialog gave.
 * Each step runs only after the one before it succeeded, and a failure returns false but leaves
 * the files already written in the folder.
 */
#include "ServerSubmission.h"

#include <filesystem>
#include <system_error>

#include "MainWindowCommands.h"
#include "app/editors/BuildImageWindow.h"
#include "app/editors/JobWindowHost.h"
#include "app/editors/RemoteWindow.h"
#include "app/engine/JobSlots.h"
#include "app/engine/ServerTicket.h"
#include "app/shell/MainWindow.h"
#include "app/shell/MessageBox.h"
#include "app/shell/MessageButtons.h"
#include "app/shell/PlainCaption.h"
#include "app/shell/TextTemplates.h"
#include "app/tools/DiscFaceData.h"

namespace velto {
namespace {

namespace fs = std::filesystem;

constexpr int kDiscFaceFiles = 1;
constexpr char kMenuCaption[] = "Verzenden naar exte&rne server...";
constexpr char kFolderFailure[] = "Fout tijdens openen van de map op de externe server.";

void Tell(const std::string& text) { ShowMessage(text, MbIconInformation); }

// Copies a picture the disc face names beside the ticket and points the
// disc face at the copy; an empty path stays empty.
bool CopyPicture(std::string& picture, const std::string& copy) {
  if (picture.empty()) return true;
  std::error_code error;
  fs::copy_file(picture, copy, fs::copy_options::overwrite_existing, error);
  if (error) return false;
  picture = copy;
  return true;
}

// The disc face beside the image, its pictures beside the ticket.
bool WriteSubmissionDiscFace(DiscFaceData face, const ServerTicket& ticket) {
  // face is the caller's copy, so the new picture paths reach only the file written below. A
  // ticket path ending in disc.go gives disc.go1 for the background and disc.go2 for the image; if
  // the first copy fails, the second is not tried.
  if (!CopyPicture(face.BackgroundBitmap, ticket.TicketPath + "1") ||
      !CopyPicture(face.Image().ImagePath, ticket.TicketPath + "2"))
    return false;
  std::error_code error;
  // The error is not looked at, since a file that does not exist needs no removal.
  fs::remove(ticket.DiscFacePath, error);
  return WriteDiscFaceFile(ticket.DiscFacePath, face);
}

}  // namespace

bool SendDataJobToServer(int slot) {
  // IsOpen is asked first, so the record and the run state are read only for an open slot.
  if (!Jobs().IsOpen(slot) || Jobs().Record(slot).Kind != JobKindData) return false;
  if (!IsEditableState(Jobs().RunState(slot).RunState)) return false;
  if (Jobs().Record(slot).EntryCount == 0) {
    Tell("De lijst met taken is leeg.");
    return false;
  }
  frmRemote remote(
      [](const std::string& from) {
        // ChooseDiscFace changes the path in place, hence the copy; an empty answer tells the
        // dialog that nothing was chosen.
        std::string path = from;
        return ChooseDiscFace(kDiscFaceFiles, path) ? path : std::string();
      },
      JobWindowServices().main.data());
  RunJobDialog(remote);
  // Events run while the dialog is up and the job may be closed meanwhile, so the slot is checked
  // again before the build uses it.
  if (remote.Cancelled() || !Jobs().IsOpen(slot)) return false;

  ServerTicket ticket;
  ticket.Copies = remote.Copies();
  ticket.ImagePath = remote.ImagePath();
  ticket.TicketPath = WithExtension(ticket.ImagePath, ".go");
  BuildImageArguments arguments;
  arguments.mode = BuildServerImage;
  arguments.mediaKind = MediaCd;
  arguments.slot = slot;
  arguments.file = ticket.ImagePath;
  arguments.caption = PlainCaption(kMenuCaption);
  // An answer of 0 ends the submission before any disc face or ticket is written.
  if (RunBuildImage(arguments) == 0) return false;

  if (!remote.DiscFace().empty()) {
    DiscFaceData face;
    if (ReadDiscFaceFile(remote.DiscFace(), face) != DiscFaceRead::Ok) {
      // The image stays in the folder without a ticket: no server takes it.
      Tell(FormatText("Het bestand '%1' is ongeldig of beschadigd.", remote.DiscFace()));
      return false;
    }
    // Set only when a disc face was chosen; otherwise the ticket keeps this field as constructed.
    ticket.DiscFacePath = WithExtension(ticket.ImagePath, ".qzf");
    if (!WriteSubmissionDiscFace(face, ticket)) {
      Tell(kFolderFailure);
      return false;
    }
  }
  if (!WriteServerTicket(ticket)) {
    Tell(kFolderFailure);
    return false;
  }
  return true;
}

}  // namespace velto
