#include "platform/graphics/CoverageCache.h"

#include <algorithm>
#include <mutex>

namespace kit {

namespace {
constexpr std::size_t kDefaultLimit = std::size_t(64) << 20;
constexpr std::size_t kEntryOverhead = 128;
}  // namespace

void CoverageCache::Key::seal() {
    // FNV-1a over the words, mixed at the end.
    std::uint64_t h = 1469598103934665603ull;
    for (std::int32_t w : words) {
        h ^= std::uint32_t(w);
        h *= 1099511628211ull;
    }
    h ^= h >> 29;
    h *= 0xbf58476d1ce4e5b9ull;
    h ^= h >> 32;
    hash = h;
}

CoverageCache& CoverageCache::shared() {
    static CoverageCache* cache = new CoverageCache(kDefaultLimit);  // lives to the end: band threads use it
    return *cache;
}

CoverageCache::CoverageCache(std::size_t limitBytes) : shardLimit_(limitBytes / kShards) {}

std::shared_ptr<const CoverageMask> CoverageCache::find(const Key& key) {
    Shard& s = shardOf(key.hash);
    std::shared_lock<std::shared_mutex> hold(s.lock);
    auto it = s.entries.find(key.hash);
    if (it == s.entries.end() || !(it->second->key == key)) return nullptr;
    // The clock moves on each put only: finding writes nothing shared by every thread.
    const std::uint64_t now = clock_.load(std::memory_order_relaxed);
    if (it->second->used.load(std::memory_order_relaxed) != now) it->second->used.store(now, std::memory_order_relaxed);
    return it->second->mask;
}

void CoverageCache::put(const Key& key, std::shared_ptr<const CoverageMask> mask) {
    if (!mask) return;
    const std::size_t bytes = mask->bytes() + key.words.size() * sizeof(std::int32_t) + kEntryOverhead;
    const std::size_t limit = shardLimit_.load();
    if (bytes > limit) return;
    Shard& s = shardOf(key.hash);
    std::unique_lock<std::shared_mutex> hold(s.lock);
    auto e = std::make_unique<Entry>();
    e->key = key;
    e->mask = std::move(mask);
    e->bytes = bytes;
    e->used.store(clock_.fetch_add(1, std::memory_order_relaxed), std::memory_order_relaxed);
    auto [it, fresh] = s.entries.try_emplace(key.hash);
    if (!fresh) s.bytes -= it->second->bytes;
    it->second = std::move(e);
    s.bytes += bytes;
    if (s.bytes > limit) trim(s, limit);
}

// Down to seven eighths of the limit, the least recently used first.
void CoverageCache::trim(Shard& s, std::size_t limit) {
    std::vector<std::pair<std::uint64_t, std::uint64_t>> byUse;  // (used, hash)
    byUse.reserve(s.entries.size());
    for (const auto& [hash, e] : s.entries) byUse.emplace_back(e->used.load(std::memory_order_relaxed), hash);
    std::sort(byUse.begin(), byUse.end());
    const std::size_t goal = limit - limit / 8;
    for (const auto& [used, hash] : byUse) {
        if (s.bytes <= goal) break;
        auto it = s.entries.find(hash);
        s.bytes -= it->second->bytes;
        s.entries.erase(it);
    }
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
        s.entries.clear();
        s.bytes = 0;
    }
}

}  // namespace kit
