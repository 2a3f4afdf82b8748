#pragma once
// GANT's headless conversion service: ZELK starts gant in this mode to turn
// a state-machine image into VHDL text. It runs without settings or windows.
//
// The exchange: ZELK makes a named shared block (platform::TSharedMemory)
// and starts gant with one argument, kServiceMarker + the block's name.  The
// name is the machine's name, kIdMarker, then digits.  Block layout (32-bit
// little-endian words): offset 0 the request length n, offset 4 the reply
// word, offset 8 the .fsm image (n bytes), overwritten by the VHDL text of
// the answer.  The reply word is written last: a positive byte count of the
// text, or a negative code (kReply...).  The service takes the block's real
// size as its capacity, so the caller sizes the block for the answer.

#include <cstdint>
#include <string>

namespace platform {
class THostServices;
}

namespace gant {

inline constexpr const char* kServiceMarker = "zElKforVHDL:::";
inline constexpr const char* kIdMarker = ":::ID:::";

// Offsets in the block.
inline constexpr int32_t kAreaLengthOffset = 0;
inline constexpr int32_t kAreaReplyOffset = 4;
inline constexpr int32_t kAreaDataOffset = 8;

// Reply words.
inline constexpr int32_t kReplyPending = 0;
inline constexpr int32_t kReplyChartWrong = -1;
inline constexpr int32_t kReplyStateCodes = -2;
inline constexpr int32_t kReplyNotConverted = -3;
inline constexpr int32_t kReplyNoBuffer = -4;
inline constexpr int32_t kReplyUnknown = -5;

// True when the command line asks for the conversion service.
bool ConversionRequested(int argc, char** argv);

// Runs the service and answers ZELK; the result is the process exit code.
int RunConversionService(int argc, char** argv);

// Reads one argument: true when it is the marker followed by a block name
// holding kIdMarker after a non-empty machine name; fills both names.
bool ParseVHDLServiceParameter(const std::string& argument, std::string& mappingName, std::string& entityName);

// Converts the request in the named block and writes the answer.  Returns
// the reply word written, or kReplyPending when nothing could be written
// (no such block, or it failed while the image was read).
int32_t ServeVHDLConversion(const std::string& mappingName, const std::string& entityName,
                            platform::THostServices& host);

// The answer written into a block of Capacity bytes (the whole block): the
// reply word for Text (its length when it fits, else kReplyNotConverted).
// Word 0 becomes 0 and the reply word is stored last.
int32_t WriteVHDLReply(void* area, int32_t capacity, int32_t reply, const std::string& text);

}  // namespace gant
