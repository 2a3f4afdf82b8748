// pbstool: the circuit database's file reader, writer and error check from
// the command line.
//   pbstool dump FILE        one line per object: identifier, kind, points,
//                            name, links and the net of each pin slot
//   pbstool resave IN OUT    reads IN and saves it as OUT (current version)
//   pbstool check FILE       the global error check's findings
// Exit status 0; 1 when the file was refused (its message on standard
// error); 2 for bad arguments.

#include <cstdio>
#include <iostream>
#include <sstream>
#include <string>

#include "circuit/database/CircuitDatabase.h"
#include "circuit/database/ErrorCheck.h"
#include "platform/SafeFile.h"
#include "circuit/database/CircuitFileCodec.h"

using namespace zelk;

namespace {

constexpr int kRefused = 1;
constexpr int kUsage = 2;

// Boxes and exception dialogs go to standard error.
class TStderrHost : public TCircuitHost {
 public:
  int MessageBox(const std::string& text, const std::string&, unsigned) override {
    std::cerr << Flat(text) << "\n";
    return platform::IDOK;
  }
  void ShowException(const std::string& message) override { std::cerr << Flat(message) << "\n"; }
  static std::string Flat(std::string text) {
    for (size_t at; (at = text.find("\r\n")) != std::string::npos;) text.replace(at, 2, " / ");
    return text;
  }
};

std::string Quoted(const std::string& text) {
  std::string out = "\"";
  for (char c : text) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + "\"";
}

std::string DumpLine(const TDigitComp& o) {
  std::ostringstream line;
  char code[8];
  std::snprintf(code, sizeof code, "%03llx", static_cast<unsigned long long>((o.ID >> 20) & 0xFFFF));
  line << std::hex << o.ID << std::dec << " code=" << code << " o=" << int(o.Orientation) << " p1=" << o.P1.X << ','
       << o.P1.Y << " p2=" << o.P2.X << ',' << o.P2.Y << " deg=" << o.NodeDegree << " name=" << Quoted(o.Name)
       << " links=";
  bool first = true;
  for (size_t s = 0; s < o.Links.size(); ++s) {
    if (o.Links[s] == 0) continue;
    line << (first ? "" : ",") << s << ':' << std::hex << o.Links[s] << std::dec;
    first = false;
  }
  line << " kind=" << int(o.Kind) << " nets=";
  for (size_t s = 0; s < o.Nets.size(); ++s) line << (s ? "," : "") << (o.Nets[s] ? o.Nets[s]->Number : -1);
  return line.str();
}

int Usage() {
  std::cerr << "usage: pbstool dump FILE | resave IN OUT | check FILE\n";
  return kUsage;
}

}  // namespace

int main(int argc, char** argv) {
  platform::IgnoreFileSizeSignal();
  if (argc < 3) return Usage();
  const std::string command = argv[1];
  if (!(command == "dump" && argc == 3) && !(command == "check" && argc == 3) && !(command == "resave" && argc == 4))
    return Usage();
  TStderrHost host;
  TCircuitDatabase db(host);
  try {
    if (!db.LoadFromFile(argv[2])) {
      if (db.FileCodec().FileErrorDetail().empty()) std::cerr << "Cannot open the file " << argv[2] << "\n";
      return kRefused;
    }
    if (command == "dump") {
      for (int i = 0; i < db.ItemCount(); ++i) std::cout << DumpLine(*db.ItemAt(i)) << "\n";
    } else if (command == "resave") {
      db.SaveToFile(argv[3]);
    } else {
      db.Events().OnCheckMessage = [](TCircuitDatabase&, const std::string& text, int32_t number) {
        std::cout << "(" << number << ") :> " << text << "\n";
      };
      int32_t errors = 0, warnings = 0;
      GlobalErrorCheck(db, errors, warnings, -1);
      std::cout << "errors=" << errors << " warnings=" << warnings << "\n";
    }
  } catch (const std::exception& e) {
    std::cerr << TStderrHost::Flat(e.what()) << "\n";
    return kRefused;
  }
  return 0;
}
