#pragma once
// The .vx8 file: the program's source lines, optionally preceded by the
// I/O-setting block that records the addresses of the eight ports (ten lines:
// a marker line after an optional 1Fh character, "OD n" .. "IA n", and a
// closing marker line).  Files are written in Windows-1252 with CR LF; a
// file that starts with a UTF-8 or UTF-16 byte-order mark is read in that
// encoding.  Source lines are UTF-8 inside the program.

#include <array>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "micro/Vex8Cpu.h"
#include "platform/FileStamp.h"

namespace vex8 {

inline constexpr std::string_view kIOSettingMarker = "********** I/O Setting **********";
inline constexpr size_t kIOSettingLines = 10;
inline constexpr const char* kSourceFileFilter = "VEX8 Micro-Computer Emulator File (*.vx8);;All Files (*)";

// A block that starts like one but is short or holds a bad value.
class EIOSettingError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The file's bytes as UTF-8 text, and the text split into lines (CR LF, LF
// or CR; a break at the very end opens no new line).
std::string DecodeSourceBytes(const std::string& bytes);
std::vector<std::string> SplitSourceLines(const std::string& text);
// The largest source file read: far above any program the 32 KB ROM holds,
// small enough for the editor to show at once.
inline constexpr uintmax_t kMaxSourceFileBytes = 4u * 1024u * 1024u;
// The lines of the file at Path; false, with the reason in Error, when it
// cannot be read or is larger than kMaxSourceFileBytes.  Stamp, when given,
// is the file as it was read.
bool ReadSourceFile(const std::string& path, std::vector<std::string>& lines, std::string* error = nullptr,
                    platform::TFileStamp* stamp = nullptr);
// Writes the lines in Windows-1252, each followed by CR LF, into a new file
// beside Path that then replaces it (platform::ReplaceFileAtomically); false,
// with the old file untouched and the reason in Error, when the file cannot
// be written (a read-only file is refused).
bool WriteSourceFile(const std::string& path, const std::vector<std::string>& lines, std::string* error = nullptr);

// True when the first line is the block's marker (case ignored, the 1Fh
// character dropped).
bool StartsWithIOSettingBlock(const std::vector<std::string>& lines, std::string_view marker = kIOSettingMarker);

// Inserts the ten lines of the block with these port addresses at the top.
void WriteIOSettingBlock(const TVEX8Ports& ports, std::vector<std::string>& lines);
void WriteIOSettingBlock(const TVEX8Cpu& cpu, std::vector<std::string>& lines);

// Reads and removes the block at the top of Lines into Ports' addresses;
// false, with nothing changed, when there is no block.  A block with fewer
// than ten lines, a value that is not a whole number or an address outside
// 0..255 raises EIOSettingError and leaves Lines and Ports as they were.
bool ReadIOSettingBlock(std::string_view marker, std::vector<std::string>& lines, TVEX8Ports& ports);
// The same applied to the processor: the block's addresses, or the default
// ones when there is no block.
bool ReadIOSettingBlock(std::string_view marker, std::vector<std::string>& lines, TVEX8Cpu& cpu);

}  // namespace vex8
