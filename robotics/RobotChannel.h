#pragma once
// The way to a robot: it is installed as a local printer whose driver
// belongs to the robot. Commands go out as RAW documents, the status comes
// back as the printer-data value "CALVORA", and the printer list tells the
// port, driver and device mode of each printer. One backend serves the
// modules here (the spooler of platform/win); tests put a fake in its place.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace velto::robo {

// A local printer as the level-2 printer information gives it.
struct LocalPrinter {
  std::string name;
  std::string port;
  std::string driver;
  std::string deviceMode;  // public part followed by the driver's private part
};

class RawDocument {
public:
  virtual ~RawDocument() = default;
  // False when not all bytes were written.
  virtual bool Write(const void* data, std::size_t length) = 0;
  // Ends the page and the document; false when that failed.
  virtual bool End() = 0;
};

class RobotChannel {
public:
  virtual ~RobotChannel() = default;
  // A RAW document with one page, or null when the printer cannot be opened
  // or the document cannot be started.
  virtual std::unique_ptr<RawDocument> StartDocument(const std::string& printer,
                                                     const std::string& documentName) = 0;
  // One look at a printer-data value through one handle with full access:
  // the value is first set to one byte 0x00 (which asks the driver for a
  // fresh answer), then read into buffer; *length is the value's size.
  // The step that failed tells which of the three did, with the system error.
  enum class Step { Done, Open, Set, Get };
  virtual Step PrimeAndRead(const std::string& printer, const std::string& value, void* buffer,
                            std::size_t size, std::size_t* length, unsigned long* error) = 0;
  virtual std::vector<LocalPrinter> LocalPrinters() = 0;
  // The printer-driver directory of the local machine; empty when unknown.
  virtual std::string DriverDirectory() = 0;
};

// The channel in use: the spooler's, unless a test installed its own.
RobotChannel& Channel();
void SetChannelForTesting(RobotChannel* channel);

}  // namespace velto::robo
