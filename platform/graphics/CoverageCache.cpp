/*
 * Keeps drawn masks in sixty-four shards, each an open-addressed hash table bounded in bytes,
 * which are searched without a lock and changed under the shard's lock. A finder opens a Reading,
 * which notes the current era for its thread, and then probes the table its key's hash leads to. A
 * maker claims a missing shape, then puts its mask or lets go of it; a put that overfills the
 * shard trims the least recently used entries. Whatever leaves a table is first unlinked, then
 * retired under an era number, and freed when no reading that old remains. Two small note tables
 * tell callers whether a shape has been asked for before.
 */
#include "platform/graphics/CoverageCache.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <new>

namespace kit {

namespace {
constexpr std::size_t kEntryOverhead = 128;
constexpr int kMaskLinesAhead = 3;  // of a mask found: its numbers and first rows
constexpr std::size_t kEntryBytesAhead = 1024;  // of an entry asked for ahead: it and its key's words
// A page drawn smaller than the largest one lately sizes the cache once that one has not
// been drawn for this long.
constexpr auto kFitMemory = std::chrono::seconds(5);
}  // namespace

// Readings: each thread reading has a slot of its own holding the era it began in (none
// when not reading). What is let go in an era is freed once every slot reading holds a
// later one. Threads past the slots count together, and hold back all freeing meanwhile.
namespace {
constexpr int kReaderSlots = 512;
// One slot to a cache line, so that threads noting their eras do not slow one another.
struct alignas(64) ReaderSlot {
    std::atomic<std::uint64_t> era{0};
    std::atomic<bool> taken{false};
};
ReaderSlot* readerSlots() {
    static ReaderSlot* all = new ReaderSlot[kReaderSlots];  // lives to the end: threads use them
    return all;
}
std::atomic<int> readerSlotsUsed{0};  // the slots ever taken are the first ones
std::atomic<int> readersPast{0};
// Starts at 1 because an era of 0 in a slot means that its thread is not reading.
std::atomic<std::uint64_t> currentEra{1};

struct ThreadReading {
    int slot = -1;  // -2: none free
    int depth = 0;
    ~ThreadReading() {
        if (slot >= 0) readerSlots()[slot].taken.store(false, std::memory_order_release);
    }
    // Takes the first free slot, which keeps the slots in use near the front and the scan in
    // freeRetired short. A thread finding none gets -2 and does not look again, so its readings
    // are counted in readersPast from then on.
    void take() {
        ReaderSlot* all = readerSlots();
        for (int i = 0; i < kReaderSlots; ++i) {
            bool free = false;
            if (!all[i].taken.load(std::memory_order_relaxed) &&
                all[i].taken.compare_exchange_strong(free, true, std::memory_order_acquire)) {
                slot = i;
                int used = readerSlotsUsed.load(std::memory_order_relaxed);
                // Raises the count to at least i + 1 and never lowers it: a failed exchange
                // reloads used, and the loop ends if another thread has already gone further.
                while (used < i + 1 && !readerSlotsUsed.compare_exchange_weak(used, i + 1)) {
                }
                return;
            }
        }
        slot = -2;
    }
};
// Reached directly, the library being loaded with the program: no look-up on each reading.
#if defined(__GNUC__)
__attribute__((tls_model("initial-exec")))
#endif
thread_local ThreadReading threadReading;
}  // namespace

CoverageCache::Reading::Reading() {
    // Inner readings keep the outermost one's era, since masks found early in it must last until
    // it ends.
    if (threadReading.depth++) return;
    if (threadReading.slot == -1) threadReading.take();
    if (threadReading.slot >= 0)
        readerSlots()[threadReading.slot].era.store(currentEra.load(std::memory_order_acquire), std::memory_order_release);
    else
        readersPast.fetch_add(1, std::memory_order_relaxed);
    // The era noted before any table is read: one letting go either sees it, or is seen.
    std::atomic_thread_fence(std::memory_order_seq_cst);
}

CoverageCache::Reading::~Reading() {
    if (--threadReading.depth) return;
    if (threadReading.slot >= 0)
        readerSlots()[threadReading.slot].era.store(0, std::memory_order_release);
    else
        readersPast.fetch_sub(1, std::memory_order_release);
}

// The entry must already be out of its table. It is filed under the era before the step: let go in
// era 7, it moves the era to 8, so a reading holding 7 may still have it while one that began at 8
// cannot. Called with a shard's lock held, so nothing holding retiredLock_ may take a shard's
// lock.
void CoverageCache::retire(Entry* e) {
    std::lock_guard<std::mutex> hold(retiredLock_);
    retiredEntries_.emplace_back(currentEra.fetch_add(1, std::memory_order_seq_cst), e);
    retiredCount_.fetch_add(1, std::memory_order_relaxed);
}

void CoverageCache::retire(Table* t) {
    std::lock_guard<std::mutex> hold(retiredLock_);
    retiredTables_.emplace_back(currentEra.fetch_add(1, std::memory_order_seq_cst), t);
    retiredCount_.fetch_add(1, std::memory_order_relaxed);
}

void CoverageCache::freeRetired() {
    // Lets the common case, nothing waiting, pass without the lock; an item missed here is freed
    // by a later call.
    if (!retiredCount_.load(std::memory_order_relaxed)) return;
    std::vector<Entry*> entries;
    {
        std::lock_guard<std::mutex> hold(retiredLock_);
        std::atomic_thread_fence(std::memory_order_seq_cst);
        // Readings without a slot leave no era to compare with, so nothing can be freed while one
        // is open.
        if (readersPast.load(std::memory_order_acquire)) return;
        // Freed: what was let go before the earliest era a reading holds.
        std::uint64_t earliest = UINT64_MAX;
        const ReaderSlot* readers = readerSlots();
        for (int i = 0, n = readerSlotsUsed.load(std::memory_order_acquire); i < n; ++i)
            if (const std::uint64_t e = readers[i].era.load(std::memory_order_acquire)) earliest = std::min(earliest, e);
        auto gone = [earliest](const auto& r) { return r.first < earliest; };
        for (const auto& r : retiredEntries_)
            if (gone(r)) entries.push_back(r.second);
        retiredEntries_.erase(std::remove_if(retiredEntries_.begin(), retiredEntries_.end(), gone), retiredEntries_.end());
        // Only the table's own block is freed: its entries have moved to the table that replaced
        // it or been retired on their own.
        for (const auto& r : retiredTables_)
            if (gone(r)) Table::destroy(r.second);
        retiredTables_.erase(std::remove_if(retiredTables_.begin(), retiredTables_.end(), gone), retiredTables_.end());
        retiredCount_.store(retiredEntries_.size() + retiredTables_.size(), std::memory_order_relaxed);
    }
    for (Entry* e : entries) Entry::destroy(e);  // their masks freed outside the lock
}

bool CoverageCache::Entry::holds(const Key& key) const {
    if (count != key.words.size()) return false;
    // The rest of the key's words and the mask's first lines asked for at once: each is
    // far in memory in a warm redraw, and the compare would wait on them one by one.
    const char* w = reinterpret_cast<const char*>(words());
    const std::size_t bytes = count * sizeof(std::int32_t);
    // Starts at 64 because the compare touches the first line itself, and runs one line past the
    // length because the words need not begin on a line. Forty words, 160 bytes, ask for offsets
    // 64, 128 and 192.
    for (std::size_t at = 64; at < bytes + 64; at += 64) __builtin_prefetch(w + at);
    if (const char* m = reinterpret_cast<const char*>(mask.get()))
        for (int line = 0; line < kMaskLinesAhead; ++line) __builtin_prefetch(m + 64 * line);
    return std::memcmp(w, key.words.data(), bytes) == 0;
}

// The words are copied in right behind the entry. The mask, size and clock are left for the caller
// to set before the entry is placed in a table, where finders may read it at once.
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

// The size must be a power of two, since probes wrap round with size - 1 as a mask.
CoverageCache::Table* CoverageCache::Table::make(std::size_t size) {
    static_assert(sizeof(Table) % alignof(Slot) == 0);
    void* p = ::operator new(sizeof(Table) + size * sizeof(Slot));
    auto* t = new (p) Table;
    t->size = size;
    for (std::size_t i = 0; i < size; ++i) new (t->cells() + i) Slot;
    return t;
}

void CoverageCache::Table::destroy(Table* t) {
    t->~Table();
    ::operator delete(static_cast<void*>(t));
}

CoverageCache::Slot* CoverageCache::Shard::probe(std::uint64_t hash, const Key& key, Entry** found) const {
    *found = nullptr;
    Table* t = table.load(std::memory_order_acquire);
    if (!t) return nullptr;
    const std::size_t mask = t->size - 1;
    Slot* cells = t->cells();
    // Linear probing from the hash's low bits. An empty slot ends the search, while a gone mark is
    // stepped over because the key may lie beyond it. The loop can only end because insert keeps
    // some slots empty.
    for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
        Entry* e = cells[i].entry.load(std::memory_order_acquire);
        if (!e) return nullptr;
        // Without the lock, the slot may be refilled between the two loads, so a matching hash is
        // not enough and the whole key is compared. A mismatch caused that way is just a miss.
        if (e != goneMark() && cells[i].hash.load(std::memory_order_relaxed) == hash && e->holds(key)) {
            *found = e;
            return &cells[i];
        }
    }
}

CoverageCache::Entry* CoverageCache::Shard::lookup(std::uint64_t hash, const Key& key) const {
    Entry* e;
    probe(hash, key, &e);
    return e;
}

void CoverageCache::Shard::insert(std::uint64_t hash, Entry* e) {
    Table* t = table.load(std::memory_order_relaxed);
    // Marks count as used, for they lengthen probes as entries do. With 16 slots an eleventh fits
    // (110 against 112) and a twelfth rebuilds. With 11 live the new table has 64 slots; with 11
    // marks and nothing live it has 16 again.
    if (!t || (live + gone + 1) * 10 > t->size * 7) {
        // Grown (or cleared of marks) to twice what is live, in a new table.
        std::size_t n = 16;
        while (n < (live + 1) * 2 * 10 / 7) n *= 2;
        Table* grown = Table::make(n);
        if (t) {
            const std::size_t m = n - 1;
            // The new table is not yet visible to finders, so relaxed stores do; the release store
            // that publishes it makes them seen.
            for (std::size_t i = 0; i < t->size; ++i) {
                Entry* old = t->cells()[i].entry.load(std::memory_order_relaxed);
                if (!old || old == goneMark()) continue;
                const std::uint64_t h = t->cells()[i].hash.load(std::memory_order_relaxed);
                std::size_t j = h & m;
                while (grown->cells()[j].entry.load(std::memory_order_relaxed)) j = (j + 1) & m;
                grown->cells()[j].hash.store(h, std::memory_order_relaxed);
                grown->cells()[j].entry.store(old, std::memory_order_relaxed);
            }
        }
        table.store(grown, std::memory_order_release);
        gone = 0;
        if (t) cache->retire(t);
        t = grown;
    }
    const std::size_t mask = t->size - 1;
    Slot* cells = t->cells();
    std::size_t i = hash & mask;
    for (;; i = (i + 1) & mask) {
        Entry* at = cells[i].entry.load(std::memory_order_relaxed);
        if (!at || at == goneMark()) break;
    }
    // Reusing a marked slot turns a mark back into a live entry, so the sum of live and gone must
    // not count it twice.
    if (cells[i].entry.load(std::memory_order_relaxed) == goneMark()) --gone;
    // The hash goes in before the entry's release store, so a finder that sees the entry also sees
    // a hash at least as new.
    cells[i].hash.store(hash, std::memory_order_relaxed);
    cells[i].entry.store(e, std::memory_order_release);
    ++live;
}

void CoverageCache::Shard::remove(Slot& slot) {
    Entry* e = slot.entry.load(std::memory_order_relaxed);
    bytes -= e->bytes;
    // A mark and not an empty slot: emptying it would cut off keys that were placed further along
    // the same probe.
    slot.entry.store(goneMark(), std::memory_order_release);
    cache->retire(e);
    --live;
    ++gone;
}

// Unlinks the table first, then retires its entries and the table itself. Claims in making are
// left alone, so a thread still making a mask keeps its claim.
void CoverageCache::Shard::drop() {
    Table* t = table.load(std::memory_order_relaxed);
    if (!t) return;
    table.store(nullptr, std::memory_order_release);
    for (std::size_t i = 0; i < t->size; ++i)
        if (Entry* e = t->cells()[i].entry.load(std::memory_order_relaxed); e && e != goneMark()) cache->retire(e);
    cache->retire(t);
    live = gone = bytes = 0;
}

// To be called once the words are final, as finding goes by the hash. The length is mixed into the
// start. Seven words make one round of four, two to each lane, and the last three go singly into
// the first lane.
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

CoverageCache::CoverageCache(std::size_t limitBytes) : shardLimit_(limitBytes / kShards) {
    // Shards retire what they let go through their cache.
    for (Shard& s : shards_) s.cache = this;
}

// No thread reads a cache as it ends.
CoverageCache::~CoverageCache() {
    for (Shard& s : shards_) s.drop();
    for (const auto& r : retiredEntries_) Entry::destroy(r.second);
    for (const auto& r : retiredTables_) Table::destroy(r.second);
}

CoverageCache::Entry* CoverageCache::findEntry(const Key& key, Trace* trace) {
    Entry* e;
    const Slot* slot = shardOf(key.hash).probe(key.hash, key, &e);
    if (!e) return nullptr;
    if (trace) {
        trace->slot = reinterpret_cast<std::uintptr_t>(slot);
        trace->entry = reinterpret_cast<std::uintptr_t>(e);
        trace->mask = reinterpret_cast<std::uintptr_t>(e->mask.get());
        trace->entryBytes = sizeof(Entry) + e->count * sizeof(std::int32_t);
    }
    // The clock moves on each put only: finding writes nothing shared by every thread.
    const std::uint64_t now = clock_.load(std::memory_order_relaxed);
    // Written only when it differs, so repeated finds of one mask do not pass its cache line
    // between threads. Entries found between the same two puts share a value and are not ordered
    // among themselves.
    if (e->used.load(std::memory_order_relaxed) != now) e->used.store(now, std::memory_order_relaxed);
    return e;
}

// The addresses may be stale, which is harmless as a prefetch does not fault. An entry of 0 means
// that nothing was found to trace.
void CoverageCache::askAhead(const Trace& trace) {
    if (!trace.entry) return;
    __builtin_prefetch(reinterpret_cast<const void*>(trace.slot));
    const char* e = reinterpret_cast<const char*>(trace.entry);
    for (std::size_t at = 0; at < trace.entryBytes && at < kEntryBytesAhead; at += 64) __builtin_prefetch(e + at);
    const char* m = reinterpret_cast<const char*>(trace.mask);
    for (int line = 0; line < kMaskLinesAhead; ++line) __builtin_prefetch(m + 64 * line);
}

const CoverageMask* CoverageCache::findHeld(const Key& key, Trace* trace) {
    Entry* e = findEntry(key, trace);
    return e ? e->mask.get() : nullptr;
}

std::shared_ptr<const CoverageMask> CoverageCache::find(const Key& key) {
    // Needed only until the shared pointer is copied; after that the caller's copy keeps the mask
    // alive, even if its entry is freed.
    Reading reading;
    Entry* e = findEntry(key, nullptr);
    return e ? e->mask : nullptr;
}

const CoverageMask* CoverageCache::findOrClaim(const Key& key, bool* claimed, Trace* trace) {
    *claimed = false;
    if (const CoverageMask* found = findHeld(key, trace)) return found;
    Shard& s = shardOf(key.hash);
    std::lock_guard<std::mutex> hold(s.lock);
    // Looked up again under the lock, since another thread may have put the mask after the first
    // look. A put drops the claim and adds the entry under this same lock.
    if (Entry* e = s.lookup(key.hash, key)) {
        e->used.store(clock_.load(std::memory_order_relaxed), std::memory_order_relaxed);
        return e->mask.get();
    }
    if (std::any_of(s.making.begin(), s.making.end(), [&key](const Key* k) { return *k == key; })) return nullptr;
    // The caller's own key is pointed to, not copied, so it must stay alive and unchanged until
    // put or letGo ends the claim.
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
    std::lock_guard<std::mutex> hold(s.lock);
    unclaim(s, key);
}

// Each way out ends a claim on the key, also when the mask is null or too large for a shard;
// otherwise later askers would keep being told that someone is making it. A put without a claim
// works too.
void CoverageCache::put(const Key& key, std::shared_ptr<const CoverageMask> mask) {
    if (!mask) return letGo(key);
    // A mask of 1000 bytes with a key of 10 words counts as 1000 + 40 + 128 = 1168.
    const std::size_t bytes = mask->bytes() + key.words.size() * sizeof(std::int32_t) + kEntryOverhead;
    const std::size_t limit = shardLimit_.load();
    if (bytes > limit) return letGo(key);
    Shard& s = shardOf(key.hash);
    {
        std::lock_guard<std::mutex> hold(s.lock);
        unclaim(s, key);
        Entry* e = Entry::make(key);
        e->mask = std::move(mask);
        e->bytes = bytes;
        // The entry gets the clock's value before the step: put at 5, it moves the clock to 6, and
        // a find after that marks it 6.
        e->used.store(clock_.fetch_add(1, std::memory_order_relaxed), std::memory_order_relaxed);
        Entry* old;
        if (Slot* was = s.probe(key.hash, key, &old)) {
            s.bytes -= old->bytes;
            // Swapped in place: the slot's hash is already right and the live count does not
            // change.
            was->entry.store(e, std::memory_order_release);
            retire(old);
        } else {
            s.insert(key.hash, e);
        }
        s.bytes += bytes;
        if (s.bytes > limit) trim(s, limit);
    }
    // After the shard's lock is released, so that freeing masks does not hold up others changing
    // the shard.
    freeRetired();
}

// Down to seven eighths of the limit, the least recently used first.
void CoverageCache::trim(Shard& s, std::size_t limit) {
    Table* t = s.table.load(std::memory_order_relaxed);
    if (!t) return;
    // The clocks are copied out before sorting because finders may move them meanwhile, which
    // would upset the order. The slot pointers stay good, as the lock keeps the table in place and
    // remove only marks slots.
    std::vector<std::pair<std::uint64_t, Slot*>> byUse;
    byUse.reserve(s.live);
    for (std::size_t i = 0; i < t->size; ++i)
        if (Entry* e = t->cells()[i].entry.load(std::memory_order_relaxed); e && e != goneMark())
            byUse.emplace_back(e->used.load(std::memory_order_relaxed), &t->cells()[i]);
    std::sort(byUse.begin(), byUse.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    // Going below the limit leaves room for further puts before the next sort. A shard limit of
    // 1048576 bytes is trimmed to 917504.
    const std::size_t goal = limit - limit / 8;
    for (const auto& [used, slot] : byUse) {
        if (s.bytes <= goal) break;
        s.remove(*slot);
    }
}

bool CoverageCache::askedBefore(const Key& key) {
    std::atomic<std::uint64_t>& slot = shardOf(key.hash).asked[key.hash % kAskedPerShard];
    std::uint64_t was = slot.load(std::memory_order_relaxed);
    // The exchange clears the note, so of several threads asking at once one gets YES, and the
    // next ask starts over: NO, YES, NO, YES.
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
    // Runs from 1 to 65535 and then round to 1 again, so a note made in a redraw is never 0, the
    // value of an empty slot.
    const std::uint64_t now = redraw_.load(std::memory_order_relaxed) % kRedrawBits + 1;
    const std::uint64_t mine = (key.hash & ~kRedrawBits) | now;
    std::atomic<std::uint64_t>& slot = shardOf(key.hash).asked[key.hash % kAskedPerShard];
    std::uint64_t was = slot.load(std::memory_order_relaxed);
    if (was == mine) return false;
    // The same shape noted in another redraw. The exchange lets one thread move the note to this
    // redraw and answer YES; later asks in it match mine and get NO.
    if ((was & ~kRedrawBits) == (key.hash & ~kRedrawBits) && was != 0)
        return slot.compare_exchange_strong(was, mine, std::memory_order_relaxed);
    slot.store(mine, std::memory_order_relaxed);
    return false;
}

// A larger page takes effect at once, an equal one only renews the time, and a smaller one waits
// until five seconds have passed since the largest was drawn. The redraw is counted even when the
// size is 0 or less.
void CoverageCache::fitPage(long devicePixels) {
    redraw_.fetch_add(1, std::memory_order_relaxed);
    freeRetired();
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
        // 2000000 pixels want 128000000 bytes, which is within bounds; 1048576 pixels or fewer get
        // the least limit, and 8388608 or more the greatest.
        const double want = double(devicePixels) * double(kBytesPerPagePixel);
        goal = std::size_t(std::clamp(want, double(kLeastLimit), double(kMostLimit)));
    }
    if (goal != limit()) setLimit(goal);
}

void CoverageCache::setLimit(std::size_t bytes) {
    // Set before the shards are trimmed, so that puts starting from now on use it. A put that had
    // already read the old limit can leave its shard above the new one until a later put trims it.
    shardLimit_ = bytes / kShards;
    for (Shard& s : shards_) {
        std::lock_guard<std::mutex> hold(s.lock);
        if (s.bytes > shardLimit_) trim(s, shardLimit_);
    }
    freeRetired();
}

// Shards are locked one after another, so the sum is not of a single moment while others put.
// Retired masks not yet freed are left out.
std::size_t CoverageCache::bytes() const {
    std::size_t n = 0;
    for (const Shard& s : shards_) {
        std::lock_guard<std::mutex> hold(s.lock);
        n += s.bytes;
    }
    return n;
}

// Forgets the notes of shapes asked for as well, so each shape must earn its place again. Masks
// handed out by find live on with their holders.
void CoverageCache::clear() {
    for (Shard& s : shards_) {
        std::lock_guard<std::mutex> hold(s.lock);
        s.drop();
        for (std::size_t i = 0; i < kAskedPerShard; ++i) s.asked[i].store(0, std::memory_order_relaxed);
    }
    freeRetired();
}

}  // namespace kit
