/*
 * Sends one state-machine image at a time to a separate converter process and turns its reply into
 * a file tab. PutFSMStreamToArea checks the machine, fills a shared block and starts the process;
 * GetVHDLStreamFromArea then looks at the block's reply word on later timer steps until it is
 * non-zero, the process has gone or the time is up. Failures record a reply code through
 * AbortWith, and the base class's next step runs AbortConversion, which does the clean-up. The
 * block, its name and the child's process id are shared by these methods and belong to one
 * exchange.
 */
#include "circuit/vhdl/VHDLExchange.h"

#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

#include "circuit/values/TraceSites.h"
#include "platform/Cp1252.h"
#include "fsm/ConversionService.h"
#include "fsm/VHDLGenerator.h"
#include "platform/SyncObjects.h"
#include "platform/TracedError.h"

extern char** environ;

namespace zelk {

// The designer's reply codes are the numbers of the reply word it writes.
static_assert(ConversionReplyCode(TConversionReply::NoAnswer) == gant::kReplyPending);
static_assert(ConversionReplyCode(TConversionReply::ChartWrong) == gant::kReplyChartWrong);
static_assert(ConversionReplyCode(TConversionReply::StateCodes) == gant::kReplyStateCodes);
static_assert(ConversionReplyCode(TConversionReply::NotConverted) == gant::kReplyNotConverted);
static_assert(ConversionReplyCode(TConversionReply::NoBuffer) == gant::kReplyNoBuffer);
static_assert(ConversionReplyCode(TConversionReply::Unknown) == gant::kReplyUnknown);

namespace {

std::string Quoted(const std::string& s) { return "\"" + s + "\""; }

// The regular-file test matters because a directory can also pass the X_OK check.
bool IsExecutableFile(const std::string& path) {
  struct stat st;
  return !path.empty() && stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(path.c_str(), X_OK) == 0;
}

// The offset counts bytes, not words.
int32_t* Word(void* area, int32_t offset) { return reinterpret_cast<int32_t*>(static_cast<char*>(area) + offset); }

// Converters that answered and are ending on their own: collected later.
std::vector<pid_t>& Lingering() {
  // One list serves the exports of the whole program, so a converter released by one export can be
  // collected by another. No lock guards it, so exports must stay on one thread.
  static std::vector<pid_t> pids;
  return pids;
}

// Without wait this is one quick look at each process. With wait, each gets up to 100 looks 10 ms
// apart, about one second, and is then killed and collected with a blocking waitpid.
void CollectLingering(bool wait) {
  auto& pids = Lingering();
  for (auto it = pids.begin(); it != pids.end();) {
    int status = 0;
    pid_t r = waitpid(*it, &status, WNOHANG);
    for (int i = 0; wait && r == 0 && i < 100; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
      r = waitpid(*it, &status, WNOHANG);
    }
    if (r == 0 && wait) {
      kill(*it, SIGKILL);
      r = waitpid(*it, &status, 0);
    }
    // A result of -1 also drops the entry: there is no such child left to wait for.
    if (r != 0)
      it = pids.erase(it);
    else
      ++it;
  }
}

}  // namespace

TVHDLExchangeExport::TVHDLExchangeExport(platform::THostServices& host) : TVHDLExport(host) {}

TVHDLExchangeExport::~TVHDLExchangeExport() {
  // Inside a destructor the virtual call runs this class's own version, so the block is removed
  // here, before the base class is destroyed.
  CloseExchangeArea();
  StopConverter(TConverterStop::Kill);
  CollectLingering(true);
}

int32_t TVHDLExchangeExport::AreaSize(int32_t n) {
  // Works in 64 bits so that adding the margin cannot overflow. For n = 10 the request is (2 + 4)
  // * 4 = 24 bytes and the answer room decides the size; for the largest image, 16777216 bytes,
  // the request of 16777232 may decide it.
  const int64_t request = (int64_t{n} / 4 + 4) * 4;
  const int64_t answer = int64_t{gant::kAreaDataOffset} + kAnswerRoom;
  return static_cast<int32_t>(std::max(request, answer));
}

std::string TVHDLExchangeExport::MappingName(const std::string& machine, int32_t n, uint32_t tick) {
  // The two numbers are joined without a separator: machine "M" with n = 12 and tick = 345 gives a
  // name ending in "12345".
  return machine + gant::kIdMarker + std::to_string(n) + std::to_string(tick);
}

std::string TVHDLExchangeExport::DefaultConverterPath(const std::string& ownFolder) {
  const std::string beside = (ownFolder.empty() ? std::string(".") : ownFolder) + "/gant";
  if (IsExecutableFile(beside)) return beside;
#ifdef VHDL_GANT_BUILD_PATH
  if (IsExecutableFile(VHDL_GANT_BUILD_PATH)) return VHDL_GANT_BUILD_PATH;
#endif
  // Returned even when nothing executable was found; LaunchConverter then reports this path in its
  // error text.
  return beside;
}

// Callers set or clear failure_ first, because its text is logged here and shown again by
// AbortConversion when the launch failed. The call does not leave the caller's method, so a return
// must follow.
void TVHDLExchangeExport::Fail(const std::string& logLine, TConversionReply reply) {
  LogMessage(logLine);
  if (!failure_.empty()) LogMessage("(Error) --> " + failure_);
  AbortWith(reply);
}

void TVHDLExchangeExport::PutFSMStreamToArea() {
  try {
    failure_.clear();
    CollectLingering(false);
    TFSMstream* file = GetDatabase() ? GetDatabase()->FSMLibrary().Get(GetFSMIndex()) : nullptr;
    if (!file || !file->Contents || file->Contents->empty()) {
      failure_ = "no Finite State Machine data at position " + std::to_string(GetFSMIndex() + 1);
      Fail("(Error) m-Gnt launch failed!", TConversionReply::LaunchFailed);
      return;
    }
    machineName_ = file->Name;
    // The name becomes a file name and an entity: only a VHDL identifier will do.
    if (!gant::IsVHDLIdentifier(machineName_) || gant::IsVHDLReservedWord(machineName_)) {
      Fail("(Error) Finite State Machine name " + Quoted(machineName_) + " is not a valid VHDL identifier!",
           TConversionReply::BadMachineName);
      return;
    }
    const size_t size = file->Contents->size();
    // Checked before the size is narrowed to 32 bits below.
    if (size > static_cast<size_t>(kLargestImage)) {
      failure_ = "the Finite State Machine file is too large (" + std::to_string(size) + " bytes)";
      Fail("(Error) m-Gnt launch failed!", TConversionReply::LaunchFailed);
      return;
    }
    const int32_t n = static_cast<int32_t>(size);
    LogMessage(kLogDashes);
    LogMessage("(Info) Finite State Machine: " + Quoted(machineName_ + ".fsm") + " (" + std::to_string(n) + " bytes)");

    const uint32_t tick = GetHost().TickCount();
    mappingName_ = MappingName(machineName_, n, tick);
    // A block of that name left behind by an ended program is not ours.
    for (int attempt = 0; attempt < 2 && !area_; ++attempt) {
      area_ = std::make_unique<platform::TSharedMemory>(mappingName_, AreaSize(n));
      // An existing block is dropped and its name removed, then the loop tries once more. area_
      // stays set only for a block created by this call.
      if (!area_->Created()) {
        area_.reset();
        platform::TSharedMemory::Remove(mappingName_);
      }
    }
    if (!area_) {
      failure_ = "the shared memory buffer " + Quoted(mappingName_) + " is in use";
      mappingName_.clear();
      Fail("(Error) m-Gnt launch failed!", TConversionReply::LaunchFailed);
      return;
    }
    // Length, reply word and image must be in place before the launch, since the converter reads
    // them from the block. The reply word has to start at 0, as any other value is taken for an
    // answer.
    void* area = area_->Memory();
    *Word(area, gant::kAreaLengthOffset) = n;
    *Word(area, gant::kAreaReplyOffset) = 0;
    std::memcpy(static_cast<char*>(area) + gant::kAreaDataOffset, file->Contents->data(), size);
    // Taken afresh, so the time-out does not include the preparation of the block.
    startTick_ = GetHost().TickCount();
    std::string error;
    if (!LaunchConverter(gant::kServiceMarker + mappingName_, error)) {
      CloseExchangeArea();
      failure_ = error;
      Fail("(Error) m-Gnt launch failed!", TConversionReply::LaunchFailed);
      return;
    }
    LogMessage("(Info) File sent to m-Gnt for VHDL conversion");
    MachineSent();
  } catch (const std::exception& e) {
    CloseExchangeArea();
    StopConverter(TConverterStop::Kill);
    GetHost().ShowException(platform::WithTrace(TraceText(TTraceSite::VHDLExchangeExportPutFSMStreamToArea), e.what()));
    LogMessage("(Error) Exception in \"PutFSMStreamToArea\"");
    AbortWith(TConversionReply::Unknown);
  }
}

void TVHDLExchangeExport::GetVHDLStreamFromArea() {
  try {
    if (!area_) {
      LogMessage("(Error) Undefined shared memory buffer!");
      AbortWith(TConversionReply::NoBuffer);
      return;
    }
    void* area = area_->Memory();
    // The acquire load keeps the later reads of the text from moving ahead of the read of the
    // reply word. A positive value is the text's length in bytes, a negative one an error code,
    // and 0 means no answer yet.
    auto reply = [area] { return __atomic_load_n(Word(area, gant::kAreaReplyOffset), __ATOMIC_ACQUIRE); };
    int32_t r = reply();
    if (r == 0 && ConverterEnded()) {
      // It may have answered just before it ended.
      r = reply();
      if (r == 0) {
        failure_.clear();
        Fail("(Error) m-Gnt ended without answering!", TConversionReply::NoAnswer);
        return;
      }
    }
    if (r > 0) {
      // The length was written by another process, so it is checked against the block's size
      // before it is used to copy.
      if (int64_t{r} + gant::kAreaDataOffset > area_->Size()) {
        Fail("(Error) VHDL code returned from m-Gnt does not fit the shared memory buffer!", TConversionReply::TooLong);
        return;
      }
      // The text is copied out first, because closing the area ends access to the memory it lies
      // in.
      const std::string text(static_cast<const char*>(area) + gant::kAreaDataOffset, static_cast<size_t>(r));
      CloseExchangeArea();
      // The converter has answered and may still be ending, so it is not killed; if it still runs
      // it moves to the lingering list.
      StopConverter(TConverterStop::Release);
      const std::string fileName = machineName_ + ".vhd";
      AddFileTabFromText(platform::Cp1252ToUtf8(text), fileName);
      LogMessage("(Info) VHDL code returned from m-Gnt (file: " + Quoted(fileName) + ", " + std::to_string(r) +
                 " bytes)");
      MachineConverted();
    } else if (r < 0) {
      LogMessage("(Error) Error code returned from m-Gnt!");
      AbortWith(ConversionReplyFromCode(r));
    } else if (static_cast<uint32_t>(GetHost().TickCount() - startTick_) > kConversionTimeOut) {
      LogMessage("(Error) Time Out Error: m-Gnt does not respond!");
      AbortWith(TConversionReply::NoAnswer);
    }
  } catch (const std::exception& e) {
    GetHost().ShowException(
        platform::WithTrace(TraceText(TTraceSite::VHDLExchangeExportGetVHDLStreamFromArea), e.what()));
    LogMessage("(Error) Exception in \"GetVHDLStreamFromArea\"");
    AbortWith(TConversionReply::Unknown);
  }
}

void TVHDLExchangeExport::CloseExchangeArea() {
  area_.reset();
  if (!mappingName_.empty()) platform::TSharedMemory::Remove(mappingName_);
  mappingName_.clear();
}

void TVHDLExchangeExport::AbortConversion() {
  const TConversionReply code = GetReplyCode();
  StopConverter(TConverterStop::Kill);
  TVHDLExport::AbortConversion();
  // The base class has no box text for these three replies, so a single reply code brings up a
  // single box.
  std::string text;
  if (code == TConversionReply::LaunchFailed)
    text = "VHDL Conversion Error: m-Gnt launch failed!" + (failure_.empty() ? "" : "\r\n" + failure_);
  else if (code == TConversionReply::BadMachineName)
    text = "VHDL Conversion Error: the Finite State Machine name " + Quoted(machineName_) +
           " is not a valid VHDL identifier!";
  else if (code == TConversionReply::TooLong)
    text = "VHDL Conversion Error: the VHDL code returned by m-Gnt does not fit the shared memory buffer!";
  if (!text.empty()) GetHost().MessageBox(text, "Error", platform::MB_OK | platform::MB_ICONERROR);
}

void TVHDLExchangeExport::RunPolling(int pollMs) {
  while (StepsEnabled() && !IsFinished()) {
    TxRxTimerStep();
    // Only a pending reply is worth a pause; the other states go straight on to their next step.
    if (GetState() == TConversionState::WaitFSM) std::this_thread::sleep_for(std::chrono::milliseconds(pollMs));
  }
}

bool TVHDLExchangeExport::LaunchConverter(const std::string& parameter, std::string& error) {
  const std::string& path = ConverterPath;
  struct stat st;
  if (path.empty() || stat(path.c_str(), &st) != 0) {
    // An empty path never reaches stat, so errno says nothing about it and ENOENT is used instead.
    error = "cannot start " + Quoted(path) + ": " + std::strerror(path.empty() ? ENOENT : errno);
    return false;
  }
  if (!S_ISREG(st.st_mode) || access(path.c_str(), X_OK) != 0) {
    error = "cannot start " + Quoted(path) + ": not an executable program";
    return false;
  }
  // The list must end with a null pointer, and the first entry is the program itself by
  // convention.
  std::vector<char*> argv = {const_cast<char*>(path.c_str()), const_cast<char*>(parameter.c_str()), nullptr};
  pid_t pid = 0;
  const int rc = posix_spawn(&pid, path.c_str(), nullptr, nullptr, argv.data(), environ);
  // posix_spawn returns its error number instead of setting errno.
  if (rc != 0) {
    error = "cannot start " + Quoted(path) + ": " + std::strerror(rc);
    return false;
  }
  child_ = pid;
  return true;
}

bool TVHDLExchangeExport::ConverterEnded() {
  // Having no child counts as ended. Otherwise waitpid also collects the ended process, so its id
  // is cleared at once and can no longer be signalled by StopConverter.
  if (child_ <= 0) return true;
  int status = 0;
  const pid_t r = waitpid(child_, &status, WNOHANG);
  if (r == 0) return false;
  child_ = 0;
  return true;
}

void TVHDLExchangeExport::StopConverter(TConverterStop stop) {
  if (child_ > 0) {
    const bool killIt = stop == TConverterStop::Kill;
    if (killIt) kill(child_, SIGKILL);
    int status = 0;
    // After SIGKILL the blocking wait is short. A released converter is looked at once without
    // waiting, and a result of 0 means it still runs.
    const pid_t r = waitpid(child_, &status, killIt ? 0 : WNOHANG);
    if (r == 0) Lingering().push_back(child_);
    child_ = 0;
  }
}

}  // namespace zelk
