/*
 * Keeps the link data of a graphic and turns a link to a page of the same document into a page
 * file name. The initialisers go through one common one and then add the page number and anchors.
 * Anchors live in a dictionary that exists only while it holds something, so the setters, the copy
 * and the archive code treat null as "no anchors". For a local link, HREFForDoc works out the
 * address from the page number, the document and the destination anchor, and updateHREFForDoc
 * stores the result. One array, created on first use, holds both page summaries and text links.
 */
#include "model/HTMLRecord.h"

#include <QString>

#include "model/AppServices.h"
#include "model/TextLinkRecord.h"
#include "platform/foundation/List.h"
#include "platform/foundation/Localized.h"
#include "platform/foundation/String.h"

namespace pellum {

KIT_DEFINE_ARCHIVABLE_CLASS(HTMLRecord, kit::Object, 10)

namespace {

// Not owned: nothing here deletes it, so whoever registers a panel must call setShared(nullptr)
// before the panel goes away.
AlternateImagePanel* registeredPanel = nullptr;

bool isAbsentOrEmpty(const HTMLRecord::OptString& s) { return !s || s->empty(); }

// Absent and "" count as different here, unlike the comparison isEqual uses for the href.
bool sameOpt(const HTMLRecord::OptString& a, const HTMLRecord::OptString& b) {
    return a.value_or(std::string()) == b.value_or(std::string()) && a.has_value() == b.has_value();
}

}  // namespace

AlternateImagePanel* AlternateImagePanel::shared() { return registeredPanel; }
void AlternateImagePanel::setShared(AlternateImagePanel* panel) { registeredPanel = panel; }

// The href starts as an empty string, while setHREF makes an empty one absent. Tests for a missing
// href must therefore accept both, as isAbsentOrEmpty does.
HTMLRecord::HTMLRecord() : href_(std::string()) {}

// Leaves the page number, the local flag, the alternate image and the anchors as they are; the
// other initialisers call this first and set theirs afterwards.
HTMLRecord* HTMLRecord::initForHREFAndCommentAndChapterAndSummary(const OptString& href,
                                                                  const OptString& comment,
                                                                  kit::Ref<HTMLRecord> chapter,
                                                                  const OptString& summary) {
    comment_ = comment.value_or(std::string());
    summary_ = summary.value_or(std::string());
    href_ = href.value_or(std::string());
    chapter_ = std::move(chapter);
    return this;
}

HTMLRecord* HTMLRecord::initForHREFAndCommentAndChapter(const OptString& href, const OptString& comment,
                                                        kit::Ref<HTMLRecord> chapter) {
    return initForHREFAndCommentAndChapterAndSummary(href, comment, std::move(chapter), std::nullopt);
}

HTMLRecord* HTMLRecord::initForHREFAndCommentIsLocalPageNumberSourceAnchorDestAnchor(
    const OptString& href, const OptString& comment, bool isLocal, int pageNumber,
    const OptString& sourceAnchor, const OptString& destAnchor) {
    initForHREFAndCommentAndChapterAndSummary(href, comment, nullptr, std::nullopt);
    pageNumber_ = pageNumber;
    linksToThisDoc_ = isLocal;
    if (!isAbsentOrEmpty(sourceAnchor)) setSourceAnchor(sourceAnchor);
    if (!isAbsentOrEmpty(destAnchor)) setDestinationAnchor(destAnchor);
    return this;
}

HTMLRecord* HTMLRecord::initForSourceAnchor(const OptString& sourceAnchor) {
    initForHREFAndCommentAndChapterAndSummary(std::nullopt, std::nullopt, nullptr, std::nullopt);
    if (!isAbsentOrEmpty(sourceAnchor)) setSourceAnchor(sourceAnchor);
    return this;
}

const char* const W3URIPboardType = "text/uri-list";
const char* const W3URITitlePboardType = "text/x-moz-url";

// An empty result means either that no panel is registered or that the user cancelled.
std::string HTMLRecord::loadAlternateImagePath() {
    AlternateImagePanel* panel = AlternateImagePanel::shared();
    if (!panel) return {};
    return panel->runForImage(kit::localized("Pellum", "Open Image"));
}

// Works on UTF-16 units, so a character outside the basic plane becomes two underscores, and the
// limit of 58 counts units, not UTF-8 bytes. "My page 1" gives "My_page_1".
std::string addUnderscores(const std::string& title) {
    QString in = QString::fromUtf8(title.data(), qsizetype(title.size()));
    QString out;
    out.reserve(in.size());
    for (QChar ch : in) out.append(ch.isLetterOrNumber() ? ch : QChar('_'));
    if (out.size() > 58) out.truncate(58);
    return out.toStdString();
}

namespace {
std::string withoutExtension(const std::string& name) {
    auto slash = name.rfind('/');
    auto dot = name.rfind('.');
    // A dot before the last slash belongs to a directory, and a dot at index 0 starts a hidden
    // file's name; neither marks an extension. "v1.2/notes" stays whole, "notes.txt" gives
    // "notes".
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash) || dot == 0) return name;
    return name.substr(0, dot);
}
}  // namespace

// The index n counts from 0, and -1 stands for the document as a whole. A title from the document
// wins; otherwise "Report.doc" with n = 2 gives "Report_3", and with n = -1 "Report".
std::string HTMLRecord::titleForCountNameDoc(int n, const std::string& name, const DocumentServices* doc) {
    if (doc && n >= 0) {
        std::string t = doc->titleForPage(n);
        if (!t.empty()) return t;
    }
    std::string base = withoutExtension(name);
    if (n == -1) return base;
    return base + "_" + std::to_string(n + 1);
}

std::string HTMLRecord::hrefForTitle(const std::string& title) {
    // Without this an empty title would give the bare name ".html".
    if (title.empty()) return {};
    return addUnderscores(title) + ".html";
}

void HTMLRecord::setHREF(const OptString& href) {
    if (isAbsentOrEmpty(href)) href_.reset();
    else href_ = *href;
}

void HTMLRecord::setAltImageURL(const OptString& url) {
    if (isAbsentOrEmpty(url)) altImageURL_.reset();
    else altImageURL_ = *url;
}

// A value that is not a string also reads as "".
std::string HTMLRecord::stringForKey(std::string_view key) const {
    if (!dict_) return {};
    auto* s = kit::cast<kit::String>(dict_->objectForKey(key));
    return s ? s->string() : std::string();
}

// An empty value removes the key, so a stored anchor is never empty through this path and "" from
// stringForKey means there is none.
void HTMLRecord::addStringValueForKey(const OptString& value, std::string_view key) {
    if (isAbsentOrEmpty(value)) {
        removeStringValueForKey(key);
        return;
    }
    if (!dict_) dict_ = kit::Dictionary::dictionary();
    dict_->setObjectForKey(kit::String::stringWithString(*value), key);
}

void HTMLRecord::removeStringValueForKey(std::string_view key) {
    if (!dict_) return;
    dict_->removeObjectForKey(key);
    // Dropping the empty dictionary keeps the rule that dict() is null when there is nothing in
    // it.
    if (dict_->count() == 0) dict_ = nullptr;
}

// Only the two anchors count: a dictionary with neither gives false, and encodeWithCoder then
// leaves it out.
bool HTMLRecord::hasThingsInDict() const {
    return dict_ && dict_->count() > 0 && (!sourceAnchor().empty() || !destinationAnchor().empty());
}

bool HTMLRecord::hasSourceAnchorOnly() const { return !sourceAnchor().empty() && isAbsentOrEmpty(href_); }

HTMLRecord::OptString HTMLRecord::HREFForDoc(const DocumentServices* doc) const {
    if (!linksToThisDoc_) return href_;
    std::string name = doc ? doc->docName() : std::string();
    // An export under way knows the file each page took.
    std::string page = doc ? doc->webPageHREF(pageNumber_ - 1) : std::string();
    // Page numbers count from 1 and titles from 0. With no file name from an export and no page
    // title, page 3 of "Report.doc" becomes "Report_3.html", or "Report_3.html#top" with the
    // destination anchor "top". Page number 0 passes -1 and so gives the name without a number.
    if (page.empty()) page = hrefForTitle(titleForCountNameDoc(pageNumber_ - 1, withoutExtension(name), doc));
    std::string dest = destinationAnchor();
    if (!dest.empty()) return page + "#" + dest;
    return page;
}

// Can be repeated after pages or titles change, since HREFForDoc ignores the stored href for a
// local link.
void HTMLRecord::updateHREFForDoc(const DocumentServices* doc) {
    if (linksToThisDoc_) href_ = HREFForDoc(doc);
}

void HTMLRecord::addPageSummary(kit::Ref<kit::Object> object) {
    if (!chapterList_) chapterList_ = kit::Array::array();
    chapterList_->addObject(std::move(object));
}

void HTMLRecord::addTextLink(kit::Ref<TextLinkRecord> textLink) {
    if (!textLink) return;
    if (!chapterList_) chapterList_ = kit::Array::array();
    std::size_t n = chapterList_->count();
    for (std::size_t i = 0; i < n; ++i) {
        auto* t = kit::cast<TextLinkRecord>(chapterList_->objectAt(i));
        // Entries that are not text links are passed over. The strict comparison keeps links with
        // equal starts in the order they were added: with starts 5, 12 and 20, a new 12 goes in
        // just before the 20.
        if (t && t->start() > textLink->start()) {
            chapterList_->insertObjectAt(std::move(textLink), i);
            return;
        }
    }
    chapterList_->addObject(std::move(textLink));
}

// The chapter is copied too, and its own chapter in turn, so a change to the copy's chapter does
// not reach the original.
kit::Ref<HTMLRecord> HTMLRecord::copy() const {
    auto r = kit::make<HTMLRecord>();
    r->initForHREFAndCommentAndChapterAndSummary(href_, comment_, chapter_ ? chapter_->copy() : nullptr, summary_);
    r->pageNumber_ = pageNumber_;
    r->linksToThisDoc_ = linksToThisDoc_;
    r->setAltImageURL(altImageURL_);
    std::string src = sourceAnchor(), dst = destinationAnchor();
    if (!src.empty()) r->setSourceAnchor(src);
    if (!dst.empty()) r->setDestinationAnchor(dst);
    return r;
}

// The classes must match exactly, which is what permits the static cast below. An absent href
// equals an empty one, because initWithCoder always leaves a string there, even an empty one. A
// null dictionary likewise equals an empty one.
bool HTMLRecord::isEqual(const kit::Object* other) const {
    if (other == this) return true;
    if (!other || other->isa() != isa()) return false;
    auto* o = static_cast<const HTMLRecord*>(other);
    auto eqObj = [](const kit::Object* a, const kit::Object* b) {
        return a == b || (a && b && a->isEqual(b));
    };
    auto dictEq = [&](const kit::Dictionary* a, const kit::Dictionary* b) {
        if (!a || !a->count()) return !b || !b->count();
        return eqObj(a, b);
    };
    return comment_ == o->comment_ && href_.value_or("") == o->href_.value_or("") &&
           summary_ == o->summary_ && eqObj(chapter_.get(), o->chapter_.get()) &&
           eqObj(chapterList_.get(), o->chapterList_.get()) && linksToThisDoc_ == o->linksToThisDoc_ &&
           pageNumber_ == o->pageNumber_ && sameOpt(altImageURL_, o->altImageURL_) &&
           dictEq(dict_.get(), o->dict_.get());
}

// The order and types of the fields must match initWithCoder. The flag readDict_ goes out before
// the dictionary, since it tells the reader whether one follows; it is mutable because this const
// method sets it.
void HTMLRecord::encodeWithCoder(kit::Archiver& coder) const {
    readDict_ = hasThingsInDict() ? 1 : 0;
    const char* href = href_ ? href_->c_str() : nullptr;
    coder.encode("***@@", comment_.c_str(), href, summary_.c_str(), chapter_, chapterList_);
    kit::Ref<kit::String> alt = altImageURL_ ? kit::String::stringWithString(*altImageURL_) : nullptr;
    unsigned char local = linksToThisDoc_ ? 1 : 0;
    coder.encode("Cii@", local, pageNumber_, readDict_, alt);
    if (readDict_ >= 1) coder.encode("@", dict_);
}

void HTMLRecord::initWithCoder(kit::Unarchiver& coder) {
    int v = coder.versionForClassName("HTMLRecord");
    std::string comment, href, summary;
    // Decoded as a plain object because its class depends on the archive's version.
    kit::Ref<kit::Object> list;
    coder.decode("***@@", &comment, &href, &summary, &chapter_, &list);
    comment_ = comment;
    href_ = href;
    summary_ = summary;
    chapterList_ = nullptr;
    if (list) {
        // Archives up to version 9 may hold a List, which is converted to an Array; in later ones
        // a List is reported as a failure, like any other unexpected class.
        if (auto* old = kit::cast<kit::List>(list); old && v <= 9) {
            chapterList_ = kit::Array::arrayWithList(old);
        } else if (auto* a = kit::cast<kit::Array>(list)) {
            chapterList_ = a;
        } else {
            coder.fail("the chapter list of a web record is a " + list->className());
        }
    }
    unsigned char local = 0;
    kit::Ref<kit::String> alt;
    coder.decode("Cii@", &local, &pageNumber_, &readDict_, &alt);
    linksToThisDoc_ = local != 0;
    altImageURL_.reset();
    if (alt) altImageURL_ = alt->string();
    dict_ = nullptr;
    if (readDict_ >= 1) {
        kit::Ref<kit::Dictionary> d;
        coder.decode("@", &d);
        // An empty dictionary from the archive becomes null, as it does in
        // removeStringValueForKey.
        dict_ = d && d->count() ? d : nullptr;
    }
}

}  // namespace pellum
