// The cache table: hashing, replacement, zero values, the entry limit, the
// byte budget, the full table and clearing.

#include <QVGCacheTable.h>
#include <QVMemory.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

namespace {

// A key block the table may take over.
void* Key(const std::string& text)
{
    void* block = nullptr;
    EXPECT_TRUE(QVMemoryAllocateCopy(text.data(), text.size(), &block));
    return block;
}

void Set(QVGCacheTable* table, const std::string& key, float value)
{
    QVGCacheTableSetValue(table, Key(key), uint32_t(key.size()), &value, sizeof value);
}

// The stored float, or NaN when absent.
float Get(QVGCacheTable* table, const std::string& key)
{
    void* value = QVGCacheTableGetValue(table, key.data(), uint32_t(key.size()));
    if (value == nullptr) return std::nanf("");
    float result;
    std::memcpy(&result, value, sizeof result);
    return result;
}

struct TableDeleter {
    void operator()(QVGCacheTable* table) const { QVGCacheTableDestroy(table); }
};
using Table = std::unique_ptr<QVGCacheTable, TableDeleter>;

Table Make(uint32_t capacity, uint32_t maximum_count, uint32_t budget)
{
    QVGCacheTable* table = nullptr;
    EXPECT_TRUE(QVGCacheTableCreate(capacity, maximum_count, budget, table));
    return Table(table);
}

TEST(CacheTable, HashIsFnv1a)
{
    struct Case {
        const char* key;
        uint32_t hash;
    };
    const Case cases[] = {
        { "", 0x811C9DC5u },
        { "a", 0xE40C292Cu },
        { "foobar", 0xBF9CF968u },
    };
    for (const Case& c : cases)
        EXPECT_EQ(QVGCacheTableHash(c.key, uint32_t(std::strlen(c.key))), c.hash) << c.key;
}

TEST(CacheTable, CreationNeedsItsOwnSizeBelowTheBudget)
{
    struct Case {
        uint32_t capacity;
        uint32_t budget;
        bool created;
    };
    const Case cases[] = {
        { 10, 24 + 16 * 10, false },
        { 10, 24 + 16 * 10 + 1, true },
        { 0, 1000, false },
        { kQVGTextCacheCapacity, kQVGTextCacheByteBudget, true },
    };
    for (const Case& c : cases) {
        QVGCacheTable* table = nullptr;
        EXPECT_EQ(QVGCacheTableCreate(c.capacity, 100, c.budget, table), c.created) << c.capacity;
        if (c.created) {
            EXPECT_EQ(QVGCacheTableGetBytesUsed(table), 24 + 16 * c.capacity);
            EXPECT_EQ(QVGCacheTableGetCount(table), 0u);
        }
        QVGCacheTableDestroy(table);
    }
}

TEST(CacheTable, StoresReplacesAndCountsKeyBytes)
{
    Table table = Make(64, 32, 100000);
    uint32_t own = QVGCacheTableGetBytesUsed(table.get());
    Set(table.get(), "alpha", 1.5f);
    Set(table.get(), "beta", 2.5f);
    EXPECT_EQ(Get(table.get(), "alpha"), 1.5f);
    EXPECT_EQ(Get(table.get(), "beta"), 2.5f);
    EXPECT_TRUE(std::isnan(Get(table.get(), "gamma")));
    EXPECT_EQ(QVGCacheTableGetBytesUsed(table.get()), own + 5 + 4);

    // The same key again: one entry, the new value, the second block freed
    // (AddressSanitizer sees a leak or a double free otherwise).
    Set(table.get(), "alpha", 7.0f);
    EXPECT_EQ(QVGCacheTableGetCount(table.get()), 2u);
    EXPECT_EQ(Get(table.get(), "alpha"), 7.0f);
    EXPECT_EQ(QVGCacheTableGetBytesUsed(table.get()), own + 5 + 4);
}

TEST(CacheTable, ValuesAreZeroPaddedAndAllZeroReadsAsAbsent)
{
    Table table = Make(16, 8, 100000);
    uint32_t zero = 0;
    QVGCacheTableSetValue(table.get(), Key("zero"), 4, &zero, sizeof zero);
    EXPECT_EQ(QVGCacheTableGetCount(table.get()), 1u);
    EXPECT_EQ(QVGCacheTableGetValue(table.get(), "zero", 4), nullptr);

    // A short value overwrites a longer one: the bytes past it become 0.
    uint32_t wide = 0xFFFFFFFFu;
    QVGCacheTableSetValue(table.get(), Key("short"), 5, &wide, sizeof wide);
    uint8_t one = 0x7F;
    QVGCacheTableSetValue(table.get(), Key("short"), 5, &one, 1);
    auto bytes = static_cast<const uint8_t*>(QVGCacheTableGetValue(table.get(), "short", 5));
    ASSERT_NE(bytes, nullptr);
    EXPECT_EQ(bytes[0], 0x7F);
    EXPECT_EQ(bytes[1] | bytes[2] | bytes[3], 0);
}

TEST(CacheTable, CollidingKeysProbeLinearly)
{
    // Four slots and three keys: some keys share a home slot, and each is
    // found past it.
    Table table = Make(4, 4, 100000);
    Set(table.get(), "k1", 1);
    Set(table.get(), "k2", 2);
    Set(table.get(), "k3", 3);
    EXPECT_EQ(Get(table.get(), "k1"), 1);
    EXPECT_EQ(Get(table.get(), "k2"), 2);
    EXPECT_EQ(Get(table.get(), "k3"), 3);
    uint32_t occupied = 0;
    for (uint32_t i = 0; i < 4; i++) occupied += QVGCacheTableIsSlotOccupied(table.get(), i);
    EXPECT_EQ(occupied, 3u);
}

TEST(CacheTable, AFullTableFindsNothingAndOverwritesTheHomeSlot)
{
    Table table = Make(3, 10, 100000);
    Set(table.get(), "a1", 1);
    Set(table.get(), "a2", 2);
    Set(table.get(), "a3", 3);
    uint32_t bytes = QVGCacheTableGetBytesUsed(table.get());
    EXPECT_TRUE(std::isnan(Get(table.get(), "a1")));
    Set(table.get(), "a4", 4);
    EXPECT_EQ(QVGCacheTableGetCount(table.get()), 3u);
    EXPECT_EQ(QVGCacheTableGetBytesUsed(table.get()), bytes);
}

TEST(CacheTable, TheEntryLimitRemovesOneRandomEntryFirst)
{
    for (unsigned seed : { 1u, 2u, 3u, 4u, 5u, 6u }) {
        std::srand(seed);
        Table table = Make(16, 2, 100000);
        Set(table.get(), "one", 1);
        Set(table.get(), "two", 2);
        Set(table.get(), "three", 3);
        EXPECT_EQ(QVGCacheTableGetCount(table.get()), 2u);
        EXPECT_EQ(Get(table.get(), "three"), 3);
        bool one = !std::isnan(Get(table.get(), "one"));
        bool two = !std::isnan(Get(table.get(), "two"));
        EXPECT_NE(one, two) << "seed " << seed;
    }
}

TEST(CacheTable, TheBudgetRemovesEntriesUntilBelowIt)
{
    // A budget 100 bytes above the table's own size, keys of 60 bytes: each
    // insertion first removes what keeps the bytes used at or over the
    // budget, so at most two keys are held, and after the insertion the
    // bytes used may be over the budget by one key.
    const uint32_t own = 24 + 16 * 32;
    Table table = Make(32, 100, own + 100);
    for (int i = 0; i < 10; i++) {
        Set(table.get(), std::string(59, 'a' + char(i)) + "!", float(i + 1));
        uint32_t used = QVGCacheTableGetBytesUsed(table.get());
        EXPECT_EQ(used, own + 60 * QVGCacheTableGetCount(table.get()));
        EXPECT_LE(QVGCacheTableGetCount(table.get()), 2u);
        EXPECT_LT(used - 60, own + 100) << i;
        EXPECT_EQ(Get(table.get(), std::string(59, 'a' + char(i)) + "!"), float(i + 1));
    }
}

TEST(CacheTable, ClearEmptiesAndTheTableIsUsableAgain)
{
    Table table = Make(16, 8, 100000);
    uint32_t own = QVGCacheTableGetBytesUsed(table.get());
    Set(table.get(), "one", 1);
    Set(table.get(), "two", 2);
    QVGCacheTableClear(table.get());
    EXPECT_EQ(QVGCacheTableGetCount(table.get()), 0u);
    EXPECT_EQ(QVGCacheTableGetBytesUsed(table.get()), own);
    EXPECT_TRUE(std::isnan(Get(table.get(), "one")));
    Set(table.get(), "three", 3);
    EXPECT_EQ(QVGCacheTableGetCount(table.get()), 1u);
    EXPECT_EQ(Get(table.get(), "three"), 3);
}

TEST(CacheTable, NullTableIsIgnored)
{
    float value = 1;
    void* key = Key("kept");
    QVGCacheTableSetValue(nullptr, key, 4, &value, sizeof value);
    QVMemoryDeallocate(key);  // still the caller's
    EXPECT_EQ(QVGCacheTableGetValue(nullptr, "kept", 4), nullptr);
    QVGCacheTableClear(nullptr);
    QVGCacheTableDestroy(nullptr);
}

}  // namespace
