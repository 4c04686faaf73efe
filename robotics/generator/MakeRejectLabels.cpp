// Builds the reject labels the robotics modules carry: for each unit kind a
// black and a colour print image of a struck-through ring, in the print-image
// format of that kind, written as a C++ source of byte arrays.
//
// Usage: MakeRejectLabels OUTPUT.cpp

#include <QBuffer>
#include <QImage>
#include <QPainter>

#include <cstdio>
#include <fstream>
#include <string>

#include "common/RobotPrintImage.h"

namespace {

using velto::robot::PrintInk;
using velto::robot::PrnFormat;

// The ink a reject mark takes: a little of the cartridge it prints with.
constexpr std::uint32_t kColourMarkInk = 2000;
constexpr std::uint32_t kBlackMarkInk = 3000;
constexpr int kSide = 240;

std::string Picture(bool colour) {
  QImage image(kSide, kSide, QImage::Format_RGB32);
  image.fill(Qt::white);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(QPen(colour ? QColor(200, 0, 0) : QColor(Qt::black), 18));
  painter.drawEllipse(QRect(20, 20, kSide - 40, kSide - 40));
  painter.drawLine(60, 60, kSide - 60, kSide - 60);
  painter.drawLine(kSide - 60, 60, 60, kSide - 60);
  painter.end();
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return velto::robot::WithPictureText(bytes.toStdString(), "REJECT");
}

std::string Image(PrnFormat format, bool colour) {
  PrintInk ink;
  ink.cartridge = colour ? 1 : 2;
  if (colour)
    ink.use = {kColourMarkInk, kColourMarkInk, kColourMarkInk, 0};
  else
    ink.use = {0, 0, 0, kBlackMarkInk};
  if (format != PrnFormat::kTwoRecorder) {
    ink.colourCapacity = 400000000;
    ink.blackCapacity = 310000000;
  }
  return velto::robot::WritePrintImage(format, ink, Picture(colour));
}

void WriteArray(std::ofstream& out, const char* name, const std::string& bytes) {
  out << "extern const unsigned char " << name << "[] = {";
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (i % 20 == 0) out << "\n ";
    out << " " << static_cast<unsigned>(static_cast<unsigned char>(bytes[i])) << ",";
  }
  out << "\n};\nextern const std::size_t " << name << "Size = " << bytes.size() << ";\n\n";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: MakeRejectLabels OUTPUT.cpp\n");
    return 2;
  }
  std::ofstream out(argv[1], std::ios::binary);
  out << "// Made by MakeRejectLabels when the modules are built; do not edit.\n"
         "#include <cstddef>\n\nnamespace velto::robo::reject {\n\n";
  WriteArray(out, "kPlusBlack", Image(PrnFormat::kTwoRecorder, false));
  WriteArray(out, "kPlusColour", Image(PrnFormat::kTwoRecorder, true));
  WriteArray(out, "kDuoBlack", Image(PrnFormat::kDuo, false));
  WriteArray(out, "kDuoColour", Image(PrnFormat::kDuo, true));
  WriteArray(out, "kPlainBlack", Image(PrnFormat::kDuoShort, false));
  WriteArray(out, "kPlainColour", Image(PrnFormat::kDuoShort, true));
  out << "}  // namespace velto::robo::reject\n";
  return out.good() ? 0 : 1;
}
