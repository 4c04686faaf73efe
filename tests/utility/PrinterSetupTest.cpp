/*
 * Runs the printer setup call against two invented printers that print to PDF, so that neither
 * installed printers nor a real dialog matter. The fixture swaps the catalog in before a test and
 * out after it. Call holds the caller's buffers, which carry encoded blocks in both directions:
 * names says which printer, mode how it is set up. A test fills them, runs the setup silently or
 * with scripted dialog answers, then decodes the results. A context that comes back refers to a
 * QPrinter and is deleted by the test.
 */
#include <gtest/gtest.h>

#include <QPrinter>
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "ScriptedAnswers.h"
#include "TempFolder.h"
#include "TestApplication.h"
#include "platform/win/PrinterBlocks.h"
#include "utility/DeviceContexts.h"
#include "utility/PrinterCatalog.h"
#include "utility/PrinterModes.h"
#include "utility/QzSub.h"

namespace velto::qzsub {
namespace {

using velto::testing::ScriptedAnswers;
using namespace velto::win;

// Printers that print into PDF files of the test's folder.
class TestPrinters : public PrinterCatalog {
public:
  explicit TestPrinters(std::string folder) : folder_(std::move(folder)) {}
  std::vector<std::string> PrinterNames() const override { return names; }
  std::string DefaultPrinterName() const override { return defaultName; }
  std::unique_ptr<QPrinter> OpenPrinter(const std::string& name) const override {
    // A name outside the list opens nothing, which is how a removed printer looks to the setup.
    if (std::find(names.begin(), names.end(), name) == names.end()) return nullptr;
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    printer->setOutputFormat(QPrinter::PdfFormat);
    printer->setOutputFileName(QString::fromStdString(folder_ + "/" + name + ".pdf"));
    // Different paper lets a test tell from the mode which printer was opened: A5 for Etiketten,
    // A4 for the others.
    printer->setPageSize(QPageSize(name == "Etiketten" ? QPageSize::A5 : QPageSize::A4));
    return printer;
  }
  std::vector<std::string> names = {"Kantoor", "Etiketten"};
  std::string defaultName = "Kantoor";

private:
  std::string folder_;
};

// The caller's side: two block buffers of the main program's size and a context.
struct Call {
  explicit Call(const std::string& namesIn = {}, const std::string& modeIn = {}) {
    // The member initialisers have already sized both buffers, so the copy has room as long as a
    // block is at most QZSUB_PRINTER_BLOCK_SIZE bytes. An empty argument leaves its length at 0,
    // the sign for no block.
    std::memcpy(names.data(), namesIn.data(), namesIn.size());
    std::memcpy(mode.data(), modeIn.data(), modeIn.size());
    namesLength = static_cast<std::int32_t>(namesIn.size());
    modeLength = static_cast<std::int32_t>(modeIn.size());
  }
  // When no context is wanted a null pointer goes in, the context member stays 0 and there is
  // nothing to delete.
  std::int32_t Run(std::int32_t setupMode, bool wantContext = true) {
    return PrinterSetup(0, setupMode, wantContext ? &context : nullptr, names.data(), &namesLength,
                        mode.data(), &modeLength);
  }
  // Only the first namesLength bytes are decoded, since the buffer is larger than the block. A
  // block that fails to decode is reported, and an empty value lets the test go on.
  DeviceNames Names() const {
    const auto decoded =
        DecodeDeviceNames(std::string_view(names.data(), std::size_t(namesLength)));
    EXPECT_TRUE(decoded);
    return decoded.value_or(DeviceNames());
  }
  DeviceMode Mode() const {
    const auto decoded = DecodeDeviceMode(std::string_view(mode.data(), std::size_t(modeLength)));
    EXPECT_TRUE(decoded);
    return decoded.value_or(DeviceMode());
  }
  std::vector<char> names = std::vector<char>(QZSUB_PRINTER_BLOCK_SIZE);
  std::vector<char> mode = std::vector<char>(QZSUB_PRINTER_BLOCK_SIZE);
  std::int32_t namesLength = 0;
  std::int32_t modeLength = 0;
  std::int32_t context = 0;
};

Answer Printer(const std::string& name) {
  Answer answer;
  answer.text = name;
  return answer;
}

class PrinterSetupTest : public ::testing::Test {
protected:
  static void SetUpTestSuite() { velto::testing::EnsureApplication(); }
  void SetUp() override { SetPrinterCatalogForTesting(&printers); }
  // printers dies with the fixture, so the global pointer to it must be dropped first.
  void TearDown() override { SetPrinterCatalogForTesting(nullptr); }

  static std::string NamesOf(const std::string& printer) {
    return EncodeDeviceNames({"CUPS", printer, printer, false});
  }
  // Differs from both test printers in paper and orientation, so settings taken from this block
  // are recognisable. The driver's bytes would be lost if the block were rebuilt rather than kept.
  static std::string LandscapeLetter(const std::string& printer) {
    DeviceMode mode;
    mode.deviceName = printer;
    mode.fields = kModeOrientation | kModePaperSize | kModeCopies;
    mode.orientation = kOrientationLandscape;
    mode.paperSize = 1;  // Letter
    mode.copies = 3;
    mode.driverExtra = "driver's own";
    return EncodeDeviceMode(mode);
  }

  // Declared before printers, whose initialiser reads the folder's path.
  velto::testing::TempFolder folder;
  TestPrinters printers{folder.Path()};
};

TEST_F(PrinterSetupTest, SilentWithoutBlocksTakesTheDefaultPrinter) {
  Call call;
  ASSERT_EQ(call.Run(QZSUB_PRINTER_SILENT), 1);
  EXPECT_EQ(call.Names().device, "Kantoor");
  EXPECT_TRUE(call.Names().isDefault);
  EXPECT_EQ(call.Mode().deviceName, "Kantoor");
  EXPECT_EQ(call.Mode().paperSize, 9);  // A4
  QPrinter* printer = DeviceContextPrinter(call.context);
  ASSERT_NE(printer, nullptr);
  EXPECT_EQ(printer->pageLayout().pageSize().id(), QPageSize::A4);
  EXPECT_TRUE(DeleteDeviceContext(call.context));
  // The first delete ended the context, so the number no longer refers to anything.
  EXPECT_FALSE(DeleteDeviceContext(call.context));
}

TEST_F(PrinterSetupTest, SilentSetsTheNamedPrinterUpByItsMode) {
  Call call(NamesOf("Etiketten"), LandscapeLetter("Etiketten"));
  const std::int32_t namesLength = call.namesLength;
  ASSERT_EQ(call.Run(QZSUB_PRINTER_SILENT), 1);
  EXPECT_EQ(call.namesLength, namesLength);
  QPrinter* printer = DeviceContextPrinter(call.context);
  ASSERT_NE(printer, nullptr);
  EXPECT_EQ(printer->pageLayout().pageSize().id(), QPageSize::Letter);
  EXPECT_EQ(printer->pageLayout().orientation(), QPageLayout::Landscape);
  EXPECT_EQ(printer->copyCount(), 3);
  DeleteDeviceContext(call.context);
}

TEST_F(PrinterSetupTest, SilentFailures) {
  Call removed(NamesOf("Verwijderd"));
  // Here -3 means a block that cannot be used, be it for an unknown printer or a mode too damaged
  // to decode; the -2 below comes from having no default printer to fall back on.
  EXPECT_EQ(removed.Run(QZSUB_PRINTER_SILENT), -3);
  EXPECT_EQ(removed.context, 0);
  Call damagedMode(NamesOf("Kantoor"), "short");
  EXPECT_EQ(damagedMode.Run(QZSUB_PRINTER_SILENT), -3);
  printers.defaultName.clear();
  Call noDefault;
  EXPECT_EQ(noDefault.Run(QZSUB_PRINTER_SILENT), -2);
  EXPECT_EQ(noDefault.namesLength, 0);
}

TEST_F(PrinterSetupTest, TheDialogGivesTheChosenPrintersBlocks) {
  ScriptedAnswers answers;
  answers.Expect(QuestionKind::Printer, "Kantoor", Printer("Etiketten"));
  Call call;
  ASSERT_EQ(call.Run(QZSUB_PRINTER_INFORMATION), 1);
  EXPECT_EQ(call.Names().device, "Etiketten");
  EXPECT_FALSE(call.Names().isDefault);
  EXPECT_EQ(call.Mode().deviceName, "Etiketten");
  // The mode is made from the chosen printer; the default's would give 9.
  EXPECT_EQ(call.Mode().paperSize, 11);  // A5
  ASSERT_NE(DeviceContextPrinter(call.context), nullptr);
  DeleteDeviceContext(call.context);
}

TEST_F(PrinterSetupTest, KeepingThePrinterKeepsItsSettings) {
  ScriptedAnswers answers;
  answers.Expect(QuestionKind::Printer, "Etiketten", Printer("Etiketten"));
  const std::string mode = LandscapeLetter("Etiketten");
  Call call(NamesOf("Etiketten"), mode);
  ASSERT_EQ(call.Run(QZSUB_PRINTER_INFORMATION, false), 1);
  EXPECT_EQ(std::string(call.mode.data(), std::size_t(call.modeLength)), mode);
  EXPECT_EQ(call.context, 0);
}

// The blocks of a printer that is gone make the first dialog fail; the
// dialog opens again without them.
TEST_F(PrinterSetupTest, ARemovedPrinterIsChosenAfreshWithoutItsBlocks) {
  ScriptedAnswers answers;
  answers.Expect(QuestionKind::Printer, "Kantoor", Printer("Kantoor"));
  Call call(NamesOf("Verwijderd"), LandscapeLetter("Verwijderd"));
  ASSERT_EQ(call.Run(QZSUB_PRINTER_INFORMATION, false), 1);
  // The failed first attempt puts no question, so one scripted answer is enough.
  EXPECT_EQ(answers.Asked(), 1);
  EXPECT_EQ(call.Names().device, "Kantoor");
  EXPECT_EQ(call.Mode().orientation, kOrientationPortrait);
}

TEST_F(PrinterSetupTest, CancelNoPrintersAndFailures) {
  ScriptedAnswers answers;
  // Answers are used in this order: the first run is cancelled and gives 0, the second picks a
  // printer outside the list. Neither may touch the caller's names block.
  answers.ExpectCancel(QuestionKind::Printer).Expect(QuestionKind::Printer, "", Printer("Elders"));
  const std::string names = NamesOf("Etiketten");
  Call call(names);
  EXPECT_EQ(call.Run(QZSUB_PRINTER_INFORMATION), 0);
  EXPECT_EQ(call.Run(QZSUB_PRINTER_INFORMATION), -2);  // a printer the system does not have
  EXPECT_EQ(std::string(call.names.data(), std::size_t(call.namesLength)), names);
  EXPECT_EQ(call.context, 0);
  printers.names.clear();
  EXPECT_EQ(call.Run(2), -1);  // asks nothing
}

TEST_F(PrinterSetupTest, BlocksThatWouldNotFitTheCallersBufferAreNotGiven) {
  // The name alone is as long as the buffer, so a block around it is too long. The length stays 0
  // and no part of a block is announced.
  const std::string longName(QZSUB_PRINTER_BLOCK_SIZE, 'p');
  printers.names = {longName};
  printers.defaultName = longName;
  Call call;
  EXPECT_EQ(call.Run(QZSUB_PRINTER_SILENT), -2);
  EXPECT_EQ(call.namesLength, 0);
}

// The settings pass through ModeOfPrinter, the encoded bytes and ApplyMode. PDF output needs no
// installed printer.
TEST(PrinterModesTest, AModeCarriesAPrintersSettingsToAnother) {
  velto::testing::EnsureApplication();
  QPrinter first(QPrinter::HighResolution);
  first.setOutputFormat(QPrinter::PdfFormat);
  first.setPageSize(QPageSize(QPageSize::Legal));
  first.setPageOrientation(QPageLayout::Landscape);
  first.setCopyCount(2);
  first.setColorMode(QPrinter::GrayScale);
  const DeviceMode mode = ModeOfPrinter(first, "Kantoor");
  const auto decoded = DecodeDeviceMode(EncodeDeviceMode(mode));
  ASSERT_TRUE(decoded);
  QPrinter second(QPrinter::HighResolution);
  second.setOutputFormat(QPrinter::PdfFormat);
  ApplyMode(second, *decoded);
  EXPECT_EQ(second.pageLayout().pageSize().id(), QPageSize::Legal);
  EXPECT_EQ(second.pageLayout().orientation(), QPageLayout::Landscape);
  EXPECT_EQ(second.copyCount(), 2);
  EXPECT_EQ(second.colorMode(), QPrinter::GrayScale);
  EXPECT_EQ(decoded->formName, "Legal");
}

}  // namespace
}  // namespace velto::qzsub
