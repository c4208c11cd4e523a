// MRectangle: the effect rectangle.
#pragma once

#include "paths/MetaGraphic.h"

namespace pellum {

class MRectangle : public MetaGraphic {
    KIT_CLASS(MRectangle)
public:
    MRectangle();
    static void initialize();
    const kit::Class& plainGraphic() const override;
    bool prepareToDrawOnThreads() override { return readyOwnCache(); }
    // Its image made on a band thread, unless a pattern fill draws the pattern's graphics
    // (shared by every graphic filled with it) into it.
    bool readiesOnBandThread() const override { return !usePattern(); }
    void drawPath() override;
    void drawPathAndFill() override;
    void drawPathAndStroke() override;
    // A thin plain outline of an unrotated rectangle stays crisp: the request is dropped.
    void changeOverSample(bool flag) override;
    std::string title() const override;
};

}  // namespace pellum
