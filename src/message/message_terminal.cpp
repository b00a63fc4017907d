// Message-box backends for machines without a desktop dialog tool: gdialog,
// Xdialog and the curses programs, a shell prompt in a new terminal window,
// a notification in place of a plain "ok" box, and the prompt on the
// process's own terminal.
#include "message/messagebox.hpp"
#include "message/notify_commands.hpp"

#include "core/console.hpp"
#include "core/frame.hpp"
#include "core/quoting.hpp"
#include "core/terminal.hpp"
#include "core/text.hpp"
#include "gulvex.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <termios.h>

namespace gvx {

// (dialog --title "Copy" --backtitle "tab: move focus" --defaultno --yesno "Go on?" 10 60 >/dev/tty) 2>&1;
//   if [ $? = 0 ];then echo 1;else echo 0;fi;clear >/dev/tty
// In a new terminal window the box runs inside the single-quoted script and
// its answer comes back through the answer file:
// xterm ... -e bash -c '(dialog ... 10 60 >/dev/tty) 2>&1;if [ $? = 0 ];then<lf><tab>echo 1<lf>else<lf>
//   <tab>echo 0<lf>fi >DIR/gulvex.txt';cat DIR/gulvex.txt;rm DIR/gulvex.txt
// A yesnocancel box is a menu of "Yes" and "No" whose choice goes to the
// error stream, caught in the answer file and printed after the status:
// "1Yes", "1No" or "0".
std::string cursesBox(Box const &box, CursesContext const &context) {
    bool const curses = context.tool == CursesTool::Dialog || context.tool == CursesTool::Whiptail;
    bool const window = curses && !context.terminalPrefix.empty();
    std::string s = "(";
    switch (context.tool) {
    case CursesTool::Gdialog: s += "gdialog "; break;
    case CursesTool::Xdialog: s += "Xdialog "; break;
    case CursesTool::Dialog: s += context.program + " "; break;
    case CursesTool::Whiptail: s += "whiptail "; break;
    }
    if (!box.title.empty()) s += "--title \"" + shellDq(box.title) + "\" ";
    if (curses && box.asks()) s += "--backtitle \"tab: move focus\" ";
    if (box.asks() && box.defaultButton == 0) s += "--defaultno ";
    switch (box.kind) {
    case BoxKind::OkCancel: s += "--yes-label \"Ok\" --no-label \"Cancel\" --yesno "; break;
    case BoxKind::YesNo: s += "--yesno "; break;
    case BoxKind::YesNoCancel: s += "--menu "; break;
    default: s += "--msgbox ";
    }
    // whiptail takes a text starting with "-" for an option unless the
    // options are ended first.
    if (context.tool == CursesTool::Whiptail && !box.message.empty() && box.message[0] == '-') s += "-- ";
    s += "\"" + shellDq(box.message) + "\" ";

    std::string const &file = context.answerFile;
    std::string tail;
    if (!curses) {
        if (box.kind != BoxKind::YesNoCancel)
            return s + "10 60 ) 2>&1;if [ $? = 0 ];then echo 1;else echo 0;fi";
        return s + "0 60 0 Yes \"\" No \"\") 2>" + file +
               ";if [ $? = 0 ];then gulvexBool=1;else gulvexBool=0;fi;gulvexRes=$(cat " + file +
               ");echo $gulvexBool$gulvexRes";
    }
    if (box.kind != BoxKind::YesNoCancel) {
        s += "10 60 >/dev/tty) 2>&1;if [ $? = 0 ];";
        if (!window) return s + "then echo 1;else echo 0;fi;clear >/dev/tty";
        s += "then\n\techo 1\nelse\n\techo 0\nfi >" + file;
        tail = ";cat " + file + ";rm " + file;
    } else {
        s += "0 60 0 Yes \"\" No \"\" >/dev/tty ) 2>" + file +
             ";\t\t\t\tif [ $? = 0 ];then gulvexBool=1;else gulvexBool=0;fi;\t\t\t\tgulvexRes=$(cat " + file +
             ");echo $gulvexBool$gulvexRes";
        if (!window) return s + "; clear >/dev/tty";
        s += " >" + context.answerFile0;
        tail = ";cat " + context.answerFile0;
    }
    return context.terminalPrefix + "'" + shellSq(s) + "'" + tail;
}

namespace {

// Reads key presses until one of `letters` (any case) arrives and prints it;
// prints nothing when the input ends first.  The byte read is followed by
// "x" so that a line break stays visible and an empty read means the end.
std::string readLetter(char const *letters) {
    return std::string("answer=$(while c=$(head -c 1;echo x);[ \"$c\" != x ];do printf \"%s\\n\" \"${c%x}\" | "
                       "grep -i \"[") +
           letters + "]\" && break;done);";
}

}  // namespace

// xterm ... -e bash -c 'printf "%s\n" "Copy";echo;printf "%s\n" "Go on?"; echo -n "y/n: "; stty sane -echo;
//   answer=$(...one accepted letter...);if echo "$answer" | grep -iq "^y";then<lf><tab>echo 1<lf>else<lf>
//   <tab>echo 0<lf>fi >DIR/gulvex.txt';cat DIR/gulvex.txt;rm DIR/gulvex.txt
// (the console warning comes first the first time).  The end of input
// answers 0.  Caller texts are printed with printf: echo would take a
// leading "-n" for its option.
std::string basicInputBox(Box const &box, BasicInputContext const &context) {
    std::string s;
    if (context.showWarning)
        s += "echo \"" + shellDq(kConsoleWarningTitle) + "\";echo \"" + shellDq(gulvex_needs) + "\";echo;echo;";
    if (!box.title.empty()) s += "printf \"%s\\n\" \"" + shellDq(box.title) + "\";echo;";
    if (!box.message.empty()) s += "printf \"%s\\n\" \"" + shellDq(box.message) + "\"; ";
    switch (box.kind) {
    case BoxKind::YesNo:
        s += "echo -n \"y/n: \"; stty sane -echo;" + readLetter("ny") +
             "if echo \"$answer\" | grep -iq \"^y\";then\n\techo 1\nelse\n\techo 0\nfi";
        break;
    case BoxKind::OkCancel:
        s += "echo -n \"[O]kay/[C]ancel: \"; stty sane -echo;" + readLetter("oc") +
             "if echo \"$answer\" | grep -iq \"^o\";then\n\techo 1\nelse\n\techo 0\nfi";
        break;
    case BoxKind::YesNoCancel:
        s += "echo -n \"[Y]es/[N]o/[C]ancel: \"; stty sane -echo;" + readLetter("nyc") +
             "if echo \"$answer\" | grep -iq \"^y\";then\n\techo 1\n"
             "elif echo \"$answer\" | grep -iq \"^n\";then\n\techo 2\n"
             "else\n\techo 0\nfi";
        break;
    default:
        s += "echo -n \"press enter to continue \"; stty sane -echo;"
             "answer=$(head -c 1;echo x);if [ \"$answer\" != x ];then echo 1;else echo 0;fi";
    }
    s += " >" + context.answerFile;
    return context.terminalPrefix + "'" + shellSq(s) + "';cat " + context.answerFile + ";rm " + context.answerFile;
}

// A plain "ok" box shown as a notification uses the notification popup's
// commands (python dbus, perl Net::DBus, notify-send) with the box's texts.
namespace {

NotifyTexts notifyTexts(Box const &box, std::string const &interpreter = "python3") {
    NotifyTexts t;
    t.title = box.title;
    t.message = box.message;
    t.icon = box.icon;
    t.python = interpreter;
    return t;
}

}  // namespace

std::string pythonDbusBox(Box const &box, std::string const &interpreter) {
    return pythonDbusNotifyCommand(notifyTexts(box, interpreter));
}

std::string perlDbusBox(Box const &box) { return perlDbusNotifyCommand(notifyTexts(box)); }

std::string notifySendBox(Box const &box) { return notifySendCommand(notifyTexts(box)); }

namespace {

// One key press, lowercased; EOF when the input has ended.  With canonical
// input off the terminal no longer turns its end-of-file key into an end of
// input, so that key counts as one here.
int readKey(Console const &console, int eofKey) {
    int const c = std::getc(console.in);
    if (c == EOF || (eofKey != 0 && c == eofKey)) return EOF;
    std::fprintf(console.out, "\n\n");
    return std::tolower(c);
}

}  // namespace

int consoleBox(Box const &box, bool showWarning) {
    Console const &c = console();
    // Without a terminal there is nobody to ask: no answer, nothing printed.
    if (!c) return 0;
    std::FILE *out = c.out;
    if (showWarning) {
        std::fprintf(out, "\n\n%s\n", kConsoleWarningTitle);
        std::fprintf(out, "%s\n\n", gulvex_needs);
    }
    if (!box.title.empty()) std::fprintf(out, "\n%s\n", box.title.c_str());
    struct termios settings {};
    int const eofKey = ::tcgetattr(c.inFd, &settings) == 0 ? settings.c_cc[VEOF] : 0;
    std::clearerr(c.in);
    StdinMode keyByKey(StdinMode::KeyByKey, c.inFd);

    char const *prompt = nullptr;
    char const *letters = nullptr;
    switch (box.kind) {
    case BoxKind::YesNo: prompt = "y/n: ", letters = "yn"; break;
    case BoxKind::OkCancel: prompt = "[O]kay/[C]ancel: ", letters = "oc"; break;
    case BoxKind::YesNoCancel: prompt = "[Y]es/[N]o/[C]ancel: ", letters = "ync"; break;
    default:
        if (!box.message.empty()) std::fprintf(out, "\n%s\n\n", box.message.c_str());
        std::fprintf(out, "press enter to continue ");
        std::fflush(out);
        return readKey(c, eofKey) == EOF ? 0 : 1;
    }
    for (;;) {
        if (!box.message.empty()) std::fprintf(out, "\n%s\n", box.message.c_str());
        std::fprintf(out, "%s", prompt);
        std::fflush(out);
        int const key = readKey(c, eofKey);
        // The end of input can bring no answer: the box counts as cancelled.
        if (key == EOF) return 0;
        if (key == '\0' || !std::strchr(letters, key)) continue;
        if (key == 'y' || key == 'o') return 1;
        return key == 'n' && box.kind == BoxKind::YesNoCancel ? 2 : 0;
    }
}

}  // namespace gvx
