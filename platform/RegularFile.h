#pragma once
// Reading a document whole, refusing at once what is no document: a folder,
// a FIFO (whose open would wait for a writer), a device (endless), a file
// larger than its kind ever is.  The refusal says why, for the user.

#include <cstdint>
#include <string>

#include "platform/FileStamp.h"

namespace platform {

// Reads the regular file Path (links followed) into Bytes.  Kind names the
// document for the size message ("a VEX8 source file"); Limit is the most
// bytes such a file holds, also for a file that grows while it is read.
// On failure Reason says why ("it is a folder", "it is a FIFO, not a regular
// file", "it is a device, not a regular file", "it is too large (N bytes;
// <Kind> holds at most M bytes)", or the system's text, "Permission
// denied"...) and Bytes is empty.  Stamp, when given, is the file as it was
// opened.
bool ReadRegularFile(const std::string& path, uintmax_t limit, const std::string& kind, std::string& bytes,
                     std::string& reason, TFileStamp* stamp = nullptr);

// The same checks without reading: true when Path is a regular file of at
// most Limit bytes that this user may open for reading.
bool CheckRegularFile(const std::string& path, uintmax_t limit, const std::string& kind, std::string& reason,
                      TFileStamp* stamp = nullptr);

}  // namespace platform
