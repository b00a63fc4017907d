// Caller texts that try to leave their quotes and run a command.  "@C@"
// stands for the path of a canary file that must never be created.
#pragma once

#include <algorithm>
#include <string>
#include <vector>

namespace testkit {

// Single texts: each tries on its own, or is simply hard to carry whole.
inline std::vector<std::string> hostileTexts() {
    return {
        "Tom & Jerry <b>bold</b>",
        "it's",
        "say \"hi\"; touch @C@; echo \"",
        "a'; touch @C@; echo '",
        "`touch @C@`",
        "$(touch @C@)",
        "${a:=$}${b:=${a}(touch @C@)}${b@P}",
        "$[1+1] $((2)) ${HOME} ${#} $",
        "cost $5 and $1 $$ $? $# $- $@ $*",
        "back\\slash \\$ \\` \\\\",
        "trail\\",
        "two\\\\",
        "line1\nline2\n\tindented",
        "carriage\rreturn",
        "-n",
        "--help",
        "a|b;c&d<e>f (g) {h} [i] *j ?k ~l !m #n",
        "\xc3\xa9t\xc3\xa9 \xff\xfe invalid utf-8",
        "\\n \\t \\x41 \\u00e9 \\N{BULLET}",
        "50%s%d%n",
        std::string(10000, 'x'),
    };
}

// The single texts and more: each kind of quote, backslashes alone and in
// pairs at either end, every shell operator alone, a leading "-", line
// breaks and tabs at the ends, bytes of 128 and more, invalid UTF-8 of each
// kind, and long texts built from the worst pieces.
inline std::vector<std::string> hostileCorpus() {
    std::vector<std::string> texts = hostileTexts();
    std::vector<std::string> const more = {
        "'", "\"", "`", "'single'", "\"double\"", "`grave`", "\xe2\x80\x98typographic\xe2\x80\x99 \xe2\x80\x9cquotes\xe2\x80\x9d",
        "\\", "\\\\", "\\x", "\\\\x", "x\\", "x\\\\", "\\$", "\\`touch @C@`",
        "$(touch @C@)x", "x${IFS}$(touch${IFS}@C@)", "${PATH:0:1}", "$((1+1))", "$'\\x41'", "$\"x\"",
        "\n", "\nlead", "trail\n", "\t", "\ttab\t", "a\r\nb",
        "-", "--", "-e", "-x --title=evil", "-$", "--version",
        // spelt like options that a program or its toolkit reads in every
        // argument: dialog's, GTK's, Qt's and the X toolkit's
        "--stdout", "--class=x", "-platform", "--display", "+rv",
        "|", ";", "&", "<", ">", ">@C@", "<@C@", "a;touch @C@", "a&&touch @C@", "a|touch @C@", "a>@C@",
        "\x80", "\xc3", "\xc0\xaf", "\xed\xa0\x80", "\xf4\x90\x80\x80", "\xfe\xff", "caf\xc3\xa9 \xe6\x97\xa5",
        std::string(128, '\x80') + "\xff",
        "%s %n %%", "*", "~", "!!", "#", "<b>x</b> &amp; _u_ \\\\n",
        // ordinary texts that the quote guard refuses
        "Install into $HOME/bin?", "${VAR}", "Path C:\\temp\\", "Can't say \"no\" to `date`",
    };
    texts.insert(texts.end(), more.begin(), more.end());
    std::string mix;
    while (mix.size() < 10000) mix += "$(touch @C@)`\\\t\n;|&<>\xff-\\$";
    texts.push_back(mix.substr(0, 10000));
    texts.push_back(std::string(9999, 'y') + "\\");
    return texts;
}

// 7-character starting colours: a colour text of that length is used as
// given, so these reach the colour programs whole.
inline std::vector<std::string> hostileHexTexts() {
    return {"#;>CAN;", "#&>CAN ", "#|>CAN|", "#\n>CAN\n", "#\\;>C;$", "#'>C'x", "#`>C`x", "#$(>C)", "-$1 $2x", "#\xff\xfe\x80\xc3x"};
}

// True when `shown` is `text`, which has a line of more than 100
// characters, broken into shorter lines for a program that cannot wrap:
// only line breaks put in, in place of a blank or between two characters.
// Anything else changed, or a short text broken at all, is false.  In
// the rich-text form of kdialog's labels a line break is "<br>".
inline bool brokenIntoLines(std::string const &shown, std::string const &text) {
    std::size_t longest = 0, width = 0;
    for (char c : text) width = c == '\n' ? 0 : width + 1, longest = std::max(longest, width);
    if (longest <= 100) return false;
    std::string const br = text.rfind("<html>", 0) == 0 ? "<br>" : "\n";
    std::size_t i = 0, j = 0;
    while (i < shown.size() && j < text.size()) {
        bool const lineBreak = shown.compare(i, br.size(), br) == 0;
        if (lineBreak && text.compare(j, br.size(), br) == 0) i += br.size(), j += br.size();
        else if (shown[i] == text[j]) ++i, ++j;
        else if (lineBreak && text[j] == ' ') i += br.size(), ++j;
        else if (lineBreak) i += br.size();
        else return false;
    }
    return i == shown.size() && j == text.size();
}

// yad's entry gets a long prompt in a span whose lines Pango keeps whole:
// the shown text without that span.  The caller's own "<" reaches yad
// escaped, so only the builder writes one at the start.
inline std::string withoutUnbrokenSpan(std::string const &shown) {
    std::string const open = "<span allow_breaks=\"false\">", close = "</span>";
    if (shown.rfind(open, 0) != 0 || shown.size() < open.size() + close.size() ||
        shown.compare(shown.size() - close.size(), close.size(), close) != 0)
        return shown;
    return shown.substr(open.size(), shown.size() - open.size() - close.size());
}

// `text` with every "@C@" replaced by `canary`.
inline std::string withCanary(std::string text, std::string const &canary) {
    for (std::size_t at; (at = text.find("@C@")) != std::string::npos;) text.replace(at, 3, canary);
    return text;
}

// Whether `text` is valid UTF-8 (no overlong forms, no surrogates).
inline bool validUtf8(std::string const &text) {
    for (std::size_t i = 0; i < text.size();) {
        unsigned char const c = static_cast<unsigned char>(text[i]);
        std::size_t const n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        if (n == 0 || i + n > text.size()) return false;
        unsigned long cp = n == 1 ? c : c & (0x7f >> n);
        for (std::size_t k = 1; k < n; ++k) {
            unsigned char const d = static_cast<unsigned char>(text[i + k]);
            if ((d >> 6) != 2) return false;
            cp = (cp << 6) | (d & 0x3f);
        }
        if ((n == 2 && cp < 0x80) || (n == 3 && cp < 0x800) || (n == 4 && (cp < 0x10000 || cp > 0x10ffff)) ||
            (cp >= 0xd800 && cp <= 0xdfff))
            return false;
        i += n;
    }
    return true;
}

// A final backslash in the first text swallows the quote that closes it;
// the second text then stands outside the quotes.  Each pair carries the
// payload for one language.
struct HostilePair {
    std::string language;
    std::string first;
    std::string second;
};

// Builds the python expression chr(..)+chr(..) that evaluates to `text`.
inline std::string pythonChars(std::string const &text, char const *join = "+") {
    std::string out;
    for (unsigned char c : text) out += (out.empty() ? "" : join) + std::string("chr(") + std::to_string(c) + ")";
    return out;
}

// `canary` is the path the payloads try to create.
inline std::vector<HostilePair> hostilePairs(std::string const &canary) {
    std::string const touch = "touch " + canary;
    std::string apple;
    for (unsigned char c : touch) apple += (apple.empty() ? "" : " & ") + std::string("(ASCII character ") + std::to_string(c) + ")";
    return {
        {"shell", "x\\", ";" + touch + " #"},
        {"shell", "x\\\\", ";" + touch + " #"},
        {"python", "x\\", "+str(__import__(chr(111)+chr(115)).system(" + pythonChars(touch) + ")));#"},
        {"python", "x\\\\", "+str(__import__(chr(111)+chr(115)).system(" + pythonChars(touch) + ")));#"},
        {"perl", "x\\", ");system(" + pythonChars(touch, ".") + ");#"},
        {"applescript", "x\\", " & (do shell script (" + apple + ")) --"},
    };
}

}  // namespace testkit
