// The data links of a document as its pages and graphics see them: a link object for each
// platform link, and the document's link manager that forwards the platform manager's
// requests to the page concerned.
#pragma once

#include <functional>
#include <vector>

#include "model/CanvasServices.h"
#include "platform/appkit/DataLink.h"

namespace pellum {

class GraphicView;

kit::Selection toKitSelection(const DataLinkSelection& selection);
kit::Ref<DataLinkSelection> fromKitSelection(const kit::Selection& selection);

// One tracked link of a source page.
class LinkRectObject : public kit::Object {
    KIT_CLASS(LinkRectObject)
public:
    kit::Rect linkRect() const { return linkRect_; }
    void setLinkRect(const kit::Rect& r) { linkRect_ = r; }
    // Held while tracked: stopTrackingLink lets it go.
    kit::DataLink* link() const { return link_.get(); }
    void setLink(kit::DataLink* link) { link_ = kit::Ref<kit::DataLink>(link); }
    bool dragged() const { return dragged_; }
    void setDragged(bool flag) { dragged_ = flag; }
    bool all() const { return all_; }
    void setAll(bool flag) { all_ = flag; }

private:
    kit::Rect linkRect_;
    kit::Ref<kit::DataLink> link_;
    bool dragged_ = false;
    bool all_ = false;
};

class PageLink : public DataLink {
    KIT_CLASS(PageLink)
public:
    // The one link object of a platform link.
    static kit::Ref<PageLink> forLink(kit::DataLink* link);
    PageLink() = default;
    ~PageLink() override;
    kit::DataLink* kitLink() const { return link_.get(); }

    int disposition() const override { return link_ ? link_->disposition() : Broken; }
    void breakLink() override;
    kit::Rect linkRect() const override;
    void setUpdateMode(int mode) override;
    int updateMode() const override { return link_ ? link_->updateMode() : UpdateNever; }
    std::string sourceFilename() const override { return link_ ? link_->sourceFilename() : std::string(); }
    bool openSource() override { return link_ && link_->openSource(); }
    LinkManager* manager() const override;

private:
    kit::Ref<kit::DataLink> link_;
};

class PageLinkManager : public LinkManager, public kit::DataLinkManagerDelegate {
public:
    using Pages = std::function<std::vector<GraphicView*>()>;
    PageLinkManager(Pages pages, DocumentServices* document, std::function<void()> edited);
    ~PageLinkManager() override;

    kit::DataLinkManager& platformManager() { return manager_; }
    const kit::DataLinkManager& platformManager() const { return manager_; }
    // The page's index among the document's pages; -1 when it is not one of them.
    int indexOfPage(const GraphicView* page) const;

    // LinkManager
    kit::Ref<DataLink> destinationLinkWithSelection(const DataLinkSelection& selection) override;
    kit::Ref<DataLink> addLinkPreviouslyAt(const DataLinkSelection& oldSelection, kit::Object* pasteboard,
                                           const DataLinkSelection& selection) override;
    void addLink(DataLink* link, const DataLinkSelection& selection) override;
    kit::Ref<DataLink> linkToFile(const std::string& path) override;
    bool addLinkAt(DataLink* link, const DataLinkSelection& selection) override;
    DocumentServices* delegate() const override { return document_; }
    bool areLinkOutlinesVisible() const override { return manager_.areLinkOutlinesVisible(); }

    // The bounds of the graphic a destination link feeds; empty when none.
    kit::Rect rectOfLink(const kit::DataLink* link) const;

    // kit::DataLinkManagerDelegate
    bool pasteFromPasteboardAt(kit::Pasteboard& pasteboard, const kit::Selection& selection) override;
    bool importFileAt(const std::string& path, const kit::Selection& selection) override;
    void didBreakLink(kit::DataLink* link) override;
    // Alerts, and shows the link as broken in the links panel.
    void linkUpdateFailed(kit::DataLink* link) override;
    void redrawLinkOutlines() override;
    void didEditLinks() override;
    bool copyToPasteboardAt(kit::Pasteboard& pasteboard, int page, const kit::Selection& selection) override;
    void startTrackingLink(kit::DataLink* link) override;
    void stopTrackingLink(kit::DataLink* link) override;

private:
    Pages pages_;
    DocumentServices* document_;
    std::function<void()> edited_;
    kit::DataLinkManager manager_;
};

}  // namespace pellum
