#include "platform/graphics/CoverageCache.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <new>

namespace kit {

namespace {
constexpr std::size_t kEntryOverhead = 128;
// A page drawn smaller than the largest one lately sizes the cache once that one has not
// been drawn for this long.
constexpr auto kFitMemory = std::chrono::seconds(5);
}  // namespace

CoverageCache::Shard::~Shard() { drop(); }

bool CoverageCache::Entry::holds(const Key& key) const {
    return count == key.words.size() && std::memcmp(words(), key.words.data(), count * sizeof(std::int32_t)) == 0;
}

CoverageCache::Entry* CoverageCache::Entry::make(const Key& key) {
    static_assert(sizeof(Entry) % alignof(std::int32_t) == 0);
    void* p = ::operator new(sizeof(Entry) + key.words.size() * sizeof(std::int32_t));
    auto* e = new (p) Entry;
    e->count = key.words.size();
    if (e->count) std::memcpy(e->words(), key.words.data(), e->count * sizeof(std::int32_t));
    return e;
}

void CoverageCache::Entry::destroy(Entry* e) {
    e->~Entry();
    ::operator delete(static_cast<void*>(e));
}

CoverageCache::Entry* CoverageCache::Shard::lookup(std::uint64_t hash, const Key& key) const {
    if (table.empty()) return nullptr;
    const std::size_t mask = table.size() - 1;
    for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
        const Slot& s = table[i];
        if (!s.entry) return nullptr;
        if (s.entry != goneMark() && s.hash == hash && s.entry->holds(key)) return s.entry;
    }
}

void CoverageCache::Shard::insert(std::uint64_t hash, Entry* e) {
    if ((live + gone + 1) * 10 > table.size() * 7) {
        // Grown (or cleared of marks) to twice what is live.
        std::vector<Slot> old;
        old.swap(table);
        std::size_t n = 16;
        while (n < (live + 1) * 2 * 10 / 7) n *= 2;
        table.assign(n, Slot());
        gone = 0;
        const std::size_t was = live;
        live = 0;
        for (const Slot& s : old)
            if (s.entry && s.entry != goneMark()) insert(s.hash, s.entry);
        live = was;
    }
    const std::size_t mask = table.size() - 1;
    std::size_t i = hash & mask;
    while (table[i].entry && table[i].entry != goneMark()) i = (i + 1) & mask;
    if (table[i].entry == goneMark()) --gone;
    table[i] = {hash, e};
    ++live;
}

void CoverageCache::Shard::remove(std::size_t slot) {
    bytes -= table[slot].entry->bytes;
    Entry::destroy(table[slot].entry);
    table[slot].entry = goneMark();
    --live;
    ++gone;
}

void CoverageCache::Shard::drop() {
    for (Slot& s : table)
        if (s.entry && s.entry != goneMark()) Entry::destroy(s.entry);
    table.clear();
    live = gone = bytes = 0;
}

void CoverageCache::Key::seal() {
    // Two words at a time in two lanes, so that the multiplications overlap; mixed at the end.
    const std::size_t n = words.size();
    const std::int32_t* w = words.data();
    auto pair = [w](std::size_t i) {
        std::uint64_t v;
        std::memcpy(&v, w + i, sizeof v);
        return v;
    };
    std::uint64_t a = 0x9e3779b97f4a7c15ull ^ n, b = 0xc2b2ae3d27d4eb4full;
    std::size_t i = 0;
    for (; i + 4 <= n; i += 4) {
        a = (a ^ pair(i)) * 0xff51afd7ed558ccdull;
        b = (b ^ pair(i + 2)) * 0xc4ceb9fe1a85ec53ull;
        a ^= a >> 29;
        b ^= b >> 31;
    }
    for (; i < n; ++i) a = (a ^ std::uint32_t(w[i])) * 0x9fb21c651e98df25ull;
    std::uint64_t h = a ^ (b * 0xbf58476d1ce4e5b9ull);
    h ^= h >> 31;
    h *= 0x94d049bb133111ebull;
    h ^= h >> 32;
    hash = h;
}

CoverageCache& CoverageCache::shared() {
    static CoverageCache* cache = new CoverageCache(kLeastLimit);  // lives to the end: band threads use it
    return *cache;
}

CoverageCache::CoverageCache(std::size_t limitBytes) : shardLimit_(limitBytes / kShards) {}

std::shared_ptr<const CoverageMask> CoverageCache::find(const Key& key) {
    Shard& s = shardOf(key.hash);
    std::shared_lock<std::shared_mutex> hold(s.lock);
    Entry* e = s.lookup(key.hash, key);
    if (!e) return nullptr;
    // The clock moves on each put only: finding writes nothing shared by every thread.
    const std::uint64_t now = clock_.load(std::memory_order_relaxed);
    if (e->used.load(std::memory_order_relaxed) != now) e->used.store(now, std::memory_order_relaxed);
    return e->mask;
}

std::shared_ptr<const CoverageMask> CoverageCache::findOrClaim(const Key& key, bool* claimed) {
    *claimed = false;
    if (auto found = find(key)) return found;
    Shard& s = shardOf(key.hash);
    std::unique_lock<std::shared_mutex> hold(s.lock);
    if (Entry* e = s.lookup(key.hash, key)) {
        e->used.store(clock_.load(std::memory_order_relaxed), std::memory_order_relaxed);
        return e->mask;
    }
    if (std::any_of(s.making.begin(), s.making.end(), [&key](const Key* k) { return *k == key; })) return nullptr;
    s.making.push_back(&key);
    *claimed = true;
    return nullptr;
}

bool CoverageCache::unclaim(Shard& s, const Key& key) {
    auto it = std::find_if(s.making.begin(), s.making.end(), [&key](const Key* k) { return *k == key; });
    if (it == s.making.end()) return false;
    s.making.erase(it);
    return true;
}

void CoverageCache::letGo(const Key& key) {
    Shard& s = shardOf(key.hash);
    std::unique_lock<std::shared_mutex> hold(s.lock);
    unclaim(s, key);
}

void CoverageCache::put(const Key& key, std::shared_ptr<const CoverageMask> mask) {
    if (!mask) return letGo(key);
    const std::size_t bytes = mask->bytes() + key.words.size() * sizeof(std::int32_t) + kEntryOverhead;
    const std::size_t limit = shardLimit_.load();
    if (bytes > limit) return letGo(key);
    Shard& s = shardOf(key.hash);
    std::unique_lock<std::shared_mutex> hold(s.lock);
    unclaim(s, key);
    if (Entry* e = s.lookup(key.hash, key)) {
        s.bytes -= e->bytes;
        e->mask = std::move(mask);
        e->bytes = bytes;
    } else {
        e = Entry::make(key);
        e->mask = std::move(mask);
        e->bytes = bytes;
        s.insert(key.hash, e);
        e->used.store(clock_.fetch_add(1, std::memory_order_relaxed), std::memory_order_relaxed);
    }
    s.bytes += bytes;
    if (s.bytes > limit) trim(s, limit);
}

// Down to seven eighths of the limit, the least recently used first.
void CoverageCache::trim(Shard& s, std::size_t limit) {
    std::vector<std::pair<std::uint64_t, std::size_t>> byUse;  // (used, slot)
    byUse.reserve(s.live);
    for (std::size_t i = 0; i < s.table.size(); ++i)
        if (Entry* e = s.table[i].entry; e && e != goneMark()) byUse.emplace_back(e->used.load(std::memory_order_relaxed), i);
    std::sort(byUse.begin(), byUse.end());
    const std::size_t goal = limit - limit / 8;
    for (const auto& [used, slot] : byUse) {
        if (s.bytes <= goal) break;
        s.remove(slot);
    }
}

bool CoverageCache::askedBefore(const Key& key) {
    std::atomic<std::uint64_t>& slot = shardOf(key.hash).asked[key.hash % kAskedPerShard];
    std::uint64_t was = slot.load(std::memory_order_relaxed);
    if (was == key.hash) return slot.compare_exchange_strong(was, 0, std::memory_order_relaxed);
    slot.store(key.hash, std::memory_order_relaxed);
    return false;
}

// A note of a shape asked for in a redraw holds its hash's upper bits and the redraw's
// lower ones (never none).
namespace {
constexpr std::uint64_t kRedrawBits = 0xffff;
}

bool CoverageCache::askedInEarlierRedraw(const Key& key) {
    const std::uint64_t now = redraw_.load(std::memory_order_relaxed) % kRedrawBits + 1;
    const std::uint64_t mine = (key.hash & ~kRedrawBits) | now;
    std::atomic<std::uint64_t>& slot = shardOf(key.hash).asked[key.hash % kAskedPerShard];
    std::uint64_t was = slot.load(std::memory_order_relaxed);
    if (was == mine) return false;
    if ((was & ~kRedrawBits) == (key.hash & ~kRedrawBits) && was != 0)
        return slot.compare_exchange_strong(was, mine, std::memory_order_relaxed);
    slot.store(mine, std::memory_order_relaxed);
    return false;
}

void CoverageCache::fitPage(long devicePixels) {
    redraw_.fetch_add(1, std::memory_order_relaxed);
    if (devicePixels <= 0) return;
    std::size_t goal;
    {
        std::lock_guard<std::mutex> hold(fitLock_);
        const auto now = std::chrono::steady_clock::now();
        if (devicePixels < fitPixels_ && now - fitAt_ < kFitMemory) return;
        const bool same = devicePixels == fitPixels_;
        fitPixels_ = devicePixels;
        fitAt_ = now;
        if (same) return;
        const double want = double(devicePixels) * double(kBytesPerPagePixel);
        goal = std::size_t(std::clamp(want, double(kLeastLimit), double(kMostLimit)));
    }
    if (goal != limit()) setLimit(goal);
}

void CoverageCache::setLimit(std::size_t bytes) {
    shardLimit_ = bytes / kShards;
    for (Shard& s : shards_) {
        std::unique_lock<std::shared_mutex> hold(s.lock);
        if (s.bytes > shardLimit_) trim(s, shardLimit_);
    }
}

std::size_t CoverageCache::bytes() const {
    std::size_t n = 0;
    for (const Shard& s : shards_) {
        std::shared_lock<std::shared_mutex> hold(s.lock);
        n += s.bytes;
    }
    return n;
}

void CoverageCache::clear() {
    for (Shard& s : shards_) {
        std::unique_lock<std::shared_mutex> hold(s.lock);
        s.drop();
        for (std::size_t i = 0; i < kAskedPerShard; ++i) s.asked[i].store(0, std::memory_order_relaxed);
    }
}

}  // namespace kit
