#include "backends/xmessage.hpp"

#include <algorithm>

#include "backends/long_text.hpp"
#include "core/quoting.hpp"
#include "core/text.hpp"

namespace gvx {
namespace {

// Whether the message must come on standard input: as an argument the
// program's parser would read it as one of its options.
bool readAsOption(char const *message) { return message != nullptr && (message[0] == '-' || message[0] == '+'); }

}  // namespace

// gxmessage shows the text in a scrolling view that keeps each line whole
// (a long one scrolls sideways) unless told to wrap; wrapping, it sizes
// its window for the unwrapped text, a few lines high, so it gets a size
// for the wrapped text too: 900 pixels wide (about 120 characters of its
// font), high enough for the lines up to 600 pixels, where the view
// scrolls.
std::string gxmessageWrap(std::string const &text) {
    if (!longText(text, kGxmessageLine, std::string::npos)) return "";
    std::size_t const lines = foldedLineCount(text, kGxmessageLine);
    std::size_t const height = std::min<std::size_t>(600, 120 + 18 * lines);
    return " -wrap -geometry 900x" + std::to_string(height);
}

// xmessage shows each line whole, cut where its window ends (at most the
// screen), and cannot wrap: a line longer than the screen is broken into
// lines here.  A text of many lines scrolls in its window.
std::string xmessageFolded(std::string const &text) {
    return longText(text, kXmessageLine, std::string::npos) ? foldLines(text, kXmessageLine) : text;
}

// The message is the program's last arguments, so one that starts with "-"
// or "+" would be read as an option (the X toolkit's resource options come
// in both forms, "+rv" among them): it is then given on standard input
// instead:
// printf '%s' "-5 degrees" | xmessage -buttons Ok:101 -default Ok -center -file - ; x=$? ; case $x in ...
// The buttons exit with codes no other ending can give: gxmessage exits 1
// on Escape and xmessage 1 when its window is taken away, whatever the
// buttons' codes, and that must not read as Ok.
std::string xmessageBox(Box const &box, char const *program) {
    bool const gtk = std::string(program) != "xmessage";
    std::string const message = gtk ? box.message : xmessageFolded(box.message);
    bool const viaInput = readAsOption(message.c_str());
    std::string c = viaInput ? "printf '%s' \"" + shellDq(message) + "\" | " : "";
    c += program;
    if (gtk) c += gxmessageWrap(message);
    switch (box.kind) {
    case BoxKind::OkCancel:
        c += " -buttons Ok:101,Cancel:100";
        if (box.defaultButton == 0) c += " -default Cancel";
        else if (box.defaultButton == 1) c += " -default Ok";
        break;
    case BoxKind::YesNo:
        c += " -buttons Yes:101,No:100";
        if (box.defaultButton == 0) c += " -default No";
        else if (box.defaultButton == 1) c += " -default Yes";
        break;
    case BoxKind::YesNoCancel:
        c += " -buttons Yes:101,No:102,Cancel:100";
        if (box.defaultButton == 0) c += " -default Cancel";
        else if (box.defaultButton == 1) c += " -default Yes";
        else if (box.defaultButton == 2) c += " -default No";
        break;
    default: c += " -buttons Ok:101 -default Ok";
    }
    c += viaInput ? " -center -file -" : " -center \"" + shellDq(message) + "\"";
    if (!box.title.empty()) c += " -title  \"" + shellDq(box.title) + "\"";
    c += " ; x=$? ; case $x in 101) echo 1;x=0;; 102) echo 2;x=0;; *) echo 0;; esac;exit $x";
    return c;
}

// Escape and closing the window make gxmessage exit with 1, so Ok gets the
// code 2 to tell them apart; the line ends with 0 for Ok and Cancel and
// with any other status as it came (kXmessageInputCancels).  A message beginning with "-" or "+" is handed
// over on standard input (-file -).  Password mode changes nothing: the
// typed text stays visible.
std::string xmessageInput(input::Texts const &t, char const *program) {
    bool const dashMessage = readAsOption(t.message);
    std::string c = "szAnswer=$(";
    if (dashMessage) c += "printf \"%s\" " + shellQuoted(t.message) + " | ";
    c += std::string(program) + gxmessageWrap(str(t.message)) + " -buttons Ok:2,Cancel:0 -center ";
    c += dashMessage ? std::string("-file -") : shellQuoted(t.message);
    if (!isEmpty(t.title)) c += " -title  " + shellQuoted(t.title) + " ";
    c += " -entrytext " + shellQuoted(t.defaultInput);
    return c + ");x=$?;case $x in 2) printf \"1%s\\n\" \"$szAnswer\";x=0;; *) printf \"0%s\\n\" \"$szAnswer\";; esac;exit $x";
}

}  // namespace gvx
