#pragma once
// What the model code needs of the running application (beep, message box,
// exception dialog, busy cursor, pending messages, the tick count).  Model
// code is given a reference to one of these; programs implement it with Qt,
// tests with a recording fake.  Subsystems that need more derive from it.

#include <cstdint>
#include <string>

namespace platform {

// Buttons and icons of a message box, as the Windows flags the callers pass.
enum TMessageBoxFlags : unsigned {
  MB_OK = 0x0000,
  MB_OKCANCEL = 0x0001,
  MB_YESNOCANCEL = 0x0003,
  MB_YESNO = 0x0004,
  MB_ICONERROR = 0x0010,
  MB_ICONQUESTION = 0x0020,
  MB_ICONWARNING = 0x0030,
  MB_ICONINFORMATION = 0x0040,
};

// Answers of a message box.
enum TMessageBoxResult : int {
  IDOK = 1,
  IDCANCEL = 2,
  IDYES = 6,
  IDNO = 7,
};

class THostServices {
 public:
  virtual ~THostServices() = default;

  virtual void Beep() {}
  virtual int MessageBox(const std::string& text, const std::string& caption, unsigned flags) {
    (void)text;
    (void)caption;
    (void)flags;
    return IDOK;
  }
  // The application's exception dialog.
  virtual void ShowException(const std::string& message) { (void)message; }
  virtual void SetBusyCursor(bool busy) { (void)busy; }
  // Lets the window system process pending messages (long runs yield here).
  virtual void ProcessMessages() {}
  // Milliseconds of a monotonic clock (the Windows tick count).
  virtual uint32_t TickCount();
};

// A host that does nothing (and a real monotonic tick count).
THostServices& NullHost();

}  // namespace platform
