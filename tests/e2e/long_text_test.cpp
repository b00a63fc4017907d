// Long texts on the real programs: a message or prompt of 5 000 characters
// as one line and as many lines, and one long word (an address), each shown
// on the 1280x1024 screen with the whole window on it and answered through
// its buttons, with and without a window manager.  The screenshots are kept
// for a person to judge the text's readability.
#include "dialogs.hpp"

#include <thread>

namespace e2e {
namespace {

constexpr char const *kTitle = "E2E Long";
constexpr int kScreenWidth = 1280;
constexpr int kScreenHeight = 1024;

// Words of ordinary length and no markup, the text shapes built from them.
std::string words(std::size_t length, std::size_t lineWidth) {
    static char const *const pool[] = {"lorem", "ipsum", "dolor", "sit", "amet", "consectetur", "adipiscing",
                                       "elit", "sed", "do", "eiusmod", "tempor", "incididunt", "labore", "magna"};
    std::string out, line;
    for (std::size_t i = 0; out.size() + line.size() < length; ++i) {
        std::string const w = pool[(i * 7 + i / 3) % 15];
        if (lineWidth && line.size() + 1 + w.size() > lineWidth) {
            out += line + "\n";
            line.clear();
        }
        line += (line.empty() ? "" : " ") + w;
    }
    return (out + line).substr(0, length);
}

std::string address() {
    std::string out = "https://example.org/archive";
    for (int i = 0; out.size() < 1500; ++i) out += "/section" + std::to_string(1000 + i);
    return out;
}

struct Shape {
    std::string name;
    std::string text;
};

std::vector<Shape> const &shapes() {
    static std::vector<Shape> const list = {
        {"line", words(5000, 0)},      // one line
        {"lines", words(5000, 72)},    // about 70 lines
        {"word", address()},           // one word of 1 500 characters
    };
    return list;
}

std::string const &shapeText(std::string const &name) {
    for (Shape const &s : shapes())
        if (s.name == name) return s.text;
    throw std::invalid_argument(name);
}

// How a person accepts each program's box and input box.  The long message
// comes in a scrolling view in zenity and yad, whose keyboard starts in the
// view: Tab moves on to the buttons.
struct Program : RealBackend {
    std::vector<std::string> acceptBox;    // presses Yes of a yesno box
    std::vector<std::string> acceptInput;  // after typing, presses OK
    bool input = true;                     // serves the input box
    // The prompt of many lines stays taller than the screen: the entry's
    // label neither scrolls nor has a size option.
    bool tallPrompt = false;
};

std::vector<Program> const &programs() {
    static std::vector<Program> const list = {
        {{"kdialog", "kdialog", {"kdialog", "zenity", "xprop"}, {{"XDG_SESSION_DESKTOP", "KDE"}}}, {"Return"}, {"Return"},
         true, true},
        {{"zenity", "zenity", {"zenity", "xprop"}, {}}, {"Return"}, {"Return"}, true, true},
        {{"yad", "yad", {"yad"}, {}}, {"Tab", "space"}, {"Return"}, true, true},
        {{"tkinter", "python3-tkinter", {"python3"}, {}}, {"Return"}, {"Return"}},
        // The default button is Yes; the keyboard starts in the text.
        {{"gxmessage", "gxmessage", {"gxmessage"}, {}}, {"Return"}, {"Tab", "Return"}},
        {{"xmessage", "xmessage", {"xmessage"}, {}}, {}, {}, false},
    };
    return list;
}

Program const &program(std::string const &name) { return byName(programs(), name); }

struct LongCase {
    std::string program;
    std::string dialog;  // "message" or "input"
    std::string shape;
    bool windowManager;
};

void PrintTo(LongCase const &c, std::ostream *out) {
    *out << c.program << " " << c.dialog << " " << c.shape << (c.windowManager ? " under a window manager" : "");
}

std::vector<LongCase> longCases() {
    std::vector<LongCase> out;
    for (Program const &p : programs())
        for (std::string dialog : {"message", "input"}) {
            if (dialog == "input" && !p.input) continue;
            for (Shape const &s : shapes())
                if (dialog == "message" || s.name != "lines" || !p.tallPrompt)
                    out.push_back({p.name, dialog, s.name, false});
            // A window manager places and decorates the window: the widest
            // shape shows that it still fits.
            out.push_back({p.name, dialog, "line", true});
        }
    return out;
}

// xmessage's buttons are windows of their own in a row at its bottom.
Rect firstXmessageButton(XDriver &x, std::string const &window) {
    std::vector<Rect> rects = x.descendants(window);
    Rect best;
    for (Rect const &r : rects)
        if (r.y > best.y || (r.y == best.y && r.x < best.x)) best = r;
    return best;
}

bool onScreen(Rect const &r) {
    return r.x >= 0 && r.y >= 0 && r.x + r.width <= kScreenWidth && r.y + r.height <= kScreenHeight;
}

std::string describe(Rect const &r) {
    return std::to_string(r.width) + "x" + std::to_string(r.height) + "+" + std::to_string(r.x) + "+" +
           std::to_string(r.y);
}

class LongText : public E2eTest, public ::testing::WithParamInterface<LongCase> {};

TEST_P(LongText, FitsTheScreenAndAnswers) {
    LongCase const &c = GetParam();
    Program const &p = program(c.program);
    if (c.windowManager) session->startWindowManager();
    Programs const path(p.programs);
    CallOptions const options = optionsFor(p, path);
    std::string const &text = shapeText(c.shape);
    bool const message = c.dialog == "message";
    CallArgs const args = message ? CallArgs{"messageBox", kTitle, text, "yesno", "question", "1"}
                                  : CallArgs{"inputBox", kTitle, text, ""};
    Rect window;
    ShownDialog const shown = showAndAnswer(*session, x, args, options, kTitle, [&](std::string const &id) {
        // Toolkits settle their size a moment after the window is mapped.
        std::this_thread::sleep_for(Millis(800));
        window = x.geometry(id);
        // A window placed off the screen reports a place on it.
        EXPECT_TRUE(waitUntil([&] { return drawn(window); }, Millis(5000), Millis(200)))
            << "nothing of the dialog shows at " << describe(window);
        session->screenshot();
        if (c.program == "xmessage") {
            Rect const button = firstXmessageButton(x, id);
            EXPECT_TRUE(onScreen(button)) << "the button at " << describe(button);
            x.click(button.centerX(), button.centerY());
            return;
        }
        if (!message) x.type("Ann");
        x.pressUntilGone(kTitle, message ? p.acceptBox : p.acceptInput);
    });
    ASSERT_TRUE(shown.shown);
    EXPECT_TRUE(onScreen(window)) << "the window at " << describe(window) << " on the " << kScreenWidth << "x"
                                  << kScreenHeight << " screen";
    // Room for the text: not squeezed into a strip.
    EXPECT_GE(window.width, 300) << describe(window);
    EXPECT_GE(window.height, 150) << describe(window);
    EXPECT_EQ(shown.report.value("backend"), p.word) << shown.report.describe();
    EXPECT_EQ(shown.report.value("result"), message ? "1" : "Ann") << shown.report.describe();
    std::cerr << "screenshot: " << shown.screenshot << "\n";
}

INSTANTIATE_TEST_SUITE_P(Real, LongText, ::testing::ValuesIn(longCases()), [](auto const &info) {
    LongCase const &c = info.param;
    return c.program + "_" + c.dialog + "_" + c.shape + (c.windowManager ? "_managed" : "");
});

// The long yes/no/cancel box is the program's text view with three
// buttons; each answers as in the short box: Yes 1, No 2, Cancel or a
// closed window 0.  The keyboard starts in the view, and Tab goes on from
// it through the buttons in their order on the screen.
struct ButtonCase {
    std::string program;
    std::string button;
    std::vector<std::string> keys;
    int expected;
};

void PrintTo(ButtonCase const &c, std::ostream *out) { *out << c.program << " " << c.button; }

class LongBox : public E2eTest, public ::testing::WithParamInterface<ButtonCase> {};

TEST_P(LongBox, EachButtonAnswersAsInTheShortBox) {
    ButtonCase const &c = GetParam();
    Program const &p = program(c.program);
    Programs const path(p.programs);
    CallOptions const options = optionsFor(p, path);
    CallArgs const args{"messageBox", kTitle, shapeText("line"), "yesnocancel", "question", "1"};
    ShownDialog const shown = showAndAnswer(*session, x, args, options, kTitle, [&](std::string const &id) {
        // GTK 4 maps its window before it has drawn it and put the keyboard
        // in the view: a Tab before that would start elsewhere.
        std::this_thread::sleep_for(Millis(800));
        Rect const window = x.geometry(id);
        EXPECT_TRUE(waitUntil([&] { return drawn(window); }, Millis(10000), Millis(200)));
        std::this_thread::sleep_for(Millis(300));
        x.keys(c.keys);
    });
    ASSERT_TRUE(shown.shown);
    EXPECT_EQ(shown.report.value("backend"), p.word) << shown.report.describe();
    EXPECT_EQ(shown.report.value("result"), std::to_string(c.expected)) << shown.report.describe();
}

INSTANTIATE_TEST_SUITE_P(Real, LongBox,
                         ::testing::Values(
                             // zenity's buttons: Cancel, Yes, No.
                             ButtonCase{"zenity", "yes", {"Tab", "Tab", "space"}, 1},
                             ButtonCase{"zenity", "no", {"Tab", "Tab", "Tab", "space"}, 2},
                             ButtonCase{"zenity", "cancel", {"Tab", "space"}, 0},
                             ButtonCase{"zenity", "close", {"Escape"}, 0},
                             // yad's: Yes, No, Cancel.
                             ButtonCase{"yad", "yes", {"Tab", "space"}, 1},
                             ButtonCase{"yad", "no", {"Tab", "Tab", "space"}, 2},
                             ButtonCase{"yad", "cancel", {"Tab", "Tab", "Tab", "space"}, 0},
                             ButtonCase{"yad", "close", {"Escape"}, 0}),
                         [](auto const &info) { return info.param.program + "_" + info.param.button; });

}  // namespace
}  // namespace e2e
