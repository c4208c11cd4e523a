/*
 * Keeps a text as UTF-16 characters beside a sorted list of attribute runs, and converts to and
 * from UTF-8 at the edges. Between calls the runs cover the text without gaps or overlaps, none is
 * empty and equal neighbours are merged. Ranged edits cut runs at the range's ends, change or drop
 * the runs lying wholly inside, then merge again. Lookups search by run start and so depend on
 * that order.
 */
#include "platform/appkit/TextStorage.h"

#include <algorithm>

namespace kit {

// Output never needs more units than the input has bytes, so the reserve suffices. A bad lead byte
// or cut-off sequence consumes one byte and gives one U+FFFD: E2 82 41 becomes U+FFFD, U+FFFD,
// 'A'. Complete but overlong, surrogate or too large sequences are consumed whole for a single
// U+FFFD.
std::u16string utf8ToUtf16(std::string_view s) {
    std::u16string out;
    out.reserve(s.size());
    size_t i = 0, n = s.size();
    auto cont = [&](size_t k) { return k < n && (static_cast<unsigned char>(s[k]) & 0xC0) == 0x80; };
    while (i < n) {
        unsigned char c = s[i];
        char32_t cp = 0xFFFD;
        size_t len = 1;
        if (c < 0x80) cp = c;
        else if ((c & 0xE0) == 0xC0 && cont(i + 1)) { cp = ((c & 0x1F) << 6) | (s[i + 1] & 0x3F); len = 2; if (cp < 0x80) cp = 0xFFFD; }
        else if ((c & 0xF0) == 0xE0 && cont(i + 1) && cont(i + 2)) {
            cp = ((c & 0x0F) << 12) | ((s[i + 1] & 0x3F) << 6) | (s[i + 2] & 0x3F); len = 3;
            if (cp < 0x800 || (cp >= 0xD800 && cp < 0xE000)) cp = 0xFFFD;
        } else if ((c & 0xF8) == 0xF0 && cont(i + 1) && cont(i + 2) && cont(i + 3)) {
            cp = ((c & 0x07) << 18) | ((s[i + 1] & 0x3F) << 12) | ((s[i + 2] & 0x3F) << 6) | (s[i + 3] & 0x3F);
            len = 4;
            if (cp < 0x10000 || cp > 0x10FFFF) cp = 0xFFFD;
        }
        i += len;
        // Beyond 16 bits a surrogate pair is needed: U+1F600 less 0x10000 is 0xF600, whose upper
        // bits 0x3D give D83D and lower ten bits 0x200 give DE00.
        if (cp >= 0x10000) {
            cp -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(cp));
        }
    }
    return out;
}

std::string utf16ToUtf8(std::u16string_view s) {
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size(); ++i) {
        char32_t cp = s[i];
        // A high surrogate counts only with a low one right after it; both are then consumed. Any
        // other surrogate falls to the next branch and becomes U+FFFD.
        if (cp >= 0xD800 && cp < 0xDC00 && i + 1 < s.size() && s[i + 1] >= 0xDC00 && s[i + 1] < 0xE000) {
            cp = 0x10000 + ((cp - 0xD800) << 10) + (s[i + 1] - 0xDC00);
            ++i;
        } else if (cp >= 0xD800 && cp < 0xE000) {
            cp = 0xFFFD;
        }
        if (cp < 0x80) out.push_back(static_cast<char>(cp));
        else if (cp < 0x800) { out.push_back(static_cast<char>(0xC0 | (cp >> 6))); out.push_back(static_cast<char>(0x80 | (cp & 0x3F))); }
        else if (cp < 0x10000) {
            out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        }
    }
    return out;
}

std::string TextStorage::utf8() const { return utf16ToUtf8(text_); }

void TextStorage::append(std::u16string_view s, const TextAttributes& a) {
    if (s.empty()) return;
    if (!runs_.empty() && runs_.back().attributes == a) {
        runs_.back().length += s.size();
    } else {
        // The run starts at the old text size, so this must come before the characters are
        // appended.
        runs_.push_back({text_.size(), s.size(), a});
    }
    text_.append(s);
}

void TextStorage::appendUtf8(std::string_view s, const TextAttributes& a) { append(utf8ToUtf16(s), a); }

void TextStorage::clear() {
    text_.clear();
    runs_.clear();
}

// The reference points into the runs (or to the shared defaults), so it must be copied before
// anything changes them.
const TextAttributes& TextStorage::attributesAt(size_t i, size_t* runStart, size_t* runLength) const {
    static const TextAttributes defaults;
    if (runs_.empty()) {
        if (runStart) *runStart = 0;
        if (runLength) *runLength = 0;
        return defaults;
    }
    // Finds the first run starting after i; the one before it holds i. An index past the end thus
    // lands on the last run.
    auto it = std::upper_bound(runs_.begin(), runs_.end(), i,
                               [](size_t v, const TextRun& r) { return v < r.start; });
    const TextRun& r = it == runs_.begin() ? runs_.front() : *(it - 1);
    if (runStart) *runStart = r.start;
    if (runLength) *runLength = r.length;
    return r.attributes;
}

// An index already on a boundary, or at the end of the text, changes nothing.
void TextStorage::split(size_t at) {
    for (size_t k = 0; k < runs_.size(); ++k) {
        TextRun& r = runs_[k];
        if (at > r.start && at < r.start + r.length) {
            TextRun tail{at, r.start + r.length - at, r.attributes};
            r.length = at - r.start;
            runs_.insert(runs_.begin() + static_cast<long>(k) + 1, tail);
            // The insertion may have moved the runs, leaving r dangling, so the loop cannot go on.
            return;
        }
    }
}

void TextStorage::coalesce() {
    std::vector<TextRun> out;
    for (auto& r : runs_) {
        if (r.length == 0) continue;
        if (!out.empty() && out.back().attributes == r.attributes) out.back().length += r.length;
        else out.push_back(r);
    }
    // Adding lengths is enough because neighbours touch: the first run's start stays right.
    runs_ = std::move(out);
}

void TextStorage::replace(size_t start, size_t length, std::u16string_view s) {
    start = std::min(start, text_.size());
    length = std::min(length, text_.size() - start);
    // A copy, since the splits below may reallocate the runs.
    TextAttributes a = attributesAt(start > 0 && length == 0 ? start - 1 : start);
    split(start);
    split(start + length);
    std::vector<TextRun> out;
    // With nothing to insert this starts true, so a deletion adds no empty run.
    bool inserted = s.empty();
    for (auto& r : runs_) {
        if (r.start + r.length <= start) {
            out.push_back(r);
        } else if (r.start >= start + length) {
            if (!inserted) { out.push_back({start, s.size(), a}); inserted = true; }
            TextRun m = r;
            // Replacing 3 characters at 2 by 2 new ones moves a run from 5 to 5 - 3 + 2 = 4.
            m.start = r.start - length + s.size();
            out.push_back(m);
        }
    }
    if (!inserted) out.push_back({start, s.size(), a});
    text_.replace(start, length, s);
    runs_ = std::move(out);
    coalesce();
}

// Compares only the named value, so runs differing in font or colour still join. With equal values
// in runs 0-3 and 4-6, i = 5 and limits 0 to 7, lo steps 5, 4, 0 and hi 6, 7, giving start 0 and
// length 7. Where the name is absent, the stretch without it is measured.
std::string TextStorage::namedAt(const std::string& name, size_t i, size_t limitStart, size_t limitLength,
                                 size_t* effStart, size_t* effLength) const {
    auto valueAt = [&](size_t k) -> std::string {
        const auto& m = attributesAt(k).named;
        auto it = m.find(name);
        return it == m.end() ? std::string() : it->second;
    };
    std::string v = i < text_.size() ? valueAt(i) : std::string();
    size_t lo = i, hi = i + 1;
    size_t limitEnd = std::min(text_.size(), limitStart + limitLength);
    if (i >= limitEnd) hi = i;
    size_t rs, rl;
    while (lo > limitStart) {
        attributesAt(lo - 1, &rs, &rl);
        if (valueAt(lo - 1) != v) break;
        lo = std::max(rs, limitStart);
    }
    while (hi < limitEnd) {
        attributesAt(hi, &rs, &rl);
        if (valueAt(hi) != v) break;
        hi = std::min(rs + rl, limitEnd);
    }
    if (effStart) *effStart = lo;
    if (effLength) *effLength = hi - lo;
    return v;
}

TextStorage TextStorage::substorage(size_t start, size_t length) const {
    TextStorage out;
    start = std::min(start, text_.size());
    // Capping the length first keeps the sum from overflowing when a huge length means "to the
    // end".
    const size_t end = std::min(text_.size(), start + std::min(length, text_.size()));
    for (const TextRun& r : runs_) {
        const size_t a = std::max(r.start, start), b = std::min(r.start + r.length, end);
        if (a < b) out.append(std::u16string_view(text_).substr(a, b - a), r.attributes);
    }
    return out;
}

size_t TextStorage::replaceWithStorage(size_t start, size_t length, const TextStorage& s) {
    start = std::min(start, text_.size());
    length = std::min(length, text_.size() - start);
    // The new characters first take one set of attributes; the loop then overwrites them run by
    // run, with offsets moved by start.
    replace(start, length, s.string());
    for (const TextRun& r : s.runs_) {
        const TextAttributes a = r.attributes;
        modify(start + r.start, r.length, [&](TextAttributes& x) { x = a; });
    }
    return s.length();
}

void TextStorage::setNamed(const std::string& name, const std::string& value, size_t start, size_t length) {
    modify(start, length, [&](TextAttributes& a) {
        // An empty value is stored as no entry, which keeps runs equal, and mergeable, with those
        // that never had the name.
        if (value.empty()) a.named.erase(name);
        else a.named[name] = value;
    });
}

void TextStorage::setParagraph(size_t start, size_t length, const ParagraphStyle& p) {
    // Widen to whole paragraphs.
    size_t s = std::min(start, text_.size());
    while (s > 0 && text_[s - 1] != u'\n') --s;
    size_t e = std::min(text_.size(), start + length);
    while (e < text_.size() && text_[e] != u'\n') ++e;
    // The closing newline belongs to its paragraph: in "ab\ncd\nef", position 4 widens to
    // characters 3 to 5.
    if (e < text_.size()) ++e;
    modify(s, e - s, [&](TextAttributes& a) { a.paragraph = p; });
}

void TextStorage::setParagraphOfTail(size_t start, const ParagraphStyle& p) {
    if (start >= text_.size()) return;
    // Searches from the back, so the cost follows the runs in the tail, not the whole text.
    size_t k = runs_.size();
    while (k > 0 && runs_[k - 1].start + runs_[k - 1].length > start) --k;
    // runs_[k..] end after start; the first may begin before it.
    if (k < runs_.size() && runs_[k].start < start) {
        TextRun tail{start, runs_[k].start + runs_[k].length - start, runs_[k].attributes};
        runs_[k].length = start - runs_[k].start;
        runs_.insert(runs_.begin() + static_cast<long>(k) + 1, tail);
        ++k;
    }
    for (size_t j = k; j < runs_.size(); ++j) runs_[j].attributes.paragraph = p;
    // Merge equal neighbours among the touched runs and the one before them.
    size_t from = k > 0 ? k - 1 : 0;
    // w is the last run kept. An equal run is absorbed into it; another moves down to the next
    // slot, unless it is already there, which avoids moving a run onto itself.
    size_t w = from;
    for (size_t j = from + 1; j < runs_.size(); ++j) {
        if (runs_[w].attributes == runs_[j].attributes) runs_[w].length += runs_[j].length;
        else if (++w != j) runs_[w] = std::move(runs_[j]);
    }
    if (!runs_.empty()) runs_.resize(w + 1);
}

}  // namespace kit
