// The animation settings of one graphic: frame box, background, frame count, start and
// end values of scale, translation and rotation with their interpolation, loop switches.
// A record never changes after it is made; per-frame values are computed on request.
#pragma once

#include <string>
#include <vector>

#include "platform/foundation/Archiver.h"
#include "platform/graphics/Color.h"

namespace pellum {

// The animation panel's curve operation (registered by the animation bundle).
class AnimationCurveFiller {
public:
    virtual ~AnimationCurveFiller() = default;
    // Fills num + 1 values from start to end by the method; relative values are
    // frame-to-frame steps.
    virtual void fillFloatArrayNumStartEndMethodAndLoopLoopIsRelative(float* array, int num, float start,
                                                                       float end, int method, bool loop,
                                                                       bool loopIsRelative) = 0;
};

class AnimationRecord : public kit::Object, public kit::Coding {
    KIT_CLASS(AnimationRecord)
public:
    AnimationRecord() = default;
    // The most frames a record holds: each frame is a picture of its own, and the
    // per-frame arrays are made from the count.
    static constexpr int kMaxFrames = 100000;

    AnimationRecord* initBBox(const kit::Rect& bbox, const kit::Color* bgColor, int numFrames, int startFrame,
                              float sxStart, float syStart, float sxEnd, float syEnd, float txStart,
                              float tyStart, float txEnd, float tyEnd, float rotStart, float rotEnd, bool alpha,
                              bool loopXScale, bool loopYScale, bool loopXTrans, bool loopYTrans,
                              bool loopRotation, bool clockwise, int scaleInterpolation,
                              int transInterpolation, int rotInterpolation);

    // A new record of the same settings, without per-frame values.
    kit::Ref<AnimationRecord> copy() const;

    // Record files: the value lists written straight into an archive.
    void writeAnimationToFile(const std::string& path) const;
    // Reads a record file into this record; null when it cannot be decoded.
    AnimationRecord* animationRecordFromFile(const std::string& path);
    static kit::Ref<AnimationRecord> recordFromFile(const std::string& path);

    void fillArrays(AnimationCurveFiller& panel);
    void freeArrays();
    // Per-frame values (numFrames + 1 each); null when not filled.
    const float* scaleXs() const { return ptr(scaleXs_); }
    const float* scaleYs() const { return ptr(scaleYs_); }
    const float* transXs() const { return ptr(transXs_); }
    const float* transYs() const { return ptr(transYs_); }
    const float* rotations() const { return ptr(rotations_); }

    bool useScale() const { return sxEnd_ != sxStart_ || syEnd_ != syStart_; }
    bool useTrans() const { return txEnd_ != txStart_ || tyEnd_ != tyStart_; }
    bool useRot() const { return rotEnd_ != rotStart_; }

    kit::Rect bRect() const { return bbox_; }
    kit::Color* bgColor() const { return bgColor_.get(); }
    int numFrames() const { return numFrames_; }
    int startFrame() const { return startFrame_; }
    int scaleInterpolation() const { return scaleInterp_; }
    int transInterpolation() const { return transInterp_; }
    int rotInterpolation() const { return rotInterp_; }
    float sxStart() const { return sxStart_; }
    float syStart() const { return syStart_; }
    float sxEnd() const { return sxEnd_; }
    float syEnd() const { return syEnd_; }
    float txStart() const { return txStart_; }
    float tyStart() const { return tyStart_; }
    float txEnd() const { return txEnd_; }
    float tyEnd() const { return tyEnd_; }
    float rotStart() const { return rotStart_; }
    float rotEnd() const { return rotEnd_; }
    bool hasAlpha() const { return useAlpha_; }
    bool loopRotation() const { return loopRot_; }
    bool clockwise() const { return clockWise_; }
    bool loopXTrans() const { return loopXTrans_; }
    bool loopYTrans() const { return loopYTrans_; }
    bool loopXScale() const { return loopXScale_; }
    bool loopYScale() const { return loopYScale_; }

    bool isEqual(const kit::Object* other) const override;
    void encodeWithCoder(kit::Archiver& coder) const override;
    void initWithCoder(kit::Unarchiver& coder) override;

private:
    static const float* ptr(const std::vector<float>& v) { return v.empty() ? nullptr : v.data(); }

    bool useAlpha_ = false;
    bool loopXScale_ = false;
    bool loopXTrans_ = false;
    bool loopRot_ = false;
    bool loopYScale_ = false;
    bool loopYTrans_ = false;
    bool clockWise_ = false;
    int scaleInterp_ = 0;
    int rotInterp_ = 0;
    int transInterp_ = 0;
    int numFrames_ = 0;
    int startFrame_ = 0;
    float sxStart_ = 0, syStart_ = 0, sxEnd_ = 0, syEnd_ = 0;
    float txStart_ = 0, tyStart_ = 0, txEnd_ = 0, tyEnd_ = 0;
    float rotStart_ = 0, rotEnd_ = 0;
    kit::Ref<kit::Color> bgColor_;
    kit::Rect bbox_;
    std::vector<float> scaleXs_, scaleYs_, transXs_, transYs_, rotations_;
};

}  // namespace pellum
