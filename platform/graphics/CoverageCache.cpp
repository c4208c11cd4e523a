#include "platform/graphics/CoverageCache.h"

#include <cstring>

namespace kit {

namespace {
constexpr std::size_t kDefaultLimit = std::size_t(64) << 20;
constexpr std::size_t kEntryOverhead = 96;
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
    Shard& s = shards_[key.hash % kShards];
    std::lock_guard<std::mutex> hold(s.lock);
    auto it = s.index.find(key.hash);
    if (it == s.index.end() || !(it->second->key == key)) return nullptr;
    s.lru.splice(s.lru.begin(), s.lru, it->second);
    return it->second->mask;
}

void CoverageCache::put(const Key& key, std::shared_ptr<const CoverageMask> mask) {
    if (!mask) return;
    const std::size_t bytes = mask->bytes() + key.words.size() * sizeof(std::int32_t) + kEntryOverhead;
    Shard& s = shards_[key.hash % kShards];
    std::lock_guard<std::mutex> hold(s.lock);
    if (bytes > shardLimit_) return;
    auto it = s.index.find(key.hash);
    if (it != s.index.end()) {
        s.bytes -= it->second->bytes;
        s.lru.erase(it->second);
        s.index.erase(it);
    }
    s.lru.push_front(Entry{key, std::move(mask), bytes});
    s.index[key.hash] = s.lru.begin();
    s.bytes += bytes;
    trim(s);
}

void CoverageCache::trim(Shard& s) {
    while (s.bytes > shardLimit_ && !s.lru.empty()) {
        Entry& last = s.lru.back();
        s.bytes -= last.bytes;
        s.index.erase(last.key.hash);
        s.lru.pop_back();
    }
}

void CoverageCache::setLimit(std::size_t bytes) {
    shardLimit_ = bytes / kShards;
    for (Shard& s : shards_) {
        std::lock_guard<std::mutex> hold(s.lock);
        trim(s);
    }
}

std::size_t CoverageCache::bytes() const {
    std::size_t n = 0;
    for (const Shard& s : shards_) {
        std::lock_guard<std::mutex> hold(const_cast<Shard&>(s).lock);
        n += s.bytes;
    }
    return n;
}

void CoverageCache::clear() {
    for (Shard& s : shards_) {
        std::lock_guard<std::mutex> hold(s.lock);
        s.lru.clear();
        s.index.clear();
        s.bytes = 0;
    }
}

}  // namespace kit
