// Layers: flags, names and notes, and archives of both forms.
#include <gtest/gtest.h>

#include "TrackingFakes.h"
#include "model/Layer.h"

namespace pellum::testing {
namespace {

kit::Ref<Layer> readBack(const Layer& layer, int version) {
    kit::Archiver a;
    if (version) a.overrideVersion("Layer", version);
    a.encodeRootObject(&layer);
    return kit::Ref<Layer>(kit::cast<Layer>(kit::Unarchiver::unarchiveObjectWithData(a.archiverData())));
}

TEST(LayerState, FlagsNameAndNote) {
    auto layer = Layer::layerWithNumName(3, std::string("Back"));
    EXPECT_EQ(layer->number(), 3);
    EXPECT_EQ(layer->layerName(), std::optional<std::string>("Back"));
    EXPECT_EQ(layer->layerNote(), "");
    EXPECT_TRUE(layer->isVisible());
    EXPECT_FALSE(layer->isLocked());
    layer->setVisible(false);
    layer->setLocked(true);
    EXPECT_FALSE(layer->isVisible());
    EXPECT_TRUE(layer->isLocked());
}

TEST(LayerArchive, BothFormsRoundTrip) {
    auto layer = Layer::layerWithNumName(7, std::string("Fore"));
    layer->setLayerNote(std::string("a note"));
    layer->setVisible(false);
    for (int version : {0, 300}) {
        auto back = readBack(*layer, version);
        ASSERT_TRUE(back) << version;
        EXPECT_TRUE(back->isEqual(layer.get())) << version;
        EXPECT_FALSE(back->isVisible());
    }
    // The older form: empty strings stand for absent ones.
    auto bare = Layer::layerWithNumName(2, std::string());
    auto old = readBack(*bare, 300);
    ASSERT_TRUE(old);
    EXPECT_FALSE(old->layerName().has_value());
    EXPECT_EQ(old->layerNote(), "");
    // The current form keeps an absent name absent and an empty one empty.
    auto current = readBack(*bare, 0);
    ASSERT_TRUE(current);
    EXPECT_EQ(current->layerName(), std::optional<std::string>(""));
}

}  // namespace
}  // namespace pellum::testing
