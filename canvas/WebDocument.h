// What the page canvas asks of a web document (the window delegate of the canvas).
#pragma once

namespace pellum {

class PageHtmlManager;

class WebDocument {
public:
    virtual ~WebDocument() = default;
    virtual bool isHTML() const = 0;
    // The layout table's grid is drawn over the pages.
    virtual bool showTables() const = 0;
    virtual PageHtmlManager* pageHtmlManager() = 0;
};

}  // namespace pellum
