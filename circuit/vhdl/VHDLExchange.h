#pragma once
// The export with its state-machine exchange: each state-machine file of the
// circuit goes to the converter (gant in its conversion mode) through a
// named shared block, and the VHDL text it answers becomes a file tab.  The
// converter is started with an argument list (never a shell); a converter
// that cannot be started fails at once; the wait ends after
// kConversionTimeOut ms of the host's tick count; each block is removed
// after its exchange.

#include <sys/types.h>

#include <cstdint>
#include <memory>
#include <string>
#include <utility>

#include "circuit/vhdl/VHDLExport.h"

namespace platform {
class TSharedMemory;
}

namespace zelk {

class TVHDLExchangeExport : public TVHDLExport {
 public:
  static constexpr uint32_t kConversionTimeOut = 10000;
  // Room for the answer, whatever the image's size.
  static constexpr int32_t kAnswerRoom = 4 << 20;
  static constexpr int32_t kLargestImage = 16 << 20;

  explicit TVHDLExchangeExport(platform::THostServices& host);
  ~TVHDLExchangeExport() override;

  // The converter program (gant); see DefaultConverterPath.
  void SetConverterPath(std::string path) { ConverterPath = std::move(path); }

  // The block's size for an image of N bytes: the request and the answer
  // both fit.
  static int32_t AreaSize(int32_t n);
  // The name of the block: machine name, ":::ID:::", N and Tick in decimal.
  static std::string MappingName(const std::string& machine, int32_t n, uint32_t tick);

  // gant beside the program in OwnFolder, else the one of this build.
  static std::string DefaultConverterPath(const std::string& ownFolder);

  // The block of the exchange in progress (tests look at it); empty when none.
  const std::string& CurrentMappingName() const { return mappingName_; }
  pid_t ConverterProcess() const { return child_; }

  void AbortConversion() override;

  // Runs the steps until the conversion has finished, pausing PollMs
  // between the looks at a pending reply (programs without a window).
  void RunPolling(int pollMs = 1);

 protected:
  void PutFSMStreamToArea() override;
  void GetVHDLStreamFromArea() override;
  void CloseExchangeArea() override;

 private:
  // Starts the converter with Parameter as its one argument; Error tells why not.
  bool LaunchConverter(const std::string& parameter, std::string& error);
  // Ends a converter still running (after a time-out or a cancelled export)
  // and collects every ended one; a released one is collected once it ends.
  enum class TConverterStop : uint8_t { Kill, Release };
  void StopConverter(TConverterStop stop);
  bool ConverterEnded();
  void Fail(const std::string& logLine, TConversionReply reply);

  std::string ConverterPath;
  std::unique_ptr<platform::TSharedMemory> area_;
  std::string mappingName_;
  std::string machineName_;
  std::string failure_;
  pid_t child_ = 0;
  uint32_t startTick_ = 0;
};

}  // namespace zelk
