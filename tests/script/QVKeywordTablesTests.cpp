// Tests of the keyword tables, the built-in constants and the character
// classes: their sizes, the order the binary search relies on, and lookups.

#include "ScriptTestSupport.h"

#include "QVKeywordTables.h"

#include "QVUtil.h"

#include <float.h>
#include <string.h>

#include <algorithm>
#include <set>
#include <string>

namespace {

// These tests check the generated lookup data directly through its arrays and then through the
// lookup functions that search them. A table is a row of QVKeywordEntry values picked by table
// number, and its length sits at the same index in QVKeywordTableCounts. The sorting test guards
// what the lookups depend on, so when it fails, failures in the lookup tests are likely to follow
// from it. The id tests tie the words to the node factories, which are called with the same ids.
// The tests only read the shared tables, so they can run in any order.
size_t CountOfType(uint32_t table, uint32_t type)
{
    size_t count = 0;
    for (uint16_t index = 0; index < QVKeywordTableCounts[table]; index++) {
        if (QVKeywordTables[table][index].type == type) count++;
    }
    return count;
}

TEST(QVKeywordTables, SizesOfTheStatementAndFactorTables)
{
    // The 147 entries include 7 that are not of the statement type; StatementIdsCoverTheFactory
    // requires those to carry id 0.
    EXPECT_EQ(QVKeywordTableCounts[kQVKeywordTableStatement], 147);
    EXPECT_EQ(CountOfType(kQVKeywordTableStatement, kQVStatementTypeStatement), 140u);
    // The factor table: 73 chunk words, 321 function words, 737 property
    // words, 43 plurals and the 51 other words.
    EXPECT_EQ(CountOfType(kQVKeywordTableFactor, kQVFactorTypeChunk), 73u);
    EXPECT_EQ(CountOfType(kQVKeywordTableFactor, kQVFactorTypeFunction), 321u);
    EXPECT_EQ(CountOfType(kQVKeywordTableFactor, kQVFactorTypeProperty), 737u);
    EXPECT_EQ(CountOfType(kQVKeywordTableFactor, kQVFactorTypePlural), 43u);
    // The four counted types make 73 + 321 + 737 + 43 = 1174, and the 51 remaining words bring the
    // total to 1225. A word moved from one type to another keeps this total but fails the counts
    // above.
    EXPECT_EQ(QVKeywordTableCounts[kQVKeywordTableFactor], 1225);
    EXPECT_EQ(QVBuiltinConstantCount, 48);
}

TEST(QVKeywordTables, SizesOfTheStatementOptionTables)
{
    // The position in this list is the table number, so the order must follow the table constants.
    // If kQVKeywordTableCount grows and no value is added here, the missing sizes become 0 and any
    // new table with entries fails.
    const uint16_t expected[kQVKeywordTableCount] = {
        6,
        7,
        25,
        147,
        14,
        13,
        7,
        30,
        1225,
        7,
        6,
        9,
        13,
        2,
        11,
        6,
        11,
        2,
        13,
        15,
        7,
        8,
        15,
        22,
        15,
        2,
        10,
        50,
        5,
        32,
        48,
        14,
        45,
        9,
    };
    for (uint32_t table = 0; table < kQVKeywordTableCount; table++)
        EXPECT_EQ(QVKeywordTableCounts[table], expected[table]) << "table " << table;
}

// The binary search needs every table in ascending caseless order, with no
// name twice.
TEST(QVKeywordTables, EveryTableIsSortedCaselesslyWithoutDuplicates)
{
    for (uint32_t table = 0; table < kQVKeywordTableCount; table++) {
        const QVKeywordEntry* entries = QVKeywordTables[table];
        // Starts at 1 because each entry is compared with the one before it. Checking neighbours
        // is enough, since order carries over from pair to pair.
        for (uint16_t index = 1; index < QVKeywordTableCounts[table]; index++) {
            const char* previous = entries[index - 1].name;
            const char* name = entries[index].name;
            // The extra 1 takes in the terminator of the shorter name, so a name that begins
            // another sorts first. For "len" and "length" the length is 4, and the zero byte is
            // compared with "g". Without it the two would compare equal.
            size_t length = std::min(strlen(previous), strlen(name)) + 1;
            // Strictly less than: two names that differ only in case compare as 0 and fail here
            // too.
            EXPECT_LT(QVUtilCharsCompareCaseless(previous, name, length), 0)
                << "table " << table << ": " << previous << " before " << name;
        }
    }
    for (uint16_t index = 1; index < QVBuiltinConstantCount; index++) {
        const char* previous = QVBuiltinConstants[index - 1].name;
        const char* name = QVBuiltinConstants[index].name;
        size_t length = std::min(strlen(previous), strlen(name)) + 1;
        EXPECT_LT(QVUtilCharsCompareCaseless(previous, name, length), 0)
            << previous << " before " << name;
    }
}

// Every entry is found by its own name, in any case, and a name that only
// begins like an entry is not.
TEST(QVKeywordTables, LookupFindsEveryEntryInAnyCase)
{
    for (uint32_t table = 0; table < kQVKeywordTableCount; table++) {
        for (uint16_t index = 0; index < QVKeywordTableCounts[table]; index++) {
            // A reference, not a copy, because the checks below compare addresses: the lookup has
            // to return this very entry, not just one with an equal name.
            const QVKeywordEntry& entry = QVKeywordTables[table][index];
            std::string name = entry.name;
            EXPECT_EQ(QVKeywordTableLookup(table, name.data(), name.size()), &entry)
                << "table " << table << ": " << name;
            std::string upper = name;
            // The cast to unsigned char is needed because toupper is undefined for negative values
            // other than EOF, and the table has an entry with the byte 0xAD, which is negative
            // where char is signed.
            for (char& c : upper)
                c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
            EXPECT_EQ(QVKeywordTableLookup(table, upper.data(), upper.size()), &entry)
                << "table " << table << ": " << upper;
            // The longer name may be a word in its own right, such as a plural, so a hit is
            // allowed, but only on an entry spelled exactly that way. A lookup that matched on the
            // shorter name would return the wrong entry.
            std::string longer = name + "s";
            const QVKeywordEntry* found = QVKeywordTableLookup(table, longer.data(), longer.size());
            if (found != nullptr) {
                EXPECT_STREQ(found->name, longer.c_str()) << "table " << table;
            }
        }
    }
}

TEST(QVKeywordTables, SynonymsShareTheirId)
{
    struct {
        const char* a;
        const char* b;
    } synonyms[] = {
        { "avg", "arithmeticmean" },
        { "len", "length" },
        { "lower", "tolower" },
        { "itemdel", "itemdelimiter" },
        { "cd", "card" },
        { "<>", "\xAD" },
        { "hilite", "highlighted" },
        { "bg", "bkgnd" },
    };
    for (const auto& pair : synonyms) {
        const QVKeywordEntry* a
            = QVKeywordTableLookup(kQVKeywordTableFactor, pair.a, strlen(pair.a));
        const QVKeywordEntry* b
            = QVKeywordTableLookup(kQVKeywordTableFactor, pair.b, strlen(pair.b));
        ASSERT_NE(a, nullptr) << pair.a;
        ASSERT_NE(b, nullptr) << pair.b;
        // The two spellings are separate entries, so the pointers differ; type and id together are
        // what must agree.
        EXPECT_EQ(a->type, b->type) << pair.a;
        EXPECT_EQ(a->id, b->id) << pair.a;
    }
}

// Every statement id from 1 to 135 has a word, except those that a word
// never makes.
TEST(QVKeywordTables, StatementIdsCoverTheFactory)
{
    // A set, because several words may share an id; count() then gives 0 or 1 however many
    // synonyms there are.
    std::set<uint32_t> ids;
    for (uint16_t index = 0; index < QVKeywordTableCounts[kQVKeywordTableStatement]; index++) {
        const QVKeywordEntry& entry = QVKeywordTables[kQVKeywordTableStatement][index];
        if (entry.type == kQVStatementTypeStatement)
            ids.insert(entry.id);
        else
            EXPECT_EQ(entry.id, 0u) << entry.name;
    }
    for (uint32_t id = 1; id <= 135; id++) {
        // The node tests pass these same four ids to QVStatementCreate and expect a plain
        // QVStatement back.
        bool wordless = id == 35 || id == 90 || id == 102 || id == 122;
        EXPECT_EQ(ids.count(id), wordless ? 0u : 1u) << "statement id " << id;
    }
}

TEST(QVKeywordTables, FunctionIdsRunFrom1To280)
{
    std::set<uint32_t> ids;
    for (uint16_t index = 0; index < QVKeywordTableCounts[kQVKeywordTableFactor]; index++) {
        const QVKeywordEntry& entry = QVKeywordTables[kQVKeywordTableFactor][index];
        if (entry.type == kQVFactorTypeFunction) ids.insert(entry.id);
    }
    EXPECT_EQ(*ids.begin(), 1u);
    EXPECT_EQ(*ids.rbegin(), 280u);
    for (uint32_t id : { 106u, 182u, 191u, 257u })
        EXPECT_EQ(ids.count(id), 0u) << id;
    // 280 ids less the 4 gaps above leave 276, so the size proves that there is no other gap. The
    // 321 function words share these ids, which makes 45 of them further spellings.
    EXPECT_EQ(ids.size(), 276u);
}

TEST(QVKeywordTables, LookupOfTextThatIsNoEntry)
{
    EXPECT_EQ(QVKeywordTableLookup(kQVKeywordTableStatement, "", 0), nullptr);
    EXPECT_EQ(QVKeywordTableLookup(kQVKeywordTableStatement, "zzz", 3), nullptr);
    EXPECT_EQ(QVKeywordTableLookup(kQVKeywordTableStatement, "\x01", 1), nullptr);
    // The table number here is one past the last table, so the lookup has to refuse it before it
    // indexes the arrays.
    EXPECT_EQ(QVKeywordTableLookup(kQVKeywordTableCount, "put", 3), nullptr);
    // A prefix of an entry is not that entry.
    EXPECT_EQ(QVKeywordTableLookup(kQVKeywordTableOption, "not", 3), nullptr);
}

TEST(QVKeywordTables, BuiltinConstants)
{
    // The length is given separately because strlen would be wrong for "null", whose text is one
    // zero byte. DBL_MAX in the number field marks a constant that has only text.
    struct {
        const char* name;
        const char* string;
        uint32_t length;
        double number;
    } cases[] = {
        { "pi", "3.14159265358979323846", 22, 3.14159265358979323846 },
        { "comma", ",", 1, DBL_MAX },
        { "null", "\0", 1, DBL_MAX },
        { "empty", "", 0, DBL_MAX },
        { "EOF", "\x04", 1, DBL_MAX },
        { "crlf", "\r\n", 2, DBL_MAX },
        { "return", "\n", 1, DBL_MAX },
        { "scrollbarfactor", "65535", 5, 65535 },
        { "zero", "0", 1, 0 },
    };
    for (const auto& test : cases) {
        const QVBuiltinConstant* constant = QVBuiltinConstantLookup(test.name, strlen(test.name));
        ASSERT_NE(constant, nullptr) << test.name;
        EXPECT_EQ(constant->length, test.length) << test.name;
        // For "empty" the length is 0, so memcmp compares nothing and the length check above
        // carries the case.
        EXPECT_EQ(memcmp(constant->string, test.string, test.length), 0) << test.name;
        EXPECT_EQ(constant->number, test.number) << test.name;
        // Numberness depends on DBL_MAX and not on the value being nonzero: "zero" holds 0 and
        // still counts as a number.
        EXPECT_EQ(QVBuiltinConstantIsNumber(*constant), test.number != DBL_MAX) << test.name;
    }
    EXPECT_EQ(QVBuiltinConstantLookup("pies", 4), nullptr);
}

TEST(QVKeywordTables, CharacterClassesOfNotableCodePoints)
{
    // These are Unicode code points, not bytes of the native encoding. That is why 0xAD has no
    // class here although the factor table has a one-byte entry of that value, while 0x2260 is an
    // operator.
    struct {
        QVCodepoint codepoint;
        uint32_t cls;
    } cases[] = {
        { 0, kQVTokenTypeEndOfScript },
        { '\n', kQVTokenTypeLineEnd },
        { '\r', kQVTokenTypeLineEnd },
        { '\t', kQVTokenTypeSpace },
        { 0xA0, kQVTokenTypeSpace },
        { '#', kQVTokenTypeComment },
        { '|', kQVTokenTypeOperator },
        { '~', kQVTokenTypeOperator },
        { '-', kQVTokenTypeMinus },
        { '.', kQVTokenTypeNumber },
        { '7', kQVTokenTypeNumber },
        { ';', kQVTokenTypeSemicolon },
        { 1, kQVTokenTypeWord },
        { 31, kQVTokenTypeWord },
        { '\'', kQVTokenTypeWord },
        { '`', kQVTokenTypeWord },
        { 127, kQVTokenTypeWord },
        { '\\', kQVTokenTypeContinuation },
        { 0xA8, kQVTokenTypeContinuation },
        { 0xAC, kQVTokenTypeContinuation },
        { '"', kQVTokenTypeQuote },
        { '?', kQVTokenTypeQuestion },
        { 0x80, kQVTokenTypeNone },
        { 0xAD, kQVTokenTypeNone },
        { 0xB2, kQVTokenTypeNone },
        { 0xD7, kQVTokenTypeNone },
        { 0xFF, kQVTokenTypeWord },
        { 0xC0, kQVTokenTypeWord },
        { 0xD0, kQVTokenTypeNone },
        { 0x0131, kQVTokenTypeWord },
        { 0x2260, kQVTokenTypeOperator },
        { 0x2264, kQVTokenTypeOperator },
        { 0x2265, kQVTokenTypeOperator },
        { 0x20AC, kQVTokenTypeWord },
        { 0xFB02, kQVTokenTypeWord },
        { 0x0430, kQVTokenTypeNone },
        { 0x1F600, kQVTokenTypeNone },
    };
    for (const auto& test : cases)
        EXPECT_EQ(QVCharClassify(test.codepoint), test.cls) << std::hex << test.codepoint;
}

} // namespace
