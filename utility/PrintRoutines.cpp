// The printer set-up, which gives the two blocks that describe a printer
// and a device context to draw on, and raw copying of a file to a port.

#include <sys/file.h>

#include <QPrinter>
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "DeviceContexts.h"
#include "DialogSupport.h"
#include "Outputs.h"
#include "PosixFile.h"
#include "PrinterCatalog.h"
#include "PrinterModes.h"
#include "PrinterSetupDialog.h"
#include "QzSub.h"
#include "common/Questions.h"
#include "platform/win/PrinterBlocks.h"
#include "platform/win/RawSpooler.h"

namespace {

using velto::qzsub::Printers;
using namespace velto::win;

constexpr std::int32_t kDone = 1;
constexpr std::int32_t kCancelled = 0;
constexpr std::int32_t kNoPrinter = -1;
constexpr std::int32_t kDialogFailed = -2;
constexpr std::int32_t kNoContext = -3;
constexpr const char* kDriverName = "CUPS";
constexpr std::size_t kDumpBlockBytes = 32000;
constexpr std::int32_t kDumpPauseMs = 100;

// One of the caller's two blocks: what came in and the room its buffer has.
struct Block {
  void* buffer;
  std::int32_t* length;
  std::string data;
  std::size_t room;

  // Copies the incoming bytes, so data stays readable after the caller's buffer is overwritten. A
  // null pointer or a length of 0 or less leaves data empty. The room is the larger of 2048 and
  // the incoming length: 100 bytes in give 2048, 3000 give 3000.
  Block(void* buffer, std::int32_t* length) : buffer(buffer), length(length) {
    const std::int32_t given = length ? *length : 0;
    if (buffer && given > 0) data.assign(static_cast<const char*>(buffer), std::size_t(given));
    room = std::max<std::size_t>(QZSUB_PRINTER_BLOCK_SIZE, data.size());
  }
  bool Fits(const std::string& bytes) const { return bytes.size() <= room; }
  // Does not check the size itself: Fits must have said yes first. When either pointer is null
  // nothing is written, so a length never comes back without its bytes.
  void Give(const std::string& bytes) {
    if (!buffer || !length) return;
    std::memcpy(buffer, bytes.data(), bytes.size());
    *length = static_cast<std::int32_t>(bytes.size());
  }
};

std::string NamesBlockOf(const std::string& printer) {
  return EncodeDeviceNames(
      {kDriverName, printer, printer, printer == Printers().DefaultPrinterName()});
}

// The printer's own settings as a device-mode block.
std::optional<std::string> DefaultModeOf(const std::string& printer) {
  const std::unique_ptr<QPrinter> opened = Printers().OpenPrinter(printer);
  if (!opened) return std::nullopt;
  return EncodeDeviceMode(velto::qzsub::ModeOfPrinter(*opened, printer));
}

// A printer set up by the mode block (when given); null when the printer
// does not exist or the block cannot be read.
std::unique_ptr<QPrinter> SetUpPrinter(const std::string& printer, const std::string& modeBlock) {
  std::unique_ptr<QPrinter> opened = Printers().OpenPrinter(printer);
  // A null printer passes through here as well; without a block the printer keeps its own
  // defaults.
  if (!opened || modeBlock.empty()) return opened;
  const std::optional<DeviceMode> mode = DecodeDeviceMode(modeBlock);
  if (!mode) return nullptr;
  velto::qzsub::ApplyMode(*opened, *mode);
  return opened;
}

bool GiveContext(const std::string& printer, const std::string& modeBlock,
                 std::int32_t* deviceContext) {
  // The printer is opened even when no context is asked for, so a printer that is gone or an
  // unreadable mode block still fails the call.
  std::unique_ptr<QPrinter> opened = SetUpPrinter(printer, modeBlock);
  if (!opened) return false;
  // After release the printer is no longer destroyed on return; it lives on behind the number,
  // until the caller deletes the context.
  if (deviceContext) *deviceContext = velto::qzsub::AddDeviceContext(opened.release());
  return !deviceContext || *deviceContext != 0;
}

std::int32_t SilentSetup(std::int32_t* deviceContext, Block& names, Block& mode) {
  if (names.data.empty()) {
    const std::string printer = Printers().DefaultPrinterName();
    const std::optional<std::string> defaultMode = DefaultModeOf(printer);
    if (printer.empty() || !defaultMode) return kDialogFailed;
    const std::string defaultNames = NamesBlockOf(printer);
    // Both blocks are measured before either is given, so the caller never gets one without the
    // other.
    if (!names.Fits(defaultNames) || !mode.Fits(*defaultMode)) return kDialogFailed;
    names.Give(defaultNames);
    mode.Give(*defaultMode);
    // The defaults also replace the incoming data, so the steps below treat given and default
    // blocks alike. A mode block that came without names is dropped here.
    names.data = defaultNames;
    mode.data = *defaultMode;
  }
  const std::optional<DeviceNames> decoded = DecodeDeviceNames(names.data);
  if (!decoded) return kNoContext;
  return GiveContext(decoded->device, mode.data, deviceContext) ? kDone : kNoContext;
}

bool IsInstalled(const std::vector<std::string>& printers, const std::string& name) {
  return std::find(printers.begin(), printers.end(), name) != printers.end();
}

std::int32_t DialogSetup(std::int32_t owner, std::int32_t* deviceContext, Block& names,
                         Block& mode) {
  const std::vector<std::string> printers = Printers().PrinterNames();
  if (printers.empty()) return kNoPrinter;
  std::optional<DeviceNames> given = DecodeDeviceNames(names.data);
  // Blocks of a printer that is gone make the dialog fail; it opens once
  // more without them.
  if (!given || !IsInstalled(printers, given->device)) {
    given.reset();
    names.data.clear();
    // The mode goes together with the names, as it describes the printer that was not found.
    mode.data.clear();
  }
  std::string current = given ? given->device : Printers().DefaultPrinterName();
  // Covers a system without a default printer; front is valid because an empty list has returned
  // above.
  if (!IsInstalled(printers, current)) current = printers.front();
  const std::optional<DeviceMode> currentMode =
      mode.data.empty() ? std::nullopt : DecodeDeviceMode(mode.data);

  velto::Question question;
  question.kind = velto::QuestionKind::Printer;
  question.title = "Printerinstelling";
  question.text = current;
  std::optional<velto::qzsub::PrinterChoice> shown;
  // The callback fills shown by reference. It stays empty when the dialog is cancelled, when no
  // window can be shown, or when an installed answerer replies without running the callback, so
  // the code below must not assume it is set.
  const velto::Answer answer = velto::Ask(question, [&] {
    if (velto::qzsub::CanShowWindows())
      shown = velto::qzsub::RunPrinterSetupDialog(velto::qzsub::DialogOwner(owner), current,
                                                  currentMode);
    velto::Answer choice = shown ? velto::Answer() : velto::Answer::Cancel();
    if (shown) choice.text = shown->printer;
    return choice;
  });
  if (answer.cancelled) return kCancelled;
  const std::string& chosen = answer.text;
  // The answer can come from somewhere other than the dialog's list, so the name is checked again.
  if (!IsInstalled(printers, chosen)) return kDialogFailed;

  std::optional<std::string> chosenMode;
  // The mode comes from the dialog when it chose this printer, from the caller's own block, byte
  // for byte, when the printer stays the same and that block was readable, and otherwise from the
  // printer's defaults.
  if (shown && shown->printer == chosen)
    chosenMode = EncodeDeviceMode(shown->mode);
  else if (chosen == current && currentMode)
    chosenMode = mode.data;
  else
    chosenMode = DefaultModeOf(chosen);
  const std::string chosenNames = NamesBlockOf(chosen);
  if (!chosenMode || !names.Fits(chosenNames) || !mode.Fits(*chosenMode)) return kDialogFailed;
  // The context is made after the size checks, so a block that does not fit leaves no context
  // behind, and before the blocks are given, so a failure here leaves both blocks as they came.
  if (deviceContext && !GiveContext(chosen, *chosenMode, deviceContext)) return kDialogFailed;
  names.Give(chosenNames);
  mode.Give(*chosenMode);
  return kDone;
}

// Without a "/" the search gives npos, and npos + 1 wraps to 0, so the whole text is the name.
std::string FileNameOf(const std::string& path) { return path.substr(path.find_last_of('/') + 1); }

}  // namespace

int32_t PrinterSetup(int32_t owner, int32_t mode, int32_t* deviceContext, void* deviceNames,
                     int32_t* deviceNamesLength, void* deviceMode, int32_t* deviceModeLength) {
  Block names(deviceNames, deviceNamesLength);
  Block settings(deviceMode, deviceModeLength);
  if (mode == QZSUB_PRINTER_SILENT) return SilentSetup(deviceContext, names, settings);
  return DialogSetup(owner, deviceContext, names, settings);
}

// The port is held for the whole file, and a write that fails anywhere
// fails the copy: a print that lost a block is no print.
int32_t DumpFileToPrinter(const char* path, int32_t port) {
  if (!path || port < 1) return 0;
  velto::qzsub::PosixFile file = velto::qzsub::PosixFile::OpenForReading(path);
  // The lock is not waited for: a file locked elsewhere fails at once. It is released when file
  // closes its descriptor, on whichever path the function returns.
  if (!file.IsOpen() || ::flock(file.Descriptor(), LOCK_EX | LOCK_NB) != 0) return 0;
  const std::unique_ptr<RawPrintJob> job =
      StartRawPrintJob("LPT" + std::to_string(port), FileNameOf(path));
  if (!job) return 0;
  std::vector<char> block(kDumpBlockBytes);
  for (;;) {
    const ssize_t got = velto::qzsub::ReadFully(file.Descriptor(), block.data(), block.size());
    if (got < 0 || (got > 0 && !job->Write(block.data(), static_cast<std::size_t>(got)))) {
      job->Cancel();
      return 0;
    }
    // Events run while the file is still locked, so a second dump of the same file started from
    // one of them gets 0.
    GoEvents(kDumpPauseMs);
    // A block that is not full marks the end: 70000 bytes go as 32000, 32000 and 6000. For 64000
    // bytes a third read gets 0, writes nothing and ends the loop. A negative result has already
    // returned, so the cast cannot wrap.
    if (static_cast<std::size_t>(got) < block.size()) break;
  }
  return job->Finish() ? 1 : 0;
}
