/*
 * Turns drawing calls into PostScript text in one growing buffer, and keeps a shadow of the
 * graphics state so that matrix, path and font can be consulted without an interpreter. A typical
 * call writes its operands, then its operator, and then makes the same change to gs_, which
 * happens even while writing() is false. Shapes go out as procedure calls once PSInit has written
 * the procedure set; before that PSContext breaks them down into simpler operations. Quiet covers
 * shadow work that would otherwise be written a second time. The list of defined names and the
 * state stack are both cut back by vmrestore.
 */
#include "platform/graphics/PSWriter.h"

#include <QImage>
#include <QPainter>
#include <charconv>
#include <cmath>
#include <cstdio>

#include "platform/foundation/FileAccess.h"
#include "platform/foundation/Resources.h"

namespace kit {

KIT_DEFINE_CLASS(PSWriter, PSContext, 0)

namespace {
// Counted in characters of output. It is a target for breaking between tokens, not a hard limit,
// because a token is not split by word.
constexpr size_t kMaxLine = 200;

// The code point at s[i]; *len gets the bytes it takes (a broken sequence is one byte).
unsigned decodeUtf8(std::string_view s, size_t i, size_t* len) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    if (c < 0x80) {
        *len = 1;
        return c;
    }
    // The leading bits of the first byte give the sequence length: 110 is two bytes, 1110 three,
    // 11110 four. Any other byte above 0x7F, such as a stray continuation byte, counts as one byte
    // and yields U+FFFD.
    size_t n = (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 1;
    unsigned cp = n == 2 ? (c & 0x1F) : n == 3 ? (c & 0x0F) : n == 4 ? (c & 0x07) : 0xFFFD;
    size_t k = 1;
    for (; k < n && i + k < s.size(); ++k) {
        unsigned char cc = static_cast<unsigned char>(s[i + k]);
        // Stopping before the byte that does not fit lets the next call decode it as a character
        // of its own. E2 82 41 gives U+FFFD with length 2, and the 41 is then read as "A".
        if ((cc & 0xC0) != 0x80) break;
        cp = (cp << 6) | (cc & 0x3F);
    }
    // Covers both a sequence broken by a wrong byte and one cut off by the end of the text.
    if (k < n) cp = 0xFFFD;
    *len = k;
    return cp;
}

// The text fonts' encoding: ISO Latin-1, with the punctuation of Windows-1252 in 128-159.
struct EncodedGlyph {
    unsigned code;     // byte in the encoding
    unsigned unicode;  // the character it shows
    const char* name;  // glyph name
};
// Searched by code point in encodedByte and written out by code in encodingProlog, so both sides
// agree on each byte. Codes without an entry, such as 129 and 141, are not produced by
// encodedByte.
constexpr EncodedGlyph kUpperHalf[] = {
    {128, 0x20AC, "Euro"}, {130, 0x201A, "quotesinglbase"}, {131, 0x0192, "florin"},
    {132, 0x201E, "quotedblbase"}, {133, 0x2026, "ellipsis"}, {134, 0x2020, "dagger"},
    {135, 0x2021, "daggerdbl"}, {136, 0x02C6, "circumflex"}, {137, 0x2030, "perthousand"},
    {138, 0x0160, "Scaron"}, {139, 0x2039, "guilsinglleft"}, {140, 0x0152, "OE"}, {142, 0x017D, "Zcaron"},
    {145, 0x2018, "quoteleft"}, {146, 0x2019, "quoteright"}, {147, 0x201C, "quotedblleft"},
    {148, 0x201D, "quotedblright"}, {149, 0x2022, "bullet"}, {150, 0x2013, "endash"}, {151, 0x2014, "emdash"},
    {152, 0x02DC, "tilde"}, {153, 0x2122, "trademark"}, {154, 0x0161, "scaron"}, {155, 0x203A, "guilsinglright"},
    {156, 0x0153, "oe"}, {158, 0x017E, "zcaron"}, {159, 0x0178, "Ydieresis"},
};
// Indexed by byte minus 160, so the order must not change: "eacute" is entry 73 and belongs to
// byte 233. In this range the byte equals the code point, which is why encodedByte needs no lookup
// here.
constexpr const char* kLatin1Names[96] = {
    "space", "exclamdown", "cent", "sterling", "currency", "yen", "brokenbar", "section", "dieresis",
    "copyright", "ordfeminine", "guillemotleft", "logicalnot", "hyphen", "registered", "macron", "degree",
    "plusminus", "twosuperior", "threesuperior", "acute", "mu", "paragraph", "periodcentered", "cedilla",
    "onesuperior", "ordmasculine", "guillemotright", "onequarter", "onehalf", "threequarters", "questiondown",
    "Agrave", "Aacute", "Acircumflex", "Atilde", "Adieresis", "Aring", "AE", "Ccedilla", "Egrave", "Eacute",
    "Ecircumflex", "Edieresis", "Igrave", "Iacute", "Icircumflex", "Idieresis", "Eth", "Ntilde", "Ograve",
    "Oacute", "Ocircumflex", "Otilde", "Odieresis", "multiply", "Oslash", "Ugrave", "Uacute", "Ucircumflex",
    "Udieresis", "Yacute", "Thorn", "germandbls", "agrave", "aacute", "acircumflex", "atilde", "adieresis",
    "aring", "ae", "ccedilla", "egrave", "eacute", "ecircumflex", "edieresis", "igrave", "iacute",
    "icircumflex", "idieresis", "eth", "ntilde", "ograve", "oacute", "ocircumflex", "otilde", "odieresis",
    "divide", "oslash", "ugrave", "uacute", "ucircumflex", "udieresis", "yacute", "thorn", "ydieresis",
};

// The byte of the character in the text fonts' encoding; -1 when it has none. Without
// the re-encoded fonts only printable ASCII is sure to be where it is.
int encodedByte(unsigned cp, bool reencoded) {
    if (cp >= 0x20 && cp < 0x7F) return int(cp);
    if (!reencoded) return -1;
    if (cp >= 0xA0 && cp <= 0xFF) return int(cp);
    for (const EncodedGlyph& g : kUpperHalf)
        if (g.unicode == cp) return int(g.code);
    return -1;
}

// The text as bytes of the encoding; characters it lacks become '?'.
std::string encodedBytes(std::string_view utf8, bool reencoded) {
    std::string out;
    out.reserve(utf8.size());
    for (size_t i = 0, n = 0; i < utf8.size(); i += n) {
        int b = encodedByte(decodeUtf8(utf8, i, &n), reencoded);
        out.push_back(b < 0 ? '?' : char(b));
    }
    return out;
}

// Added to a base font's name to form the name of its re-encoded copy. Its 12 characters count
// towards the name limit that isValidName enforces.
constexpr const char* kEncodedFontSuffix = "-PellumLatin";
constexpr const char* kPatternPrefix = "PellumPattern.";

// A line break in the text would end the PostScript comment, and what follows would be read as
// code. Each control character becomes one space, so the length stays the same; bytes from 128 up
// pass unchanged.
std::string sanitizeCommentText(std::string_view text) {
    std::string s(text);
    for (char& ch : s) {
        unsigned char u = static_cast<unsigned char>(ch);
        if (u < 32 || u == 127) ch = ' ';
    }
    return s;
}
}  // namespace

// The starting font exists only in the shadow state; nothing is written for it here. writeText
// puts it out when text is shown before a font has been written.
PSWriter::PSWriter() {
    stack_.reserve(16);
    gs_.font = Font::fontWithName("Helvetica", 12);
}

PSWriter::~PSWriter() = default;

// Answers for the re-encoded fonts, whatever font is current. Control characters below 0x20 do not
// count against the text, although encodedBytes would turn them into '?'.
bool PSWriter::isEncodable(std::string_view utf8) {
    for (size_t i = 0, n = 0; i < utf8.size(); i += n) {
        unsigned cp = decodeUtf8(utf8, i, &n);
        if (cp >= 0x20 && encodedByte(cp, true) < 0) return false;
    }
    return true;
}

// Only the buffer is emptied. The graphics state, the defined names and the procedure set flag
// stay, so text written afterwards continues the same job and relies on what was handed out
// before.
std::string PSWriter::takeText() {
    std::string t;
    t.swap(out_);
    // lineStart_ is an index into out_, so it must go back to 0 together with the buffer;
    // otherwise the line length computed in word would wrap around.
    lineStart_ = 0;
    return t;
}

const std::string& PSWriter::procedureSet() {
    // The file is read once per process, at the first call. A failed read is remembered as an
    // empty string, which PSInit takes to mean that there is no procedure set, and it is not tried
    // again.
    static const std::string text = [] {
        const std::string path = resourcePath("procset.ps");
        try {
            Bytes b = readFile(path);
            return std::string(b.begin(), b.end());
        } catch (const FileError& e) {
            std::fprintf(stderr, "The procedure set cannot be read: %s\n", e.what());
            return std::string();
        }
    }();
    return text;
}

// Accepts 1 to 127 printable ASCII characters without spaces or PostScript delimiters, since names
// are written into the output unescaped. A delimiter inside one would split it into several
// tokens.
bool PSWriter::isValidName(std::string_view name) {
    if (name.empty() || name.size() > 127) return false;
    for (char ch : name) {
        unsigned char u = static_cast<unsigned char>(ch);
        if (u <= 32 || u >= 127) return false;
        switch (ch) {
        case '(': case ')': case '<': case '>': case '[': case ']':
        case '{': case '}': case '/': case '%': case '\\':
            return false;
        default: break;
        }
    }
    // A name that reads as a number would not be a name.
    char* end = nullptr;
    std::string s(name);
    // The name is refused only if strtod consumes it to the end. "12" and "1e5" are refused, while
    // "3D" passes because parsing stops at the D. strtod also reads "inf" and "nan", so these are
    // refused too.
    std::strtod(s.c_str(), &end);
    return !(end && *end == '\0');
}

// Returns a complete string literal, parentheses included. Takes bytes already in the font's
// encoding, not UTF-8; a multi-byte character would otherwise come out as several escapes and show
// as several glyphs.
std::string PSWriter::escapeString(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size() + 2);
    out.push_back('(');
    size_t col = 0;
    for (char ch : bytes) {
        unsigned char u = static_cast<unsigned char>(ch);
        if (ch == '(' || ch == ')' || ch == '\\') {
            out.push_back('\\');
            out.push_back(ch);
            col += 2;
        } else if (u < 32 || u >= 127) {
            char buf[5];
            // Three octal digits are written even for small values, so that a digit following in
            // the text is not taken into the escape: byte 9 followed by "1" becomes \0111. The
            // buffer holds the backslash, three digits and the terminator.
            std::snprintf(buf, sizeof buf, "\\%03o", u);
            out += buf;
            col += 4;
        } else {
            out.push_back(ch);
            ++col;
        }
        // Tested only after a whole character or escape has been added, so a line break cannot
        // fall inside an escape.
        if (col >= kMaxLine) {
            out += "\\\n";  // a continued line adds nothing to the string
            col = 0;
        }
    }
    out.push_back(')');
    return out;
}

// Output helpers -------------------------------------------------------------------------------------

void PSWriter::nl() {
    if (out_.size() > lineStart_) {
        out_.push_back('\n');
        lineStart_ = out_.size();
    }
}

// Adds one token, or several already separated by spaces, and puts a space or a line break before
// it. An oversized token stays whole on a line of its own. There is no check of writing() here or
// in num, so callers test it first.
void PSWriter::word(std::string_view w) {
    if (out_.size() - lineStart_ + w.size() > kMaxLine) nl();
    if (out_.size() > lineStart_) out_.push_back(' ');
    out_.append(w);
}

void PSWriter::num(double v) {
    // The text forms of infinity and NaN are not PostScript numbers, so 0 stands in for them.
    if (!std::isfinite(v)) v = 0;
    float f = float(v);
    if (f == 0) f = 0;  // no "-0"
    char buf[32];
    // This overload gives the shortest text that reads back as the same float, independent of the
    // locale: 0.1f comes out as 0.1. Formatting the double instead would spell out the digits of
    // the float's rounding error.
    auto r = std::to_chars(buf, buf + sizeof buf, f);
    word(std::string_view(buf, size_t(r.ptr - buf)));
}

// The short names exist only as definitions in the procedure set, so until that is in the output
// the full operator is used. A null abbrev means the operator has no short form.
void PSWriter::op(const char* full, const char* abbrev) {
    if (!writing()) return;
    word(procsetWritten_ && abbrev ? abbrev : full);
}

// PostScript takes operands before the operator, so the order of args must be the order in which
// the named procedure expects them on the stack.
void PSWriter::call(std::initializer_list<double> args, const char* name) {
    if (!writing()) return;
    for (double a : args) num(a);
    word(name);
}

// The bytes depend on whether the font last written in this state was re-encoded, so the font has
// to be written before the string.
void PSWriter::writeString(std::string_view utf8) { word(escapeString(encodedBytes(utf8, gs_.fontEncoded))); }

void PSWriter::writeMatrix(const Matrix& m) {
    word("[");
    num(m.a), num(m.b), num(m.c), num(m.d), num(m.tx), num(m.ty);
    word("]");
}

// Built once, as text that is the same for every job. Bytes not listed here keep their
// StandardEncoding glyphs from the copied array.
const std::string& PSWriter::encodingProlog() {
    static const std::string text = [] {
        // The mark lets the prolog count its own pairs: after the lists, counttomark 2 idiv gives
        // their number, each pass stores one name at its code, and the last pop removes the mark.
        // Bytes 39 and 96 are replaced because StandardEncoding has curly quotes there, unlike
        // ASCII.
        std::string t = "/PellumEncoding StandardEncoding 256 array copy def\nmark 39 /quotesingle 96 /grave\n";
        for (const EncodedGlyph& g : kUpperHalf) t += std::to_string(g.code) + " /" + g.name + "\n";
        for (int i = 0; i < 96; ++i) t += std::to_string(160 + i) + " /" + kLatin1Names[i] + "\n";
        // PellumReencode copies the font dictionary entry by entry without FID, which belongs to
        // the original font and is made anew by definefont.
        t += "counttomark 2 idiv { PellumEncoding 3 1 roll put } repeat pop\n"
             "% newname basename PellumReencode: the base font under the new name, in PellumEncoding\n"
             "/PellumReencode { findfont dup length dict begin\n"
             "  { 1 index /FID ne {def} {pop pop} ifelse } forall\n"
             "  /Encoding PellumEncoding def currentdict end definefont pop } def\n";
        return t;
    }();
    return text;
}

// Leaves the font's name as an operand for selectfont or findfont to consume. An invalid name
// falls back to Helvetica. Both flags live in gs_, so they return to their earlier values with
// grestore, just as the interpreter's font does.
void PSWriter::writeFontName(std::string_view name) {
    std::string n = isValidName(name) ? std::string(name) : std::string("Helvetica");
    gs_.fontEncoded = false;
    gs_.fontWritten = true;
    // With the prolog written the text fonts are re-encoded, each once in the job.
    std::string encoded = n + kEncodedFontSuffix;
    // The longer name is checked again because the suffix can push it over the limit: a base name
    // of 115 characters still fits in 127, one of 116 does not and is used without re-encoding.
    if (procsetWritten_ && isValidName(encoded)) {
        if (!isDefined(encoded)) {
            word("/" + encoded), word("/" + n), word("PellumReencode");
            define(encoded);
        }
        n = encoded;
        gs_.fontEncoded = true;
    }
    word("/" + n);
}

// Starts on a fresh line and closes it, so that no code shares the line and becomes part of the
// comment.
void PSWriter::comment(std::string_view text) {
    nl();
    out_ += "% ";
    out_ += sanitizeCommentText(text);
    out_.push_back('\n');
    lineStart_ = out_.size();
}

// Structuring comments are recognised only at the start of a line, hence the line break first. A
// key with a character outside letters, digits, '+', '-' and '!' drops the whole comment, and an
// empty value leaves out the colon.
void PSWriter::dscComment(std::string_view key, std::string_view value) {
    for (char ch : key)
        if (!(std::isalnum(static_cast<unsigned char>(ch)) || ch == '+' || ch == '-' || ch == '!')) return;
    nl();
    out_ += "%%";
    out_.append(key);
    if (!value.empty()) {
        out_ += ": ";
        out_ += sanitizeCommentText(value);
    }
    out_.push_back('\n');
    lineStart_ = out_.size();
}

// The code goes out verbatim, so it must be well-formed PostScript and balanced in its braces. The
// closing newline keeps the next token apart from it, and lineStart_ is set because the code
// brings its own line breaks.
void PSWriter::writeTrustedCode(std::string_view code) {
    nl();
    out_.append(code);
    if (!out_.empty() && out_.back() != '\n') out_.push_back('\n');
    lineStart_ = out_.size();
}

// Brackets the picture with save and restore, so the shadow state needs no change. The comparisons
// are written as negations so that a NaN size is refused as well; a zero size would divide by zero
// below.
void PSWriter::embedEPS(std::string_view ps, const Rect& box, const Rect& dst) {
    if (!writing() || !(box.size.width > 0) || !(box.size.height > 0)) return;
    nl();
    // Both stack depths are recorded before the picture runs, so that leftovers can be removed
    // afterwards. The 1 sub takes off the name /pellumOpCount, which is itself on the operand
    // stack when count runs. showpage is made empty so that the picture does not eject the page.
    out_ += "/pellumEPSSave save def\n/pellumDictCount countdictstack def /pellumOpCount count 1 sub def\n"
            "userdict begin /showpage {} def\n"
            "0 setgray 0 setlinecap 1 setlinewidth 0 setlinejoin 10 setmiterlimit [] 0 setdash newpath\n";
    char buf[256];
    // Read from right to left for a point: the box's corner moves to the origin, is scaled, then
    // moves to dst. A box at 10 20 of 100 by 50 drawn into 200 by 100 is scaled by 2 2, and its
    // corner lands on dst's origin.
    std::snprintf(buf, sizeof buf, "%.6g %.6g translate %.6g %.6g scale %.6g %.6g translate\n", dst.origin.x,
                  dst.origin.y, dst.size.width / box.size.width, dst.size.height / box.size.height, -box.origin.x,
                  -box.origin.y);
    out_ += buf;
    out_ += "%%BeginDocument: picture.eps\n";
    out_.append(ps);
    if (!out_.empty() && out_.back() != '\n') out_.push_back('\n');
    // The dictionary depth was taken before userdict begin, so the end loop closes that dictionary
    // too. The stacks are cleaned before restore, which fails if they still hold composite objects
    // newer than the save.
    out_ += "%%EndDocument\ncount pellumOpCount sub {pop} repeat\n"
            "countdictstack pellumDictCount sub {end} repeat\npellumEPSSave restore\n";
    lineStart_ = out_.size();
}

// Graphics state ---------------------------------------------------------------------------------------

void PSWriter::gsave() {
    op("gsave", nullptr);
    stack_.push_back(gs_);
}

// With an empty stack the operator still goes out, but the shadow state stays as it is.
void PSWriter::grestore() {
    op("grestore", nullptr);
    if (stack_.empty()) return;
    gs_ = std::move(stack_.back());
    stack_.pop_back();
}

// The bottom entry is the state before the first open gsave, so the ones above it are dropped.
void PSWriter::grestoreall() {
    op("grestoreall", nullptr);
    if (stack_.empty()) return;
    gs_ = std::move(stack_.front());
    stack_.clear();
}

void PSWriter::initgraphics() {
    op("initgraphics", nullptr);
    Quiet q(this);
    PSContext::initgraphics();
}

// The path is kept in device space, so changing the matrix leaves points already added where they
// are, as the interpreter does.
void PSWriter::concat(const Matrix& m) {
    if (writing()) writeMatrix(m), word("concat");
    gs_.ctm = gs_.ctm.concat(m);
}

void PSWriter::translate(float x, float y) {
    if (writing()) num(x), num(y), op("translate", "T");
    gs_.ctm = gs_.ctm.concat(Matrix::translation(x, y));
}

void PSWriter::scale(float sx, float sy) {
    if (writing()) num(sx), num(sy), op("scale", "S");
    gs_.ctm = gs_.ctm.concat(Matrix::scaling(sx, sy));
}

void PSWriter::rotate(float degrees) {
    if (writing()) num(degrees), op("rotate", "R");
    gs_.ctm = gs_.ctm.concat(Matrix::rotation(degrees));
}

void PSWriter::setmatrix(const Matrix& m) {
    if (writing()) writeMatrix(m), word("setmatrix");
    gs_.ctm = m;
}

// The shadow counts device space from the matrix the job starts with, so the initial matrix is the
// identity here.
void PSWriter::initmatrix() {
    op("initmatrix", nullptr);
    gs_.ctm = Matrix();
}

// Paths ------------------------------------------------------------------------------------------------

void PSWriter::newpath() {
    op("newpath", "N");
    gs_.path.clear();
}

void PSWriter::moveto(float x, float y) {
    if (writing()) num(x), num(y), op("moveto", "m");
    gs_.path.moveTo(dev(x, y));
}

// Written as a relative operator, but applied to the shadow path as an absolute moveto from the
// current point. Quiet keeps that inner call from writing a second operator.
void PSWriter::rmoveto(float dx, float dy) {
    float x, y;
    if (!currentpoint(&x, &y)) return;  // the interpreter would stop with nocurrentpoint
    if (writing()) num(dx), num(dy), op("rmoveto", nullptr);
    {
        Quiet q(this);
        moveto(x + dx, y + dy);
    }
}

void PSWriter::lineto(float x, float y) {
    if (!gs_.path.hasPoint()) return;  // skipped, as on screen
    if (writing()) num(x), num(y), op("lineto", "l");
    gs_.path.lineTo(dev(x, y));
}

void PSWriter::rlineto(float dx, float dy) {
    float x, y;
    if (!currentpoint(&x, &y)) return;
    if (writing()) num(dx), num(dy), op("rlineto", nullptr);
    {
        Quiet q(this);
        lineto(x + dx, y + dy);
    }
}

// The test comes before the writing, so a curve without a current point is missing from both the
// output and the shadow path, and the two stay alike.
void PSWriter::curveto(float x1, float y1, float x2, float y2, float x3, float y3) {
    if (!gs_.path.hasPoint()) return;
    if (writing()) num(x1), num(y1), num(x2), num(y2), num(x3), num(y3), op("curveto", "c");
    gs_.path.curveTo(dev(x1, y1), dev(x2, y2), dev(x3, y3));
}

void PSWriter::rcurveto(float dx1, float dy1, float dx2, float dy2, float dx3, float dy3) {
    float x, y;
    if (!currentpoint(&x, &y)) return;
    if (writing()) num(dx1), num(dy1), num(dx2), num(dy2), num(dx3), num(dy3), op("rcurveto", nullptr);
    {
        Quiet q(this);
        curveto(x + dx1, y + dy1, x + dx2, y + dy2, x + dx3, y + dy3);
    }
}

// The end angle goes out within one turn of the start, as the shadow path has it: the
// interpreter would step a far one by 360 degrees for ever.
void PSWriter::arc(float x, float y, float r, float a1, float a2) {
    // Dropped altogether, since num would write a non-finite start angle as 0 and the output would
    // show a different arc.
    if (!std::isfinite(a1) || !std::isfinite(a2)) return;
    if (writing()) num(x), num(y), num(r), num(a1), num(arcEnd(a1, a2, false)), op("arc", nullptr);
    Quiet q(this);
    PSContext::arc(x, y, r, a1, a2);
}

void PSWriter::arcn(float x, float y, float r, float a1, float a2) {
    if (!std::isfinite(a1) || !std::isfinite(a2)) return;
    if (writing()) num(x), num(y), num(r), num(a1), num(arcEnd(a1, a2, true)), op("arcn", nullptr);
    Quiet q(this);
    PSContext::arcn(x, y, r, a1, a2);
}

void PSWriter::closepath() {
    op("closepath", "C");
    gs_.path.closePath();
}

// Takes the device-space end of the path back through the inverse of the current matrix, so the
// answer follows matrix changes made since the point was set. Without a point it returns false and
// leaves x and y untouched.
bool PSWriter::currentpoint(float* x, float* y) const {
    if (!gs_.path.hasPoint()) return false;
    double ux, uy;
    gs_.ctm.inverted().transform(gs_.path.current().x(), gs_.path.current().y(), &ux, &uy);
    *x = float(ux);
    *y = float(uy);
    return true;
}

// The shadow path flattens as the painter's does; the interpreter flattens its own.
void PSWriter::flattenpath() {
    op("flattenpath", nullptr);
    gs_.path.flatten(1);
}

std::vector<PathElement> PSWriter::pathforall() const { return gs_.path.inUserSpace(gs_.ctm); }

// Painting ------------------------------------------------------------------------------------------------

void PSWriter::fill() {
    op("fill", "f");
    gs_.path.clear();
}

void PSWriter::eofill() {
    op("eofill", nullptr);
    gs_.path.clear();
}

void PSWriter::stroke() {
    op("stroke", "s");
    gs_.path.clear();
}

// The clip operators leave the current path in place, so the shadow path is not cleared; a caller
// that wants it gone calls newpath.
void PSWriter::clip() { op("clip", nullptr); }
void PSWriter::eoclip() { op("eoclip", nullptr); }
void PSWriter::initclip() { op("initclip", nullptr); }

// The rectangle painting operators do not touch the current path, unlike rectclip, which empties
// it.
void PSWriter::rectfill(float x, float y, float w, float h) {
    if (writing()) num(x), num(y), num(w), num(h), word("rectfill");
}

void PSWriter::rectstroke(float x, float y, float w, float h) {
    if (writing()) num(x), num(y), num(w), num(h), word("rectstroke");
}

void PSWriter::rectclip(float x, float y, float w, float h) {
    if (writing()) num(x), num(y), num(w), num(h), word("rectclip");
    gs_.path.clear();
}

void PSWriter::erasepage() { op("erasepage", nullptr); }

// Colour and lines -------------------------------------------------------------------------------------------

void PSWriter::setgray(float g) {
    if (writing()) num(std::clamp(g, 0.f, 1.f)), word("setgray");
}

void PSWriter::setrgbcolor(float r, float g, float b) {
    if (writing()) num(std::clamp(r, 0.f, 1.f)), num(std::clamp(g, 0.f, 1.f)), num(std::clamp(b, 0.f, 1.f)), word("setrgbcolor");
}

void PSWriter::setcmykcolor(float c, float m, float y, float k) {
    if (writing()) num(c), num(m), num(y), num(k), word("setcmykcolor");
}

// The value is kept in gs_ even when nothing is written. In the output, where finds the operator's
// dictionary, pop discards it, and the whole clause is skipped by an interpreter that lacks the
// operator.
void PSWriter::setalpha(float a) {
    a = std::clamp(a, 0.f, 1.f);
    gs_.alpha = a;
    if (!writing()) return;
    // Constant alpha where the interpreter has it; elsewhere colours are opaque.
    word("/.setfillconstantalpha where {pop");
    num(a), word(".setfillconstantalpha"), num(a), word(".setstrokeconstantalpha} if");
}

void PSWriter::setlinewidth(float w) {
    // The bounded width is both written and stored, so the shadow state matches the output rather
    // than the caller's argument.
    w = boundedLineWidth(w);
    if (writing()) num(w), op("setlinewidth", "L");
    gs_.lineWidth = w;
}

void PSWriter::setlinecap(int cap) {
    if (writing()) num(std::clamp(cap, 0, 2)), word("setlinecap");
}

void PSWriter::setlinejoin(int join) {
    if (writing()) num(std::clamp(join, 0, 2)), word("setlinejoin");
}

void PSWriter::setmiterlimit(float limit) {
    // A miter limit below 1 is a range error in PostScript.
    if (writing()) num(std::max(limit, 1.f)), word("setmiterlimit");
}

void PSWriter::setflat(float flatness) {
    if (writing()) num(std::clamp(flatness, 0.2f, 100.f)), word("setflat");
}

// An empty array means a solid line, and that is what a null pattern, a count of 0 or a pattern
// without a positive entry gives. PostScript refuses a dash array of zeros only. Negative entries
// become 0, so {-1, 3} goes out as [0 3].
void PSWriter::setdash(const float* pattern, int count, float phase) {
    if (!writing()) return;
    word("[");
    bool allZero = true;
    for (int i = 0; pattern && i < count; ++i)
        if (pattern[i] > 0) allZero = false;
    if (!allZero)
        for (int i = 0; i < count; ++i) num(std::max(pattern[i], 0.f));
    word("]");
    num(phase);
    word("setdash");
}

// Fonts and text ----------------------------------------------------------------------------------------------

void PSWriter::selectfont(std::string_view name, float size) {
    gs_.font = Font::fontWithName(name, size);
    if (writing()) writeFontName(name), num(size), word("selectfont");
}

void PSWriter::setfont(const Ref<Font>& font) {
    if (!font) return;
    gs_.font = font;
    // The base font is found by name and then shaped by the font's full matrix, which keeps slants
    // and uneven scaling that a single size could not express.
    if (writing()) writeFontName(font->name()), word("findfont"), writeMatrix(font->matrix()), word("makefont setfont");
}

// The written code transforms whatever font is current in the interpreter, and the shadow font
// gets the same matrix, so measured widths stay in step with the output.
void PSWriter::makefont(const Matrix& m) {
    if (writing()) word("currentfont"), writeMatrix(m), word("makefont setfont");
    if (gs_.font) gs_.font = gs_.font->transformed(m);
}

// Expects writing() to be true and a current point to exist; show and charpath check both. Each
// piece leaves the current point at its end, where the next one starts.
void PSWriter::writeText(std::string_view utf8, const char* showOp, bool fillOutlines) {
    // No font has been written in this state yet, for example because only the default is in use
    // or a grestore went back to a time before the first selection. Writing it also settles
    // fontEncoded, which the run splitting below depends on.
    if (!gs_.fontWritten) setfont(gs_.font);
    // Runs of characters the font's encoding holds are shown; the others go out as the
    // outlines of their glyphs in the same font.
    for (size_t i = 0; i < utf8.size();) {
        // Collects the longest run from i that the font can show. With "aΩb" this writes (a) with
        // showOp, then the outline of the Ω, then (b). Splitting on decoded characters keeps
        // multi-byte sequences whole.
        size_t j = i, n = 0;
        while (j < utf8.size() && encodedByte(decodeUtf8(utf8, j, &n), gs_.fontEncoded) >= 0) j += n;
        if (j > i) {
            word(escapeString(encodedBytes(utf8.substr(i, j - i), gs_.fontEncoded)));
            word(showOp);
            i = j;
            continue;
        }
        decodeUtf8(utf8, i, &n);
        writeGlyphOutline(utf8.substr(i, n), fillOutlines);
        i += n;
    }
}

// The outline relative to the current point, which ends advanced by the glyph's width:
// filled inside a saved state for show, appended to the path for charpath.
void PSWriter::writeGlyphOutline(std::string_view ch, bool fill) {
    std::vector<OutlineElement> els;
    gs_.font->outline(ch, els);
    Point adv = gs_.font->advance(ch);
    // Moving the origin to the current point lets the outline be written in absolute coordinates.
    // The gsave protects the caller's path and current point, both of which newpath and fill would
    // destroy.
    if (fill && !els.empty()) word("gsave currentpoint translate"), op("newpath", "N");
    // at follows the interpreter's current point relative to the glyph's origin, and start holds
    // the beginning of the subpath, where closepath puts the current point back.
    Point at{0, 0}, start{0, 0};
    auto rel = [&](Point p) { num(p.x - at.x), num(p.y - at.y); };
    for (const OutlineElement& e : els) {
        switch (e.op) {
        case OutlineElement::MoveTo:
            if (fill) num(e.pts[0].x), num(e.pts[0].y), op("moveto", "m");
            else rel(e.pts[0]), word("rmoveto");
            at = start = e.pts[0];
            break;
        case OutlineElement::LineTo:
            if (fill) num(e.pts[0].x), num(e.pts[0].y), op("lineto", "l");
            else rel(e.pts[0]), word("rlineto");
            at = e.pts[0];
            break;
        case OutlineElement::CurveTo:
            if (fill) {
                for (const Point& p : e.pts) num(p.x), num(p.y);
                op("curveto", "c");
            } else {
                // The three pairs of rcurveto are all relative to the point before the curve, so
                // at moves on only after they have been written.
                for (const Point& p : e.pts) rel(p);
                word("rcurveto");
            }
            at = e.pts[2];
            break;
        case OutlineElement::ClosePath:
            op("closepath", "C");
            at = start;
            break;
        }
    }
    if (fill) {
        if (!els.empty()) op("fill", "f"), word("grestore");
        // The grestore has brought the current point back to the glyph's origin, so the full width
        // remains to be moved.
        at = {0, 0};
    }
    // For charpath only the rest of the way is left: a width of 6 0 with the outline ending at 5 2
    // writes 1 -2 rmoveto.
    num(adv.x - at.x), num(adv.y - at.y), word("rmoveto");
}

void PSWriter::show(std::string_view utf8) {
    // Without a current point the interpreter would stop the job: skipped, as on screen.
    if (!gs_.path.hasPoint() || !gs_.font || utf8.empty()) return;
    if (writing()) writeText(utf8, "show", true);
    // The shadow's current point is moved by the measured width of the whole text, as the
    // interpreter moves its own, so that a following relative move or show starts from the right
    // place.
    float x, y;
    currentpoint(&x, &y);
    Point adv = gs_.font->advance(utf8);
    Quiet q(this);
    moveto(x + adv.x, y + adv.y);
}

void PSWriter::charpath(std::string_view utf8, bool strokePath) {
    if (!gs_.path.hasPoint() || !gs_.font || utf8.empty()) return;
    if (writing()) writeText(utf8, strokePath ? "true charpath" : "false charpath", false);
    // The interpreter has built the outline from the written code; the base class now adds it to
    // the shadow path without writing anything.
    Quiet q(this);
    PSContext::charpath(utf8, strokePath);
}

// Images -------------------------------------------------------------------------------------------------------

void PSWriter::writeImageData(const QImage& src) {
    // Pixels with alpha are put over white: PostScript images are opaque.
    QImage im(src.size(), QImage::Format_RGB32);
    im.fill(Qt::white);
    {
        QPainter p(&im);
        p.drawImage(0, 0, src);
    }
    static const char* hex = "0123456789abcdef";
    nl();
    std::string line;
    for (int y = 0; y < im.height(); ++y) {
        const QRgb* row = reinterpret_cast<const QRgb*>(im.constScanLine(y));
        for (int x = 0; x < im.width(); ++x) {
            unsigned char c[3] = {static_cast<unsigned char>(qRed(row[x])), static_cast<unsigned char>(qGreen(row[x])),
                                  static_cast<unsigned char>(qBlue(row[x]))};
            for (unsigned char b : c) {
                line.push_back(hex[b >> 4]);
                line.push_back(hex[b & 15]);
            }
            // Each pixel takes six digits, so a line breaks after exactly 20 pixels. Line breaks
            // within hex data are ignored by the interpreter.
            if (line.size() >= 120) {
                out_ += line;
                out_.push_back('\n');
                line.clear();
            }
        }
    }
    out_ += line;
    out_ += ">\n";
    lineStart_ = out_.size();
}

namespace {

// Whether some pixel of the picture lets what is under it show.
bool hasClearPixels(const QImage& im) {
    if (!im.hasAlphaChannel()) return false;
    const QImage a = im.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < a.height(); ++y) {
        const QRgb* row = reinterpret_cast<const QRgb*>(a.constScanLine(y));
        for (int x = 0; x < a.width(); ++x)
            if (qAlpha(row[x]) < 128) return true;
    }
    return false;
}

}  // namespace

// Rows of the mask (a set bit: nothing painted), each followed by its row of colours.
void PSWriter::writeMaskedImageData(const QImage& src) {
    // ARGB32 holds colours that are not multiplied by alpha, so the red, green and blue values can
    // be written as they are.
    const QImage im = src.convertToFormat(QImage::Format_ARGB32);
    static const char* hex = "0123456789abcdef";
    nl();
    std::string line;
    auto put = [&](unsigned char b) {
        line.push_back(hex[b >> 4]);
        line.push_back(hex[b & 15]);
        if (line.size() >= 120) {
            out_ += line;
            out_.push_back('\n');
            line.clear();
        }
    };
    for (int y = 0; y < im.height(); ++y) {
        const QRgb* row = reinterpret_cast<const QRgb*>(im.constScanLine(y));
        unsigned char bits = 0;
        for (int x = 0; x < im.width(); ++x) {
            // The leftmost pixel is the highest bit. In a row 10 pixels wide a byte is written
            // after x = 7 and another after x = 9, whose bit is 0x40; the unused low bits stay 0,
            // because every mask row starts on a new byte.
            if (qAlpha(row[x]) < 128) bits |= static_cast<unsigned char>(0x80 >> (x & 7));
            if ((x & 7) == 7 || x + 1 == im.width()) {
                put(bits);
                bits = 0;
            }
        }
        for (int x = 0; x < im.width(); ++x) {
            put(static_cast<unsigned char>(qRed(row[x])));
            put(static_cast<unsigned char>(qGreen(row[x])));
            put(static_cast<unsigned char>(qBlue(row[x])));
        }
    }
    out_ += line;
    out_ += ">\n";
    lineStart_ = out_.size();
}

// Scales the unit square to dst and draws the picture into it. The state changes stay between
// gsave and grestore in the output, so gs_ is left alone.
void PSWriter::drawImage(const Bitmap& bitmap, const Rect& dst) {
    if (!writing() || bitmap.isNull()) return;
    QImage im = bitmap.image();
    // Inside a procedure a picture with clear pixels takes the plain route instead, since the
    // masked form reads its data from currentfile, which is not where a stored procedure's text
    // is.
    if (!inProcedure_ && hasClearPixels(im)) {
        // A masked image: where the picture is clear, what is under it shows.
        const int W = im.width(), H = im.height();
        word("gsave");
        num(dst.origin.x), num(dst.origin.y), word("translate");
        num(dst.size.width), num(dst.size.height), word("scale");
        word("/DeviceRGB setcolorspace << /ImageType 3 /InterleaveType 2 /DataDict << /ImageType 1 /Width");
        num(W), word("/Height"), num(H);
        // The matrix [W 0 0 -H 0 H] turns the picture upright: the top of the unit square, y = 1,
        // maps to row -H + H = 0, and the bottom maps to H. The mask uses the same matrix so that
        // its pixels line up with the colours.
        word("/BitsPerComponent 8 /Decode [0 1 0 1 0 1] /ImageMatrix ["), num(W), word("0 0"), num(-H), word("0"), num(H);
        word("] /DataSource currentfile /ASCIIHexDecode filter >> /MaskDict << /ImageType 1 /Width");
        num(W), word("/Height"), num(H);
        word("/BitsPerComponent 1 /Decode [0 1] /ImageMatrix ["), num(W), word("0 0"), num(-H), word("0"), num(H);
        word("] >> >> image");
        writeMaskedImageData(im);
        word("grestore");
        return;
    }
    // Inside a procedure the data is a string, which the string limit bounds.
    if (inProcedure_)
        while (qint64(im.width()) * im.height() * 3 > 65535)
            im = im.scaled(std::max(1, im.width() / 2), std::max(1, im.height() / 2), Qt::IgnoreAspectRatio,
                           Qt::SmoothTransformation);
    int W = im.width(), H = im.height();
    word("gsave");
    num(dst.origin.x), num(dst.origin.y), word("translate");
    num(dst.size.width), num(dst.size.height), word("scale");
    num(W), num(H), word("8 ["), num(W), word("0 0"), num(-H), word("0"), num(H);
    if (inProcedure_) {
        word("] <");
        writeImageData(im);  // ends with ">"
        word("false 3 colorimage");
    } else {
        // The operator starts reading right after its own token, so the data must follow at once.
        // The line break written by writeImageData is the white space between them.
        word("] currentfile /ASCIIHexDecode filter false 3 colorimage");
        writeImageData(im);
    }
    word("grestore");
}

// Places the picture at device resolution whatever the current scale: at is transformed to device
// space, the inverse matrix cancels the current one, and the rounded position with the pixel size
// gives one unit per pixel. A matrix without an inverse draws nothing.
void PSWriter::composite(const Bitmap& bitmap, Point at) {
    if (!writing() || bitmap.isNull() || !gs_.ctm.isInvertible()) return;
    Point p = gs_.ctm.transform(at);
    word("gsave");
    writeMatrix(gs_.ctm.inverted());
    word("concat");
    Bitmap copy(bitmap.image());
    PSWriter::drawImage(copy, Rect(std::round(p.x), std::round(p.y), float(bitmap.pixelsWide()), float(bitmap.pixelsHigh())));
    word("grestore");
}

// Patterns and halftones ---------------------------------------------------------------------------------------

std::string PSWriter::patternKey(std::string_view name) { return kPatternPrefix + std::string(name); }

// The pattern's dictionary is made here, once, under a name of its own prefix (so no
// pattern name can redefine an operator or a procedure), and selected by that name.
void PSWriter::definePattern(const std::string& name, const PatternCell& cell) {
    const std::string key = patternKey(name);
    const Size box = cell.box, step = cell.step;
    auto positive = [](float v) { return v > 0 && std::isfinite(v); };
    if (!writing() || !isValidName(name) || !isValidName(key) || !cell.paint || !positive(step.width) ||
        !positive(step.height) || !positive(box.width) || !positive(box.height))
        return;
    PSWriter tile;
    // Makes drawImage embed pixel data as strings, because this text will be stored as a
    // procedure.
    tile.inProcedure_ = true;
    tile.procsetWritten_ = procsetWritten_;
    // The cell may use names the job has already defined. What it defines itself is not copied
    // back, so a font first re-encoded inside the cell is defined again when the job itself needs
    // it.
    tile.defs_ = defs_;
    {
        ScopedContext focus(&tile);
        cell.paint();
        while (!tile.stack_.empty()) tile.grestore();  // the cell leaves no state open
    }
    // PostScript knows tiling types 1 to 3; any other value falls back to 1.
    const int tiling = cell.tilingType >= 1 && cell.tilingType <= 3 ? cell.tilingType : 1;
    word("/" + key);
    word("<< /PatternType 1 /PaintType 1 /TilingType"), num(tiling);
    word("/BBox [0 0"), num(box.width), num(box.height), word("] /XStep"), num(step.width), word("/YStep"),
        num(step.height);
    // The interpreter passes the pattern dictionary to PaintProc, and the pop removes it, since
    // the cell does not use it.
    word("/PaintProc { pop");
    writeTrustedCode(tile.text());
    word("} >> matrix makepattern def");
    define(key);
}

bool PSWriter::hasPattern(const std::string& name) const { return isDefined(patternKey(name)); }

// An unknown pattern is skipped, since its name would be undefined in the interpreter and stop the
// job.
void PSWriter::setpattern(const std::string& name) {
    if (!writing() || !isValidName(name) || !hasPattern(name)) return;
    word(patternKey(name));
    word("setpattern");
}

bool PSWriter::isDefined(const std::string& name) const {
    return std::find(defs_.begin(), defs_.end(), name) != defs_.end();
}

// Names are appended in the order of definition and not repeated; vmrestore depends on this order
// when it cuts the list back to an earlier length.
void PSWriter::define(const std::string& name) {
    if (!isDefined(name)) defs_.push_back(name);
}

void PSWriter::sethalftonephase(int x, int y) {
    if (!writing()) return;
    word("/sethalftonephase where {pop");
    num(x), num(y), word("sethalftonephase} if");
}

// Installs the spot function under stopped, so a device that refuses the screen does not end the
// job, and cleartomark removes whatever operands a failure leaves behind.
void PSWriter::setscreen(float frequency, float angle, ScreenSpot spot) {
    if (!writing()) return;
    const char* proc = "{}";
    switch (spot) {
    case ScreenSpot::Default: proc = "{}"; break;
    case ScreenSpot::Dots: proc = "{dup mul exch dup mul add 1 exch sub}"; break;
    // Squared distance from the centre runs from 0 to 2 in the corners. Above 1 it is folded back,
    // so 2 becomes 0 and the result stays within the range a spot function may return.
    case ScreenSpot::Circles: proc = "{dup mul exch dup mul add dup 1 gt {2 exch sub} if}"; break;
    case ScreenSpot::SmallCircles: proc = "{dup mul exch dup mul add dup 0.25 gt {4 mul 1 exch div} if}"; break;
    case ScreenSpot::HorizontalLines: proc = "{exch pop abs 1 exch sub}"; break;
    case ScreenSpot::Diamonds: proc = "{abs exch abs add 2 div}"; break;
    case ScreenSpot::Crosshatch: proc = "{abs exch abs sub abs 1 exch sub}"; break;
    case ScreenSpot::Hearts:
        proc = "{0.3 add exch abs 1.25 mul dup 0.64 mul 3 -1 roll exch sub dup mul exch dup mul add "
               "1.5625 div 1 exch sub 0.125 sub dup -1 lt {pop -1} if}";
        break;
    }
    word("mark");
    num(frequency), num(angle), word(proc), word("{setscreen} stopped cleartomark");
}

// Each function takes a value from 0 to 1 and must leave exactly one number. A table without
// values returns before anything is written, so the transfer in force stays.
void PSWriter::settransfer(Transfer t, const float* values, int n) {
    if (!writing()) return;
    switch (t) {
    case Transfer::Identity: word("{}"); break;
    case Transfer::Invert: word("{1 exch sub}"); break;
    case Transfer::Random: word("{pop rand 2147483647 div}"); break;
    case Transfer::Sine: word("{90 mul sin}"); break;
    case Transfer::Cosine: word("{90 mul cos}"); break;
    // Raises the value to its own power; 0 is answered with 1 directly, since 0 to the power 0 is
    // an error in PostScript.
    case Transfer::Exp: word("{dup 0 le {pop 1} {dup exp} ifelse}"); break;
    case Transfer::FourColor:
        // Four steps: 0.6 fails the tests for 0.25 and 0.5, is below 0.75, and gives 0.666. The
        // last test needs no dup because its branches do not use the value again.
        word("{dup 0.25 lt {pop 0} {dup 0.5 lt {pop 0.333} {0.75 lt {0.666} {1} ifelse} ifelse} ifelse}");
        break;
    case Transfer::Table:
        if (!values || n < 1) return;
        word("{");
        // Scales the input to an index, cuts off the fraction and holds it between 0 and n - 1, so
        // get cannot go out of range. With four values an input of 0.5 becomes 1.5, then 1, and
        // picks the second.
        num(n - 1), word("mul cvi dup 0 lt {pop 0} if dup"), num(n - 1), word("gt {pop"), num(n - 1), word("} if [");
        for (int i = 0; i < n; ++i) num(values[i]);
        word("] exch get}");
        break;
    }
    word("settransfer");
}

void PSWriter::setantialias(bool on) {
    if (!writing()) return;
    word(on ? "/setantialias where {pop true setantialias} if" : "/setantialias where {pop false setantialias} if");
}

// Virtual memory and devices ----------------------------------------------------------------------------------

void PSWriter::vmsave(const std::string& name) {
    if (!isValidName(name)) return;
    if (writing()) word("/" + name), word("save def");
    vmSaves_.push_back({name, stack_.size(), defs_.size()});
    stack_.push_back(gs_);
}

void PSWriter::vmrestore(const std::string& name) {
    if (!isValidName(name)) return;
    // Searched from the newest, so that a name used twice restores its latest save. Without a
    // match nothing is written.
    auto it = std::find_if(vmSaves_.rbegin(), vmSaves_.rend(), [&](const auto& s) { return s.name == name; });
    if (it == vmSaves_.rend()) return;
    if (writing()) word(name), word("restore");
    // Copied now, because the erase below removes the record that it points to.
    size_t depth = it->depth;
    // Definitions made since the save are gone with it.
    defs_.resize(std::min(defs_.size(), it->defs));
    // Saves made after this one are no longer valid once it is restored, so they go with it. The
    // reverse iterator is converted so that the erase begins at the matching entry itself.
    vmSaves_.erase(std::next(it).base(), vmSaves_.end());
    // With a recorded depth of 2 and two later gsaves the stack holds five entries; entry 2
    // becomes the current state and two entries remain. The test guards the index in case the
    // entry has already been popped.
    if (depth < stack_.size()) {
        gs_ = std::move(stack_[depth]);
        stack_.resize(depth);
    }
}

void PSWriter::nulldevice() {
    op("nulldevice", nullptr);
    gs_.ctm = Matrix();
}

void PSWriter::disableShowpage() {
    if (writing()) word("/showpage {} def");
}

void PSWriter::clearOperandStack() { op("clear", nullptr); }

// Belongs ahead of the drawing that is to use the short names and procedures. If the set could not
// be read nothing is written, and the job goes on with full operator names, fonts in their own
// encoding and shapes spelled out.
void PSWriter::PSInit() {
    if (!writing()) return;
    const std::string& set = procedureSet();
    if (set.empty()) return;
    writeTrustedCode(set);
    writeTrustedCode(encodingProlog());
    // Set only after both texts are in the output, because from here on op, writeFontName and the
    // procedure methods refer to names defined there.
    procsetWritten_ = true;
}

// The procedure set -------------------------------------------------------------------------------------------

// Written by name once the set is in the output; else spelled out from the operators.
#define PROC(NAME, ...)                       \
    if (!procsetWritten_) {                   \
        PSContext::NAME(__VA_ARGS__);         \
        return;                               \
    }                                         \
    call({__VA_ARGS__}, #NAME);               \
    Quiet q(this);                            \
    PSContext::NAME(__VA_ARGS__)

// The arguments go out in the order given to PROC, so that order must match the procedure in the
// set: a call with 10, 20, 1 and 2 writes 10 20 1 2 acsRect. The base version then runs under
// Quiet only for its effect on the shadow state.
void PSWriter::acsRect(float w, float h, float x, float y) { PROC(acsRect, w, h, x, y); }
void PSWriter::oval(float w, float h, float x, float y) { PROC(oval, w, h, x, y); }
void PSWriter::ovalPath(float w, float h, float x, float y) { PROC(ovalPath, w, h, x, y); }
void PSWriter::ff02(float g, float w, float h, float x, float y) { PROC(ff02, g, w, h, x, y); }
void PSWriter::ffr2(float g, float x, float y, float w, float h) { PROC(ffr2, g, x, y, w, h); }
void PSWriter::line(float dx, float dy, float x, float y) { PROC(line, dx, dy, x, y); }
void PSWriter::SU(int join, int cap, float width, float flat, float miter) {
    if (!procsetWritten_) {
        PSContext::SU(join, cap, width, flat, miter);
        return;
    }
    // Written out rather than through PROC because join and cap are integers, and a braced list of
    // doubles does not accept an int variable without a conversion. Both are held to 0 to 2, the
    // values PostScript allows.
    call({double(std::clamp(join, 0, 2)), double(std::clamp(cap, 0, 2)), width, flat, miter}, "SU");
    Quiet q(this);
    PSContext::SU(join, cap, width, flat, miter);
}
void PSWriter::arrow(float angle, float x, float y) { PROC(arrow, angle, x, y); }
void PSWriter::plainarrow(float angle, float x0, float y0, float x1, float y1, float x2, float y2) {
    PROC(plainarrow, angle, x0, y0, x1, y1, x2, y2);
}
void PSWriter::frrb(float x, float y, float w, float h, float r) { PROC(frrb, x, y, w, h, r); }
void PSWriter::firb(float x, float y, float w, float h, float r) { PROC(firb, x, y, w, h, r); }
void PSWriter::rbp(float x, float y, float w, float h, float r) { PROC(rbp, x, y, w, h, r); }

float PSWriter::pieceOfRadius(float a, float len, float r) {
    if (!procsetWritten_) return PSContext::pieceOfRadius(a, len, r);
    call({a, len, r}, "pieceOfRadius");
    // The caller has a back as the answer; the operand stack keeps nothing.
    if (writing()) word("pop");
    Quiet q(this);
    return PSContext::pieceOfRadius(a, len, r);
}

void PSWriter::strokedRoundBox(float W, float H, float r) { PROC(strokedRoundBox, W, H, r); }
void PSWriter::filledRoundBox(float W, float H, float r) { PROC(filledRoundBox, W, H, r); }
void PSWriter::roundBoxPath(float W, float H, float r) { PROC(roundBoxPath, W, H, r); }
void PSWriter::ffrb(float g, float x, float y, float w, float h, float r) {
    PROC(ffrb, g, x, y, w, h, r);
}
void PSWriter::rbox(float a, float x, float y, float w, float h) { PROC(rbox, a, x, y, w, h); }
void PSWriter::rboxfilled(float a, float x, float y, float w, float h) {
    PROC(rboxfilled, a, x, y, w, h);
}
void PSWriter::rffb(float g, float a, float x, float y, float w, float h) {
    PROC(rffb, g, a, x, y, w, h);
}
void PSWriter::roval(float a, float x, float y, float w, float h) { PROC(roval, a, x, y, w, h); }
void PSWriter::rovalstroke(float a, float x, float y, float w, float h) {
    PROC(rovalstroke, a, x, y, w, h);
}
void PSWriter::rovalfill(float a, float x, float y, float w, float h) {
    PROC(rovalfill, a, x, y, w, h);
}
void PSWriter::rofs(float g, float a, float x, float y, float w, float h) {
    PROC(rofs, g, a, x, y, w, h);
}
void PSWriter::flipH(float w) { PROC(flipH, w); }
void PSWriter::flipV(float h) { PROC(flipV, h); }

void PSWriter::pathtext(std::string_view utf8, float offset) {
    // The procedure shows each character by its byte: text with characters the encoding
    // lacks is set here, character by character, those go out as outlines.
    bool encodable = true;
    for (size_t i = 0, n = 0; i < utf8.size() && encodable; i += n)
        encodable = encodedByte(decodeUtf8(utf8, i, &n), gs_.fontEncoded) >= 0;
    // The base version shows one character at a time through the methods above, which handle
    // characters without a byte and work without the procedure set.
    if (!procsetWritten_ || !encodable) {
        PSContext::pathtext(utf8, offset);
        return;
    }
    if (writing()) writeString(utf8), num(offset), word("pathtext");
    gs_.path.clear();
}

// The pen's shape follows the matrix at the time of stroke, while the path is already fixed in
// device space. Resetting the matrix first gives a line of even width even if the path was built
// under an uneven scale.
void PSWriter::strokeInDefaultMatrix() {
    if (writing()) word("matrix defaultmatrix setmatrix"), op("stroke", "s");
    gs_.ctm = Matrix();
    gs_.path.clear();
}

// Asks for the definition each time, since a vmrestore may have removed it. Without it the base
// class draws the bands itself; dither falls back to the same base drawing.
void PSWriter::ditherV(float sg, float eg, float incr, float x, float y, float wid, float hgt) {
    if (!isDefined("ditherV")) {
        PSContext::ditherV(sg, eg, incr, x, y, wid, hgt);
        return;
    }
    call({sg, eg, incr, x, y, wid, hgt}, "ditherV");
}

void PSWriter::dither(float sg, float eg, float incr, float x, float y, float wid, float hgt) {
    if (!isDefined("dither")) {
        PSContext::ditherV(sg, eg, incr, x, y, wid, hgt);
        return;
    }
    call({sg, eg, incr, x, y, wid, hgt}, "dither");
}

// Only these two names are accepted, and both get the same body. The definition is entered in the
// name list, which switches ditherV and dither over to the short call.
void PSWriter::defineDitherProcedure(const char* name) {
    std::string n = name;
    if (!writing() || (n != "ditherV" && n != "dither")) return;
    // The bands are counted with integers (at most kMaxLoopCount): a real loop variable
    // stops growing when the step is small against it.
    word("/" + n);
    // Operands are taken off the stack last one first, so this list is the reverse of the order in
    // which ditherV and dither pass them.
    word("{ /hgt exch def /wid exch def /yy exch def /xx exch def /incr exch def /eg exch def /sg exch def");
    // The test keeps a zero or negative step or height away from the divisions. deltaG is the
    // change of gray per band: from 0 to 1 over a height of 10 in steps of 2 it is 0.2.
    word("incr 0 gt hgt 0 gt and { /deltaG eg sg sub hgt div incr mul def sg setgray");
    word("0 1 hgt incr div floor dup"), num(double(kMaxLoopCount - 1)), word("gt {pop"), num(double(kMaxLoopCount - 1));
    word("} if cvi { incr mul yy add currentgray deltaG add setgray xx exch wid incr rectfill } for } if } def");
    define(n);
}

void PSWriter::compositeWindow(int window, float x, float y, float w, float h) {
    if (!writing()) return;
    // composite is not a standard PostScript operator, so it is looked up first and run under
    // stopped. cleartomark then removes the result of stopped and any operands left, whether or
    // not the operator was found.
    word("mark /composite where {pop {");
    num(x), num(y), num(w), num(h), num(window), word("0 0 1 composite} stopped} if cleartomark");
}

void PSWriter::settrackingrect(float x, float y, float w, float h, bool coalesce, bool pressure, int number) {
    if (!writing()) return;
    word("mark /settrackingrect where {pop {");
    num(x), num(y), num(w), num(h), word(coalesce ? "true" : "false"), word(pressure ? "true" : "false"), num(number);
    word("settrackingrect} stopped} if cleartomark");
}

}  // namespace kit
