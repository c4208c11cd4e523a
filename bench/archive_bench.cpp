// Writes and reads back an archive of 100,000 small objects sharing one colour.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>

#include "platform/foundation/Archiver.h"
#include "platform/foundation/Array.h"
#include "platform/graphics/Color.h"

namespace {

// Times writing an array of small objects to archive bytes and reading it back, first under the
// benchmark library and then in a hand-timed loop whose figures are printed at the end. makeItems
// builds the input before either clock starts, and both loops run the same write and read on it.
// Item's two coder methods decide what each object costs, since the archiver and unarchiver reach
// its fields through them.
constexpr int kObjects = 100000;

// A small record like a graphic's head: an identifier, bounds, a width, a colour.
struct Item : kit::Object, kit::Coding {
    KIT_CLASS(Item)
public:
    int identifier = 0;
    float bounds[4] = {0, 0, 0, 0};
    float width = 1;
    kit::Ref<kit::Color> color;

    // The type string and the arguments must agree in number and order: i is the identifier, [4f]
    // the bounds, f the width and @ the colour object. initWithCoder uses the same string with
    // addresses, so a field added here must be added there at the same place.
    void encodeWithCoder(kit::Archiver& coder) const override {
        coder.encode("i[4f]f@", identifier, bounds, width, color);
    }
    void initWithCoder(kit::Unarchiver& coder) override {
        coder.decode("i[4f]f@", &identifier, &bounds, &width, &color);
    }
};
KIT_DEFINE_ARCHIVABLE_CLASS(Item, kit::Object, 1)

kit::Ref<kit::Array> makeItems() {
    // Made once before the loop, so the items hold 100,000 references to one colour object and not
    // equal copies of it.
    kit::Ref<kit::Color> shared = kit::Color::colorWithCalibratedRGB(0.2f, 0.4f, 0.6f);
    kit::Ref<kit::Array> items = kit::Array::array();
    for (int i = 0; i < kObjects; ++i) {
        kit::Ref<Item> it = kit::make<Item>();
        it->identifier = i;
        it->bounds[0] = static_cast<float>(i % 600);
        it->bounds[1] = static_cast<float>(i % 800);
        it->bounds[2] = 40;
        it->bounds[3] = 30;
        it->color = shared;
        items->addObject(it);
    }
    return items;
}

void BM_WriteAndRead(benchmark::State& state) {
    kit::Ref<kit::Array> items = makeItems();
    std::size_t bytes = 0;
    for (auto _ : state) {
        kit::Bytes data = kit::Archiver::archivedDataWithRootObject(items.get());
        kit::Ref<kit::Object> back = kit::Unarchiver::unarchiveObjectWithData(data);
        bytes = data.size();
        benchmark::DoNotOptimize(back.get());
    }
    state.SetItemsProcessed(state.iterations() * kObjects);
    state.counters["bytes_per_object"] = static_cast<double>(bytes) / kObjects;
}
BENCHMARK(BM_WriteAndRead)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    // The headline: one timed round trip, written then read back.
    kit::Ref<kit::Array> items = makeItems();
    const int rounds = 5;
    std::size_t bytes = 0;
    auto start = std::chrono::steady_clock::now();
    for (int r = 0; r < rounds; ++r) {
        kit::Bytes data = kit::Archiver::archivedDataWithRootObject(items.get());
        kit::Ref<kit::Object> back = kit::Unarchiver::unarchiveObjectWithData(data);
        bytes = data.size();
        benchmark::DoNotOptimize(back.get());
    }
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // Five rounds of 100,000 items are 500,000 round trips; if they take 2 seconds, the printed
    // rate is 250000.
    double perSecond = rounds * static_cast<double>(kObjects) / seconds;
    std::printf("archive_bench: %.1f bytes/object\n", static_cast<double>(bytes) / kObjects);
    std::printf("archive_bench: %.0f objects/s\n", perSecond);
    return 0;
}
