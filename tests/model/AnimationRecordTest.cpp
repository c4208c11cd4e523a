// Animation records: channels in use, per-frame arrays, copies, archives and record files.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <fstream>

#include "../support/SeedCorpus.h"
#include "model/AnimationRecord.h"
#include "platform/foundation/FileAccess.h"

namespace pellum {
namespace {

// Records each call of the curve operation and fills a ramp.
class Curve : public AnimationCurveFiller {
public:
    // The arguments of one call in the order received, so tests can check both the values and the
    // sequence of channels.
    struct Call { int num; float start, end; int method; bool loop, relative; };
    std::vector<Call> calls;
    void fillFloatArrayNumStartEndMethodAndLoopLoopIsRelative(float* a, int num, float start, float end, int method,
                                                               bool loop, bool relative) override {
        calls.push_back({num, start, end, method, loop, relative});
        // Writes num + 1 values, both ends included, so the caller's array needs that much room.
        // With num 0 the divisor becomes 1 and the single value is start.
        for (int i = 0; i <= num; ++i) a[i] = start + (end - start) * float(i) / float(num ? num : 1);
    }
};

// Builds an 8-frame record in which only scale, x translation and rotation vary. The closing 1, 2,
// 3 are distinct on purpose: translation must reach the curve with method 2 and rotation with 3,
// so a mix-up between channels shows.
kit::Ref<AnimationRecord> record(float sx0, float sy0, float sx1, float sy1, float r0, float r1, bool clockwise,
                                 float tx1 = 0) {
    auto r = kit::make<AnimationRecord>();
    r->initBBox({1, 2, 30, 40}, kit::Color::yellow().get(), 8, 3, sx0, sy0, sx1, sy1, 0, 0, tx1, 0, r0, r1, true,
                true, false, true, false, true, clockwise, 1, 2, 3);
    return r;
}

TEST(AnimationRecord, ChannelsInUseAndArrays) {
    Curve curve;
    // Start and end agree in each channel, even for rotation held at 30, so no channel is in use
    // and no array is made.
    auto still = record(1, 1, 1, 1, 30, 30, false);
    EXPECT_FALSE(still->useScale());
    EXPECT_FALSE(still->useRot());
    still->fillArrays(curve);
    EXPECT_TRUE(curve.calls.empty());
    EXPECT_EQ(still->scaleXs(), nullptr);
    EXPECT_EQ(still->rotations(), nullptr);

    // Only y scale and x translation change, yet each pair is filled as a whole: x scale, y scale,
    // x translation, y translation, hence four calls.
    auto yOnly = record(1, 1, 1, 2, 0, 0, false, 10);
    yOnly->fillArrays(curve);
    ASSERT_NE(yOnly->scaleXs(), nullptr);
    ASSERT_NE(yOnly->scaleYs(), nullptr);
    ASSERT_NE(yOnly->transXs(), nullptr);
    EXPECT_FLOAT_EQ(yOnly->scaleYs()[8], 2);  // numFrames + 1 values
    ASSERT_EQ(curve.calls.size(), 4u);
    EXPECT_FALSE(curve.calls[0].relative);
    EXPECT_TRUE(curve.calls[0].loop);   // x scale loops
    EXPECT_FALSE(curve.calls[1].loop);  // y scale does not
    // Translation is filled as relative, while scale above is not.
    EXPECT_TRUE(curve.calls[2].relative);
    EXPECT_EQ(curve.calls[2].method, 2);
    yOnly->freeArrays();
    EXPECT_EQ(yOnly->scaleXs(), nullptr);
    EXPECT_EQ(yOnly->transXs(), nullptr);
}

// Clockwise means a falling angle and counterclockwise a rising one. When the given ends run the
// other way, the 0 is taken as 360: 0 to 90 clockwise becomes 360 down to 90, and 90 to 0
// counterclockwise becomes 90 up to 360. The other two cases already run the right way and pass
// unchanged.
TEST(AnimationRecord, RotationDirection) {
    const struct { float s, e; bool cw; float fs, fe; } cases[] = {{0, 90, true, 360, 90}, {90, 0, false, 90, 360},
                                                                   {90, 0, true, 90, 0}, {0, 90, false, 0, 90}};
    for (const auto& c : cases) {
        Curve curve;
        auto r = record(1, 1, 1, 1, c.s, c.e, c.cw);
        r->fillArrays(curve);
        // Scale and translation stand still in these records, so the one call is the rotation's.
        ASSERT_EQ(curve.calls.size(), 1u);
        EXPECT_EQ(curve.calls[0].start, c.fs);
        EXPECT_EQ(curve.calls[0].end, c.fe);
        EXPECT_EQ(curve.calls[0].method, 3);
    }
}

TEST(AnimationRecord, CopyArchiveAndFile) {
    Curve curve;
    auto r = record(1, 1, 2, 2, 0, 45, false, 5);
    // Filled before copying and archiving, so the null checks below prove that the arrays stay
    // behind and have to be filled again in the new record.
    r->fillArrays(curve);
    auto c = r->copy();
    EXPECT_TRUE(c->isEqual(r.get()));
    // The copy has a colour object of its own, though the records compare equal.
    EXPECT_NE(c->bgColor(), r->bgColor());
    EXPECT_EQ(c->scaleXs(), nullptr);

    kit::Bytes data = kit::Archiver::archivedDataWithRootObject(r.get());
    kit::Ref<AnimationRecord> back(kit::cast<AnimationRecord>(kit::Unarchiver::unarchiveObjectWithData(data)));
    ASSERT_TRUE(back);
    EXPECT_TRUE(back->isEqual(r.get()));
    EXPECT_EQ(back->scaleXs(), nullptr);
    EXPECT_TRUE(back->loopXScale());
    EXPECT_TRUE(back->loopXTrans());
    EXPECT_FALSE(back->loopYScale());

    // Encodes the record without a root object to look at the raw stream, which must begin with an
    // integer 0. Starting from -1 shows that the value was really decoded.
    kit::Archiver direct;
    r->encodeWithCoder(direct);
    kit::Unarchiver first(direct.archiverData());
    int zero = -1;
    first.decode("i", &zero);
    EXPECT_EQ(zero, 0);

    QTemporaryDir dir;
    std::string path = dir.filePath("anim.pmovie").toStdString();
    r->writeAnimationToFile(path);
    auto fromFile = AnimationRecord::recordFromFile(path);
    ASSERT_TRUE(fromFile);
    writeSeed("animation_record", "anim.pmovie", kit::readFile(path));
    EXPECT_TRUE(fromFile->isEqual(r.get()));

    std::string bad = dir.filePath("bad").toStdString();
    // Plain text is no archive, and the reader answers null instead of letting an exception out.
    std::ofstream(bad) << "not a record";
    EXPECT_EQ(AnimationRecord::recordFromFile(bad), nullptr);
    auto keep = record(3, 3, 4, 4, 0, 0, false);
    // The first 20 bytes of a good archive start properly and then break off. Reading them into an
    // existing record must return null and leave its values alone, so the x scale start remains 3.
    kit::Bytes truncated(data.begin(), data.begin() + 20);
    std::ofstream(bad, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(truncated.data()), std::streamsize(truncated.size()));
    EXPECT_EQ(keep->animationRecordFromFile(bad), nullptr);
    EXPECT_EQ(keep->sxStart(), 3);
}

// A stored frame count drives the per-frame arrays: beyond what a record holds it is a
// damaged record, not a request for gigabytes.
TEST(AnimationRecord, FrameCountsBeyondTheLimitAreRefused) {
    // The limit itself, one above it and the largest int: only the first may be read back.
    for (int frames : {AnimationRecord::kMaxFrames, AnimationRecord::kMaxFrames + 1, 0x7fffffff}) {
        auto r = kit::make<AnimationRecord>();
        r->initBBox({}, nullptr, frames, 0, 1, 1, 2, 2, 0, 0, 0, 0, 0, 0, false, false, false, false, false, false,
                    false, 0, 0, 0);
        // Archiving accepts an excessive count; the check comes when the record is read.
        kit::Bytes data = kit::Archiver::archivedDataWithRootObject(r.get());
        if (frames <= AnimationRecord::kMaxFrames) {
            EXPECT_NO_THROW(kit::Unarchiver::unarchiveObjectWithData(data)) << frames;
        } else {
            // Caught by hand because the message matters too: it has to mention frames, which
            // tells this refusal from other archive errors.
            try {
                kit::Unarchiver::unarchiveObjectWithData(data);
                ADD_FAILURE() << frames << " frames were read";
            } catch (const kit::ArchiveError& e) {
                EXPECT_NE(std::string(e.what()).find("frames"), std::string::npos) << e.what();
            }
        }
        // A record made in memory fills no more than the limit either.
        Curve curve;
        r->fillArrays(curve);
        // Scale runs from 1 to 2 on both axes and nothing else changes, so there are two calls,
        // each with the count cut to the limit.
        ASSERT_EQ(curve.calls.size(), 2u);
        EXPECT_EQ(curve.calls[0].num, std::min(frames, AnimationRecord::kMaxFrames));
    }
    QTemporaryDir dir;
    EXPECT_EQ(AnimationRecord::recordFromFile(dir.path().toStdString()), nullptr);  // a folder is no record
}

TEST(AnimationRecord, MissingColourStaysMissing) {
    auto r = kit::make<AnimationRecord>();
    r->initBBox({}, nullptr, 1, 0, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, false, false, false, false, false, false, false, 0,
                0, 0);
    // A record without a colour must come through the deep copy with null, not with some default
    // colour put in.
    kit::Ref<AnimationRecord> back(kit::cast<AnimationRecord>(kit::deepCopy(r.get())));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->bgColor(), nullptr);
}

}  // namespace
}  // namespace pellum
