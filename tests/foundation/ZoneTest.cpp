/*
 * Checks the process-wide list of recycled zones: the last zone put on it is the first taken off,
 * and the default zone stays out.
 */
#include <gtest/gtest.h>

#include "platform/foundation/Zone.h"

namespace {

TEST(Zone, FreedZonesAreReusedLastInFirstOut) {
    // Zones left by earlier tests would spoil the counts below.
    while (kit::Zone::takeFreeZone()) {
    }
    kit::Ref<kit::Zone> a = kit::Zone::create("A");
    kit::Ref<kit::Zone> b = kit::Zone::create("B");
    EXPECT_EQ(kit::Zone::recycle(a), 1u);
    EXPECT_EQ(kit::Zone::recycle(b), 2u);
    EXPECT_EQ(kit::Zone::takeFreeZone().get(), b.get());
    EXPECT_EQ(kit::Zone::takeFreeZone().get(), a.get());
    EXPECT_FALSE(kit::Zone::takeFreeZone());
}

TEST(Zone, DefaultZoneNeverGoesOnTheFreeList) {
    while (kit::Zone::takeFreeZone()) {
    }
    kit::Zone::recycle(kit::Ref<kit::Zone>(kit::Zone::defaultZone()));
    EXPECT_EQ(kit::Zone::freeZoneCount(), 0u);
    EXPECT_NE(kit::Zone::defaultZone(), nullptr);
}

}  // namespace
