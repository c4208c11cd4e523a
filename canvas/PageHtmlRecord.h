// PageHtmlRecord: the web settings of a document (its master record) or of one page:
// header and footer HTML, the title prefix, the BODY tag with its five colours and an
// optional background image, navigation bars, the table of contents, the page table's
// margins and coalescing tolerance, the JPEG quality and the colour switches.
#pragma once

#include <string>

#include "platform/foundation/Archiver.h"
#include "platform/graphics/Color.h"

namespace pellum {

// "#RRGGBB" of the colour in calibrated RGB, each component times 255 truncated;
// no colour gives "#FFFFFF".
std::string colorStringFor(const kit::Color* color);
std::string colorStringForRGB(int r, int g, int b);

class PageHtmlRecord : public kit::Object, public kit::Coding {
    KIT_CLASS(PageHtmlRecord)
public:
    PageHtmlRecord();

    // Designated initialiser.
    PageHtmlRecord* initWithHeaderFooterTitlePrefixImageURLBgColorTextColorLinkColorAlinkColorVlinkColorTextTOCNavigationBarNavigationBarBelowBgColorIsFromViewGifsAlphaLeftMarginTopMarginGridSizeFactor(
        const std::string& header, const std::string& footer, const std::string& titlePrefix,
        const std::string& imageURL, const kit::Color* bgColor, const kit::Color* textColor,
        const kit::Color* linkColor, const kit::Color* alinkColor, const kit::Color* vlinkColor, int textTOC,
        bool navigationBar, bool navigationBarBelow, bool bgColorIsFromView, bool gifsAlpha, int leftMargin,
        int topMargin, int gridSize, int factor);

    // Strings: a copy is kept; none of these recomputes the body.
    void setHeader(const std::string& s) { header_ = s; }
    void setFooter(const std::string& s) { footer_ = s; }
    void setPageTitlePrefix(const std::string& s) { prefix_ = s; }
    void setBodyString(const std::string& s) { bodyString_ = s; }
    void setImageURL(const std::string& s) { imageURL_ = s; }
    // Colours: replaced, then the stored body recomputed.
    void setBGColor(const kit::Color* c);
    void setTheTextColor(const kit::Color* c);
    void setLinkColor(const kit::Color* c);
    void setAlinkColor(const kit::Color* c);
    void setVlinkColor(const kit::Color* c);

    void setUseNavigationBar(bool f) { useNavigationBar_ = f; }
    void setUseNavigationBarBelow(bool f) { useNavigationBarBelow_ = f; }
    void setGifsHaveAlpha(bool f) { gifsHaveAlpha_ = f; }
    void setBgColorFromView(bool f) { bgColorFromView_ = f; }
    void setUseMaster(bool f) { useMasterRecord_ = f; }
    void setUserSetBody(bool f) { userSetBody_ = f; }
    void setTextTOC(int n) { textTOC_ = n; }
    void setCompressionFactor(int n) { qFactor_ = n; }
    void setGridSize(int n) { gridSize_ = n < 0 ? 0 : n; }
    void setLeftMargin(int n) { leftMargin_ = n; }
    void setTopMargin(int n) { topMargin_ = n; }

    const std::string& header() const { return header_; }
    const std::string& footer() const { return footer_; }
    const std::string& bodyString() const { return bodyString_; }
    const std::string& pageTitlePrefix() const { return prefix_; }
    const std::string& imageURL() const { return imageURL_; }
    kit::Color* bgColor() const { return bgColor_.get(); }
    kit::Color* textColor() const { return textColor_.get(); }
    kit::Color* linkColor() const { return linkColor_.get(); }
    kit::Color* alinkColor() const { return alinkColor_.get(); }
    kit::Color* vlinkColor() const { return vlinkColor_.get(); }
    bool useNavigationBar() const { return useNavigationBar_; }
    bool useNavigationBarBelow() const { return useNavigationBarBelow_; }
    bool bgColorFromView() const { return bgColorFromView_; }
    bool userSetBody() const { return userSetBody_; }
    int textTOC() const { return textTOC_; }
    bool useMaster() const { return useMasterRecord_; }
    int leftMargin() const { return leftMargin_; }
    int topMargin() const { return topMargin_; }
    int gridSize() const { return gridSize_; }
    int compressionFactor() const { return qFactor_; }
    bool noTOC() const { return textTOC_ == -1; }
    // Pictures always keep transparency; the stored switch is only archived and edited.
    bool gifsHaveAlpha() const { return true; }
    bool storedGifsHaveAlpha() const { return gifsHaveAlpha_; }
    // The switch default "HTMLCenterTable".
    bool centerTable() const;

    // Unless the user wrote the body, it becomes the BODY tag of the colours and image.
    void calcBodyString();
    static std::string bodyStringForBGTextLinkAlinkVlinkImageURL(const kit::Color* bg, const kit::Color* text,
                                                                 const kit::Color* link, const kit::Color* alink,
                                                                 const kit::Color* vlink,
                                                                 const std::string& imageURL);

    bool isEqual(const kit::Object* other) const override;

    void encodeWithCoder(kit::Archiver& coder) const override;
    void initWithCoder(kit::Unarchiver& coder) override;

private:
    bool useMasterRecord_ = false;
    bool useNavigationBar_ = false;
    bool gifsHaveAlpha_ = false;
    bool bgColorFromView_ = false;
    bool userSetBody_ = false;
    bool useNavigationBarBelow_ = false;
    int textTOC_ = 0;
    int leftMargin_ = 0;
    int topMargin_ = 0;
    int gridSize_ = 0;
    int qFactor_ = 75;
    kit::Ref<kit::Color> bgColor_, textColor_, vlinkColor_, alinkColor_, linkColor_;
    std::string bodyString_, header_, footer_, prefix_, imageURL_;
};

// A new master record from the web preferences in the defaults database.
kit::Ref<PageHtmlRecord> defaultPageRecord();

}  // namespace pellum
