// Tests of the global property table and of property table lookups: every
// row's words are property words with its id, every built accessor has the
// shape its type demands, and the lookup rules for the array, effective and
// level forms.

#include "ScriptTestSupport.h"

#include "QVExecContext.h"
#include "QVGlobalProperties.h"
#include "QVKeywordTables.h"
#include "QVScriptErrorList.h"

#include "QVPropertyTypes.h"

#include "QVValue.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// A row's words are alternative spellings of one property joined by '/', so each spelling is
// looked up by itself in the keyword table and has to lead to the id stored in the row's entry.
TEST(QVGlobalPropertyTable, EveryRowIsNamedByItsPropertyWords)
{
    QVGlobalPropertyRows rows = QVGlobalPropertyGetRows();
    // A floor instead of an exact count lets rows be added without touching the test, while an
    // empty table stops here and can't pass by giving the loop nothing to check.
    ASSERT_GT(rows.count, 250u);
    for (uint32_t index = 0; index < rows.count; index++) {
        const QVGlobalPropertyRow& row = rows.rows[index];
        std::string words = row.words;
        SCOPED_TRACE(words);
        size_t start = 0;
        // For "a/b" the first pass has start 0 and end 1 and checks "a"; the second starts at 2,
        // finds no further slash and checks "b" before leaving. A single word takes one pass.
        for (;;) {
            size_t end = words.find('/', start);
            std::string word = words.substr(start, end == std::string::npos ? end : end - start);
            const QVKeywordEntry* entry = QVKeywordTableLookup(
                kQVKeywordTableFactor, word.data(), static_cast<uint32_t>(word.size()));
            // This has to be an ASSERT, because the next two checks read through the entry.
            ASSERT_NE(entry, nullptr) << word;
            EXPECT_EQ(entry->type, kQVFactorTypeProperty) << word;
            EXPECT_EQ(entry->id, row.entry.id) << word;
            if (end == std::string::npos) break;
            start = end + 1;
        }
        // A global row's word reads as a global property.
        EXPECT_NE(QVGlobalPropertyFormOf(row.entry.id), QVGlobalPropertyForm::NotGlobal);
        EXPECT_EQ(row.entry.chunkLevel, kQVPropertyLevelObject);
        // The rule runs one way only: a read-only row must have no setter, but a writable row
        // without one is accepted, since its accessors may still be pending.
        if (row.access == QVGlobalPropertyAccess::ReadOnly) {
            EXPECT_FALSE(row.entry.setter);
        }
        // Enum and set rows need their descriptor even while pending, custom rows need it once
        // they are built, and for the other types it has to stay null.
        switch (row.entry.type) {
        case kQVPropertyTypeEnum:
        case kQVPropertyTypeSet:
            EXPECT_NE(row.entry.typeDescriptor, nullptr);
            break;
        case kQVPropertyTypeCustom:
            // A custom row's type comes with its accessors.
            EXPECT_TRUE(row.entry.typeDescriptor != nullptr || QVGlobalPropertyIsPending(row));
            break;
        default:
            EXPECT_EQ(row.entry.typeDescriptor, nullptr);
            break;
        }
    }
}

// Reading every built row goes through the dispatcher, which stops the
// process when a row's getter has a shape its type does not call for;
// setting it back to what it read checks the setter the same way.
TEST(QVGlobalPropertyTable, BuiltRowsRoundTripThroughTheDispatchers)
{
    // The rows read the engine's defaults, as after start-up.
    ASSERT_TRUE(QVGlobalsInitializeDefaults());
    QVGlobalPropertyRows rows = QVGlobalPropertyGetRows();
    uint32_t built = 0;
    SecurityRestrictionsSaved security;
    for (uint32_t index = 0; index < rows.count; index++) {
        const QVGlobalPropertyRow& row = rows.rows[index];
        if (QVGlobalPropertyIsPending(row)) continue;
        SCOPED_TRACE(row.words);
        // Setting secureMode back restricts the rows after it for real.
        security.Lift();
        // Counted before the refusal check below, so a built row whose read is refused still
        // counts towards the minimum at the end.
        built++;
        // A new context for each row keeps the error status of a refused row from reaching the
        // next one.
        QVExecContext context;
        QVExecValue value = QVExecValueMakeNone();
        std::string first_word = row.words;
        // Rows are recognised by their first spelling. Without a slash, find gives npos and substr
        // keeps the whole text.
        first_word = first_word.substr(0, first_word.find('/'));
        // An array row is read even when its word is on the refused list, because the word alone
        // doesn't tell the two forms apart: one id can have both an array row and a plain row.
        if (row.entry.arrayForm != QVPropertyArrayForm::Yes && GlobalRowReadRefused(first_word).refused) {
            EXPECT_FALSE(QVExecGetProperty(context, row.entry, QVPropertyTarget(), value));
            continue;
        }
        ASSERT_TRUE(QVExecGetProperty(context, row.entry, QVPropertyTarget(), value));
        // A read-only row has no setter to check.
        if (row.access == QVGlobalPropertyAccess::ReadOnly || GlobalRowNeedsScreenToSet(first_word)) {
            // Rows that stop after the read give back what the getter produced, since they don't
            // get as far as the conversion.
            QVExecValueRelease(value);
            continue;
        }
        QVExecValue incoming = QVExecValueMakeNone();
        // The value goes back in as a value reference whatever type the getter gave, so the set
        // path meets every row in the same general form.
        ASSERT_TRUE(context.ConvertExecValue(value, kQVExecValueTypeValue, incoming));
        std::string words = row.words;
        bool refused = GlobalRowRefusedHere(words.substr(0, words.find('/'))).refused;
        // Outcome and context status have to agree: Failed goes with the error status, Done with
        // the normal one.
        EXPECT_EQ(QVExecSetProperty(context, row.entry, QVPropertyTarget(), incoming),
            refused ? QVPropertySetOutcome::Failed : QVPropertySetOutcome::Done);
        EXPECT_EQ(context.GetStatus(), refused ? kQVExecStatusError : kQVExecStatusNormal);
    }
    // Without this minimum the test would pass even if every row were skipped as pending.
    EXPECT_GE(built, 13u);
}

// The array flag is strict and the effective flag is lenient. Id 13 has no array row, so asking
// for one finds nothing, but asking for its effective form gives the plain row, whose effective
// field is 0. Id 622 has both rows, told apart by that field.
TEST(QVGlobalPropertyTable, LookupTellsArrayAndEffectiveRowsApart)
{
    // The first three fields are the question and the last three the answer. Where found is false,
    // the two row fields aren't compared.
    struct Case {
        uint32_t id;
        bool effective;
        bool array_form;
        bool found;
        QVPropertyArrayForm array_row;
        uint32_t effective_row;
    };
    constexpr uint32_t kClipboardData = 123;
    constexpr uint32_t kLibraryMapping = 745;
    constexpr uint32_t kStackLimit = 622;
    constexpr uint32_t kItemDelimiter = 13;
    const Case cases[] = {
        { kClipboardData, false, true, true, QVPropertyArrayForm::Yes, 0 },
        { kClipboardData, false, false, true, QVPropertyArrayForm::No, 0 },
        { kLibraryMapping, false, true, true, QVPropertyArrayForm::Yes, 0 },
        { kLibraryMapping, false, false, false, QVPropertyArrayForm::No, 0 },
        { kStackLimit, false, false, true, QVPropertyArrayForm::No, 0 },
        { kStackLimit, true, false, true, QVPropertyArrayForm::No, 1 },
        // A row without an effective form answers either way.
        { kItemDelimiter, true, false, true, QVPropertyArrayForm::No, 0 },
        { kItemDelimiter, false, true, false, QVPropertyArrayForm::No, 0 },
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(std::to_string(test.id) + (test.effective ? " effective" : "")
            + (test.array_form ? " array" : ""));
        const QVGlobalPropertyRow* row
            = QVGlobalPropertyFindRow(test.id, test.effective, test.array_form);
        // Comparing two booleans makes an unexpected row fail just as a missing one does.
        ASSERT_EQ(row != nullptr, test.found);
        if (row == nullptr) continue;
        EXPECT_EQ(row->entry.arrayForm, test.array_row);
        EXPECT_EQ(row->entry.effective, test.effective_row);
    }
    // The cases don't cover access, so the effective row is fetched once more to show that it can
    // only be read.
    const QVGlobalPropertyRow* effective = QVGlobalPropertyFindRow(kStackLimit, true, false);
    ASSERT_NE(effective, nullptr);
    EXPECT_EQ(effective->access, QVGlobalPropertyAccess::ReadOnly);
}

// A missing row gives 456 on reading and 448 on setting, and setting a read-only row gives the
// same 448. A pending row gives 1000 both ways, with its name as a fourth item.
TEST(QVGlobalPropertyTable, ErrorsForRowsThatCannotBeReadOrSet)
{
    struct Case {
        uint32_t id;
        bool set;
        const char* errors;
    };
    const Case cases[] = {
        // "the keslibrarymapping" without a key has no row.
        { 745, false, "456,3,4" },
        { 745, true, "448,3,4" },
        // "securitycategories" is read-only.
        { 621, true, "448,3,4" },
        // "bufferhiddenimages": a row whose accessors are not built yet.
        { 132, false, "1000,3,4,bufferhiddenimages" },
        { 132, true, "1000,3,4,bufferhiddenimages" },
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(std::to_string(test.id) + (test.set ? " set" : " get"));
        // The error list is shared by all cases, so it is emptied for the comparison to see this
        // case's errors alone.
        QVExecutionErrors().Clear();
        QVExecContext context;
        // This position supplies the "3,4" in each expected text.
        context.SetPosition(3, 4);
        QVExecValue value = QVExecValueMakeNone();
        bool done = false;
        if (test.set) {
            // The constant is retained first because the release at the end of the case gives a
            // reference back.
            value.valueRef = QVValueRetain(kQVTrue);
            value.type = kQVExecValueTypeValue;
            done = QVGlobalPropertySet(context, test.id, false, nullptr, value)
                == QVPropertySetOutcome::Done;
        } else {
            done = QVGlobalPropertyGet(context, test.id, false, nullptr, value);
        }
        EXPECT_FALSE(done);
        EXPECT_EQ(context.GetStatus(), kQVExecStatusError);
        EXPECT_EQ(ExecutionErrorText(), test.errors);
        QVExecValueRelease(value);
    }
    QVExecutionErrors().Clear();
}

// Has the getter shape for a uint32_t property. The find test doesn't call it; there it only marks
// an entry as having an accessor.
void GetOne(QVExecContext&, const QVPropertyTarget&, uint32_t& r_value)
{
    r_value = 1;
}

// A match needs the id, the effective flag, the array flag and the level together. The child's
// entries are tried before the parent's.
TEST(QVPropertyTableFind, SearchesTheTableThenItsParentsAtTheLevelAsked)
{
    using Effective = QVPropertyEffectiveForm;
    using Array = QVPropertyArrayForm;
    // Id 20 appears twice, and the second field tells its plain entry (0) from its effective one
    // (1).
    const QVPropertyEntry parent_entries[] = {
        { 10, 0, kQVPropertyTypeUInt32, nullptr, GetOne, nullptr, Effective::No, Array::No,
            kQVPropertyLevelObject },
        { 20, 0, kQVPropertyTypeUInt32, nullptr, GetOne, nullptr, Effective::Yes, Array::No,
            kQVPropertyLevelObject },
        { 20, 1, kQVPropertyTypeUInt32, nullptr, GetOne, nullptr, Effective::Yes, Array::No,
            kQVPropertyLevelObject },
    };
    // The 3 is the number of entries and has to change along with the array.
    const QVPropertyTable parent = { nullptr, 3, parent_entries };
    const QVPropertyEntry child_entries[] = {
        { 30, 0, kQVPropertyTypeUInt32, nullptr, GetOne, nullptr, Effective::No, Array::No,
            kQVPropertyLevelParagraph },
        { 30, 0, kQVPropertyTypeUInt32, nullptr, GetOne, nullptr, Effective::No, Array::No,
            kQVPropertyLevelTextRun },
        // Hides the parent's entry: found first, without accessors.
        { 10, 0, kQVPropertyTypeUInt32, nullptr, nullptr, nullptr, Effective::No, Array::No,
            kQVPropertyLevelObject },
    };
    const QVPropertyTable child = { &parent, 3, child_entries };

    // Id 10 is in both tables, and the child's entry wins although its getter is null: the search
    // doesn't pass over entries without accessors.
    EXPECT_EQ(QVPropertyTableFind(&child, 10, false, false, kQVPropertyLevelObject),
        &child_entries[2]);
    EXPECT_EQ(QVPropertyTableFind(&child, 20, false, false, kQVPropertyLevelObject),
        &parent_entries[1]);
    EXPECT_EQ(QVPropertyTableFind(&child, 20, true, false, kQVPropertyLevelObject),
        &parent_entries[2]);
    // The paragraph entry for id 30 comes first in the table, so the search has to go past it to
    // reach the text run entry.
    EXPECT_EQ(QVPropertyTableFind(&child, 30, false, false, kQVPropertyLevelTextRun),
        &child_entries[1]);
    EXPECT_EQ(QVPropertyTableFind(&child, 30, false, false, kQVPropertyLevelParagraph),
        &child_entries[0]);
    // Id 30 has no object entry in either table, and the answer is null, not an entry of another
    // level.
    EXPECT_EQ(QVPropertyTableFind(&child, 30, false, false, kQVPropertyLevelObject), nullptr);
    EXPECT_EQ(QVPropertyTableFind(&child, 10, false, true, kQVPropertyLevelObject), nullptr);
    // The link runs from child to parent only, so the parent doesn't see the child's id 30.
    EXPECT_EQ(QVPropertyTableFind(&parent, 30, false, false, kQVPropertyLevelTextRun), nullptr);
}

} // namespace
