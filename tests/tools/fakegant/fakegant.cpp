// fakegant: answers an export's state-machine exchange the way a test asks,
// so the export's side can be tried on every reply.
//   fakegant zElKforVHDL:::<block name>
// FAKEGANT_ANSWER: "text" (default: the file FAKEGANT_TEXT, or a small
// entity named after the machine), a reply code such as "-1", "never" (waits
// until it is ended), "exit" (ends without answering), "oversize" (claims
// one byte more than the block holds).  FAKEGANT_LOG, when set, receives
// one line per argument and a line with the request's length.

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "fsm/ConversionService.h"
#include "platform/SyncObjects.h"

int main(int argc, char** argv) {
  const char* answerVar = std::getenv("FAKEGANT_ANSWER");
  const std::string answer = answerVar && *answerVar ? answerVar : "text";
  std::unique_ptr<std::ofstream> log;
  if (const char* path = std::getenv("FAKEGANT_LOG"); path && *path) {
    log = std::make_unique<std::ofstream>(path, std::ios::app);
    for (int i = 1; i < argc; ++i) *log << "arg " << argv[i] << "\n";
    log->flush();
  }
  std::string mapping, entity;
  if (argc < 2 || !gant::ParseVHDLServiceParameter(argv[1], mapping, entity)) return 2;
  if (answer == "exit") return 0;
  if (answer == "never") {
    for (int i = 0; i < 600; ++i) sleep(1);
    return 0;
  }
  std::unique_ptr<platform::TSharedMemory> block;
  try {
    block = platform::TSharedMemory::OpenExisting(mapping);
  } catch (const std::exception&) {
    return 3;
  }
  void* area = block->Memory();
  int32_t n = 0;
  std::memcpy(&n, area, sizeof n);
  // Written out before the reply: the caller may read the log as soon as
  // it has its answer, before this process ends.
  if (log) *log << "request " << n << " of " << block->Size() << "\n" << std::flush;
  if (answer == "text") {
    const std::string& e = entity;
    std::string text = "LIBRARY ieee;\r\nUSE ieee.std_logic_1164.ALL;\r\n\r\nENTITY " + e +
                       " IS\r\n  PORT( Ck, Reset: IN std_logic;\r\n        I0: IN std_logic;\r\n"
                       "        O0: OUT std_logic );\r\nEND " +
                       e + ";\r\n\r\nARCHITECTURE behavioural OF " + e +
                       " IS\r\nBEGIN\r\n  O0 <= I0;\r\n"
                       "END behavioural;\r\n";
    if (const char* file = std::getenv("FAKEGANT_TEXT"); file && *file) {
      std::ifstream in(file, std::ios::binary);
      text.assign(std::istreambuf_iterator<char>(in), {});
    }
    return gant::WriteVHDLReply(area, block->Size(), static_cast<int32_t>(text.size()), text) > 0 ? 0 : 1;
  }
  int32_t reply = answer == "oversize" ? block->Size() - gant::kAreaDataOffset + 1 : std::atoi(answer.c_str());
  __atomic_store_n(reinterpret_cast<int32_t*>(static_cast<char*>(area) + gant::kAreaReplyOffset), reply,
                   __ATOMIC_RELEASE);
  return 0;
}
