#pragma once
// RAW print jobs: bytes sent to a printer or a port exactly as they are,
// without any driver. A job to a name goes, in this order, to:
//
//  1. the printer sink, when $VELTODVD_PRINTER_SINK_DIR names a folder: the
//     bytes are appended to "<folder>/<name>.prn" (the name with every
//     character other than letters, digits, blank, ".", "_" and "-" made
//     "_", and a trailing ":" of a port name dropped). The folder is made
//     when missing. Tests and machines without printers capture jobs so;
//  2. for a parallel port "LPTn" (n from 1), the device /dev/lp<n-1> when it
//     exists and can be opened for writing;
//  3. a CUPS queue of that name, as one raw document.
//
// A name that reaches none of them has no job. Every write reports whether
// all of its bytes arrived; a job whose write failed cannot be finished.

#include <cstddef>
#include <memory>
#include <string>

namespace velto::win {

constexpr const char* kPrinterSinkFolderVariable = "VELTODVD_PRINTER_SINK_DIR";

class RawPrintJob {
public:
  virtual ~RawPrintJob() = default;
  // False when not all bytes could be sent.
  virtual bool Write(const void* data, std::size_t length) = 0;
  // Completes the job; false when it cannot be completed (a write failed
  // before, or the printer refused the document).
  virtual bool Finish() = 0;
  // Abandons the job; what a printer or sink has received may stay.
  virtual void Cancel() = 0;
};

// A job for the printer or port name, or null when no destination takes it.
// The document name is what a queue shows for the job.
std::unique_ptr<RawPrintJob> StartRawPrintJob(const std::string& printer,
                                              const std::string& documentName);

// The sink file of a printer name; empty when no sink folder is configured.
std::string PrinterSinkPath(const std::string& printer);

}  // namespace velto::win
