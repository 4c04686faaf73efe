#pragma once
// The byte forms the MPEG analysis and the Video CD track files share: the
// two forms a source may take (a plain MPEG-1 program stream, or a RIFF-CDXA
// file of raw sectors as the system presents a Video CD track), the pack and
// sequence headers of MPEG-1, and the sizes of the sectors involved.

#include <cstddef>
#include <cstdint>

namespace velto::qzsub {

// A Video CD sector as the recorder takes it: subheader and 2328 bytes.
constexpr std::size_t kVcdSectorBytes = 2336;
// A raw CD sector: 12 sync and 4 header bytes before the 2336.
constexpr std::size_t kRawSectorBytes = 2352;
constexpr std::size_t kRawSectorHeaderBytes = kRawSectorBytes - kVcdSectorBytes;
// The MPEG data a form 2 sector carries.
constexpr std::size_t kMpegPieceBytes = 2324;
constexpr std::size_t kRiffHeaderBytes = 44;
// Empty sectors around the data of a track file.
constexpr std::int32_t kLeadInSectors = 30;
constexpr std::int32_t kLeadOutSectors = 55;
// A pack header from its start code to the last byte of its clock.
constexpr std::size_t kPackHeaderBytes = 9;
// A sequence header from its start code to the byte that ends its bit rate.
constexpr std::size_t kSequenceHeaderBytes = 11;

enum class SourceForm { kNone, kPlainStream, kRiffCdxa };

// "RIFF" at byte 0 and "CDXA" at byte 8.
bool IsRiffCdxa(const std::uint8_t* bytes, std::size_t length);
// 00 00 01 BA: the start of a program stream's pack.
bool StartsWithPackCode(const std::uint8_t* bytes, std::size_t length);
// The form of a source from its first bytes.
SourceForm FormOf(const std::uint8_t* bytes, std::size_t length);

// A whole MPEG-1 pack header at bytes: its start code, a marker nibble of
// 0010 or 0011, and all five clock bytes within length.
bool IsPackHeader(const std::uint8_t* bytes, std::size_t length);
// The low 32 bits of the pack's system clock reference.
std::uint32_t PackClock(const std::uint8_t* bytes);
// 00 00 01 B3.
bool IsSequenceCode(const std::uint8_t* bytes, std::size_t length);

// The first pack header within the bytes; its offset, or -1.
std::ptrdiff_t FindPackHeader(const std::uint8_t* bytes, std::size_t length);

}  // namespace velto::qzsub
