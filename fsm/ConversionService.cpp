/*
 * Answers one conversion request that arrives through a named shared memory block. The
 * command-line argument yields the block name and the entity name; the request image is copied out
 * of the block, converted by a fresh TMachineModel, and the text goes back over the same bytes.
 * The reply word at offset 4 is the hand-over point, so it is stored after the length word and the
 * text. Failures to open the block or read the image leave that word untouched.
 */
#include "fsm/ConversionService.h"

#include <cstdio>
#include <cstring>
#include <exception>
#include <memory>
#include <span>
#include <vector>

#include "fsm/MachineModel.h"
#include "platform/HostServices.h"
#include "platform/SyncObjects.h"
#include "platform/TracedError.h"

namespace gant {

namespace {

// No window in this mode: what would go to a box goes to standard error.
class TServiceHost : public platform::THostServices {
 public:
  // Answers IDOK at once, since nobody is there to press a button and the conversion must not
  // wait.
  int MessageBox(const std::string& text, const std::string& caption, unsigned) override {
    std::fprintf(stderr, "%s: %s\n", caption.c_str(), text.c_str());
    return platform::IDOK;
  }
  void ShowException(const std::string& message) override { std::fprintf(stderr, "%s\n", message.c_str()); }
};

int32_t LoadWord(const void* area, int32_t offset) {
  int32_t value;
  std::memcpy(&value, static_cast<const char*>(area) + offset, sizeof value);
  return value;
}

void StoreWord(void* area, int32_t offset, int32_t value) {
  std::memcpy(static_cast<char*>(area) + offset, &value, sizeof value);
}

// The reply word is the signal the caller polls: one aligned store, after
// everything else.
void PublishReply(void* area, int32_t reply) {
  // Release order makes the text and the zeroed length visible to a poller that loads this word
  // with acquire order before it sees the reply.
  __atomic_store_n(reinterpret_cast<int32_t*>(static_cast<char*>(area) + kAreaReplyOffset), reply, __ATOMIC_RELEASE);
}

}  // namespace

bool ParseVHDLServiceParameter(const std::string& argument, std::string& mappingName, std::string& entityName) {
  mappingName.clear();
  entityName.clear();
  // For "zElKforVHDL:::M1:::ID:::42" the block name becomes "M1:::ID:::42" and the entity name
  // "M1". Both names stay empty on a false answer.
  const size_t marker = argument.find(kServiceMarker);
  if (marker == std::string::npos) return false;
  const std::string mapping = argument.substr(marker + std::strlen(kServiceMarker));
  if (mapping.empty()) return false;
  const size_t id = mapping.find(kIdMarker);
  // An index of 0 means that no machine name stands before the id marker.
  if (id == std::string::npos || id == 0) return false;
  mappingName = mapping;
  entityName = mapping.substr(0, id);
  return true;
}

bool ConversionRequested(int argc, char** argv) {
  if (argc < 2 || !argv[1]) return false;
  std::string mapping, entity;
  return ParseVHDLServiceParameter(argv[1], mapping, entity);
}

int32_t WriteVHDLReply(void* area, int32_t capacity, int32_t reply, const std::string& text) {
  if (reply > 0) {
    // The sum is made in 64 bits so that it cannot overflow. A block of 100 bytes holds at most 92
    // bytes of text after the 8-byte header.
    const int64_t needed = int64_t{kAreaDataOffset} + static_cast<int64_t>(text.size());
    if (text.empty() || text.size() != static_cast<size_t>(reply) || needed > capacity) {
      reply = kReplyNotConverted;
    } else {
      StoreWord(area, kAreaLengthOffset, 0);
      std::memcpy(static_cast<char*>(area) + kAreaDataOffset, text.data(), text.size());
    }
  }
  if (reply <= 0) StoreWord(area, kAreaLengthOffset, 0);
  PublishReply(area, reply);
  return reply;
}

int32_t ServeVHDLConversion(const std::string& mappingName, const std::string& entityName,
                            platform::THostServices& host) {
  std::unique_ptr<platform::TSharedMemory> block;
  try {
    block = platform::TSharedMemory::OpenExisting(mappingName);
  } catch (const std::exception& e) {
    // Nothing to answer into: the caller's time-out (or its watch on this
    // process) ends the wait.
    host.ShowException(platform::WithTrace("TSimMSF.LoadSharedMemoryStream", e.what()));
    return kReplyPending;
  }
  void* area = block->Memory();
  const int32_t capacity = block->Size();
  // Without the full 8-byte header there may be no room even for a reply word, so nothing is
  // written.
  if (capacity < kAreaDataOffset) return kReplyPending;
  const int32_t n = LoadWord(area, kAreaLengthOffset);
  // The request must lie inside the block.
  if (n <= 0 || int64_t{n} + kAreaDataOffset > capacity) return WriteVHDLReply(area, capacity, kReplyUnknown, {});
  const auto* data = static_cast<const uint8_t*>(area) + kAreaDataOffset;
  // A private copy is needed because the answer is written over the same bytes as the request.
  const std::vector<uint8_t> image(data, data + n);

  TMachineModel model;
  std::string text;
  int32_t reply;
  try {
    reply = model.ConvertImageToVHDL(std::span<const uint8_t>(image), entityName, text, host);
  } catch (const std::exception& e) {
    // The image could not be read: no answer, as when the block is missing.
    host.ShowException(platform::WithTrace("TSimMSF.LoadSharedMemoryStream", e.what()));
    return kReplyPending;
  }
  return WriteVHDLReply(area, capacity, reply, text);
}

int RunConversionService(int argc, char** argv) {
  std::string mapping, entity;
  if (argc < 2 || !ParseVHDLServiceParameter(argv[1], mapping, entity)) return 2;
  TServiceHost host;
  const int32_t reply = ServeVHDLConversion(mapping, entity, host);
  // Exit codes: 0 when text was delivered, 1 for a negative or pending reply, 2 above for an
  // unusable argument.
  return reply > 0 ? 0 : 1;
}

}  // namespace gant
