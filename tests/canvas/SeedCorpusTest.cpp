// Every archivable class reads back from its own archive; with PELLUM_SEED_CORPUS set the
// archives become the fuzz targets' seeds: each class for the unarchiver, pages holding
// every graphic for the page reader, patterns of every version for the pattern reader.
#include <gtest/gtest.h>

#include "../support/SeedCorpus.h"
#include "platform/graphics/EPSImageRep.h"

#include "canvas/GraphicView.h"
#include "model/BitSwap.h"
#include "model/Rectangle.h"
#include "panels/Pattern.h"
#include "platform/foundation/List.h"

namespace pellum {

// Writes a pattern in the layouts of versions below 300 and below 400.
class OldPatternWriter : public Pattern {
    KIT_CLASS(OldPatternWriter)
public:
    // Picks the layout that encodeWithCoder writes: 299 takes its first branch, while 399 and 400
    // take the second. The number in the archive is set apart from this, by overrideVersion, so
    // the two have to agree.
    int version = 399;
    // Writes the whole record itself and does not call Pattern's own encoder, so the order of the
    // calls below is the layout that the reader has to follow.
    void encodeWithCoder(kit::Archiver& c) const override {
        if (version < 300) {
            // Eight type letters for eight values: the flags packed in one 32-bit integer, the
            // XUID, four box floats and two steps. A letter and its argument have to change
            // together.
            c.encode("iiffffff", static_cast<std::int32_t>(TBSwapIntBitFields(patFlags())), XUID(), bbox()[0], bbox()[1], bbox()[2], bbox()[3],
                     xStep(), yStep());
        } else {
            // The same facts, spread out: two unsigned types and two single-byte flags take the
            // place of the packed integer.
            c.encode("IICC", unsigned(paintType()), unsigned(tilingType()), initialized(), cantOverwrite());
            c.encode("iffffff", XUID(), bbox()[0], bbox()[1], bbox()[2], bbox()[3], xStep(), yStep());
        }
        // From here on both layouts are alike. The graphics are copied into a List, so the archive
        // holds that class and not the container graphics() returns.
        auto list = kit::make<kit::List>();
        for (const auto& g : graphics()->objects()) list->addObject(g);
        c.encode("*i*@", patternName(), 0, paintProc(), list);
        kit::encodeNXColor(c, kit::Color::colorWithCalibratedWhite(0.5f).get());
    }
};
KIT_DEFINE_ARCHIVABLE_CLASS(OldPatternWriter, Pattern, 0)

namespace {

kit::Ref<kit::Object> instanceOf(kit::Class* cls) {
    // A picture representation holds a picture: an empty one has no archive.
    if (cls->name() == "EPSImageRep") {
        const std::string eps = "%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 10 10\n0 0 10 10 rectfill\n";
        return kit::EPSImageRep::imageRepWithData(kit::Bytes(eps.begin(), eps.end()), nullptr);
    }
    // Needs a class that can be created; both callers test canCreate() first.
    kit::Ref<kit::Object> o = cls->create();
    if (auto* g = kit::cast<Graphic>(o)) {
        g->init();
        g->setBounds({10, 20, 30, 40});
    }
    return o;
}

// Builds new objects on each call, so two pages never share a graphic. Walking the class registry
// means a newly registered graphic joins without a change here.
std::vector<kit::Ref<Graphic>> everyGraphic() {
    std::vector<kit::Ref<Graphic>> list;
    for (kit::Class* cls : kit::Class::allClasses())
        if (cls->archivable() && cls->canCreate() && cls->isSubclassOf(Graphic::classObject()) &&
            cls->name().find("Test") == std::string::npos && cls->name().find("Old") == std::string::npos)
            if (kit::Ref<kit::Object> o = instanceOf(cls); auto* g = kit::cast<Graphic>(o)) list.emplace_back(g);
    return list;
}

}  // namespace

TEST(SeedCorpus, EveryArchivableClassReadsBack) {
    Pattern::registerLibrary();
    int classes = 0;
    for (kit::Class* cls : kit::Class::allClasses()) {
        if (!cls->archivable() || !cls->canCreate()) continue;
        // Helper classes are left out by name, OldPatternWriter among them: it is registered as
        // archivable too.
        if (cls->name().find("Test") != std::string::npos || cls->name().find("Old") != std::string::npos) continue;
        kit::Ref<kit::Object> o = instanceOf(cls);
        if (auto* p = kit::cast<Pattern>(o)) p->setPatternName("Seed" + cls->name());
        kit::Bytes data;
        try {
            // An archiving error is reported under the class's name and the loop goes on, so one
            // bad class does not hide the others.
            data = kit::Archiver::archivedDataWithRootObject(o.get());
        } catch (const kit::ArchiveError& e) {
            ADD_FAILURE() << cls->name() << ": " << e.what();
            continue;
        }
        EXPECT_NO_THROW(kit::Unarchiver::unarchiveObjectWithData(data)) << cls->name();
        writeSeed("unarchiver", cls->name(), data);  // the unarchiver's only
        // A page class gives two archives: the one above, taken as it was created, and a second
        // with a graphic of each kind in it.
        if (cls->isSubclassOf(GraphicView::classObject())) {
            auto* page = kit::cast<GraphicView>(o);
            for (const auto& g : everyGraphic()) page->mutableGlist().push_back(g);
            kit::Bytes full = kit::Archiver::archivedDataWithRootObject(page);
            EXPECT_NO_THROW(kit::Unarchiver::unarchiveObjectWithData(full)) << cls->name();
            writeSeed("page", cls->name() + "-every-graphic", full);
        }
        ++classes;
    }
    // Without a lower bound the test would pass on an empty registry, where the loop checks
    // nothing.
    EXPECT_GT(classes, 20);
}

TEST(SeedCorpus, PatternsOfEveryVersionReadBack) {
    Pattern::registerLibrary();
    auto tile = kit::make<Rectangle>();
    tile->init();
    tile->setBounds({0, 0, 5, 10});
    float box[4] = {0, 0, 10, 10};
    // 299 and 399 lie just under the bounds at 300 and 400, so each is the last version of its
    // layout.
    for (int version : {299, 399, 400}) {
        auto p = kit::make<OldPatternWriter>();
        p->version = version;
        p->initPatternNameBboxTilingTypeXStepYStepAndGraphics("Seed" + std::to_string(version), box, 1, 12, 12,
                                                               kit::make<kit::Array>(std::vector<kit::Ref<kit::Object>>{tile}));
        kit::Archiver c;
        // Marks the archive with the old number so that the reader chooses the old layout. It has
        // to be set before the object is encoded.
        if (version < 400) c.overrideVersion("Pattern", version);
        if (version < 400) c.encodeRootObject(p.get());
        else c.encodeRootObject(p->deepCopy().get());
        // Takes the helper's name out of the archive, which is to be read as a plain Pattern.
        kit::Bytes data = withoutClass(c.archiverData(), "OldPatternWriter");
        kit::Ref<Pattern> back = Pattern::readPatternFromData(data);
        ASSERT_TRUE(back) << version;
        EXPECT_EQ(back->patternName(), "Seed" + std::to_string(version));
        ASSERT_EQ(back->graphics()->count(), 1u) << version;
        writeSeed("pattern", "pattern-v" + std::to_string(version), data);
    }
}

}  // namespace pellum
