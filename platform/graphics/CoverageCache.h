// Coverage masks kept for drawing the same shapes again. A shape is keyed by its device
// geometry measured from a whole device pixel, so the same shape moved by whole pixels
// (the copies of a graphic, the bands of one page) shares one mask. Bounded in bytes; the
// least recently used masks go first. Safe to use from several threads at once: finding
// takes a shared lock only.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <shared_mutex>
#include <vector>

#include "platform/graphics/Coverage.h"

namespace kit {

class CoverageCache {
public:
    struct Key {
        std::vector<std::int32_t> words;
        std::uint64_t hash = 0;
        void seal();  // computes the hash of the words
        bool operator==(const Key& o) const { return hash == o.hash && words == o.words; }
    };

    static CoverageCache& shared();
    explicit CoverageCache(std::size_t limitBytes);

    std::shared_ptr<const CoverageMask> find(const Key& key);
    void put(const Key& key, std::shared_ptr<const CoverageMask> mask);
    void setLimit(std::size_t bytes);
    std::size_t bytes() const;
    void clear();

private:
    static constexpr int kShards = 64;
    struct Entry {
        Key key;
        std::shared_ptr<const CoverageMask> mask;
        std::size_t bytes = 0;
        mutable std::atomic<std::uint64_t> used{0};  // the clock when last put or found
    };
    static Entry* goneMark() { return reinterpret_cast<Entry*>(std::uintptr_t(1)); }
    // Open addressing: each slot holds an entry's hash and the entry, or nothing, or a mark
    // of an entry let go.
    struct Slot {
        std::uint64_t hash = 0;
        Entry* entry = nullptr;
    };
    struct Shard {
        mutable std::shared_mutex lock;
        std::vector<Slot> table;  // a power of two of them, or none
        std::size_t live = 0, gone = 0;
        std::size_t bytes = 0;
        ~Shard();
        Entry* lookup(std::uint64_t hash, const Key& key) const;
        void insert(std::uint64_t hash, Entry* e);  // the key is not there yet
        void remove(std::size_t slot);
        void drop();
    };
    Shard& shardOf(std::uint64_t hash) { return shards_[(hash >> 40) % kShards]; }
    void trim(Shard& s, std::size_t limit);

    Shard shards_[kShards];
    std::atomic<std::size_t> shardLimit_;
    std::atomic<std::uint64_t> clock_{0};
};

}  // namespace kit
