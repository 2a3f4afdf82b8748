/*
 * Turns bindings between circuit pins and board devices into descriptions, VHDL glue and the files
 * of an FPGA project. IsValidBinding guards GetAssignmentInfo, which looks a binding up in the
 * board tables and yields its pin, its connection kind, any added ports and, for decoders and
 * clock scalers, a template. WriteTopLevelGlue writes the VHDL for a connection kind from a list
 * of names in which the position gives the role. ResourceConflict, MarkUsedOutput and the two list
 * builders share the same group and index numbers to tell which devices are taken or can be shown.
 * BuildProjectFiles renders the project and settings texts and saves both in one transaction.
 * Device numbers start at 1, and no state is kept between calls.
 */
#include "circuit/vhdl/FPGAAssign.h"

#include <cstdio>
#include <filesystem>

#include "platform/Cp1252.h"
#include "circuit/database/ComponentCatalogue.h"
#include "platform/SafeFile.h"

namespace zelk {
namespace fs = std::filesystem;

namespace {

// The connection a board clock makes; a clock entry of no kind makes none.
TConnectionKind ConnectionOfClock(TClockKind kind) {
  switch (kind) {
    case TClockKind::Native:
      return TConnectionKind::NativeClock;
    case TClockKind::Scaled:
      return TConnectionKind::ScaledClock;
    default:
      return TConnectionKind::NoConnection;
  }
}

// Indexed from 0 while segment numbers start at 1, so segment 1 is "a" and segment 7 is "g".
const char* const kSegmentLetters = "abcdefg";

// The digit pair that holds digit n (1-based).
int32_t Half(int32_t n) { return (n - 1) / 2 + 1; }

// An index outside the table gives an empty text instead of a failure, so a board table may be
// shorter than the device numbers used with it.
std::string TextAt(const TArrayOfString& texts, int32_t index) {
  return index >= 0 && index < static_cast<int32_t>(texts.size()) ? texts[static_cast<size_t>(index)] : std::string();
}

bool Inside(int32_t index, int32_t count) { return index >= 1 && index <= count; }

// Fills only the first "%s", so repeated calls fill the placeholders of a format from left to
// right. A format without one comes back unchanged.
std::string Format1(const std::string& format, const std::string& value) {
  std::string out = format;
  const size_t at = out.find("%s");
  if (at != std::string::npos) out.replace(at, 2, value);
  return out;
}

// The options packed into a clock binding's Extra.
struct TClockOptions {
  int32_t Switch = 0;
  int32_t Led = 0;
  int32_t SlowClock = 0;
};

// Adds the devices that a scaled clock uses besides its own pin. The slots in Added are fixed: 0
// is the switch, 1 the push button, 2 the LED, and for micro the LCD ports follow from 3. A slot
// whose device is not chosen stays a default entry, so later slots keep their place.
void AddClockOptions(const TBoardTables& board, TAssignmentUse use, bool micro, const TClockOptions& options,
                     TAssignmentInfo& r) {
  const int32_t sw = options.Switch, led = options.Led, slow = options.SlowClock;
  const bool hasSwitch = sw > 0;
  // The switch is what turns the slow mode on, so without one the LED and the slow clock choice
  // add nothing.
  if (!hasSwitch) return;
  // A switch without a slow clock choice is an unfinished setting: it is reported as a warning and
  // no device is added.
  if (slow <= 0) {
    r.Device.Detail = "! Warning: Uncompleted Definition !";
    r.Warning = TBindingWarning::UncompletedClock;
    return;
  }
  // Slow clock codes above KeyBase stand for push buttons. With a KeyBase of 5, code 7 is button
  // 2, while code 4 gives -1 and means that no button is used.
  const int32_t key = slow - board.KeyBase;
  if (use == TAssignmentUse::Summary) {
    r.Added.resize(led > 0 ? 3 : 2);
    // The "%s" stays in these descriptions; nothing in this function fills it.
    r.Added[0].Description = "(Slow Mode Switch for Clock: %s)";
    r.Added[0].Group = TDeviceGroup::SlideSwitch;
    r.Added[0].Index = sw;
    if (key > 0) {
      r.Added[1].Description = "(Slow Mode Push Button for Clock: %s)";
      r.Added[1].Group = TDeviceGroup::PushButton;
      r.Added[1].Index = key;
    }
    if (led > 0) {
      r.Added[2].Description = "(Slow Mode LED for Slow Clock: %s)";
      r.Added[2].Group = TDeviceGroup::RedLed;
      r.Added[2].Index = led;
    }
    return;
  }
  // From here on the rows carry port names and pins, which the summary rows above leave empty.
  r.Added.resize(micro ? 3 + LcdPortNames.size() : 3);
  r.Added[0] = {TextAt(board.SwitchPortNames, sw),
                TextAt(board.SwitchPins, sw),
                "Switch:  " + TrimBlanks(TextAt(board.SwitchTexts, sw)),
                "",
                TDeviceGroup::SlideSwitch,
                sw,
                0};
  if (key > 0)
    r.Added[1] = {TextAt(board.KeyPortNames, key),
                  TextAt(board.KeyPins, key),
                  "Push-Button:  " + TrimBlanks(TextAt(board.KeyTexts, key)),
                  "",
                  TDeviceGroup::PushButton,
                  key,
                  0};
  if (led > 0)
    r.Added[2] = {TextAt(board.RedLedPortNames, led),
                  TextAt(board.RedLedPins, led),
                  "Red Led: " + TrimBlanks(TextAt(board.RedLedTexts, led)),
                  "",
                  TDeviceGroup::RedLed,
                  led,
                  0};
  if (micro)
    for (size_t i = 0; i < LcdPortNames.size(); ++i)
      r.Added[3 + i] = {std::string(LcdPortNames[i]),
                        TextAt(board.LcdPins, static_cast<int32_t>(i)),
                        "LCD display: " + std::string(LcdSignalNames[i]),
                        "",
                        TDeviceGroup::None,
                        0,
                        0};
}

// Appends one entry for each of the seven segments of a digit. The prefix keeps port names apart
// when two digits belong to one binding: "_L_" gives "_L_a" to "_L_g" and "_H_" gives "_H_a" to
// "_H_g".
void AddDigitSegments(const TBoardTables& board, int32_t digit, const std::string& prefix, TAssignmentInfo& r) {
  for (int32_t s = 1; s <= 7; ++s) {
    TDeviceAssignItem a;
    a.PortName = prefix + kSegmentLetters[s - 1];
    // SegmentPins is read without a range check, so the digit must have passed IsValidBinding
    // first; column s is the 1-based segment.
    a.Pin = board.SegmentPins[static_cast<size_t>(digit)][static_cast<size_t>(s)];
    a.Description = "Seven Segm. Display: " + TrimBlanks(TextAt(board.DigitTexts, digit));
    a.Detail = "Segment: " + TrimBlanks(TextAt(board.SegmentTexts, s));
    a.Group = TDeviceGroup::Segment;
    a.Index = digit;
    a.Extra = s;
    r.Added.push_back(a);
  }
}

TDeviceAssignItem DecodedDigit(int32_t digit) {
  TDeviceAssignItem a;
  a.Description = "(Driven by Hex Display Decoder)";
  a.Group = TDeviceGroup::Segment;
  a.Index = digit;
  // Extra is -1 because the entry stands for the whole digit and not for one of the segments 1 to
  // 7.
  a.Extra = -1;
  return a;
}

// Writes the lowest count bits as VHDL literals, highest bit first, each followed by a comma and a
// blank: Bits(5, 3) gives "'1', '0', '1', ".
std::string Bits(int value, int count) {
  std::string out;
  for (int b = count - 1; b >= 0; --b) out += std::string("'") + ((value >> b) & 1 ? '1' : '0') + "', ";
  return out;
}

// Both ends of the range are included. A name beyond the list becomes an empty text but keeps its
// separator, so the later names do not change position.
std::string Joined(const std::vector<std::string>& names, size_t from, size_t to) {
  std::string out;
  for (size_t i = from; i <= to; ++i) out += (i > from ? ", " : "") + (i < names.size() ? names[i] : std::string());
  return out;
}

// A missing name reads as an empty one, which lets the glue writer treat "not given" and "not
// connected" alike.
std::string Name(const std::vector<std::string>& names, size_t i) {
  return i < names.size() ? names[i] : std::string();
}

// Fixed English names, so the dates in the project files do not depend on the locale as those of
// strftime would.
const char* const kMonths[12] = {"January", "February", "March",     "April",   "May",      "June",
                                 "July",    "August",   "September", "October", "November", "December"};

}  // namespace

bool IsOneDigitHexKind(int kind) { return kind == kindHex1 || kind == kindHex1Bus || kind == kindLegacyHexDisplay; }
bool IsTwoDigitHexKind(int kind) { return kind == kindHex2 || kind == kindHex2Bus; }

// Checks the group, index and Extra of a binding against the board. GetAssignmentInfo relies on it
// before it indexes the board tables directly, so loosening a limit here can make those reads run
// past the end of a table.
bool IsValidBinding(const TBoardTables& board, const TBoardPinItem& item) {
  const int32_t count = board.DeviceCount(item.Group);
  if (!Inside(item.Index, count)) return false;
  switch (item.Group) {
    case TDeviceGroup::PushButton:
      // 0 and 1 both mean a direct button and 2 an inverted one, as GetAssignmentInfo reads them.
      return item.Extra >= 0 && item.Extra <= 2;
    case TDeviceGroup::Clock: {
      // Negative values have to go before the fields are unpacked and shifted below.
      if (item.Extra < 0) return false;
      const int32_t sw = ClockSwitchOf(item.Extra), led = ClockLedOf(item.Extra), slow = SlowClockOf(item.Extra);
      // The packed options stay within the low 24 bits; anything above them marks the value as
      // invalid.
      if (item.Extra >> 24) return false;
      // Option 0 means "not chosen" and passes for the switch, the LED and the slow clock. The
      // slow code must lie inside SlowClockModes, and its distance from KeyBase may not exceed the
      // number of buttons; a code below KeyBase gives a negative distance and passes.
      return sw <= board.DeviceCount(TDeviceGroup::SlideSwitch) && led <= board.DeviceCount(TDeviceGroup::RedLed) &&
             slow < static_cast<int32_t>(board.SlowClockModes.size()) &&
             slow - board.KeyBase <= board.DeviceCount(TDeviceGroup::PushButton) &&
             static_cast<size_t>(item.Index) < board.ClockTypes.size();
    }
    case TDeviceGroup::Segment:
      // Segment 0 is accepted as "not chosen yet"; GetAssignmentInfo answers it with a warning
      // instead of a pin.
      return item.Extra >= 0 && item.Extra <= 7;
    case TDeviceGroup::Header0:
    case TDeviceGroup::Header1:
    case TDeviceGroup::SlideSwitch:
    case TDeviceGroup::RedLed:
    case TDeviceGroup::GreenLed:
    case TDeviceGroup::HexDecoded:
    case TDeviceGroup::DualHexDecoded:
      return true;
    default:
      return false;
  }
}

// Describes one binding for the given use. An index of 0 or less and an invalid binding both give
// the default result. Otherwise the group decides the texts, pin and connection kind, while Use
// decides how much detail goes into Added: short rows for the summary, ports and pins for the
// rest.
TAssignmentInfo GetAssignmentInfo(const TBoardTables& board, const TAssignmentQuery& query) {
  const TAssignmentUse use = query.Use;
  const TDeviceGroup group = query.Group;
  const int32_t index = query.Index, extra = query.Extra;
  TAssignmentInfo r;
  if (index <= 0) return r;
  if (!IsValidBinding(board, {board.BoardIndex, 0, false, group, index, extra})) return r;
  // TextsOf is dereferenced without a null test, so this line must stay behind the validity check,
  // which refuses unknown groups.
  const std::string text = TrimBlanks(TextAt(*board.TextsOf(group), index));
  r.ConnectionKind = TConnectionKind::Direct;
  r.Device.Group = group;
  r.Device.Index = index;
  r.Device.Extra = extra;
  switch (group) {
    case TDeviceGroup::SlideSwitch:
      r.Device.Description = "Switch: " + text;
      r.Device.Pin = TextAt(board.SwitchPins, index);
      break;
    case TDeviceGroup::PushButton:
      r.Device.Description = "Push-Button: " + text;
      r.Device.Pin = TextAt(board.KeyPins, index);
      // Extra 0 and 1 share the first level text; 2 takes the second one and also makes the
      // connection inverted.
      r.Device.Detail = TrimBlanks(TextAt(board.KeyLevelTexts, extra > 1 ? 2 : 1));
      r.ConnectionKind = extra > 1 ? TConnectionKind::InvertedButton : TConnectionKind::Direct;
      break;
    case TDeviceGroup::Clock: {
      const bool micro = query.ComponentKind == kindVEX8;
      r.Device.Description = "Clock: " + text;
      r.Device.Pin = TextAt(board.ClockPins, index);
      const TClockTypeEntry type = board.ClockTypes[static_cast<size_t>(index)];
      r.ConnectionKind = ConnectionOfClock(type.Kind);
      r.ClockMode = type.Mode;
      TClockOptions options;
      // With an Extra of 0 the options stay zero, so no switch is set and AddClockOptions returns
      // at once.
      if (extra >= 1) options = {ClockSwitchOf(extra), ClockLedOf(extra), SlowClockOf(extra)};
      const int32_t sw = options.Switch, led = options.Led, slow = options.SlowClock;
      // Slow code 0 reads the first entry, so SlowClockModes needs one even when no slow clock is
      // chosen. IsValidBinding has already checked the upper end.
      r.SlowMode = board.SlowClockModes[static_cast<size_t>(slow)];
      if (extra >= 1) {
        const TArrayOfString& slowTexts = micro ? board.StepModeTexts : board.SlowClockTexts;
        std::string detail = micro ? "(%s, %s, %s for Instruction Step Mode)" : "(%s, %s, %s for Slow Clock Mode)";
        // The three calls must keep the order switch, LED, slow clock, because each fills the next
        // free placeholder. An option that is 0 shows as a text in angle brackets.
        detail = Format1(detail, sw > 0 ? TrimBlanks(TextAt(board.SwitchTexts, sw)) : "<no switch>");
        detail = Format1(detail, led > 0 ? TrimBlanks(TextAt(board.SlowLedTexts, led)) : "<no led>");
        detail = Format1(detail, slow > 0 ? TrimBlanks(TextAt(slowTexts, slow)) : "<no clock mode>");
        r.Device.Detail = detail;
      } else if (type.Kind == TClockKind::Native) {
        r.Device.Detail = "(Native Clock)";
      }
      // Only a scaled clock needs a template and the added devices. The writer gets the template,
      // while AddClockOptions runs for each use and chooses its own level of detail.
      if (type.Kind == TClockKind::Scaled) {
        if (use == TAssignmentUse::Writer) {
          r.TemplateCode = micro ? TSupportTemplate::ClockScalerDebugger : TSupportTemplate::ClockScaler;
          r.TemplateName = micro ? "VHDL_DEBUGGER_DE" : "VHDL_SCALER_DE";
          r.Device.PortName = TextAt(board.ClockPortNames, index);
        }
        AddClockOptions(board, use, micro, options, r);
      } else if (use == TAssignmentUse::Writer) {
        r.Device.PortName = TextAt(board.ClockPortNames, index);
      }
      break;
    }
    case TDeviceGroup::Header0:
      r.Device.Description = "Exp. Header 0: " + text;
      r.Device.Pin = TextAt(board.Header0Pins, index);
      break;
    case TDeviceGroup::Header1:
      r.Device.Description = "Exp. Header 1: " + text;
      r.Device.Pin = TextAt(board.Header1Pins, index);
      break;
    case TDeviceGroup::RedLed:
      r.Device.Description = "Red Led: " + text;
      r.Device.Pin = TextAt(board.RedLedPins, index);
      break;
    case TDeviceGroup::GreenLed:
      r.Device.Description = "Green Led: " + text;
      r.Device.Pin = TextAt(board.GreenLedPins, index);
      break;
    case TDeviceGroup::HexDecoded:
      r.Device.Description = "Display: " + text + ", decoded";
      r.ConnectionKind = TConnectionKind::HexDecoder;
      // The summary shows the digit as one row; other uses get the decoder template and seven
      // segment ports.
      if (use == TAssignmentUse::Summary) {
        r.Added.push_back(DecodedDigit(index));
      } else {
        r.TemplateCode = TSupportTemplate::SevenSegmDecoder;
        r.TemplateName = "VHDL_7SEGM_DEC";
        AddDigitSegments(board, index, "_", r);
      }
      break;
    case TDeviceGroup::DualHexDecoded: {
      r.Device.Description = "Dual Hex Display: " + text + ", decoded";
      r.ConnectionKind = TConnectionKind::DualDecoder;
      // Pair 2 covers digits 3 and 4. This is the inverse of Half, so a change to one needs the
      // same change to the other.
      const int32_t lo = 2 * index - 1, hi = 2 * index;
      if (use == TAssignmentUse::Summary) {
        r.Added.push_back(DecodedDigit(lo));
        r.Added.push_back(DecodedDigit(hi));
      } else {
        r.TemplateCode = TSupportTemplate::SevenSegmDecoder;
        r.TemplateName = "VHDL_7SEGM_DEC";
        AddDigitSegments(board, lo, "_L_", r);
        AddDigitSegments(board, hi, "_H_", r);
      }
      break;
    }
    case TDeviceGroup::Segment:
      r.Device.Description = "Seven Segm. Display: " + text;
      r.ConnectionKind = TConnectionKind::SingleSegment;
      // No segment has been chosen, so the pin stays empty and the warning tells the caller that
      // the binding is incomplete.
      if (extra < 1) {
        r.Device.Detail = "Segment: ?????";
        r.Warning = TBindingWarning::UndefinedSegment;
      } else {
        r.Device.Detail = "Segment: " + TrimBlanks(TextAt(board.SegmentTexts, extra));
        r.Device.Pin = board.SegmentPins[static_cast<size_t>(index)][static_cast<size_t>(extra)];
      }
      break;
    default:
      // Resets the result, since the connection kind and device were already set above the switch.
      r = {};
      break;
  }
  return r;
}

// Answers two separate questions about one board control: Conflict compares the queried resource
// with binding s, and IsCurrent compares it with binding c. The caller has to ask once for each
// binding that could stand in the way. A control that does not fit the queried group leaves the
// default answer.
TConflictAnswer ResourceConflict(const TBoardTables& board, const TResourceQuery& query, const TBoardPinItem& s,
                                 const TBoardPinItem& c) {
  const TDeviceGroup group = query.Group;
  const int32_t index = query.Index, subValue = query.SubValue;
  TConflictAnswer a;
  const bool cHolds = c.Group == group && c.Index == index;
  // A clock binding also occupies the switch, LED and push button packed in its Extra. The
  // function passed in unpacks the option to compare.
  const auto isClockWith = [](const TBoardPinItem& p, int32_t (*of)(int32_t), int32_t value) {
    return p.Group == TDeviceGroup::Clock && of(p.Extra) == value;
  };
  switch (query.Control) {
    case TBoardControl::Device:
      a.IsCurrent = cHolds;
      switch (group) {
        case TDeviceGroup::SlideSwitch:
          a.Conflict =
              (s.Group == TDeviceGroup::SlideSwitch && s.Index == index) || isClockWith(s, ClockSwitchOf, index);
          break;
        case TDeviceGroup::PushButton:
          // The button number is moved into the slow clock codes before the comparison: with a
          // KeyBase of 5, button 2 conflicts with a clock whose slow code is 7.
          a.Conflict = (s.Group == TDeviceGroup::PushButton && s.Index == index) ||
                       isClockWith(s, SlowClockOf, index + board.KeyBase);
          break;
        case TDeviceGroup::Clock:
          // Several bindings may use the same board clock, so a clock by itself never conflicts.
          a.Conflict = false;
          break;
        case TDeviceGroup::RedLed:
          a.Conflict = (s.Group == TDeviceGroup::RedLed && s.Index == index) || isClockWith(s, ClockLedOf, index);
          break;
        case TDeviceGroup::HexDecoded:
          // A digit can be taken in three ways: decoded on its own, as half of a dual display, or
          // by one of its segments. Digit 3 therefore also conflicts with pair 2.
          a.Conflict = (s.Group == TDeviceGroup::HexDecoded && s.Index == index) ||
                       (s.Group == TDeviceGroup::DualHexDecoded && s.Index == Half(index)) ||
                       (s.Group == TDeviceGroup::Segment && s.Index == index);
          break;
        case TDeviceGroup::DualHexDecoded:
          // The same overlap seen from the pair: pair 2 conflicts with a decoded digit or a
          // segment binding on digit 3 or 4.
          a.Conflict =
              (s.Group == TDeviceGroup::DualHexDecoded && s.Index == index) ||
              ((s.Group == TDeviceGroup::HexDecoded || s.Group == TDeviceGroup::Segment) && Half(s.Index) == index);
          break;
        case TDeviceGroup::Segment:
          // Two segment bindings on the same digit are no conflict at this level; the Segment
          // control below compares the segment numbers.
          a.Conflict = (s.Group == TDeviceGroup::HexDecoded && s.Index == index) ||
                       (s.Group == TDeviceGroup::DualHexDecoded && s.Index == Half(index));
          break;
        case TDeviceGroup::Header0:
        case TDeviceGroup::Header1:
        case TDeviceGroup::GreenLed:
          a.Conflict = s.Group == group && s.Index == index;
          break;
        default:
          // An unknown group also loses the IsCurrent value set before the inner switch.
          a = {};
          break;
      }
      break;
    case TBoardControl::ClockSwitch:
      if (group != TDeviceGroup::Clock) break;
      // Only a direct slide switch binding conflicts here; another clock using the same switch
      // does not. The LED case below does count other clocks.
      a.Conflict = s.Group == TDeviceGroup::SlideSwitch && s.Index == subValue;
      a.IsCurrent = isClockWith(c, ClockSwitchOf, subValue);
      break;
    case TBoardControl::SlowClock:
      if (group != TDeviceGroup::Clock) break;
      // Slow codes that are not push buttons do not match a valid button number, so several clocks
      // may share such a mode.
      a.Conflict = s.Group == TDeviceGroup::PushButton && subValue == board.KeyBase + s.Index;
      a.IsCurrent = isClockWith(c, SlowClockOf, subValue);
      break;
    case TBoardControl::ClockLed:
      if (group != TDeviceGroup::Clock) break;
      a.Conflict = (s.Group == TDeviceGroup::RedLed && s.Index == subValue) || isClockWith(s, ClockLedOf, subValue);
      a.IsCurrent = isClockWith(c, ClockLedOf, subValue);
      break;
    case TBoardControl::ButtonLevel:
      if (group != TDeviceGroup::PushButton) break;
      // Just tells whether c has this level; Conflict is left alone, since the level is a setting
      // of the button and not a device of its own.
      a.IsCurrent = c.Group == TDeviceGroup::PushButton && c.Index == index && c.Extra == subValue;
      break;
    case TBoardControl::Segment:
      if (group != TDeviceGroup::Segment) break;
      a.Conflict = s.Group == TDeviceGroup::Segment && s.Index == index && s.Extra == subValue;
      a.IsCurrent = c.Group == TDeviceGroup::Segment && c.Index == index && c.Extra == subValue;
      break;
  }
  return a;
}

// Lists the LEDs and display segments of the board, one entry for each device or segment, with its
// pin and the level at which it is off. MarkUsedOutput can then mark the entries that bindings
// occupy.
std::vector<TOutputDeviceItem> BuildOutputDeviceList(const TBoardTables& board) {
  std::vector<TOutputDeviceItem> list;
  auto add = [&](TDeviceGroup group, int32_t offLevel, const TArrayOfString& texts, const TArrayOfString* segments,
                 const std::string& prefix) {
    // Entry 0 of the board tables is skipped because devices are numbered from 1; an empty table
    // gives no rows.
    for (int32_t i = 1; i < static_cast<int32_t>(texts.size()); ++i) {
      const int32_t last = segments ? static_cast<int32_t>(segments->size()) - 1 : 0;
      // Without a segment table the loop runs once with j = 0. With one of eight entries it runs
      // from 1 to 7, again leaving out entry 0.
      for (int32_t j = segments ? 1 : 0; j <= last; ++j) {
        TOutputDeviceItem e;
        e.Group = group;
        e.Index = i;
        e.Segment = j;
        e.Prefix = prefix;
        e.DeviceText = texts[static_cast<size_t>(i)];
        if (segments) e.SegmentText = (*segments)[static_cast<size_t>(j)];
        e.OffLevel = offLevel;
        if (group == TDeviceGroup::RedLed) e.Pin = TextAt(board.RedLedPins, i);
        if (group == TDeviceGroup::GreenLed) e.Pin = TextAt(board.GreenLedPins, i);
        // Read without a range check: SegmentPins needs a row for each digit text and a column for
        // each segment text.
        if (group == TDeviceGroup::Segment) e.Pin = board.SegmentPins[static_cast<size_t>(i)][static_cast<size_t>(j)];
        list.push_back(e);
      }
    }
  };
  // The OffLevel argument is 0 for the LEDs and 1 for the segments, so an unlit segment is held at
  // 1.
  add(TDeviceGroup::RedLed, 0, board.RedLedTexts, nullptr, "Red Led: ");
  add(TDeviceGroup::GreenLed, 0, board.GreenLedTexts, nullptr, "Green Led: ");
  add(TDeviceGroup::Segment, 1, board.DigitTexts, &board.SegmentTexts, "Seven Segm. Display: ");
  return list;
}

// Marks one list entry if the given binding occupies it, and never clears a mark, so it can be
// called for one binding after another over the whole list.
void MarkUsedOutput(TDeviceGroup group, int32_t index, TOutputDeviceItem& entry, int32_t extra) {
  if (group == TDeviceGroup::HexDecoded) {
    // A decoder drives the complete digit, so each of its segments counts as used whatever extra
    // says.
    if (entry.Group == TDeviceGroup::Segment && entry.Index == index) entry.Used = true;
  } else if (group == TDeviceGroup::DualHexDecoded) {
    // Pair 2 marks the segments of digits 3 and 4.
    if (entry.Group == TDeviceGroup::Segment && Half(entry.Index) == index) entry.Used = true;
  } else if (entry.Group == group && entry.Index == index && entry.Segment == extra) {
    // The segment must match as well. LED entries carry segment 0, so their bindings have to pass
    // 0 in extra.
    entry.Used = true;
  }
}

// Builds the rows of the device summary group by group: a heading, the devices, then a blank row.
// Display digits appear both as decoded displays and as single segments, because either kind of
// binding can use them.
std::vector<TInOutReportItem> BuildDeviceReport(const TBoardTables& board) {
  std::vector<TInOutReportItem> list;
  auto heading = [&list](TSummaryLineKind kind, const std::string& text) {
    TInOutReportItem h;
    h.Kind = kind;
    h.Text = text;
    list.push_back(h);
  };
  // A group lists one row per device, one per segment of each digit, or
  // one per device whose options the summary shows (clocks, push buttons).
  enum class TRows : uint8_t { PerDevice, PerSegment, WithOptions };
  auto devices = [&](const TArrayOfString& texts, TRows rows, const TArrayOfString* sub, TDeviceGroup group) {
    const bool perSegment = rows == TRows::PerSegment;
    for (int32_t i = 1; i < static_cast<int32_t>(texts.size()); ++i) {
      // The segment table is passed in for all groups but used only by the per-segment one; the
      // others run the inner loop once with SubIndex 0.
      const int32_t last = perSegment && sub ? static_cast<int32_t>(sub->size()) - 1 : 0;
      for (int32_t j = perSegment ? 1 : 0; j <= last; ++j) {
        TInOutReportItem e;
        e.Kind = TSummaryLineKind::Resource;
        e.Group = group;
        e.Index = i;
        e.SubIndex = j;
        e.Text = texts[static_cast<size_t>(i)];
        if (perSegment) e.Text += ", segment " + (*sub)[static_cast<size_t>(j)];
        e.HasOptions = rows == TRows::WithOptions;
        list.push_back(e);
      }
    }
  };
  // The rows hold references into the board tables, which is sound because the array does not
  // outlive this call. Their order is the order of the report.
  const struct {
    const char* Title;
    const TArrayOfString& Texts;
    TRows Rows;
    TDeviceGroup Group;
  } groups[] = {{" Switches: ", board.SwitchTexts, TRows::PerDevice, TDeviceGroup::SlideSwitch},
                {" Push Buttons: ", board.KeyTexts, TRows::WithOptions, TDeviceGroup::PushButton},
                {" Clocks: ", board.ClockTexts, TRows::WithOptions, TDeviceGroup::Clock},
                {" Red Leds: ", board.RedLedTexts, TRows::PerDevice, TDeviceGroup::RedLed},
                {" Green Leds: ", board.GreenLedTexts, TRows::PerDevice, TDeviceGroup::GreenLed},
                {" Hex Displays (decoded): ", board.DigitTexts, TRows::PerDevice, TDeviceGroup::HexDecoded},
                {" Dual Hex Displays (decoded): ", board.DualTexts, TRows::PerDevice, TDeviceGroup::DualHexDecoded},
                {" Seven Segments Displays: ", board.DigitTexts, TRows::PerSegment, TDeviceGroup::Segment},
                {" Expansion Header 0: ", board.Header0Texts, TRows::PerDevice, TDeviceGroup::Header0},
                {" Expansion Header 1: ", board.Header1Texts, TRows::PerDevice, TDeviceGroup::Header1}};
  for (const auto& g : groups) {
    heading(TSummaryLineKind::GroupHeading, g.Title);
    devices(g.Texts, g.Rows, &board.SegmentTexts, g.Group);
    // No blank row follows the last group. The test names Header1, so it has to change if another
    // group is put at the end.
    if (g.Group != TDeviceGroup::Header1) heading(TSummaryLineKind::Blank, "");
  }
  return list;
}

std::array<std::string, 3> GetHeaderComment(const TBoardTables& board) {
  return {"Code compiled for: \"" + board.Name + " Board\" by Altera Corporation", "Chip FPGA: " + board.Chip,
          "Proprietary EDA Tool: Quartus(r) II (Ver > 11.0)"};
}

// Appends the VHDL that joins a circuit signal to a board device: statements go to body and names
// to be declared go to signals. The names are positional and their meaning depends on kind, so the
// caller has to build the list in exactly the order read here. Kinds without a case write nothing.
void WriteTopLevelGlue(TConnectionKind kind, TClockScalingMode clockScaling, TClockScalingMode slowScaling,
                       const std::vector<std::string>& names, std::vector<std::string>& body,
                       std::vector<std::string>& signals) {
  const auto n = [&names](size_t i) { return Name(names, i); };
  // The scaler's settings are the bits of the mode numbers.
  const int32_t clockMode = ClockScalingCode(clockScaling);
  const int32_t slowMode = ClockScalingCode(slowScaling);
  switch (kind) {
    case TConnectionKind::NativeClock:
      // The signal is declared here and driven by a plain assignment from the second name.
      signals.push_back(n(0));
      body.push_back("  " + n(0) + " <= " + n(1) + ";");
      body.push_back("");
      break;
    case TConnectionKind::ScaledClock: {
      // Mode 0 writes neither a statement nor a signal.
      if (clockMode == 0) break;
      // The debugger form reads names up to position 30, so a list of 31 or more names selects the
      // longer port map.
      const bool debugger = names.size() >= 31;
      body.push_back("  " + n(0) + "_" + n(1) + ": " + n(0) + " PORT MAP ( ");
      // The three slow mode bits: all 0 without a switch name, all 1 with a push button name,
      // otherwise the slow mode less 20. Mode 23 gives 3, written as '0', '1', '1'; a mode outside
      // 20 to 25 falls back to '0', '1', '0'.
      std::string slowBits;
      if (n(3).empty())
        slowBits = "'0', '0', '0',";
      else if (!n(4).empty())
        slowBits = "'1', '1', '1',";
      else if (slowMode >= 20 && slowMode <= 25)
        slowBits = Bits(slowMode - 20, 3);
      else
        slowBits = "'0', '1', '0',";
      // Bits ends with a blank and the fixed texts do not; dropping it gives the line the same
      // ending in each case.
      if (slowBits.size() > 1 && slowBits.back() == ' ') slowBits.pop_back();
      // The five scaling bits are the clock mode less 1, so mode 6 gives 5, written as '0', '0',
      // '1', '0', '1'. A mode outside 1 to 22 sets all five bits.
      body.push_back("      " + n(2) + ", " +
                     (clockMode >= 1 && clockMode <= 22 ? Bits(clockMode - 1, 5) : Bits(31, 5)) + slowBits);
      // Inputs without a name are tied to '0'. The push button counts only when there is also a
      // switch.
      const std::string enable = n(3).empty() ? "'0'" : n(3);
      const std::string pulse = !n(3).empty() && !n(4).empty() ? n(4) : "'0'";
      // The LED port still needs a signal when no LED is used, so a placeholder is made from the
      // clock name, such as "CLK_LED_NotConnected", and declared with the others below.
      const bool ledless = n(3).empty() || n(5).empty();
      const std::string led = ledless ? n(1) + "_LED_NotConnected" : n(5);
      signals.push_back(n(1));
      if (ledless) signals.push_back(led);
      // The short form closes the port map here; the long one ends this line with a comma and goes
      // on with the debugger's ports.
      if (!debugger) {
        body.push_back("      " + enable + ", " + pulse + ", " + n(1) + ", " + led + " );");
      } else {
        body.push_back("      " + enable + ", " + pulse + ", " + n(1) + ", " + led + ",");
        body.push_back("      " + n(6) + ", " + (n(7).empty() ? "'0'" : n(7)) + ",");
        body.push_back("      " + Joined(names, 8, 12) + ",");
        body.push_back("      " + Joined(names, 13, 17) + ",");
        body.push_back("      " + Joined(names, 18, 21) + ",");
        body.push_back("      " + Joined(names, 22, 25) + ", ");
        body.push_back("      " + Joined(names, 26, 30) + " );");
      }
      body.push_back("");
      break;
    }
    case TConnectionKind::HexDecoder:
      body.push_back("  " + n(0) + "_" + n(1) + ": " + n(0) + " PORT MAP ( ");
      // The four input names are passed in reverse, position 5 first and position 2 last; the
      // seven segment outputs follow from position 6.
      body.push_back("    " + n(5) + ", " + n(4) + ", " + n(3) + ", " + n(2) + ", ");
      body.push_back("    " + Joined(names, 6, 12) + " );");
      body.push_back("");
      break;
    // Writes two decoder instances, told apart by "_L" and "_H". The low digit takes inputs 2 to 5
    // and outputs 10 to 16, the high digit inputs 6 to 9 and outputs 17 to 23.
    case TConnectionKind::DualDecoder:
      body.push_back("  " + n(0) + "_" + n(1) + "_L: " + n(0) + " PORT MAP ( ");
      body.push_back("    " + n(5) + ", " + n(4) + ", " + n(3) + ", " + n(2) + ", ");
      body.push_back("    " + Joined(names, 10, 16) + " );");
      body.push_back("");
      body.push_back("  " + n(0) + "_" + n(1) + "_H: " + n(0) + " PORT MAP ( ");
      body.push_back("    " + n(9) + ", " + n(8) + ", " + n(7) + ", " + n(6) + ", ");
      body.push_back("    " + Joined(names, 17, 23) + " );");
      body.push_back("");
      break;
    default:
      break;
  }
}

std::string EnglishDateTime(const std::tm& m) {
  char buffer[80];
  // A month outside 0 to 11 falls back to January, which keeps the index inside the table. The tm
  // fields count months from 0 and years from 1900.
  const int month = m.tm_mon >= 0 && m.tm_mon < 12 ? m.tm_mon : 0;
  std::snprintf(buffer, sizeof buffer, "%02d:%02d:%02d  %s %d, %04d", m.tm_hour, m.tm_min, m.tm_sec, kMonths[month],
                m.tm_mday, m.tm_year + 1900);
  return buffer;
}

// Makes the short project file text. Lines end with CR LF, and the project name is trimmed here as
// BuildProjectFiles trims it for the file names.
std::string ProjectFileText(const std::string& projectName, const std::tm& date) {
  std::string t;
  for (const std::string& l :
       {std::string("# -------------------------------------------------------------------------- #"),
        std::string("QUARTUS_VERSION = \"11.0\""), "DATE = \"" + EnglishDateTime(date) + "\"", std::string(),
        std::string("# Revisions"), "PROJECT_REVISION = \"" + TrimBlanks(projectName) + "\""})
    t += l + "\r\n";
  return t;
}

// Assembles the settings file in a fixed order: general assignments, the board's first block, the
// VHDL files, the second block, the pin locations and the third block. Lines are joined with CR LF
// at the end.
std::string SettingsFileText(const TBoardTables& board, const std::vector<std::string>& vhdlFiles,
                             const std::vector<TPinLocationItem>& pins, const std::string& topEntity,
                             const std::tm& date) {
  std::vector<std::string> lines{
      "# -------------------------------------------------------------------------- #",
      "set_global_assignment -name FAMILY \"" + board.Family + "\"",
      "set_global_assignment -name DEVICE " + board.Device,
      "set_global_assignment -name TOP_LEVEL_ENTITY " + TrimBlanks(topEntity),
      "set_global_assignment -name ORIGINAL_QUARTUS_VERSION \"11.0 SP1\"",
      "set_global_assignment -name PROJECT_CREATION_TIME_DATE \"" + EnglishDateTime(date) + "\"",
      "set_global_assignment -name LAST_QUARTUS_VERSION \"11.0 SP1\""};
  // In the file list that follows, the first character of each entry is dropped before trimming,
  // so it must not be part of the file name; empty entries are skipped.
  lines.insert(lines.end(), board.Settings[0].begin(), board.Settings[0].end());
  // File names are quoted: a name with a blank stays one value.
  for (const std::string& f : vhdlFiles)
    if (!f.empty()) lines.push_back("set_global_assignment -name VHDL_FILE \"" + TrimBlanks(f.substr(1)) + "\"");
  lines.insert(lines.end(), board.Settings[1].begin(), board.Settings[1].end());
  // A location needs both a port and a pin; entries with either one empty are left out, so an
  // unassigned port gives no line.
  for (const TPinLocationItem& p : pins)
    if (!p.Port.empty() && !p.Pin.empty()) lines.push_back("set_location_assignment " + p.Pin + " -to " + p.Port);
  lines.insert(lines.end(), board.Settings[2].begin(), board.Settings[2].end());
  std::string t;
  for (const std::string& l : lines) t += l + "\r\n";
  return t;
}

// Creates the project and settings files in the requested folder and reports progress in log.
// Failures derived from std::exception come back as an error text in the result instead of leaving
// the function.
TProjectFilesResult BuildProjectFiles(const TBoardTables& board, const TProjectFilesRequest& request,
                                      std::vector<std::string>& log) {
  TProjectFilesResult r;
  const std::string& folder = request.Folder;
  const std::string name = TrimBlanks(request.ProjectName);
  log.push_back("(Info) Building Quartus\u00AE II project files.");
  log.push_back("(Info) Saving Quartus\u00AE II project files in the subfolder:");
  log.push_back("(Info) --> \"" + folder + "\"");
  try {
    // Both file names are built from the trimmed name, so a name made only of blanks has to be
    // refused before any path is formed.
    if (name.empty()) throw std::runtime_error("The project has no name");
    const fs::path dir(folder);
    const fs::path qpf = dir / (name + ".qpf");
    // The text is built as UTF-8 and converted to code page 1252 before saving. Now is called once
    // for each file, so the two time stamps may differ slightly.
    const std::string projectText = platform::Utf8ToCp1252(ProjectFileText(name, request.Now()));
    const std::string settingsText = platform::Utf8ToCp1252(
        SettingsFileText(board, request.VhdlFiles, request.Pins, request.TopEntity, request.Now()));
    // Both files of the project are replaced together, or neither is.
    platform::TFileTransaction save;
    save.Add(qpf.string(), projectText);
    save.Add((dir / (name + ".qsf")).string(), settingsText);
    platform::TSaveFailure failure;
    const platform::TFileTransaction::TResult result = save.Commit(&failure);
    // Any result other than Replaced becomes an exception, so the "saved" messages below are
    // logged only after both files are in place.
    if (result != platform::TFileTransaction::TResult::Replaced)
      throw std::runtime_error("Cannot write the file \"" + failure.Path +
                               "\": " + platform::SaveFailureReason(failure) + "; " +
                               platform::TransactionStateText(result) + ".");
    r.QpfName = name + ".qpf";
    log.push_back("(Info)   |--- \"" + r.QpfName + "\" (Quartus\u00AE II project file) saved.");
    r.LaunchCaption = "Launch Quartus\u00AE II Software";
    r.ProjectPath = qpf.string();
    log.push_back("(Info)   |--- \"" + name + ".qsf\" (Quartus\u00AE II project file) saved.");
    // Set last, so an exception on the way leaves Ok at its default.
    r.Ok = true;
  } catch (const std::exception& e) {
    r.Error = std::string("TFrameFPGA_DE.BuildProjectFiles\r\n") + e.what();
    log.push_back("(Error) Error on building and saving Quartus\u00AE II project files!");
    // The exception may come after some fields were filled; clearing them keeps a failed result
    // from offering a project to launch.
    r.QpfName.clear();
    r.LaunchCaption.clear();
    r.ProjectPath.clear();
  }
  return r;
}

}  // namespace zelk
