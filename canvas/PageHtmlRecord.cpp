// PageHtmlRecord: fields, BODY tag, defaults and the archive of every version.
#include "canvas/PageHtmlRecord.h"

#include <cstdio>

#include "model/DefaultsAccess.h"
#include "platform/foundation/UserDefaults.h"

namespace pellum {

KIT_DEFINE_ARCHIVABLE_CLASS(PageHtmlRecord, kit::Object, 10)

namespace {

// Two missing colours are equal; a missing and a present one are not.
bool sameColor(const kit::Color* a, const kit::Color* b) {
    if (!a || !b) return a == b;
    return a->isEqual(b);
}

// Gives the record its own colour object, so the initialiser's caller may release or change the
// one it passed.
kit::Ref<kit::Color> copied(const kit::Color* c) { return c ? c->copy() : kit::Ref<kit::Color>(); }

// The cast drops the fraction: 0.5 becomes 127.5, then 127, which is printed as 7F.
int componentByte(float v) { return static_cast<int>(v * 255.0f); }

}  // namespace

std::string colorStringForRGB(int r, int g, int b) {
    char buf[32];
    // The mask keeps each component at two digits, so the string always has seven characters; 256
    // wraps to 00.
    std::snprintf(buf, sizeof buf, "#%02X%02X%02X", r & 0xff, g & 0xff, b & 0xff);
    return buf;
}

std::string colorStringFor(const kit::Color* color) {
    if (!color) return "#FFFFFF";
    float r = 0, g = 0, b = 0;
    color->getRGB(&r, &g, &b);
    return colorStringForRGB(componentByte(r), componentByte(g), componentByte(b));
}

PageHtmlRecord::PageHtmlRecord() = default;

PageHtmlRecord* PageHtmlRecord::
    initWithHeaderFooterTitlePrefixImageURLBgColorTextColorLinkColorAlinkColorVlinkColorTextTOCNavigationBarNavigationBarBelowBgColorIsFromViewGifsAlphaLeftMarginTopMarginGridSizeFactor(
        const std::string& header, const std::string& footer, const std::string& titlePrefix,
        const std::string& imageURL, const kit::Color* bgColor, const kit::Color* textColor,
        const kit::Color* linkColor, const kit::Color* alinkColor, const kit::Color* vlinkColor, int textTOC,
        bool navigationBar, bool navigationBarBelow, bool bgColorIsFromView, bool gifsAlpha, int leftMargin,
        int topMargin, int gridSize, int factor) {
    setHeader(header);
    setFooter(footer);
    setPageTitlePrefix(titlePrefix);
    setImageURL(imageURL);
    // Goes through the setter for its lower bound: a negative size is stored as 0.
    setGridSize(gridSize);
    leftMargin_ = leftMargin;
    topMargin_ = topMargin;
    // A factor below 1 counts as unset and becomes 75. Only this initialiser does so;
    // setCompressionFactor stores any number as given.
    qFactor_ = factor < 1 ? 75 : factor;
    bgColorFromView_ = bgColorIsFromView;
    bgColor_ = copied(bgColor);
    textColor_ = copied(textColor);
    linkColor_ = copied(linkColor);
    alinkColor_ = copied(alinkColor);
    vlinkColor_ = copied(vlinkColor);
    // Has to follow the colours and the image URL, since the body is built from those fields. In a
    // new record userSetBody_ is still false, so the body is really computed here.
    calcBodyString();
    textTOC_ = textTOC;
    useNavigationBar_ = navigationBar;
    useNavigationBarBelow_ = navigationBarBelow;
    gifsHaveAlpha_ = gifsAlpha;
    useMasterRecord_ = false;
    userSetBody_ = false;
    return this;
}

// These setters keep a reference to the caller's own colour object, whereas the initialiser
// copies. The const_cast is needed only because the field holds a non-const reference.
void PageHtmlRecord::setBGColor(const kit::Color* c) { bgColor_ = const_cast<kit::Color*>(c); calcBodyString(); }
void PageHtmlRecord::setTheTextColor(const kit::Color* c) { textColor_ = const_cast<kit::Color*>(c); calcBodyString(); }
void PageHtmlRecord::setLinkColor(const kit::Color* c) { linkColor_ = const_cast<kit::Color*>(c); calcBodyString(); }
void PageHtmlRecord::setAlinkColor(const kit::Color* c) { alinkColor_ = const_cast<kit::Color*>(c); calcBodyString(); }
void PageHtmlRecord::setVlinkColor(const kit::Color* c) { vlinkColor_ = const_cast<kit::Color*>(c); calcBodyString(); }

// Read from the defaults on each call and not stored in the record, so neither the archive nor
// isEqual covers it.
bool PageHtmlRecord::centerTable() const { return TBGetDefaultBoolValue("HTMLCenterTable"); }

std::string PageHtmlRecord::bodyStringForBGTextLinkAlinkVlinkImageURL(const kit::Color* bg, const kit::Color* text,
                                                                      const kit::Color* link,
                                                                      const kit::Color* alink,
                                                                      const kit::Color* vlink,
                                                                      const std::string& imageURL) {
    // This part closes the tag, so both returns below only have to put its opening in front. A
    // null colour is written as white by colorStringFor, which also holds for the text and link
    // colours.
    std::string colours = "BGCOLOR=\"" + colorStringFor(bg) + "\" TEXT=\"" + colorStringFor(text) + "\" LINK=\"" +
                          colorStringFor(link) + "\" ALINK=\"" + colorStringFor(alink) + "\" VLINK=\"" +
                          colorStringFor(vlink) + "\">";
    // Without an image the BACKGROUND attribute is left out altogether.
    if (imageURL.empty()) return "<BODY " + colours;
    return "<BODY BACKGROUND=\"" + imageURL + "\" " + colours;
}

void PageHtmlRecord::calcBodyString() {
    // Keeps a hand-written body from being overwritten by the colour setters. Clearing
    // userSetBody_ does not bring the computed tag back by itself; calcBodyString has to be called
    // afterwards.
    if (userSetBody_) return;
    bodyString_ = bodyStringForBGTextLinkAlinkVlinkImageURL(bgColor_.get(), textColor_.get(), linkColor_.get(),
                                                           alinkColor_.get(), vlinkColor_.get(), imageURL_);
}

bool PageHtmlRecord::isEqual(const kit::Object* other) const {
    // The cast helper takes a non-const pointer; the other record is only read.
    auto* o = kit::cast<PageHtmlRecord>(const_cast<kit::Object*>(other));
    if (!o) return false;
    if (o == this) return true;
    // Compares all the stored fields, including the body string, so two records with the same
    // colours still differ when one body was written by hand. A new field has to be added here as
    // well as to the archive.
    return useMasterRecord_ == o->useMasterRecord_ && useNavigationBar_ == o->useNavigationBar_ &&
           gifsHaveAlpha_ == o->gifsHaveAlpha_ && bgColorFromView_ == o->bgColorFromView_ &&
           userSetBody_ == o->userSetBody_ && useNavigationBarBelow_ == o->useNavigationBarBelow_ &&
           textTOC_ == o->textTOC_ && leftMargin_ == o->leftMargin_ && topMargin_ == o->topMargin_ &&
           gridSize_ == o->gridSize_ && qFactor_ == o->qFactor_ && sameColor(bgColor_.get(), o->bgColor_.get()) &&
           sameColor(textColor_.get(), o->textColor_.get()) && sameColor(vlinkColor_.get(), o->vlinkColor_.get()) &&
           sameColor(alinkColor_.get(), o->alinkColor_.get()) && sameColor(linkColor_.get(), o->linkColor_.get()) &&
           bodyString_ == o->bodyString_ && header_ == o->header_ && footer_ == o->footer_ &&
           prefix_ == o->prefix_ && imageURL_ == o->imageURL_;
}

// The order and type codes must match the last branch of initWithCoder. A change of layout needs a
// higher class version and a branch of its own there, or existing archives would be misread.
void PageHtmlRecord::encodeWithCoder(kit::Archiver& coder) const {
    coder.encode("CCCCCCiii", useMasterRecord_, useNavigationBar_, gifsHaveAlpha_, bgColorFromView_, userSetBody_,
                 useNavigationBarBelow_, textTOC_, leftMargin_, topMargin_);
    coder.encode("****ii*", header_, bodyString_, footer_, imageURL_, gridSize_, qFactor_, prefix_);
    coder.encodeObject(bgColor_);
    coder.encodeObject(textColor_);
    // The archive order is visited, active, then plain link colour, unlike the initialiser's
    // parameters; the decoder follows the same order.
    coder.encodeObject(vlinkColor_);
    coder.encodeObject(alinkColor_);
    coder.encodeObject(linkColor_);
}

// Picks the layout by the archived class version, then fills in what that version did not store.
// Each branch must consume exactly the fields its version wrote, because the colours are read
// straight after them.
void PageHtmlRecord::initWithCoder(kit::Unarchiver& coder) {
    const int v = coder.versionForClassName("PageHtmlRecord");
    // Flags a version does not store stay false, such as f[5], the lower navigation bar, before
    // version 6.
    bool f[6] = {false, false, false, false, false, false};
    std::uint8_t tocByte = 0;
    // The prefix is stored only from version 8 on, so a reused record must not keep its old one.
    prefix_.clear();
    if (v <= 5) {
        coder.decode("CCCCC", &f[0], &f[1], &f[2], &f[3], &f[4]);
        if (v <= 4) {
            coder.decode("****i", &header_, &bodyString_, &footer_, &imageURL_, &gridSize_);
            // Versions up to 4 store no quality factor; version 5 adds it.
            qFactor_ = 75;
        } else {
            coder.decode("****ii", &header_, &bodyString_, &footer_, &imageURL_, &gridSize_, &qFactor_);
        }
    } else if (v == 6) {
        coder.decode("CCCCCC", &f[0], &f[1], &f[2], &f[3], &f[4], &f[5]);
        coder.decode("****ii", &header_, &bodyString_, &footer_, &imageURL_, &gridSize_, &qFactor_);
    } else if (v <= 8) {
        // Versions 7 and 8 store the table of contents setting as one byte, and only 8 adds the
        // title prefix.
        coder.decode("CCCCCCC", &f[0], &f[1], &f[2], &f[3], &f[4], &f[5], &tocByte);
        if (v == 7) coder.decode("****ii", &header_, &bodyString_, &footer_, &imageURL_, &gridSize_, &qFactor_);
        else coder.decode("****ii*", &header_, &bodyString_, &footer_, &imageURL_, &gridSize_, &qFactor_, &prefix_);
    } else {
        // From version 9 the setting is a full int, which can hold the -1 that noTOC tests for,
        // and the margins are archived too.
        coder.decode("CCCCCCiii", &f[0], &f[1], &f[2], &f[3], &f[4], &f[5], &textTOC_, &leftMargin_, &topMargin_);
        coder.decode("****ii*", &header_, &bodyString_, &footer_, &imageURL_, &gridSize_, &qFactor_, &prefix_);
    }
    useMasterRecord_ = f[0];
    useNavigationBar_ = f[1];
    gifsHaveAlpha_ = f[2];
    bgColorFromView_ = f[3];
    userSetBody_ = f[4];
    useNavigationBarBelow_ = f[5];
    // The margins did not exist yet in these versions, so both become 10. Before version 7 tocByte
    // is still 0, and so is textTOC_.
    if (v <= 8) {
        textTOC_ = tocByte;
        leftMargin_ = topMargin_ = 10;
    }
    // Up to version 9 the archived grid size is read only to keep the stream in step; the value
    // from the defaults replaces it.
    if (v <= 9) setGridSize(TBGetDefaultIntValue("HTMLTableCoalesce"));
    // The colours are assigned without calcBodyString, so the archived body string stays as it was
    // read.
    bgColor_ = coder.decodeObjectOfClass<kit::Color>();
    textColor_ = coder.decodeObjectOfClass<kit::Color>();
    vlinkColor_ = coder.decodeObjectOfClass<kit::Color>();
    alinkColor_ = coder.decodeObjectOfClass<kit::Color>();
    linkColor_ = coder.decodeObjectOfClass<kit::Color>();
}

kit::Ref<PageHtmlRecord> defaultPageRecord() {
    auto& defaults = kit::UserDefaults::standardUserDefaults();
    auto record = kit::make<PageHtmlRecord>();
    // The colour pointers come from temporaries that live until this call ends; that is enough
    // because the initialiser copies them.
    record->initWithHeaderFooterTitlePrefixImageURLBgColorTextColorLinkColorAlinkColorVlinkColorTextTOCNavigationBarNavigationBarBelowBgColorIsFromViewGifsAlphaLeftMarginTopMarginGridSizeFactor(
        defaults.stringForKey("HTMLHeader"), defaults.stringForKey("HTMLFooter"), defaults.stringForKey("HTMLTitle"),
        defaults.stringForKey("HTMLBackgroundImageURL"), TBGetDefaultColorValue("HTMLBgColor").get(),
        TBGetDefaultColorValue("HTMLTextColor").get(), TBGetDefaultColorValue("HTMLLinkColor").get(),
        TBGetDefaultColorValue("HTMLAlinkColor").get(), TBGetDefaultColorValue("HTMLVlinkColor").get(),
        TBGetDefaultIntValue("HTMLTOCIsText"), TBGetDefaultBoolValue("HTMLUseNavigationBar"),
        TBGetDefaultBoolValue("HTMLUseNavigationBarBelow"), TBGetDefaultBoolValue("HTMLBColorIsFromView"),
        TBGetDefaultBoolValue("TIFFHasAlpha"), TBGetDefaultIntValue("HTMLLeftTableMargin"),
        TBGetDefaultIntValue("HTMLTopTableMargin"), TBGetDefaultIntValue("HTMLTableCoalesce"),
        TBGetDefaultIntValue("JPEG_Compression"));
    // Has to come after the initialiser, which resets this flag to false.
    record->setUseMaster(TBGetDefaultBoolValue("HTMLUseDocHTMLInfo"));
    std::string body = defaults.stringForKey("HTMLBodyString");
    // A body from the defaults replaces the computed one, and the flag stops later colour changes
    // from rebuilding it. An empty default keeps the computed tag.
    if (!body.empty()) {
        record->setBodyString(body);
        record->setUserSetBody(true);
    }
    return record;
}

}  // namespace pellum
