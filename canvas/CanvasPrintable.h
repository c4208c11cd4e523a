// A page canvas as the printed object of a print operation: the job's stages go to the
// canvas's hooks, and the page is drawn as for output (not on screen).
#pragma once

#include "canvas/GraphicViewTamberDesign.h"
#include "platform/appkit/PrintOperation.h"

namespace pellum {

class CanvasPrintable : public kit::Printable {
public:
    explicit CanvasPrintable(GraphicViewTamberDesign* page) : page_(page) {}
    GraphicViewTamberDesign* page() const { return page_; }

    bool knowsPagesFirstLast(int* first, int* last) override;
    kit::Rect rectForPage(int n) override;
    // The visible part of a zoomed page prints at the window's zoom.
    float scaleForPage(int n) override { (void)n; return paginates_ ? page_->zoom() : 1.0f; }
    // The embedded graphics block of this job, written after the header comments.
    void setEmbeddedBlock(std::string block) { block_ = std::move(block); }
    void endHeaderComments() override;
    void endPrologue() override { page_->endPrologue(); }
    void addToPageSetup() override { page_->addToPageSetup(); }
    void endPageSetup() override { page_->endPageSetup(); }
    void drawPageRect(const kit::Rect& r) override;
    void drawSheetBorderWithSize(kit::Size size) override { page_->drawSheetBorderWithSize(size); }
    void beginTrailer() override { page_->beginTrailer(); }
    std::string jobTitle() const override;

private:
    GraphicViewTamberDesign* page_;  // not owned
    bool paginates_ = false;
    std::string block_;
};

}  // namespace pellum
