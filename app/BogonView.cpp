/*
 * Prints a document by handing each stage of a sheet to the page that sheet shows. rectForPage
 * picks the page from the borrowed list and remembers it; the setup and drawing calls that follow
 * go to that page, so it must come before them. The list is held by reference and the owner by
 * pointer, so both must outlive this object.
 */
#include "app/BogonView.h"

#include "app/DocumentVellix.h"
#include "canvas/PatternLibrary.h"
#include "model/DefaultsAccess.h"
#include "platform/foundation/Array.h"
#include "platform/graphics/PSContext.h"

namespace pellum {

BogonView::BogonView(const std::vector<kit::Ref<GraphicViewVellix>>& pageList, DocumentVellix* owner)
    : pageList_(pageList), delegate_(owner) {}

// An empty list answers 1 to 0, a range without pages.
bool BogonView::knowsPagesFirstLast(int* first, int* last) {
    *first = 1;
    *last = int(pageList_.size());
    return true;
}

// A number out of range answers an empty rectangle and leaves the earlier page remembered.
kit::Rect BogonView::rectForPage(int n) {
    if (n < 1 || n > int(pageList_.size())) return {};
    subview_ = pageList_[std::size_t(n - 1)].get();
    return subview_->bounds();
}

void BogonView::endPrologue() {
    if (kit::PSContext* ctx = kit::PSContext::current()) ctx->PSInit();
    outputPatternProcs();
}

void BogonView::outputPatternProcs() {
    PatternLibrary* library = PatternLibrary::shared();
    if (!library) return;
    auto patterns = kit::make<kit::Array>();
    // Both loops run backwards: pages last to first, then the gathered patterns last to first.
    for (auto it = pageList_.rbegin(); it != pageList_.rend(); ++it)
        GraphicView::getPatternListOfInto((*it)->graphics(), *patterns);
    for (std::size_t i = patterns->count(); i-- > 0;) library->initProcInServer(patterns->objectAt(i));
}

void BogonView::addToPageSetup() {
    if (subview_) subview_->addToPageSetup();
}

void BogonView::endPageSetup() {
    if (subview_) subview_->endPageSetup();
}

void BogonView::drawPageRect(const kit::Rect& r) {
    if (subview_) subview_->drawPageInto(kit::PSContext::current(), r, false);
}

void BogonView::drawSheetBorderWithSize(kit::Size size) {
    (void)size;
    if (!TBGetDefaultBoolValue("PrintFileNameAndDate") || pageList_.empty() || !delegate_) return;
    std::string name = delegate_->filename();
    GraphicViewTamberDesign::outputFileAndDate(&name);
}

std::string BogonView::jobTitle() const { return delegate_ ? delegate_->filename() : std::string(); }

}  // namespace pellum
