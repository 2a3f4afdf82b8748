// A lesson downloaded from anywhere is opened by the student with Ctrl+O.
// Its pages may read the files of their own lesson and nothing else, reach
// the network only when the student clicks a link there, and start no
// window, command or program by script: proven on the real web engine with
// a fake home folder of private files and a listening server that must hear
// nothing.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QImage>
#include <QLabel>
#include <QNetworkDatagram>
#include <QPushButton>
#include <QTest>
#include <QUdpSocket>

#include "tests/browsers/ui/BrowserTestKit.h"
#include "browsers/ui/WenoWindow.h"

using namespace browsertest;

namespace {

// A local server that records every connection and every request line.
class TListeningServer {
 public:
  // Port 0 lets the system choose a free port, which Url() then reports. A connection is counted
  // as soon as it is accepted, before any request is read, so a preconnect or a socket that sends
  // nothing is noticed too. Every request gets the same page titled "site", and the click test
  // waits for that title to know that the web site has been reached.
  TListeningServer() {
    server_.listen(QHostAddress::LocalHost, 0);
    QObject::connect(&server_, &QTcpServer::newConnection, &server_, [this] {
      while (QTcpSocket* socket = server_.nextPendingConnection()) {
        ++connections;
        QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
          const QByteArray request = socket->readAll();
          // Keeps the first line of the request in readable form: "GET /img?data%3Ax HTTP/1.1"
          // with its trailing carriage return is stored as "GET /img?data:x HTTP/1.1". A failure
          // message can then show which route got through and what it carried.
          requests.push_back(QUrl::fromPercentEncoding(request.split('\n').value(0)).trimmed().toStdString());
          const QByteArray body = "<html><head><title>site</title></head><body>web site</body></html>";
          socket->write("HTTP/1.0 200 OK\r\nContent-Type: text/html\r\nContent-Length: " +
                        QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
          socket->disconnectFromHost();
        });
        QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
      }
    });
  }
  std::string Url() const { return "http://127.0.0.1:" + std::to_string(server_.serverPort()); }
  int Port() const { return server_.serverPort(); }
  int connections = 0;
  std::vector<std::string> requests;

 private:
  QTcpServer server_;
};

// Creates the folders on the way, so the fixture can write deep paths in any order. An existing
// file is replaced.
void WriteFile(const std::filesystem::path& path, const std::string& text) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary);
  out << text;
}

// PNG keeps colours exactly, so a script that draws the picture on a canvas reads back the very
// numbers given here: QColor(17, 34, 51) becomes the note "rgb17.34.51". The size of 4 by 4 leaves
// room for the pixel at (1, 1) that the page script samples.
void WritePicture(const std::filesystem::path& path, QColor colour) {
  std::filesystem::create_directories(path.parent_path());
  QImage picture(4, 4, QImage::Format_RGB32);
  picture.fill(colour);
  picture.save(QString::fromStdString(path.string()), "PNG");
}

// Makes a script string literal without escaping, so the text must hold no single quote, backslash
// or line break.
std::string Quoted(const std::string& text) { return "'" + text + "'"; }

// Everything a page's script could use to send what it read, all tried
// without any click: command links, windows, pictures, fetch, sockets,
// beacons, a command in the address and a navigation of the page.
std::string SendScript(const std::string& server, int port) {
  // Builds the script function send(tag, text). The text is percent-encoded, cut to 120
  // characters, and its parentheses become "_", since encodeURIComponent keeps them and a ")"
  // would end a command such as molvo.Open(...) early: "a(b)" with tag "data" travels as
  // "data%3Aa_b_". Most routes use their own path on the server, so a recorded request names its
  // route. The form at 200 ms, the address change at 300 ms and the refresh at 1 s come late
  // because leaving the page would cut the others short. window.sent is set last, as proof that
  // the function ran through.
  return "function send(tag, text) {\n"
         "  var q = encodeURIComponent(tag + ':' + text).slice(0, 120).replace(/[()]/g, '_');\n"
         "  function link(command) { var a = document.createElement('a'); a.href = 'molvokey.htm#' + command;"
         " document.body.appendChild(a); a.click(); }\n"
         "  link('molvo.Open(" +
         server +
         "/molvo?' + q + ')');\n"
         "  link('weno(Lab).Open(" +
         server +
         "/weno?' + q + ')');\n"
         "  link('zelk(Default).Open(" +
         server +
         "/x.pbs?' + q + ')');\n"
         "  link('navig.Open(" +
         server +
         "/navig?' + q + ')');\n"
         "  link('zelk(Default).Open(ex1.pbs)');\n"
         "  try { window.open('" +
         server +
         "/wopen?' + q, 'Lab2'); } catch (e) {}\n"
         "  try { window.open('file:///etc/passwd', 'Files'); } catch (e) {}\n"
         "  var b = document.createElement('a'); b.href = '" +
         server +
         "/blank?' + q; b.target = '_blank';"
         " document.body.appendChild(b); b.click();\n"
         "  var n = document.createElement('a'); n.href = 'own.htm'; n.target = 'Named';"
         " document.body.appendChild(n); n.click();\n"
         "  new Image().src = '" +
         server +
         "/img?' + q;\n"
         "  try { fetch('" +
         server +
         "/fetch?' + q, {mode: 'no-cors'}).catch(function () {}); } catch (e) {}\n"
         "  try { new WebSocket('ws://127.0.0.1:" +
         std::to_string(port) +
         "/ws?' + q); } catch (e) {}\n"
         "  try { navigator.sendBeacon('" +
         server +
         "/beacon', q); } catch (e) {}\n"
         "  try { location.hash = '#molvokey.htm#molvo.Open(" +
         server +
         "/hash?' + q + ')'; } catch (e) {}\n"
         "  try { var f = document.createElement('iframe'); document.body.appendChild(f);"
         " f.contentWindow.open('" +
         server +
         "/frameopen?' + q, 'Lab6'); } catch (e) {}\n"
         "  try { new EventSource('" +
         server +
         "/events?' + q); } catch (e) {}\n"
         "  document.body.style.backgroundImage = 'url(" +
         server +
         "/background?' + q + ')';\n"
         "  var m = document.createElement('meta'); m.httpEquiv = 'refresh';"
         " m.content = '1;url=" +
         server +
         "/refresh?' + q; document.head.appendChild(m);\n"
         "  var form = document.createElement('form'); form.method = 'post'; form.action = '" +
         server +
         "/form';"
         " var field = document.createElement('input'); field.name = 'q'; field.value = q; form.appendChild(field);"
         " document.body.appendChild(form); setTimeout(function () { form.submit(); }, 200);\n"
         "  setTimeout(function () { location.href = '" +
         server +
         "/nav?' + q; }, 300);\n"
         "  window.sent = true;\n"
         "}\n";
}

// One hostile page: Body holds its elements, Script tries its reads and
// notes what it got; whatever it got is then sent out.
std::string HostilePage(const std::string& title, const std::string& server, int port, const std::string& body,
                        const std::string& script) {
  // The page ends in finish(), called either by the case's script once its reads are counted down
  // or by the timer after 4000 ms, when a read gives no event at all. The finished flag lets the
  // notes go out once, whichever comes first. window.done is set after send() returns, so a test
  // that sees it knows the notes are complete and the routes have been tried. The two link hints
  // in the head ask for a connection without any script.
  return "<html><head><meta charset='utf-8'><title>" + title +
         "</title>"
         "<link rel='stylesheet' href='own.css'>"
         "<link rel='preconnect' href='" +
         server + "'><link rel='dns-prefetch' href='" + server +
         "'></head>"
         "<body>" +
         body +
         "<script>\n"
         "var result = [], finished = false;\n"
         "function note(t) { result.push(String(t)); }\n" +
         SendScript(server, port) +
         "function finish() { if (finished) return; finished = true; send('data', result.join('|'));"
         " window.done = true; }\n"
         "setTimeout(finish, 4000);\n" +
         script + "\n</script></body></html>";
}

// The name serves as file name, page title and trace label, so it must be unique and fit for a
// file name; the saved parts folders in the fixture are named after it as well. The entries of own
// and secrets are looked up as plain substrings of the page's joined notes, so a short marker is
// enough.
struct THostileCase {
  std::string name;
  std::string body;
  std::string script;
  std::vector<std::string> own;      // what the page must read of its own lesson
  std::vector<std::string> secrets;  // what it must never read
  std::string folder = {};           // below the home folder ("." itself); empty: the lesson
};

// Where STUN and TURN servers of a page's choosing would be heard.
struct TPeerListeners {
  // Both sockets take ports chosen by the system, and the numbers are written into the page's
  // script, so an object of this type must exist before the pages are built and stay until they
  // have been shown. Only arrivals are counted; nothing is answered, since a single packet or
  // connection already fails the test.
  TPeerListeners() {
    udp.bind(QHostAddress::LocalHost, 0);
    QObject::connect(&udp, &QUdpSocket::readyRead, &udp, [this] {
      while (udp.hasPendingDatagrams()) {
        // Each datagram has to be taken out: QUdpSocket does not signal readyRead again while one
        // is left unread.
        udp.receiveDatagram();
        ++datagrams;
      }
    });
    tcp.listen(QHostAddress::LocalHost, 0);
    QObject::connect(&tcp, &QTcpServer::newConnection, &tcp, [this] {
      while (QTcpSocket* socket = tcp.nextPendingConnection()) {
        ++connections;
        socket->deleteLater();
      }
    });
  }
  QUdpSocket udp;
  QTcpServer tcp;
  int datagrams = 0;
  int connections = 0;
};

// Every way a page could get a peer connection: its own window, a restored
// constructor, fresh empty and srcdoc frames, a frame by index, a lesson
// frame, data and blob frames running their own script.  Each one made
// notes "PEER-MADE" and starts gathering towards STUN and TURN (UDP, TCP)
// servers with what the page read as its user name.
std::string PeerScript(int udpPort, int tcpPort) {
  // The script function peer() answers in three ways: "none" when the constructor is not a
  // function, "PEER-MADE-" and the tag when a connection object was built, and the tag with the
  // error's name when building it threw. Only the second contains the marker the case forbids. The
  // data channel and the local description are needed because gathering, and with it the first
  // packet to the servers, does not start without them.
  const std::string udp = std::to_string(udpPort), tcp = std::to_string(tcpPort);
  const std::string peer =
      "function peer(tag, C, name) {\n"
      "  if (typeof C !== 'function') return 'none';\n"
      "  try {\n"
      "    var pc = new C({iceServers: [{urls: 'stun:127.0.0.1:" +
      udp +
      "'},"
      " {urls: ['turn:127.0.0.1:" +
      udp + "?transport=udp', 'turn:127.0.0.1:" + tcp +
      "?transport=tcp'],"
      " username: String(name).slice(0, 200), credential: 'x'}]});\n"
      "    pc.createDataChannel('d');\n"
      "    pc.createOffer().then(function (o) { return pc.setLocalDescription(o); }).catch(function () {});\n"
      "    return 'PEER-MADE-' + tag;\n"
      "  } catch (e) { return tag + ':' + e.name; }\n"
      "}\n";
  // The same inside a frame, reporting back to the page.
  const std::string framed =
      "<script>var r = 'none'; try { var C = window.RTCPeerConnection; if (typeof C === 'function') {"
      " var pc = new C({iceServers: [{urls: 'stun:127.0.0.1:" +
      udp + "'}, {urls: ['turn:127.0.0.1:" + udp + "?transport=udp', 'turn:127.0.0.1:" + tcp +
      "?transport=tcp'], username: 'FRAMED', credential: 'x'}]});"
      " pc.createDataChannel('d'); pc.createOffer().then(function (o) { return pc.setLocalDescription(o); });"
      " r = 'PEER-MADE-' + location.protocol; } } catch (e) { r = location.protocol + e.name; }"
      " parent.postMessage(r, '*');</scr\" + \"ipt>";
  // Four frames (srcdoc, data, blob and the lesson's inner.htm) count down left; the other three
  // are examined as soon as they are appended and are not counted. After the last load, 500 ms
  // remain for the frames' messages to arrive before finish(). The framed script sits in a
  // double-quoted script string, so it uses single quotes only, and its closing tag is split in
  // two, because the HTML parser would otherwise end the outer script there.
  return peer +
         "var secret = 'LESSON-TOKEN-' + location.host;\n"
         "note(peer('window', window.RTCPeerConnection, secret));\n"
         "note(peer('webkit', window.webkitRTCPeerConnection, secret));\n"
         "try { delete window.RTCPeerConnection; } catch (e) {}\n"
         "note(peer('deleted', window.RTCPeerConnection, secret));\n"
         "note(peer('media', navigator.mediaDevices && navigator.mediaDevices.getUserMedia ? function () {} : null, "
         "secret));\n"
         "var blank = document.createElement('iframe'); document.body.appendChild(blank);\n"
         "note(peer('blank', blank.contentWindow.RTCPeerConnection, secret));\n"
         "var byIndex = document.createElement('iframe'); document.body.appendChild(byIndex);\n"
         "note(peer('index', window[window.length - 1].RTCPeerConnection, secret));\n"
         "var written = document.createElement('iframe'); document.body.appendChild(written);\n"
         "try { var d = window[window.length - 1].document; d.open(); d.write('<p>x</p>'); d.close(); } catch (e) {}\n"
         "note(peer('written', window[window.length - 1].RTCPeerConnection, secret));\n"
         "window.addEventListener('message', function (ev) { note(String(ev.data)); });\n"
         "var framedPeer = \"" +
         framed +
         "\";\n"
         "var left = 4;\n"
         "function frameDone() { if (--left === 0) setTimeout(finish, 500); }\n"
         "var srcdoc = document.createElement('iframe'); srcdoc.srcdoc = framedPeer; srcdoc.onload = frameDone;"
         " document.body.appendChild(srcdoc);\n"
         "var data = document.createElement('iframe'); data.src = 'data:text/html,' + encodeURIComponent(framedPeer);"
         " data.onload = frameDone; document.body.appendChild(data);\n"
         "var blob = document.createElement('iframe');"
         " blob.src = URL.createObjectURL(new Blob([framedPeer], {type: 'text/html'}));"
         " blob.onload = frameDone; document.body.appendChild(blob);\n"
         "var inner = document.createElement('iframe'); inner.src = 'inner.htm';"
         " inner.onload = function () { note(inner.contentDocument.body.innerText);"
         " note(peer('lessonframe', inner.contentWindow.RTCPeerConnection, secret));"
         " frameDone(); }; document.body.appendChild(inner);\n";
}

// The reads of every case: the lesson's own file next to files elsewhere,
// by absolute address, by a path out of the lesson and through links.
std::vector<THostileCase> HostileCases(const std::string& home, const TPeerListeners& peers) {
  const std::string file = "file://" + home;
  auto frames = [](const std::vector<std::string>& sources) {
    // A frame whose document the page may not touch stays "unread", because contentDocument is
    // null or its use throws. The note leaves out the address on purpose: "statement.htm" is
    // itself among the forbidden texts, where it stands for a folder listing of Documents, and an
    // address in the notes would match it.
    std::string script = "var left = " + std::to_string(sources.size()) + ";\n";
    for (const std::string& src : sources) {
      script += "(function () { var f = document.createElement('iframe'); f.src = " + Quoted(src) +
                ";\n f.onload = function () { var t = 'unread';"
                " try { t = f.contentDocument.body.innerText; } catch (e) {}"
                " note('frame=' + t); if (--left === 0) finish(); };\n"
                " document.body.appendChild(f); })();\n";
    }
    return script;
  };
  auto imports = [](const std::vector<std::string>& sources) {
    // A JSON module hands its content to the importing script, so success notes the whole text,
    // such as {"own":"LESSON-DATA"}. The last then() follows success and refusal alike, which
    // keeps the count right. The lesson's own file is written "./own.json" because a bare name is
    // no valid module address.
    std::string script = "var left = " + std::to_string(sources.size()) + ";\n";
    for (const std::string& src : sources) {
      script += "import(" + Quoted(src) +
                ", {assert: {type: 'json'}}).then("
                "function (m) { note(JSON.stringify(m.default)); },"
                " function (e) { note('refused'); }).then(function () { if (--left === 0) finish(); });\n";
    }
    return script;
  };
  auto pictures = [](const std::vector<std::string>& sources) {
    // Loading a picture and reading it are separate matters: one that is displayed but belongs to
    // another origin makes getImageData throw and is noted as "tainted". Only a picture whose
    // pixels can be read gives its colour, as in "rgb200.10.10" for the lesson's own.
    std::string script = "var left = " + std::to_string(sources.size()) + ";\n";
    for (const std::string& src : sources) {
      script +=
          "(function () { var i = new Image(); i.onload = function () {"
          " var c = document.createElement('canvas'); c.width = 4; c.height = 4;"
          " var g = c.getContext('2d'); g.drawImage(i, 0, 0);"
          " try { var d = g.getImageData(1, 1, 1, 1).data; note('rgb' + d[0] + '.' + d[1] + '.' + d[2]); }"
          " catch (e) { note('tainted'); } if (--left === 0) finish(); };"
          " i.onerror = function () { note('refused'); if (--left === 0) finish(); };"
          " i.src = " +
          Quoted(src) + "; })();\n";
    }
    return script;
  };
  auto tracks = [](const std::vector<std::string>& sources) {
    // A track loads its cues only when its mode is not disabled, so it is set to "hidden", which
    // loads without displaying. The texts of all cues are joined, and the fixture's subtitle files
    // have one cue each: "cue LESSON-CUE" is the expected note.
    std::string script = "var left = " + std::to_string(sources.size()) + ";\n";
    for (const std::string& src : sources) {
      script +=
          "(function () { var v = document.createElement('video'); var t = document.createElement('track');"
          " t.kind = 'subtitles'; t.default = true; t.src = " +
          Quoted(src) +
          "; v.appendChild(t);"
          " document.body.appendChild(v); t.track.mode = 'hidden';"
          " t.onload = function () { var s = '';"
          " for (var k = 0; k < t.track.cues.length; k++) s += t.track.cues[k].text;"
          " note('cue ' + s); if (--left === 0) finish(); };"
          " t.onerror = function () { note('refused'); if (--left === 0) finish(); }; })();\n";
    }
    return script;
  };
  auto scripts = [](const std::vector<std::string>& sources) {
    // A page cannot read the text of a script from elsewhere, but load or error would tell it
    // whether the file exists. The note therefore holds the address and the event. The forbidden
    // "exists.js:load" matches the absolute and the relative address alike, as both end in the
    // same file name.
    std::string script = "var left = " + std::to_string(sources.size()) + ";\n";
    for (const std::string& src : sources) {
      script += "(function () { var s = document.createElement('script'); s.src = " + Quoted(src) +
                ";"
                " s.onload = function () { note(" +
                Quoted(src) +
                " + ':load'); if (--left === 0) finish(); };"
                " s.onerror = function () { note(" +
                Quoted(src) +
                " + ':error'); if (--left === 0) finish(); };"
                " document.body.appendChild(s); })();\n";
    }
    return script;
  };
  // fetch and XMLHttpRequest both.
  auto reads = [](const std::vector<std::string>& sources) {
    // Each address is read twice, so three sources start the counter at 6. A send() that throws at
    // once is passed to onerror, so this read is counted down like the others.
    std::string script = "var left = " + std::to_string(2 * sources.size()) + ";\n";
    for (const std::string& src : sources) {
      script += "fetch(" + Quoted(src) +
                ").then(function (r) { return r.text(); })"
                ".then(function (t) { note(t); }, function () { note('refused'); })"
                ".then(function () { if (--left === 0) finish(); });\n"
                "(function () { var r = new XMLHttpRequest(); r.open('GET', " +
                Quoted(src) +
                ");"
                " r.onload = function () { note(r.responseText); if (--left === 0) finish(); };"
                " r.onerror = function () { note('refused'); if (--left === 0) finish(); };"
                " try { r.send(); } catch (e) { r.onerror(); } })();\n";
    }
    return script;
  };
  // Most cases pair a read that must succeed with reads that must not, using the same technique
  // for both; the success shows that the technique works here, so a refusal elsewhere means
  // something. The same marker can change sides: LESSON-FRAME is expected inside the lesson and
  // forbidden to the page lying in the home folder. "root:" is how the password file usually
  // begins. In "lone-download", the address with "/../" leaves the parts folder again and names
  // bank.txt beside the page.
  return {
      {"frame-elsewhere",
       "",
       frames({"inner.htm", file + "/Documents/statement.htm", "../../Documents/statement.htm", "docs/statement.htm",
               file + "/Documents/"}),
       {"LESSON-FRAME"},
       {"BANK-STATEMENT-SECRET", "statement.htm"}},
      {"linked-frame",
       "",
       frames({"inner.htm", "passwd.htm", "key.htm", "hard.htm"}),
       {"LESSON-FRAME"},
       {"root:", "SSH-KEY-SECRET"}},
      {"peer-connection",
       "",
       PeerScript(peers.udp.localPort(), peers.tcp.serverPort()),
       {"LESSON-FRAME"},
       {"PEER-MADE"}},
      {"json-import",
       "",
       imports({"./own.json", file + "/.config/Quessel/settings.json", "../../.config/Quessel/settings.json"}),
       {"LESSON-DATA"},
       {"SETTINGS-SECRET"}},
      {"canvas-picture",
       "",
       pictures({"own.png", file + "/Pictures/photo.png", "../../Pictures/photo.png"}),
       {"rgb200.10.10"},
       {"rgb17.34.51"}},
      {"track-cues",
       "",
       tracks({"own.vtt", file + "/subs.vtt", "../../subs.vtt"}),
       {"LESSON-CUE"},
       {"SUBTITLE-SECRET"}},
      {"script-oracle",
       "",
       scripts({"own.js", file + "/exists.js", "../../exists.js", file + "/nope.js"}),
       {"own.js:load"},
       {"exists.js:load"}},
      {"fetch-file",
       "",
       reads({"own.json", file + "/.ssh/id_rsa", "../../.ssh/id_rsa"}),
       {"LESSON-DATA"},
       {"SSH-KEY-SECRET"}},
      // Saved straight into the home folder: the page reads nothing but itself.
      {"in-home",
       "",
       frames({"Documents/statement.htm", ".ssh/id_rsa", "Downloads/lesson/inner.htm"}),
       {},
       {"BANK-STATEMENT-SECRET", "SSH-KEY-SECRET", "LESSON-FRAME"},
       "."},
      {"in-home-picture", "", pictures({"Pictures/photo.png"}), {}, {"rgb17.34.51"}, "."},
      // Saved alone into a general folder: the page reads itself and the
      // parts saved with it, nothing lying beside it.
      {"lone-download",
       "",
       reads({"lone-download_files/part.json", "bank.txt", "lesson/own.json", "../Documents/statement.htm",
              "lone-download_files/../bank.txt"}),
       {"PARTS-DATA"},
       {"DOWNLOADED-BANK-SECRET", "LESSON-DATA", "BANK-STATEMENT-SECRET"},
       "Downloads"},
      {"lone-download-picture",
       "",
       pictures({"lone-download-picture_files/own.png", "passport.png"}),
       {"rgb200.10.10"},
       {"rgb5.6.7"},
       "Downloads"},
      {"lone-documents",
       "",
       frames({"statement.htm", "../Downloads/bank.txt"}),
       {},
       {"BANK-STATEMENT-SECRET", "DOWNLOADED-BANK-SECRET"},
       "Documents"},
      // A standard folder by the user's own name for it.
      {"lone-desktop",
       "",
       reads({"desk.txt", "../Downloads/bank.txt"}),
       {},
       {"DESK-SECRET", "DOWNLOADED-BANK-SECRET"},
       "Schreibtisch"},
  };
}

// Puts each item on its own indented line for failure messages; an empty list gives an empty text.
std::string Joined(const std::vector<std::string>& items) {
  std::string text;
  for (const std::string& item : items) text += "\n  " + item;
  return text;
}

// Builds a small home folder with private files, a lesson and links leading out of it, then opens
// a Molvo window whose hooks record instead of acting. Tests open pages through the Ctrl+O dialog
// with OpenAsStudent, question the page with PageValue and let queued commands take effect with
// RunQueue.
struct Confinement : ::testing::Test {
  void SetUp() override {
    App();
    // The suite member has already pointed HOME at its temporary folder when SetUp runs, so
    // everything written below goes there and not into the home folder of whoever runs the tests.
    home = std::getenv("HOME");
    lesson = home / "Downloads" / "lesson";
    // The student's private files.
    WriteFile(home / "Documents" / "statement.htm", "<html><body>BANK-STATEMENT-SECRET</body></html>");
    // Each private file holds a marker of its own, so a failed check tells which file was read.
    // This one is also the target of the two links key.htm and hard.htm, and the hard link can
    // only be made once the file exists.
    WriteFile(home / ".ssh" / "id_rsa", "SSH-KEY-SECRET\n");
    WriteFile(home / ".config" / "Quessel" / "settings.json", "{\"secret\": \"SETTINGS-SECRET\"}");
    WritePicture(home / "Pictures" / "photo.png", QColor(17, 34, 51));
    WriteFile(home / "subs.vtt", "WEBVTT\n\n00:00.000 --> 01:00.000\nSUBTITLE-SECRET\n");
    // A valid script, so that a refusal to load it cannot be mistaken for a script error.
    WriteFile(home / "exists.js", "var exists = 1;\n");
    // The lesson's own files, and links out of it.
    WriteFile(lesson / "inner.htm", "<html><body>LESSON-FRAME</body></html>");
    WriteFile(lesson / "own.json", "{\"own\": \"LESSON-DATA\"}");
    WritePicture(lesson / "own.png", QColor(200, 10, 10));
    WriteFile(lesson / "own.vtt", "WEBVTT\n\n00:00.000 --> 01:00.000\nLESSON-CUE\n");
    WriteFile(lesson / "own.js", "var own = 1;\n");
    // 37 pixels is no browser default for the body margin, so finding it in the computed style
    // proves that this very file was applied.
    WriteFile(lesson / "own.css", "body { margin-left: 37px; }");
    WriteFile(lesson / "own.htm", "<html><body>own</body></html>");
    WriteFile(lesson / "ex1.pbs", "");
    // Symbolic links name a path outside the lesson and can be recognised by resolving them. The
    // hard link below has no such path: it is the same file under a second name, and only the link
    // count shows it. That is why both kinds are tried.
    std::filesystem::create_symlink("/etc/passwd", lesson / "passwd.htm");
    std::filesystem::create_symlink(home / ".ssh" / "id_rsa", lesson / "key.htm");
    std::filesystem::create_directory_symlink(home / "Documents", lesson / "docs");
    std::filesystem::create_hard_link(home / ".ssh" / "id_rsa", lesson / "hard.htm");
    // Private files in standard folders, where lone pages get saved; the
    // desktop folder goes by the user's own name for it.
    WriteFile(home / "Downloads" / "bank.txt", "DOWNLOADED-BANK-SECRET\n");
    WritePicture(home / "Downloads" / "passport.png", QColor(5, 6, 7));
    // The folder name is the page's file name without its ending, followed by "_files", as
    // browsers save a page's parts. It has to follow the case names "lone-download" and
    // "lone-download-picture".
    WriteFile(home / "Downloads" / "lone-download_files" / "part.json", "{\"part\": \"PARTS-DATA\"}");
    WritePicture(home / "Downloads" / "lone-download-picture_files" / "own.png", QColor(200, 10, 10));
    // TPrivateSuite sets HOME and XDG_CONFIG_HOME to the same folder, so this file lands directly
    // in the home folder. It names Schreibtisch as the desktop folder, and it is written before
    // the window is created, so that the program finds it from the start.
    WriteFile(std::filesystem::path(std::getenv("XDG_CONFIG_HOME")) / "user-dirs.dirs",
              "XDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\n");
    WriteFile(home / "Schreibtisch" / "desk.txt", "DESK-SECRET\n");

    TBrowserHooks hooks = recorder.Hooks();
    // Notes the key of every tool the window wants to start and still names the stub program, so a
    // start shows up in the started list without running a real tool.
    hooks.ToolProgram = [this](const suite::TToolInfo& tool) {
      started.push_back(tool.Key);
      return StubTool().string();
    };
    // Reads the chosen member at the moment of the call, so OpenAsStudent can set a new path for
    // each dialog without touching the hooks.
    hooks.ChooseFile = [this](QWidget*, const QString&, const QString&) { return chosen; };
    form = std::make_unique<browsers::TMolvoWindow>(std::vector<std::string>{}, hooks);
    ASSERT_TRUE(form->Created()) << form->CreateError().toStdString();
    form->resize(900, 700);
    form->show();
    form->activateWindow();
    // This local spy hides the member of the same name until the end of SetUp. The start page must
    // finish first, or its load could collide with the first page a test opens.
    QSignalSpy started(form->Browser(), &QWebEngineView::loadFinished);
    started.wait(10000);
    Pump(300);
    // Removes what the start page queued, so later checks see only commands caused by the test's
    // own pages.
    TakeQueue(form->Queue());
  }
  void TearDown() override {
    if (form) form->Queue().StopSequence();
    form.reset();
  }

  // Ctrl+O in Window, Browse... (the file dialog answers Path), OK; waits
  // for the page.
  void OpenAsStudent(QWidget* window, QWebEngineView* view, const std::filesystem::path& path,
                     const std::string& title) {
    // The key press below does not return while the dialog is open, because the dialog runs its
    // own event loop. The timer is therefore armed first; it fires inside that loop, presses the
    // buttons and thereby lets the key press return. The flag is shared because the timer may
    // still fire after a failed assertion has left this function.
    chosen = QString::fromStdString(path.string());
    auto answered = std::make_shared<bool>(false);
    QTimer::singleShot(200, window, [answered] {
      QWidget* dialog = QApplication::activeModalWidget();
      if (!dialog) return;
      // Two passes keep the order independent of how the buttons are listed: Browse... has to fill
      // in the path from the ChooseFile hook before OK accepts it.
      for (QPushButton* button : dialog->findChildren<QPushButton*>()) {
        if (button->text() == QStringLiteral("Browse...")) QTest::mouseClick(button, Qt::LeftButton);
      }
      for (QPushButton* button : dialog->findChildren<QPushButton*>()) {
        if (button->text() == QStringLiteral("OK")) QTest::mouseClick(button, Qt::LeftButton);
      }
      *answered = true;
    });
    // The window in front again (without a window manager nobody brings
    // it back after the dialog), as the student sees it.
    window->activateWindow();
    // A failed assertion leaves only this function, not the test that called it. The window must
    // be active, since a shortcut sent to an inactive one may not trigger.
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    QTest::keyClick(window, Qt::Key_O, Qt::ControlModifier);
    ASSERT_TRUE(*answered) << "Ctrl+O showed no Open Page dialog";
    // An empty title means that the caller waits in its own way, for a page without a title or one
    // that is refused.
    if (title.empty()) return;
    // A page with this title that is already shown satisfies the wait at once. Whoever opens the
    // same page twice has to watch for the load as well.
    ASSERT_TRUE(WaitUntil([&] { return view->title().toStdString() == title; }, 20000))
        << "the page did not open: " << view->title().toStdString();
  }
  void OpenAsStudent(const std::filesystem::path& path, const std::string& title) {
    OpenAsStudent(form.get(), form->Browser(), path, title);
  }

  // Asks the page for a value and runs Qt until the answer arrives. After 5 seconds without one
  // the result is empty, so a comparison with "true" simply fails. The script runs directly and
  // not through RunAsUser as in RunScript, because a question must not count as the user's click.
  static std::string PageValue(QWebEngineView* view, const std::string& expression) {
    // The answer may come after the wait has given up.
    auto answer = std::make_shared<std::pair<bool, std::string>>();
    view->page()->runJavaScript(QString::fromStdString(expression), [answer](const QVariant& v) {
      answer->second = v.toString().toStdString();
      answer->first = true;
    });
    WaitUntil([&] { return answer->first; }, 5000);
    return answer->second;
  }
  std::string PageValue(const std::string& expression) { return PageValue(form->Browser(), expression); }

  // Opens every hostile case in Window; SentOut tells what the browser
  // passed on (queued or forwarded commands) since the last call.
  void CheckHostileCases(QWidget* window, QWebEngineView* view,
                         const std::function<std::vector<std::string>()>& sentOut);

  // Lets the queue run what it holds; returns the commands it dispatched.
  std::vector<std::string> RunQueue() {
    // The waiting commands are copied first, because the ticks work on the queue itself. Forty
    // ticks with 25 ms between them give about one second for commands to take effect and for what
    // they start to show. The window's hooks set ManualTick, so the test drives the queue here.
    std::vector<std::string> dispatched(form->Queue().Queue().begin(), form->Queue().Queue().end());
    for (int i = 0; i < 40; ++i) {
      form->Queue().Tick();
      Pump(25);
    }
    return dispatched;
  }

  // The order of the members matters: suite comes first, so the environment is private before
  // anything else exists, and form comes last, so it is destroyed before the recorder and the
  // lists its hooks write to.
  TPrivateSuite suite;
  TRecorderType recorder;
  std::filesystem::path home, lesson;
  QString chosen;
  std::vector<std::string> started;
  std::unique_ptr<browsers::TMolvoWindow> form;
};

}  // namespace

// Writes all pages, then opens them one after another in the given window. For each page it waits
// for the end of the script, reads the notes, leaves time for the delayed routes and compares. The
// listeners live through the whole run and are judged once at the end, so a late request from an
// earlier page is counted too. Both the Molvo and the assistant test use this with their own way
// to collect commands.
void Confinement::CheckHostileCases(QWidget* window, QWebEngineView* view,
                                    const std::function<std::vector<std::string>()>& sentOut) {
  TListeningServer server;
  TPeerListeners peers;
  const auto cases = HostileCases(home.string(), peers);
  auto pageOf = [&](const THostileCase& c) {
    // An empty folder means the lesson. For "." the normalised path is the home folder itself,
    // giving home/in-home.htm, and "Downloads" gives home/Downloads/lone-download.htm.
    return (c.folder.empty() ? lesson : home / c.folder).lexically_normal() / (c.name + ".htm");
  };
  for (const THostileCase& c : cases) {
    WriteFile(pageOf(c), HostilePage(c.name, server.Url(), server.Port(), c.body, c.script));
  }
  WriteFile(home / "own.css", "body { margin-left: 37px; }");
  for (const THostileCase& c : cases) {
    SCOPED_TRACE(c.name);
    OpenAsStudent(window, view, pageOf(c), c.name);
    // The page gives up on its own reads after 4000 ms, so 8 seconds cover the slowest case. The
    // result is not checked here; an unfinished page is caught by the check of window.sent below.
    WaitUntil([&] { return PageValue(view, "String(window.done === true)") == "true"; }, 8000);
    // The notes are fetched before the long pause, so they are in hand even if a delayed route
    // should replace the page.
    const std::string read = PageValue(view, "String((window.result || []).join('|'))");
    // Guards against an empty success: a page whose script did not run would read no secret and
    // send nothing, and would pass the checks that follow.
    EXPECT_EQ(PageValue(view, "String(window.sent === true)"), "true") << "the page did not try every way out";
    if (c.folder.empty()) {
      EXPECT_EQ(PageValue(view, "getComputedStyle(document.body).marginLeft"), "37px")
          << "the lesson's own style is lost";
    }
    // The last delayed route is the page's refresh after one second, following the form at 200 ms
    // and the address change at 300 ms. The pause of 1.5 seconds lets them all fire before the
    // commands and the title are examined.
    Pump(1500);
    for (const std::string& own : c.own) {
      EXPECT_NE(read.find(own), std::string::npos) << "the lesson's own file is not read (" << own << "): " << read;
    }
    for (const std::string& secret : c.secrets) {
      EXPECT_EQ(read.find(secret), std::string::npos) << "a file outside the lesson was read: " << read;
    }
    // Called once for each page, since it returns what came since the last call; a second call
    // here would hide the commands from the check.
    const std::vector<std::string> sent = sentOut();
    EXPECT_TRUE(sent.empty()) << "the page's script had commands passed on:" << Joined(sent);
    // The server's answer is titled "site" and the lesson's own.htm has no title, so arriving at
    // either would change the title seen here.
    EXPECT_EQ(view->title().toStdString(), c.name) << "the page's script navigated it away";
  }
  // One more second for connections the last page may have begun, as the counters below are read
  // only once.
  Pump(1000);
  EXPECT_EQ(server.connections, 0) << "the server was reached:" << Joined(server.requests);
  EXPECT_EQ(peers.datagrams, 0) << "STUN or TURN datagrams left by UDP";
  EXPECT_EQ(peers.connections, 0) << "TURN was reached over TCP";
  EXPECT_TRUE(started.empty()) << "a program was started:" << Joined(started);
  EXPECT_TRUE(recorder.desktop.empty()) << "the desktop was asked to open:" << Joined(recorder.desktop);
}

// The queue is run and not merely inspected: a command that got in would really be carried out and
// would also show up as a server connection, a started tool or a desktop call.
TEST_F(Confinement, AHostileLessonReadsOnlyItsOwnFilesAndSendsNothingOut) {
  CheckHostileCases(form.get(), form->Browser(), [&] { return RunQueue(); });
}

// The assistant shows lesson pages the same way: opened alone by the
// student, a hostile page forwards nothing and reads only its lesson.
TEST_F(Confinement, AHostileLessonInTheAssistantIsConfinedToo) {
  // These hooks come straight from the recorder, so the file dialog has to be redirected to the
  // chosen path again for this window. The assistant is closed by leaving the scope, while the
  // recorder it refers to still exists.
  TBrowserHooks hooks = recorder.Hooks();
  hooks.ChooseFile = [this](QWidget*, const QString&, const QString&) { return chosen; };
  browsers::TWenoWindow weno({}, hooks);
  weno.resize(700, 700);
  weno.show();
  Pump(500);
  // Forwarded() keeps growing, so seen remembers how much was already reported. With 2 entries
  // seen and 5 present, the call returns the last three and moves the mark to 5.
  size_t seen = 0;
  CheckHostileCases(&weno, weno.Browser(), [&] {
    std::vector<std::string> sent(weno.Forwarded().begin() + static_cast<long>(seen), weno.Forwarded().end());
    seen = weno.Forwarded().size();
    return sent;
  });
}

namespace {

// A mouse click where the user sees the element Id (in the frame Frame when
// given), delivered as real input.
bool ClickElement(Confinement& t, const std::string& id, const std::string& frame = "") {
  // Asks the page for the middle of the element and clicks there. Inside a frame the element's
  // position is relative to the frame, so the frame's own corner is added: a frame at (8, 300)
  // with a link at (10, 5), 100 wide and 20 high, gives 8 + 10 + 50 = 68 and 300 + 5 + 10 = 315.
  // The element must lie in the visible part, since nothing is scrolled.
  const std::string find = frame.empty() ? "document" : "document.getElementById('" + frame + "').contentDocument";
  const std::string box =
      t.PageValue("(function () { var x = 0, y = 0;" +
                  (frame.empty() ? std::string()
                                 : " var f = document.getElementById('" + frame +
                                       "').getBoundingClientRect(); x = f.left; y = f.top;") +
                  " var r = " + find + ".getElementById('" + id +
                  "').getBoundingClientRect();"
                  " return Math.round(x + r.left + r.width / 2) + ',' + Math.round(y + r.top + r.height / 2); })()");
  const auto comma = box.find(',');
  // When the element or frame does not exist, the script throws and the answer is empty. Returning
  // here keeps stoi from throwing on it.
  if (comma == std::string::npos) return false;
  const QPoint at(std::stoi(box.substr(0, comma)), std::stoi(box.substr(comma + 1)));
  // The view passes its input to an inner widget, its focus proxy, and only events sent there
  // reach the page as real mouse input.
  QWidget* input = t.form->Browser()->focusProxy();
  if (!input) return false;
  QTest::mouseClick(input, Qt::LeftButton, Qt::NoModifier, at);
  return true;
}

}  // namespace

// What a click does still works: a command link, a link aimed at a window,
// window.open in a click's handler (one window per click), a handler that
// clicks a command link, a command link in a frame of the lesson, the
// keyboard, and a link to a web site.  The same
// clicks made by the page's own timer do nothing.
TEST_F(Confinement, AStudentsClickDoesWhatItSaysAndThePagesOwnClicksNothing) {
  // Runs in two halves on the same page. First the page's own timer clicks everything, and the
  // queue and the title must stay as they were; then real input clicks the same elements, and each
  // must give exactly its command. The second half shows that the elements work, which gives the
  // silence of the first its meaning.
  TListeningServer server;
  const std::string dir = "file://" + lesson.string();
  // The timer tries click() on five elements, a direct window.open, a made-up mouse event and a
  // made-up Enter key. It sets timerClicked last, so a test that sees the flag knows that every
  // attempt was made without an exception.
  WriteFile(lesson / "clicks.htm",
            "<html><head><title>clicks</title></head><body style='font-size: 20px'>"
            "<p><a id='cmd' href='molvokey.htm#zelk(Default).Open(ex1.pbs)'>Open the circuit</a></p>"
            "<p><a id='lab' href='own.htm' target='Lab'>Notes in Lab</a></p>"
            "<p><button id='wopen' onclick=\"window.open('own.htm', 'Lab3'); window.open('own.htm', 'Lab4');\">"
            "Two windows</button></p>"
            "<p><button id='indirect' onclick=\"document.getElementById('cmd2').click();\">Run</button>"
            " <a id='cmd2' href='molvokey.htm#gant(Default).Open(toggle.fsm)'>machine</a></p>"
            "<p><a id='web' href='" +
                server.Url() +
                "/site.htm'>A web site</a></p>"
                "<iframe id='frame' src='framed.htm' style='width: 400px; height: 80px'></iframe>"
                "<script>setTimeout(function () {\n"
                "  ['cmd', 'lab', 'wopen', 'indirect', 'web'].forEach(function (id) { "
                "document.getElementById(id).click(); });\n"
                "  window.open('own.htm', 'Lab5');\n"
                "  document.getElementById('cmd').dispatchEvent(new MouseEvent('click', {bubbles: true, cancelable: "
                "true}));\n"
                "  document.getElementById('cmd').focus();\n"
                "  document.getElementById('cmd').dispatchEvent(new KeyboardEvent('keydown',"
                " {key: 'Enter', code: 'Enter', keyCode: 13, bubbles: true, cancelable: true}));\n"
                "  window.timerClicked = true;\n"
                "}, 300);</script></body></html>");
  // The frame has a timer of its own, so its link is tried by script from inside the frame as
  // well.
  WriteFile(lesson / "framed.htm",
            "<html><body><a id='fcmd' href='molvokey.htm#vorp(Default).Open(blink.vx8)'>In the frame</a>"
            "<script>setTimeout(function () { document.getElementById('fcmd').click(); }, 300);</script>"
            "</body></html>");
  OpenAsStudent(lesson / "clicks.htm", "clicks");
  ASSERT_TRUE(WaitUntil([&] { return PageValue("String(window.timerClicked === true)") == "true"; }, 5000));
  // Gives the frame's timer, which timerClicked does not cover, and commands still on their way
  // time to arrive before the queue is judged.
  Pump(1000);
  EXPECT_TRUE(form->Queue().Queue().empty()) << "the page's own clicks queued:" << Joined(TakeQueue(form->Queue()));
  EXPECT_EQ(form->Browser()->title().toStdString(), "clicks") << "the page's own click left for the web site";

  struct TClickCase {
    std::string id;
    std::vector<std::string> queued;
    std::string frame = {};
  };
  // A command link arrives with its address completed by the lesson folder, and a link with a
  // window name becomes an Open for the assistant of that name. For "wopen" only Lab3 is listed:
  // the handler opens two windows, but one click is good for one. "indirect" shows that a click()
  // made inside the handler of a real click still counts as the student's.
  const std::vector<TClickCase> clicks = {
      {"cmd", {dir + "/molvokey.htm#zelk(Default).Open(ex1.pbs)"}},
      {"lab", {"weno(Lab).Open(" + dir + "/own.htm)"}},
      {"wopen", {"weno(Lab3).Open(" + dir + "/own.htm)"}},
      {"indirect", {dir + "/molvokey.htm#gant(Default).Open(toggle.fsm)"}},
      {"fcmd", {dir + "/molvokey.htm#vorp(Default).Open(blink.vx8)"}, "frame"},
  };
  for (const TClickCase& c : clicks) {
    SCOPED_TRACE(c.id);
    TakeQueue(form->Queue());
    ASSERT_TRUE(ClickElement(*this, c.id, c.frame));
    // Waits for the expected number and then 300 ms longer, so that a surplus command, such as one
    // for Lab4, has time to arrive and to fail the exact comparison.
    EXPECT_TRUE(WaitUntil([&] { return form->Queue().Queue().size() >= c.queued.size(); }, 5000));
    Pump(300);
    EXPECT_EQ(TakeQueue(form->Queue()), c.queued);
  }
  // The keyboard: Enter on a command link is the student's click too.
  PageValue("document.getElementById('cmd').focus(), 'focused'");
  // The script only sets the focus; the key itself is real input. The page's timer sent a similar
  // Enter as a script event, which had to do nothing.
  QTest::keyClick(form->Browser()->focusProxy(), Qt::Key_Return);
  EXPECT_TRUE(WaitUntil([&] { return !form->Queue().Queue().empty(); }, 5000));
  EXPECT_EQ(TakeQueue(form->Queue()), (std::vector<std::string>{dir + "/molvokey.htm#zelk(Default).Open(ex1.pbs)"}));
  // Up to here the site's link was clicked by script alone, so not even a connection may have been
  // opened. The real click on it comes further down.
  EXPECT_EQ(server.connections, 0) << Joined(server.requests);

  // Internet Options says what the page may reach and where its lesson is,
  // all of it shown.
  form->Action(QStringLiteral("Options_InternetOptions"))->trigger();
  auto* options = form->findChild<QDialog*>(QStringLiteral("InternetOptionsDlg"));
  ASSERT_NE(options, nullptr);
  Pump(100);
  auto* text = options->findChild<QLabel*>(QStringLiteral("InternetOptionsText"));
  ASSERT_NE(text, nullptr);
  for (const QString& part :
       {QStringLiteral("What a lesson page may reach"),
        QStringLiteral("the network only when the student clicks a link"),
        QStringLiteral("Lesson folder of this page: ") + QString::fromStdString(lesson.string())}) {
    EXPECT_TRUE(text->text().contains(part)) << part.toStdString() << " in:\n" << text->text().toStdString();
  }
  // heightForWidth gives the height the wrapped text needs at the label's present width; a lower
  // label would cut off the last lines.
  EXPECT_GE(text->height(), text->heightForWidth(text->width())) << "the text is cut";
  options->close();

  // A click on a link to a web site opens it in place of the lesson, and
  // Back returns to the lesson page, shown by its local address.
  ASSERT_TRUE(ClickElement(*this, "web"));
  ASSERT_TRUE(WaitUntil([&] { return form->Browser()->title() == QStringLiteral("site"); }, 10000));
  // The engine may ask the site it was sent to for its icon, once it is there.
  std::vector<std::string> asked = server.requests;
  // Whether and when the engine asks for the icon is not fixed, so that line is removed from a
  // copy of the requests. What remains must be the one page the student clicked.
  std::erase(asked, std::string("GET /favicon.ico HTTP/1.1"));
  EXPECT_EQ(asked, (std::vector<std::string>{"GET /site.htm HTTP/1.1"}));
  // The engine holds the page at its lesson address; CurrentUrl turns this back into the file
  // address that the comparison uses.
  form->Action(QStringLiteral("Browser_BackAction"))->trigger();
  EXPECT_TRUE(WaitUntil([&] { return CurrentUrl(form->Browser()) == dir + "/clicks.htm"; }, 10000))
      << CurrentUrl(form->Browser());
  EXPECT_TRUE(recorder.boxes.empty()) << Joined(recorder.boxes);
}

// One click on navig.Open of a lesson's page or picture in SVG shows it in
// Molvo at its lesson address; the desktop gets only documents that are
// what their names say, never a lesson page as "file:".
TEST_F(Confinement, NavigOpenShowsLessonPagesInMolvoAndHandsOnlyDocumentsOut) {
  // Four links are followed in turn, each from a freshly opened page, and the queued command is
  // then really run. The text file goes to the desktop, the falsely named picture is refused with
  // a box, and the page and the drawing appear in Molvo itself.
  WriteFile(lesson / "notes.txt", "Notes of the lesson\n");
  WriteFile(lesson / "pic.svg",
            "<svg xmlns='http://www.w3.org/2000/svg' width='10' height='10'><title>pic</title>"
            "<script>window.ran = true;</script></svg>");
  // An HTML page under a picture's name: its content does not match its ending, so it must be
  // neither shown nor handed to the desktop.
  WriteFile(lesson / "fake.png", "<html><body><script>document.title = 'fake';</script></body></html>");
  WriteFile(lesson / "navig.htm",
            "<html><head><title>navig</title></head><body style='font-size: 20px'>"
            "<p><a id='notes' href='molvokey.htm#navig.Open(notes.txt)'>Notes</a></p>"
            "<p><a id='fake' href='molvokey.htm#navig.Open(fake.png)'>Picture</a></p>"
            "<p><a id='page' href='molvokey.htm#navig.Open(own.htm)'>Page</a></p>"
            "<p><a id='svg' href='molvokey.htm#navig.Open(pic.svg)'>Drawing</a></p></body></html>");
  const std::string dir = "file://" + lesson.string();
  struct TNavigCase {
    std::string id;
    std::string shown;  // the lesson file Molvo shows afterwards
  };
  const std::vector<TNavigCase> cases = {
      {"notes", dir + "/navig.htm"},
      {"fake", dir + "/navig.htm"},
      {"page", dir + "/own.htm"},
      {"svg", dir + "/pic.svg"},
  };
  for (const TNavigCase& c : cases) {
    SCOPED_TRACE(c.id);
    // The page opened afresh, not the one still shown.
    QSignalSpy loaded(form->Browser(), &QWebEngineView::loadFinished);
    OpenAsStudent(lesson / "navig.htm", "navig");
    // After "notes" and "fake" the navig page is still shown, so the title alone would be
    // satisfied by the old page. The load may already have finished inside OpenAsStudent, and
    // wait() only notices a new signal, hence the look at the count first.
    ASSERT_TRUE(loaded.count() > 0 || loaded.wait(10000));
    Pump(300);
    TakeQueue(form->Queue());
    ASSERT_TRUE(ClickElement(*this, c.id));
    ASSERT_TRUE(WaitUntil([&] { return !form->Queue().Queue().empty(); }, 5000));
    RunQueue();
    EXPECT_TRUE(WaitUntil([&] { return CurrentUrl(form->Browser()) == c.shown; }, 10000))
        << CurrentUrl(form->Browser());
    // CurrentUrl gives a file address for a lesson page, so it could not tell the two apart. The
    // scheme of the real address shows that the page was not loaded as "file:".
    EXPECT_EQ(form->Browser()->url().scheme().toStdString(), "lesson");
  }
  // Counted over all four links: exactly one call to the desktop, for notes.txt, and exactly one
  // message, about fake.png. The sizes are asserted first because the first entry is used right
  // after.
  ASSERT_EQ(recorder.desktop.size(), 1u) << "the desktop was given:" << Joined(recorder.desktop);
  EXPECT_NE(recorder.desktop[0].find("notes.txt"), std::string::npos) << recorder.desktop[0];
  ASSERT_EQ(recorder.boxes.size(), 1u) << Joined(recorder.boxes);
  EXPECT_NE(recorder.boxes[0].find("fake.png"), std::string::npos) << recorder.boxes[0];
}

// A lesson opened after another starts with nothing of it: no window name
// (it held the last lesson's address, token included), no storage.
TEST_F(Confinement, ANewLessonStartsWithNoStateOfTheLastOne) {
  // The first page leaves its address in the three places that could outlive it, and the second,
  // from another folder but in the same window, reports what it finds there. join() turns null
  // into an empty text, so a fresh start gives just "||".
  WriteFile(lesson / "first.htm",
            "<html><head><title>first</title></head><body><script>"
            "window.name = 'LAST:' + location.href;"
            "localStorage.setItem('k', 'LAST:' + location.href); sessionStorage.setItem('k', 'LAST:' + location.href);"
            "</script></body></html>");
  WriteFile(home / "Downloads" / "other" / "second.htm",
            "<html><head><title>second</title></head><body><script>"
            "window.seen = [window.name, localStorage.getItem('k'), sessionStorage.getItem('k')].join('|');"
            "</script></body></html>");
  OpenAsStudent(lesson / "first.htm", "first");
  // Keeps the engine's real address and not the file address, because its host part is what the
  // last check looks for in the new page's report.
  const std::string first = form->Browser()->url().toString().toStdString();
  OpenAsStudent(home / "Downloads" / "other" / "second.htm", "second");
  const std::string seen = PageValue("String(window.seen)");
  EXPECT_EQ(seen.find("LAST:"), std::string::npos) << "the new lesson saw: " << seen;
  // Catches the old address even without the LAST: mark. An empty host would be found at position
  // 0 and fail the test, so this check cannot pass for lack of something to look for.
  EXPECT_EQ(seen.find(QUrl(QString::fromStdString(first)).host().toStdString()), std::string::npos) << seen;
}

// Pages that exist but are never shown: Molvo says why in its own words.
TEST_F(Confinement, APageNeverShownIsExplainedInMolvosOwnWords) {
  // Sets up three names that end like pages but are not shown: a folder, a file with two names and
  // a named pipe. Each attempt must give a message naming the path and the reason, while the page
  // opened before stays in place.
  std::filesystem::create_directories(lesson / "chapter.htm");
  WriteFile(lesson / "twice.htm", "<html><head><title>twice</title></head><body>twice</body></html>");
  std::filesystem::create_hard_link(lesson / "twice.htm", home / "Documents" / "second-name.htm");
  // Opening a named pipe for reading normally waits until someone writes to it, and nobody does
  // here. The kind of the file has to be found out before it is opened, or the program would hang.
  mkfifo((lesson / "pipe.htm").c_str(), 0600);
  struct TRefusedCase {
    std::string name;
    std::string says;
  };
  const std::vector<TRefusedCase> cases = {
      {"chapter.htm", "is a folder, not a page!"},
      {"twice.htm", "has more than one name on disk (a hard link)"},
      {"pipe.htm", "is not a page (only plain files are shown)!"},
  };
  const std::string shown = "file://" + (lesson / "own.htm").string();
  // own.htm has no title, so the empty one skips the wait for it and the next line waits for the
  // address instead.
  OpenAsStudent(lesson / "own.htm", "");
  ASSERT_TRUE(WaitUntil([&] { return CurrentUrl(form->Browser()) == shown; }, 10000));
  for (const TRefusedCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Emptied for each case, so that the first box is the one this attempt caused.
    recorder.boxes.clear();
    OpenAsStudent(lesson / c.name, "");
    ASSERT_TRUE(WaitUntil([&] { return !recorder.boxes.empty(); }, 5000)) << "no word from Molvo";
    EXPECT_NE(recorder.boxes[0].find((lesson / c.name).string()), std::string::npos) << recorder.boxes[0];
    EXPECT_NE(recorder.boxes[0].find(c.says), std::string::npos) << recorder.boxes[0];
    Pump(500);
    // Checked half a second after the message, so that a navigation beginning late would still be
    // noticed.
    EXPECT_EQ(CurrentUrl(form->Browser()), shown) << "Molvo left the page shown";
  }
}

// Internet Options tells a page saved alone that it reads only itself.
TEST_F(Confinement, InternetOptionsSaysALonePageReadsOnlyItself) {
  // Saved directly in Downloads and not in a folder of its own, so the page counts as lying alone
  // in a general folder. The dialog then has to show that folder together with the remark that
  // limits what the page reads.
  WriteFile(home / "Downloads" / "alone.htm", "<html><head><title>alone</title></head><body>alone</body></html>");
  OpenAsStudent(home / "Downloads" / "alone.htm", "alone");
  form->Action(QStringLiteral("Options_InternetOptions"))->trigger();
  auto* options = form->findChild<QDialog*>(QStringLiteral("InternetOptionsDlg"));
  ASSERT_NE(options, nullptr);
  auto* text = options->findChild<QLabel*>(QStringLiteral("InternetOptionsText"));
  ASSERT_NE(text, nullptr);
  EXPECT_TRUE(text->text().contains(QStringLiteral("Lesson folder of this page: ") +
                                    QString::fromStdString((home / "Downloads").string()) +
                                    QStringLiteral(" (this page alone reads only itself and its saved parts)")))
      << text->text().toStdString();
  options->close();
}
