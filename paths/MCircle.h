// MCircle: the effect oval.
#pragma once

#include "paths/MetaGraphic.h"

namespace pellum {

class MCircle : public MetaGraphic {
    KIT_CLASS(MCircle)
public:
    MCircle();
    static void initialize();
    const kit::Class& plainGraphic() const override;
    void drawPath() override;
    void drawPathAndFill() override;
    void drawPathAndStroke() override;
    void drawResizing() override;
    bool prepareToDrawOnThreads() override { return readyOwnCache(); }
    // Its image made on a band thread, unless a pattern fill draws the pattern's graphics
    // (shared by every graphic filled with it) into it.
    bool readiesOnBandThread() const override { return !usePattern(); }
    std::string title() const override;
};

}  // namespace pellum
