#pragma once
// A printer channel with made-up printers and robots: each robot answers
// its status block, and its extended block while the extended read is
// switched on by its frame, as the robots' driver does.

#include <map>
#include <string>
#include <vector>

#include "report/PrinterChannel.h"

namespace velto::testing {

class FakePrinters : public report::PrinterChannel {
public:
  struct Robot {
    std::string status;    // empty: the robot does not answer
    std::string extended;  // empty: no extended block
    std::string deviceMode;
    bool extendedOn = false;
  };

  std::optional<std::vector<report::LocalPrinter>> LocalPrinters() override {
    if (!listed) return std::nullopt;
    return printers;
  }
  std::optional<std::string> ReadStatusValue(const std::string& printer,
                                             std::size_t bufferSize) override {
    ++statusReads;
    auto found = robots.find(printer);
    if (found == robots.end()) return std::nullopt;
    const Robot& robot = found->second;
    const std::string& value = robot.extendedOn ? robot.extended : robot.status;
    if (value.empty() || value.size() > bufferSize) return std::nullopt;
    return value;
  }
  bool SendRawDocument(const std::string& printer, const std::string& documentName,
                       const std::string& bytes) override {
    documents.push_back({printer, documentName, bytes});
    auto found = robots.find(printer);
    if (found == robots.end()) return false;
    if (bytes.size() == 8 && bytes[2] == 0x12) found->second.extendedOn = true;
    if (bytes.size() == 8 && bytes[2] == 0x10) found->second.extendedOn = false;
    return true;
  }
  std::optional<std::string> DeviceMode(const std::string& printer) override {
    auto found = robots.find(printer);
    if (found == robots.end() || found->second.deviceMode.empty()) return std::nullopt;
    return found->second.deviceMode;
  }
  std::string DriverFolder() override { return driverFolder; }
  void Pause(int milliseconds) override { pausedMs += milliseconds; }

  void Add(const std::string& name, const std::string& port, const std::string& driver) {
    printers.push_back({name, port, driver});
  }

  struct Document {
    std::string printer;
    std::string name;
    std::string bytes;
  };

  bool listed = true;
  std::vector<report::LocalPrinter> printers;
  std::map<std::string, Robot> robots;
  std::vector<Document> documents;
  std::string driverFolder = "/drivers";
  int statusReads = 0;
  int pausedMs = 0;
};

// Seals a status block: the count of summed bytes in byte 1, start and end
// marks, the sum before the end mark.
inline std::string SealedStatus(std::string block) {
  block[0] = 0x01;
  block[block.size() - 1] = 0x04;
  block[1] = static_cast<char>(block.size() - 2);
  unsigned sum = 0;
  for (std::size_t i = 1; i < block.size() - 2; ++i) sum += static_cast<unsigned char>(block[i]);
  block[block.size() - 2] = static_cast<char>(sum & 0xFF);
  return block;
}

inline void PutText(std::string& block, std::size_t at, const std::string& text) {
  block.replace(at, text.size(), text);
}

inline void PutBigEndian(std::string& block, std::size_t at, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) block[at + i] = static_cast<char>(value >> (24 - 8 * i));
}

// An extended block with the unit's identity: date at 6, serial at 17, the
// identity's sum (bytes 5..38) at 39, and the whole block sealed.
inline std::string ExtendedBlock(const std::string& serial, const std::string& date,
                                 bool goodIdentity = true) {
  std::string block(271, '\0');
  PutText(block, 6, date);
  PutText(block, 17, serial);
  unsigned identity = 0;
  for (std::size_t i = 5; i <= 38; ++i) identity += static_cast<unsigned char>(block[i]);
  block[39] = static_cast<char>((identity + (goodIdentity ? 0 : 1)) & 0xFF);
  block[0] = 1;
  block[270] = 4;
  block[1] = 1;  // length 269: bytes 1..268 are summed
  block[2] = 13;
  unsigned sum = 0;
  for (std::size_t i = 1; i <= 268; ++i) sum += static_cast<unsigned char>(block[i]);
  block[269] = static_cast<char>(sum & 0xFF);
  return block;
}

}  // namespace velto::testing
