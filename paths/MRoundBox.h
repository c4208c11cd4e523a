// MRoundBox: the effect rectangle with rounded corners; radius is the corner radius in
// points (the inspector may show it relative to half the shorter side).
#pragma once

#include "paths/MetaGraphic.h"

namespace pellum {

class MRoundBox : public MetaGraphic {
    KIT_CLASS(MRoundBox)
public:
    MRoundBox();
    static void initialize();
    const kit::Class& plainGraphic() const override;
    bool prepareToDrawOnThreads() override { return readyOwnCache(); }
    // Its image made on a band thread, unless a pattern fill draws the pattern's graphics
    // (shared by every graphic filled with it) into it.
    bool readiesOnBandThread() const override { return !usePattern(); }
    MRoundBox* init() override;
    void getDefaultValues() override;
    InspectorPane* firstInspector() const override;
    InspectorPane* defaultInspector() const override;
    void changeRadius(const float* v) override;
    float relativeToRadius(float v) const;
    float radiusToRelative() const override;
    void changeRelativeRadius(const float* v) override;
    float* relativeRadiusPtr() const override;
    void changeRadiusIsRelative(bool flag) override;
    // Clamps the radius to half the shorter side, then the effect graphic's check.
    bool isValid() override;
    void drawPath() override;
    void drawPathAndFill() override;
    void drawPathAndStroke() override;
    void takeEffectsFrom(const Graphic* other) override;
    void encodeWithCoder(kit::Archiver& coder) const override;
    void initWithCoder(kit::Unarchiver& coder) override;
    std::string title() const override;
};

}  // namespace pellum
