// Coverage masks kept for drawing the same shapes again. A shape is keyed by its device
// geometry measured from a whole device pixel, so the same shape moved by whole pixels
// (the copies of a graphic, the bands of one page) shares one mask. Bounded in bytes; the
// least recently used masks go first. Safe to use from several threads at once: finding
// takes no lock, and what is let go is freed once no thread finding can hold it.
#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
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

    // While one lives on a thread, the masks found on it (findHeld, findOrClaim) stay as
    // they are, in whatever cache. Nests; short-lived: nothing let go is freed meanwhile.
    class Reading {
    public:
        Reading();
        ~Reading();
        Reading(const Reading&) = delete;
        Reading& operator=(const Reading&) = delete;
    };

    // Where a shape found lies in memory, to be asked for ahead of finding it again: a
    // redraw of the same rows finds its shapes in the same order. Addresses only, never
    // read: a shape let go since leaves them pointing at nothing.
    struct Trace {
        std::uintptr_t slot = 0, entry = 0, mask = 0;
        std::size_t entryBytes = 0;
    };
    // Asks memory for what the trace points at; reads nothing.
    static void askAhead(const Trace& trace);

    static CoverageCache& shared();
    explicit CoverageCache(std::size_t limitBytes);
    ~CoverageCache();
    CoverageCache(const CoverageCache&) = delete;
    CoverageCache& operator=(const CoverageCache&) = delete;

    std::shared_ptr<const CoverageMask> find(const Key& key);
    // The kept mask of the shape, or nothing, good while a Reading lives on this thread.
    const CoverageMask* findHeld(const Key& key, Trace* trace = nullptr);
    void put(const Key& key, std::shared_ptr<const CoverageMask> mask);
    // The kept mask of the shape (as findHeld), or nothing. Nothing with *claimed YES makes
    // the shape this caller's to make: it puts the mask (or lets go of the shape, when it
    // makes none), and other threads asking meanwhile are answered nothing with *claimed
    // NO, to draw what they need themselves rather than wait.
    const CoverageMask* findOrClaim(const Key& key, bool* claimed, Trace* trace = nullptr);
    void letGo(const Key& key);
    // Whether the shape was asked for since it was last kept or forgotten, noting that it
    // is now: masks are kept from their second use on, so that shapes drawn once do not
    // push out those drawn on every redraw. A few shapes may be noted over one another
    // and wait a use longer.
    bool askedBefore(const Key& key);
    // Whether the shape was asked for in an earlier redraw of a page, noting that it is
    // asked for in this one: shapes cheap to make again are kept from their use in a
    // second redraw on, so that a first redraw packs none of them, however often it draws
    // them. Of the threads asking in one redraw, one is answered YES.
    bool askedInEarlierRedraw(const Key& key);
    void setLimit(std::size_t bytes);
    std::size_t limit() const { return shardLimit_.load() * kShards; }
    // Told as each redraw of a page begins, of its device pixels (the page at its zoom):
    // the limit follows the largest page drawn lately, within bounds, giving room for the
    // masks of the pages shown; and the redraws are counted.
    void fitPage(long devicePixels);
    std::size_t bytes() const;
    void clear();

    static constexpr std::size_t kBytesPerPagePixel = 64;
    static constexpr std::size_t kLeastLimit = std::size_t(64) << 20, kMostLimit = std::size_t(512) << 20;

private:
    static constexpr int kShards = 64;
    // One allocation: the entry, then its key's words. Only its clock changes once it is
    // in a table: a mask put again for its key comes in a new entry.
    struct Entry {
        std::shared_ptr<const CoverageMask> mask;
        std::size_t bytes = 0;
        mutable std::atomic<std::uint64_t> used{0};  // the clock when last put or found
        std::size_t count = 0;  // words of the key
        std::int32_t* words() { return reinterpret_cast<std::int32_t*>(this + 1); }
        const std::int32_t* words() const { return reinterpret_cast<const std::int32_t*>(this + 1); }
        bool holds(const Key& key) const;
        static Entry* make(const Key& key);
        static void destroy(Entry* e);
    };
    static Entry* goneMark() { return reinterpret_cast<Entry*>(std::uintptr_t(1)); }
    // Open addressing: each slot holds an entry's hash and the entry, or nothing, or a mark
    // of an entry let go. Read without the lock: a slot's hash only hints at its entry.
    struct Slot {
        std::atomic<std::uint64_t> hash{0};
        std::atomic<Entry*> entry{nullptr};
    };
    // A power of two of slots. A table grown out of is left as it was, for finders still in it.
    struct Table {
        std::size_t size = 0;
        Slot* cells() { return reinterpret_cast<Slot*>(this + 1); }
        static Table* make(std::size_t size);
        static void destroy(Table* t);
    };
    static constexpr std::size_t kAskedPerShard = 4096;
    struct Shard {
        // Read without the lock by whatever finds: on a line apart from the lock and the
        // counts, which every change of the shard writes.
        alignas(64) std::atomic<Table*> table{nullptr};  // or none
        // Hashes of shapes asked for once, by their low bits: noted and read without the lock.
        std::unique_ptr<std::atomic<std::uint64_t>[]> asked{new std::atomic<std::uint64_t>[kAskedPerShard]()};
        CoverageCache* cache = nullptr;
        alignas(64) mutable std::mutex lock;  // held by whatever changes the shard
        std::vector<const Key*> making;  // shapes claimed by a thread making their masks
        std::size_t live = 0, gone = 0;
        std::size_t bytes = 0;
        Entry* lookup(std::uint64_t hash, const Key& key) const;  // in a Reading or under the lock
        // The slot holding the key and its entry, or nothing; in a Reading or under the lock.
        Slot* probe(std::uint64_t hash, const Key& key, Entry** found) const;
        void insert(std::uint64_t hash, Entry* e);  // the key is not there yet
        void remove(Slot& slot);
        void drop();
    };
    Shard& shardOf(std::uint64_t hash) { return shards_[(hash >> 40) % kShards]; }
    // The entry found, its clock moved on, and where it lies; in a Reading.
    Entry* findEntry(const Key& key, Trace* trace);
    void trim(Shard& s, std::size_t limit);
    static bool unclaim(Shard& s, const Key& key);  // under the shard's lock
    // What a table no longer holds waits until no Reading begun before can hold it.
    void retire(Entry* e);
    void retire(Table* t);
    void freeRetired();

    Shard shards_[kShards];
    // Read by every put or shape asked for, and seldom changed.
    std::atomic<std::size_t> shardLimit_;
    std::atomic<std::uint64_t> redraw_{0};  // redraws of pages begun
    std::atomic<std::size_t> retiredCount_{0};
    // Moved on by every put: on a line of its own.
    alignas(64) std::atomic<std::uint64_t> clock_{0};
    alignas(64) std::mutex retiredLock_;
    std::vector<std::pair<std::uint64_t, Entry*>> retiredEntries_;  // with the era they were let go in
    std::vector<std::pair<std::uint64_t, Table*>> retiredTables_;
    std::mutex fitLock_;
    long fitPixels_ = 0;  // the largest page drawn lately
    std::chrono::steady_clock::time_point fitAt_;
};

}  // namespace kit
