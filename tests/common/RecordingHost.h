#pragma once
// A host that records what the model asked of the application, for tests.

#include <string>
#include <vector>

#include "platform/HostServices.h"

namespace testing_support {

class TRecordingHost : public platform::THostServices {
 public:
  struct TBoxType {
    std::string text;
    std::string caption;
    unsigned flags;
  };

  void Beep() override { ++beeps; }
  int MessageBox(const std::string& text, const std::string& caption, unsigned flags) override {
    boxes.push_back({text, caption, flags});
    return answer;
  }
  void ShowException(const std::string& message) override { exceptions.push_back(message); }
  void SetBusyCursor(bool busy) override { busyChanges.push_back(busy); }
  void ProcessMessages() override { ++processMessagesCalls; }
  uint32_t TickCount() override { return tick; }

  int beeps = 0;
  int processMessagesCalls = 0;
  int answer = platform::IDOK;  // what MessageBox returns
  uint32_t tick = 0;            // what TickCount returns; tests advance it
  std::vector<TBoxType> boxes;
  std::vector<std::string> exceptions;
  std::vector<bool> busyChanges;
};

}  // namespace testing_support
