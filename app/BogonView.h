// BogonView: the pages of a document as one printed object that paginates itself, one
// page per sheet; the page of the sheet being produced takes the stages of the job.
#pragma once

#include <vector>

#include "canvas/GraphicViewVellix.h"
#include "platform/appkit/PrintOperation.h"

namespace pellum {

class DocumentVellix;

class BogonView : public kit::Printable {
public:
    BogonView(const std::vector<kit::Ref<GraphicViewVellix>>& pageList, DocumentVellix* owner);

    bool knowsPagesFirstLast(int* first, int* last) override;
    kit::Rect rectForPage(int n) override;
    void endPrologue() override;
    void outputPatternProcs();
    void addToPageSetup() override;
    void endPageSetup() override;
    void drawPageRect(const kit::Rect& r) override;
    void drawSheetBorderWithSize(kit::Size size) override;
    std::string jobTitle() const override;
    // The page of the sheet being produced; null before the first.
    GraphicViewVellix* subview() const { return subview_; }

private:
    const std::vector<kit::Ref<GraphicViewVellix>>& pageList_;  // not owned
    DocumentVellix* delegate_;                                  // not owned
    GraphicViewVellix* subview_ = nullptr;
};

}  // namespace pellum
