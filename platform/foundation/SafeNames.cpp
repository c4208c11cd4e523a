/*
 * Judges file names, PostScript names and whole PostScript texts by their characters, without
 * running anything. isSafePostScript makes one pass over the text, choosing a branch by the first
 * character of each token, while a stack tracks open brackets and names are compared with a
 * refusal list. The first problem found ends the scan with false and, through no(), a reason for
 * the caller.
 */
#include "platform/foundation/SafeNames.h"

#include <algorithm>
#include <array>
#include <vector>

namespace kit {

namespace {

// The six white space characters of PostScript, the null byte among them.
bool isWhite(unsigned char c) { return c == 0 || c == '\t' || c == '\n' || c == '\f' || c == '\r' || c == ' '; }

bool isDelimiter(unsigned char c) {
    switch (c) {
    case '(': case ')': case '<': case '>': case '[': case ']': case '{': case '}': case '/': case '%':
        return true;
    default:
        return false;
    }
}

// Printable ASCII other than the delimiters; space, 127 and the bytes above it are left out.
bool isRegular(unsigned char c) { return c > 32 && c < 127 && !isDelimiter(c); }

bool isHexDigit(unsigned char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// Operators that reach files, devices or the job server, and the ways of reaching an
// operator without naming it (a name made from a string, a string run as code, the
// system dictionaries and stacks).
constexpr std::array kRefused = {
    "file",          "deletefile",     "renamefile",     "filenameforall", "run",          "closefile",
    "setfileposition", "exitserver",   "startjob",       "quit",           "setpagedevice", "setsystemparams",
    "setuserparams", "setdevparams",   "resourceforall", "cvx",            "cvn",          "token",
    "where",         "dictstack",      "execstack",      "systemdict",     "globaldict",   "statusdict",
    "serverdict",    "errordict",      "$error",         "internaldict",
};

bool refusedName(std::string_view name) {
    // Names of an interpreter's own internals start with a dot.
    if (!name.empty() && name.front() == '.') return true;
    // Compares whole names with case, so "run" is refused and "runs" is not.
    return std::find(kRefused.begin(), kRefused.end(), name) != kRefused.end();
}

// The length of the constant-alpha setting the PostScript writer emits at the start of
// the text ("/.setfillconstantalpha where {pop A .setfillconstantalpha A
// .setstrokeconstantalpha} if", any white space between the words); 0 when the text does
// not start with exactly that. It only sets alpha to numbers, where the interpreter has it.
std::size_t writerAlphaSetting(std::string_view text) {
    // The two empty words stand for the numbers, which are checked by their characters instead of
    // by comparison.
    static constexpr std::array<std::string_view, 8> words = {
        "/.setfillconstantalpha", "where", "{pop", "", ".setfillconstantalpha", "", ".setstrokeconstantalpha}", "if"};
    std::size_t i = 0;
    for (std::size_t w = 0; w < words.size(); ++w) {
        if (w > 0) {
            const std::size_t before = i;
            while (i < text.size() && (text[i] == ' ' || text[i] == '\n' || text[i] == '\r' || text[i] == '\t')) ++i;
            // Words must be separated by at least one white space character; only the first may
            // begin at once.
            if (i == before) return 0;
        }
        const std::size_t start = i;
        while (i < text.size() && text[i] != ' ' && text[i] != '\n' && text[i] != '\r' && text[i] != '\t') ++i;
        const std::string_view word = text.substr(start, i - start);
        if (words[w].empty()) {
            if (word.empty() || word.size() > 24) return 0;
            for (char c : word)
                if (!((c >= '0' && c <= '9') || c == '.' || c == '-' || c == '+' || c == 'e' || c == 'E')) return 0;
        } else if (word != words[w]) {
            return 0;
        }
    }
    // The position just after "if". With 0.5 for both numbers and single spaces between the words
    // this is 91.
    return i;
}

// Returns false so that a caller can set the reason and leave in one statement; why may be null.
bool no(std::string* why, std::string reason) {
    if (why) *why = std::move(reason);
    return false;
}

}  // namespace

bool isSafeFileName(std::string_view name) {
    if (name.empty() || name.size() > 200 || name.front() == '.') return false;
    // Two dots in a row are refused anywhere, so "a..b" fails too.
    if (name.find("..") != std::string_view::npos) return false;
    for (char ch : name) {
        // Where char is signed, a byte of 128 or more would be negative and fail the test for c <
        // 32; as unsigned it passes, and with it names in UTF-8.
        auto c = static_cast<unsigned char>(ch);
        if (c == '/' || c < 32 || c == 127) return false;
    }
    return true;
}

bool isPostScriptName(std::string_view name) {
    if (name.empty() || name.size() > 127) return false;
    return std::all_of(name.begin(), name.end(), [](char c) { return isRegular(static_cast<unsigned char>(c)); });
}

bool isSafePostScript(std::string_view text, std::string* why) {
    std::vector<char> open;  // '{', '[' or 'd' for "<<"
    // Only the bracket opened last may be closed: in "{ [ }" the '}' meets '[' on top and is
    // refused.
    auto close = [&](char kind, const char* what) {
        if (open.empty() || open.back() != kind) return no(why, std::string("a ") + what + " that closes nothing");
        open.pop_back();
        return true;
    };
    const std::size_t n = text.size();
    std::size_t i = 0;
    while (i < n) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (isWhite(c)) {
            ++i;
        } else if (c == '%') {
            while (i < n && text[i] != '\n' && text[i] != '\r') ++i;
        } else if (c == '(') {
            // Balanced parentheses may stand inside a string: "(a(b)c)" takes the depth through 1,
            // 2, 1 and 0.
            int depth = 1;
            for (++i; i < n && depth > 0; ++i) {
                // Passes the escaped character too, so "\)" does not close the string. A backslash
                // at the very end can push i past n, but then depth is still above 0 and the text
                // is refused.
                if (text[i] == '\\') ++i;
                else if (text[i] == '(') ++depth;
                else if (text[i] == ')') --depth;
            }
            if (depth > 0) return no(why, "a string that does not end");
        } else if (c == '<' && i + 1 < n && text[i + 1] == '<') {
            // This and the "<~" case must come before the single '<', which would take the second
            // character for a damaged hexadecimal digit.
            open.push_back('d');
            i += 2;
        } else if (c == '<' && i + 1 < n && text[i + 1] == '~') {
            // The search starts after the opening, so the '~' in "<~>" cannot serve as part of the
            // end mark as well.
            std::size_t end = text.find("~>", i + 2);
            if (end == std::string_view::npos) return no(why, "an ASCII85 string that does not end");
            for (std::size_t k = i + 2; k < end; ++k) {
                auto d = static_cast<unsigned char>(text[k]);
                // The digits of ASCII85 run from '!' to 'u'; 'z' is its short form for four zero
                // bytes.
                if (!isWhite(d) && !(d >= '!' && d <= 'u') && d != 'z') return no(why, "a damaged ASCII85 string");
            }
            i = end + 2;
        } else if (c == '<') {
            for (++i; i < n && text[i] != '>'; ++i)
                if (!isHexDigit(static_cast<unsigned char>(text[i])) && !isWhite(static_cast<unsigned char>(text[i])))
                    return no(why, "a damaged hexadecimal string");
            if (i >= n) return no(why, "a hexadecimal string that does not end");
            ++i;
        } else if (c == '>') {
            // Hexadecimal and ASCII85 strings consume their own '>', so one met here can only
            // belong to a ">>".
            if (i + 1 >= n || text[i + 1] != '>') return no(why, "a '>' outside a string");
            if (!close('d', "'>>'")) return false;
            i += 2;
        } else if (c == '{' || c == '[') {
            open.push_back(static_cast<char>(c));
            ++i;
        } else if (c == '}') {
            if (!close('{', "'}'")) return false;
            ++i;
        } else if (c == ']') {
            if (!close('[', "']'")) return false;
            ++i;
        } else if (c == ')') {
            return no(why, "a ')' outside a string");
        } else if (std::size_t alpha = c == '/' ? writerAlphaSetting(text.substr(i)) : 0) {
            // Tried before the general name branch, which would refuse its dotted names and its
            // "where". The braces inside are balanced, so skipping it whole leaves the stack
            // right.
            i += alpha;
        } else if (c == '/' || isRegular(c)) {
            // c keeps the first character while i moves on, so the next line still knows that a
            // slash was read.
            if (c == '/') ++i;
            if (c == '/' && i < n && text[i] == '/') ++i;  // an immediately evaluated name
            const std::size_t start = i;
            while (i < n && isRegular(static_cast<unsigned char>(text[i]))) ++i;
            const std::string_view name = text.substr(start, i - start);
            // Literal names are refused like executable ones: "/run" fails as "run" does. Numbers
            // also come through here as words.
            if (refusedName(name)) return no(why, "the operator '" + std::string(name) + "'");
        } else {
            // What is left is 127 and above, or a control character that is not white space.
            return no(why, "a binary token or control character");
        }
    }
    // Each opening must have met its closing by the end of the text.
    if (!open.empty()) return no(why, "a procedure, array or dictionary that does not end");
    return true;
}

}  // namespace kit
