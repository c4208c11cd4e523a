// Group: holds other graphics (its members) and moves, scales, rotates, flips, draws and
// archives them as one. Members keep coordinates relative to the group's origin and
// without its scale; on the screen the group shows an offscreen rendering of them.
#pragma once

#include <deque>
#include <vector>

#include "model/Graphic.h"
#include "platform/graphics/Image.h"

namespace pellum {

class Group : public Graphic {
    KIT_CLASS(Group)
public:
    using Graphic::draw;
    using GraphicArray = std::deque<kit::Ref<Graphic>>;

    Graphic* init() override;
    // Makes a group of the graphics (index 0 the front-most) with the given bounds, their
    // bounding box: each is moved into group coordinates.
    // The box is taken by value: it may be a member's own bounds, which this changes.
    Group* initListBounds(const std::vector<kit::Ref<Graphic>>& list, kit::Rect r);
    ~Group() override;

    std::vector<kit::Ref<Graphic>> subGraphics() const override { return components_; }
    const std::vector<kit::Ref<Graphic>>& components() const { return components_; }
    void setSubGraphics(std::vector<kit::Ref<Graphic>> list);
    // Ungroups: every member, in page coordinates, goes into the array at the index, in
    // the group's order; the group is left empty.
    virtual void transferSubGraphicsToAt(GraphicArray& array, std::size_t index);
    void translateGraphics();
    kit::Ref<Graphic> replaceWithImage() override;
    void readInByView(GraphicCanvas* view) override;
    void wasAddedTo(GraphicCanvas* view) override;
    void wasRemovedFrom(GraphicCanvas* view) override;
    void reviveLink(LinkManager* manager) override;
    void disposeOfPointers() override;
    bool canClipGroup() const;
    bool hasText() const override { return true; }
    std::string title() const override;
    bool hasTextGraphic() const { return hasTextGraphic_; }
    bool usePattern() const override;

    // Drawing and caching.
    bool draw(const kit::Rect& r) override;
    bool draw() override;
    virtual void doCTM(bool intoCache);
    virtual void invertTransforms(bool intoCache);
    virtual void drawCore();
    bool drawLocked() override;
    void drawPath() override;
    void drawPathAndStroke() override { drawPath(); }
    bool isCacheable() const override { return !dontCache_ && !hasTextGraphic_; }
    // In bands: a group that makes its cache makes it on the first band that meets it;
    // one with its cache composites it from any band.
    bool drawsOnAnyThread() const override;
    bool readiesOnBandThread() const override;
    void readyOnBandThread() override;
    void setCacheable(bool flag) override;
    void freeCache() override;
    // Passed on to every member.
    bool useCacheWithDepth(int depth) const override {
        for (const auto& g : components_) g->useCacheWithDepth(depth);
        return true;
    }
    void getReadyToDisplay() override {}
    void moveBy(const kit::Point* delta) override;
    bool prepareToDrawOnThreads() override;
    void changeOverSample(bool flag) override;
    void setIsSavingTiff(bool flag) override;
    void recalcOuterBounds() override;
    // The cache, when one is held, and where it lies on the page.
    kit::Image* cache() const { return cache_.get(); }
    const kit::Rect& cacheRect() const { return cacheRect_; }
    const kit::Rect& lastRect() const { return lastRect_; }
    bool dontCache() const { return dontCache_; }
    // What the members paint, in page coordinates: their extended bounds under the
    // group's transformation, with the group's own frame.
    kit::Rect paintedRect() const;
    // Group coordinates to page coordinates, as doCTM sets them.
    virtual kit::Matrix memberMatrix() const;

    // Geometry.
    const kit::Rect& bounds() const override { return rotated() ? outerBounds_ : bounds_; }
    void setRotation(float degrees) override;
    void groupWillRotate(float angle) override;
    void groupRotated(float angle) override;
    void groupScaled(const kit::Point* factors) override;
    void scaleComponents(float x, float y);
    void changeXscale(const float* s) override;
    void changeYscale(const float* s) override;
    void setXscaleYScale(float x, float y);
    void changeXscaleAndYscale(float x, float y) override { setXscaleYScale(x, y); }
    void scaleBy(const float* factor) override;
    void revertToDefaultMatrix() override;
    void flipH() override;
    void flipV() override;

    // Attributes passed on to every member.
    void setLineWidth(const float* w) override;
    void changeColor(const kit::Color* c) override;
    void changeBorderColor(const kit::Color* c) override;
    void setFill(int n) override;
    void setLineCap(int n) override;
    void setLineArrow(int n) override;
    void setLineJoin(int n) override;
    void changeFlat(const float* f) override;
    void changeMiterLimit(const float* f) override;
    void changeFont(const kit::Font* f) override;
    void patternWillBeRemoved(const std::string& name) override;
    // Every member performs the operation; the cache is released.
    template <class F>
    void makeGraphicsPerform(F&& f) {
        for (const kit::Ref<Graphic>& m : components_) f(*m);
        freeGroupCache();
    }
    void setLayerNumber(int n) override;
    void lockGraphic() override;
    void unlockGraphic() override;
    kit::Ref<kit::Font> font() const override;

    // Links and identifiers.
    bool mightBeLinked() const override { return true; }
    Graphic* graphicLinkedBy(const DataLink* link) override;
    void readLinkFromPasteboardUsingManagerUseNewIdentifier(kit::Object* pasteboard, LinkManager* manager,
                                                            bool useNewIdentifier) override;
    void resetIdentifier() override;
    std::string identifierString() const override;
    int graphicCount() const override;
    Graphic* graphicIdentifiedBy(int n) override;

    void encodeWithCoder(kit::Archiver& coder) const override;
    void initWithCoder(kit::Unarchiver& coder) override;

protected:
    void freeGroupCache() { cache_ = nullptr; }
    // The lazy rescale draw makes when the size changed since the last drawing.
    bool rescaleDue() const;
    void rescaleToBounds();
    // Whether a screen draw now makes the cache.
    bool cacheDue() const;
    // Makes the cache and draws the members into it; NO when none can be made.
    bool makeCache(float zoom);
    // Whether the members may be drawn into the cache on a band thread.
    bool membersDrawOffMainThread() const;
    // The zoom and the cache settings in force for new and ungrouped graphics.
    static bool cachingAllowed();

    kit::Ref<kit::Image> cache_;
    std::vector<kit::Ref<Graphic>> components_;
    kit::Rect lastRect_;
    bool dontCache_ = false;
    bool hasTextGraphic_ = false;
    kit::Rect cacheRect_;
};

// Over a list of graphics, as a group is made or read.
bool anyOversampled(const std::vector<kit::Ref<Graphic>>& list);
HTMLRecord* firstHTMLRecord(const std::vector<kit::Ref<Graphic>>& list);
AnimationRecord* firstAnimationRecord(const std::vector<kit::Ref<Graphic>>& list);
bool checkForTextGraphic(const std::vector<kit::Ref<Graphic>>& list);

}  // namespace pellum
