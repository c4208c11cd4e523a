/*
 * Holds animation settings, expands them into per-frame values on request, and stores them in
 * archives and small record files. Settings enter through initBBox or initWithCoder; fillArrays
 * then has the panel compute the curves, and freeArrays drops them. The curves are derived data:
 * they are neither archived, copied nor compared. File reading decodes into a scratch record first
 * and takes over the settings only when everything was read.
 */
#include "model/AnimationRecord.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>

#include "platform/foundation/FileAccess.h"

namespace pellum {

KIT_DEFINE_ARCHIVABLE_CLASS(AnimationRecord, kit::Object, 0)

AnimationRecord* AnimationRecord::initBBox(const kit::Rect& bbox, const kit::Color* bgColor, int numFrames,
                                           int startFrame, float sxStart, float syStart, float sxEnd,
                                           float syEnd, float txStart, float tyStart, float txEnd, float tyEnd,
                                           float rotStart, float rotEnd, bool alpha, bool loopXScale,
                                           bool loopYScale, bool loopXTrans, bool loopYTrans, bool loopRotation,
                                           bool clockwise, int scaleInterpolation, int transInterpolation,
                                           int rotInterpolation) {
    bbox_ = bbox;
    // The record keeps a colour of its own, so later changes to the caller's object do not reach
    // it. The frame count is stored unchecked here; fillArrays limits it.
    bgColor_ = bgColor ? bgColor->copy() : nullptr;
    numFrames_ = numFrames;
    startFrame_ = startFrame;
    sxStart_ = sxStart;
    syStart_ = syStart;
    sxEnd_ = sxEnd;
    syEnd_ = syEnd;
    txStart_ = txStart;
    tyStart_ = tyStart;
    txEnd_ = txEnd;
    tyEnd_ = tyEnd;
    rotStart_ = rotStart;
    rotEnd_ = rotEnd;
    useAlpha_ = alpha;
    loopXScale_ = loopXScale;
    loopYScale_ = loopYScale;
    loopXTrans_ = loopXTrans;
    loopYTrans_ = loopYTrans;
    loopRot_ = loopRotation;
    clockWise_ = clockwise;
    scaleInterp_ = scaleInterpolation;
    transInterp_ = transInterpolation;
    rotInterp_ = rotInterpolation;
    return this;
}

kit::Ref<AnimationRecord> AnimationRecord::copy() const {
    auto r = kit::make<AnimationRecord>();
    // The arguments go by position and many neighbours share a type, so a swapped pair would still
    // compile. Interpolations run scale, translation, rotation here, but scale, rotation,
    // translation in the archive.
    r->initBBox(bbox_, bgColor_.get(), numFrames_, startFrame_, sxStart_, syStart_, sxEnd_, syEnd_, txStart_,
                tyStart_, txEnd_, tyEnd_, rotStart_, rotEnd_, useAlpha_, loopXScale_, loopYScale_, loopXTrans_,
                loopYTrans_, loopRot_, clockWise_, scaleInterp_, transInterp_, rotInterp_);
    return r;
}

void AnimationRecord::fillArrays(AnimationCurveFiller& panel) {
    // One value more than there are frames; a negative count makes a single value, and
    // no count goes beyond what a record holds.
    const int frames = std::clamp(numFrames_, 0, kMaxFrames);
    // The panel writes num + 1 values, so each buffer needs one more than the count passed: 10
    // frames give 11 values, -5 gives 1, and 200000 is cut to 100000 frames and 100001 values.
    const std::size_t n = static_cast<std::size_t>(frames) + 1;
    // A difference on either axis fills both arrays. A group without any change is skipped, so
    // after freeArrays its accessors go on answering null.
    if (useScale()) {
        scaleXs_.assign(n, 0.0f);
        scaleYs_.assign(n, 0.0f);
        panel.fillFloatArrayNumStartEndMethodAndLoopLoopIsRelative(scaleXs_.data(), frames, sxStart_, sxEnd_,
                                                                   scaleInterp_, loopXScale_, false);
        panel.fillFloatArrayNumStartEndMethodAndLoopLoopIsRelative(scaleYs_.data(), frames, syStart_, syEnd_,
                                                                   scaleInterp_, loopYScale_, false);
    }
    // Translation is the one group that asks for relative looping, that is, frame-to-frame steps;
    // scale and rotation pass false.
    if (useTrans()) {
        transXs_.assign(n, 0.0f);
        transYs_.assign(n, 0.0f);
        panel.fillFloatArrayNumStartEndMethodAndLoopLoopIsRelative(transXs_.data(), frames, txStart_, txEnd_,
                                                                   transInterp_, loopXTrans_, true);
        panel.fillFloatArrayNumStartEndMethodAndLoopLoopIsRelative(transYs_.data(), frames, tyStart_, tyEnd_,
                                                                   transInterp_, loopYTrans_, true);
    }
    if (useRot()) {
        // Clockwise means falling angles, so one end is moved by a full turn when the order is
        // wrong. Clockwise from 0 to 90 runs from 360 down to 90; the other way, 90 to 0 runs from
        // 90 up to 360. Working on local copies leaves the stored angles as they were set.
        float s = rotStart_, e = rotEnd_;
        if (clockWise_ && s < e) s += 360;
        else if (!clockWise_ && !(s < e)) e += 360;
        rotations_.assign(n, 0.0f);
        panel.fillFloatArrayNumStartEndMethodAndLoopLoopIsRelative(rotations_.data(), frames, s, e, rotInterp_,
                                                                   loopRot_, false);
    }
}

// Pointers obtained earlier from the accessors must not be used after this call.
void AnimationRecord::freeArrays() {
    scaleXs_ = {};
    scaleYs_ = {};
    transXs_ = {};
    transYs_ = {};
    rotations_ = {};
}

bool AnimationRecord::isEqual(const kit::Object* other) const {
    if (other == this) return true;
    // The class must match exactly before the cast below is valid; a subclass instance is unequal.
    if (!other || other->isa() != isa()) return false;
    auto* o = static_cast<const AnimationRecord*>(other);
    // Two missing colours count as equal, one missing colour as a difference; otherwise the
    // colours decide by value.
    bool colors = bgColor_ ? (o->bgColor_ && bgColor_->isEqual(o->bgColor_.get())) : !o->bgColor_;
    return colors && bbox_ == o->bbox_ && useAlpha_ == o->useAlpha_ && loopXScale_ == o->loopXScale_ &&
           loopXTrans_ == o->loopXTrans_ && loopRot_ == o->loopRot_ && loopYScale_ == o->loopYScale_ &&
           loopYTrans_ == o->loopYTrans_ && clockWise_ == o->clockWise_ && scaleInterp_ == o->scaleInterp_ &&
           rotInterp_ == o->rotInterp_ && transInterp_ == o->transInterp_ && numFrames_ == o->numFrames_ &&
           startFrame_ == o->startFrame_ && sxStart_ == o->sxStart_ && syStart_ == o->syStart_ &&
           sxEnd_ == o->sxEnd_ && syEnd_ == o->syEnd_ && txStart_ == o->txStart_ && tyStart_ == o->tyStart_ &&
           txEnd_ == o->txEnd_ && tyEnd_ == o->tyEnd_ && rotStart_ == o->rotStart_ && rotEnd_ == o->rotEnd_;
}

void AnimationRecord::encodeWithCoder(kit::Archiver& coder) const {
    // A placeholder that initWithCoder reads and drops; it has to stay for the values after it to
    // line up.
    coder.encode("i", 0);
    coder.encodeRect(bbox_);
    coder.encodeObject(bgColor_);
    // This order is the stored format, with Y before X for the translation loops, and must change
    // together with the decode call in initWithCoder.
    coder.encode("ccccccciiiii", useAlpha_, loopXScale_, loopYScale_, loopYTrans_, loopXTrans_, loopRot_,
                 clockWise_, scaleInterp_, rotInterp_, transInterp_, numFrames_, startFrame_);
    coder.encode("ffffffffff", sxStart_, syStart_, sxEnd_, syEnd_, txStart_, tyStart_, txEnd_, tyEnd_, rotStart_,
                 rotEnd_);
}

void AnimationRecord::initWithCoder(kit::Unarchiver& coder) {
    int ignored = 0;
    coder.decode("i", &ignored);
    bbox_ = coder.decodeRect();
    bgColor_ = coder.decodeObjectOfClass<kit::Color>();
    coder.decode("ccccccciiiii", &useAlpha_, &loopXScale_, &loopYScale_, &loopYTrans_, &loopXTrans_, &loopRot_,
                 &clockWise_, &scaleInterp_, &rotInterp_, &transInterp_, &numFrames_, &startFrame_);
    // Checked before the count can size any array: 100000 passes, 100001 is refused. The member is
    // zeroed first so that the record is not left with the refused count, and the local copy
    // serves the message. Negative counts pass and are clamped in fillArrays.
    if (numFrames_ > kMaxFrames) {
        const int frames = numFrames_;
        numFrames_ = 0;
        coder.fail("animation record of " + std::to_string(frames) + " frames (at most " +
                   std::to_string(kMaxFrames) + ")");
    }
    coder.decode("ffffffffff", &sxStart_, &syStart_, &sxEnd_, &syEnd_, &txStart_, &tyStart_, &txEnd_, &tyEnd_,
                 &rotStart_, &rotEnd_);
    // Curves computed from the former settings would no longer match the decoded ones.
    freeArrays();
}

void AnimationRecord::writeAnimationToFile(const std::string& path) const {
    try {
        kit::Archiver coder;
        // Called directly rather than through encodeObject, so the reader must likewise call
        // initWithCoder itself instead of decoding an object.
        encodeWithCoder(coder);
        kit::writeFileAtomically(path, coder.archiverData());
    } catch (const std::exception&) {
        // A failed write is not reported.
    }
}

namespace {
// A record file is a few hundred bytes: only a regular file of modest size is read.
bool readRecordFile(const std::string& path, kit::Bytes& data) {
    // 65536 bytes, the limit handed to readFile. A FileError becomes false; other exceptions pass
    // through to the caller.
    constexpr std::size_t kMaxRecordFile = 1 << 16;
    try {
        data = kit::readFile(path, kMaxRecordFile);
    } catch (const kit::FileError&) {
        return false;
    }
    return true;
}
}  // namespace

// Null means the file could not be read or its values not decoded. A non-null result does not
// prove that settings were loaded, since data that is no archive also returns this record,
// unchanged.
AnimationRecord* AnimationRecord::animationRecordFromFile(const std::string& path) {
    kit::Bytes data;
    if (!readRecordFile(path, data)) return nullptr;
    std::unique_ptr<kit::Unarchiver> coder;
    try {
        coder = std::make_unique<kit::Unarchiver>(data);
    } catch (const kit::ArchiveError&) {
        return this;  // no reader could be made: the record stays as it was
    }
    // Read into a scratch record so a damaged file leaves this one unchanged.
    AnimationRecord scratch;
    try {
        scratch.initWithCoder(*coder);
    } catch (const kit::ArchiveError&) {
        return nullptr;
    }
    kit::Ref<kit::Color> color = scratch.bgColor_;
    // The colour is passed as null and set afterwards, so the decoded object is taken over as it
    // is instead of being copied by initBBox.
    initBBox(scratch.bbox_, nullptr, scratch.numFrames_, scratch.startFrame_, scratch.sxStart_, scratch.syStart_,
             scratch.sxEnd_, scratch.syEnd_, scratch.txStart_, scratch.tyStart_, scratch.txEnd_, scratch.tyEnd_,
             scratch.rotStart_, scratch.rotEnd_, scratch.useAlpha_, scratch.loopXScale_, scratch.loopYScale_,
             scratch.loopXTrans_, scratch.loopYTrans_, scratch.loopRot_, scratch.clockWise_, scratch.scaleInterp_,
             scratch.transInterp_, scratch.rotInterp_);
    bgColor_ = color;
    // Needed because initBBox leaves the per-frame arrays alone.
    freeArrays();
    return this;
}

kit::Ref<AnimationRecord> AnimationRecord::recordFromFile(const std::string& path) {
    // A file that is no archive at all gives no record either, rather than a blank one.
    kit::Bytes data;
    if (!readRecordFile(path, data)) return nullptr;
    try {
        // Built only to see whether the constructor throws; animationRecordFromFile alone would
        // answer non-null here. The file is then read again below.
        kit::Unarchiver probe(data);
    } catch (const kit::ArchiveError&) {
        return nullptr;
    }
    auto r = kit::make<AnimationRecord>();
    return r->animationRecordFromFile(path) ? r : nullptr;
}

}  // namespace pellum
