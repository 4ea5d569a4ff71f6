// Every foundation operation that allocates fails cleanly when an allocation
// fails: it answers false, leaves the out-of-memory error pending and leaks
// nothing. Each case runs with each of its allocations failing in turn.

#include "QVAllocationFailureCheck.h"

#include "QVArray.h"
#include "QVData.h"
#include "QVError.h"
#include "QVFilter.h"
#include "QVName.h"
#include "QVNumber.h"
#include "QVProperList.h"
#include "QVString.h"
#include "QVStringEncoding.h"
#include "QVStringSplit.h"
#include "QVValue.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

// One operation under test: a label, which becomes part of the test's name, and a callable that
// does the work, releases what it made and returns whether it succeeded. The fixture fills the
// shared constants, then the check calls the callable once to show that it works and again with
// allocation 1, 2, 3 and so on failing, until a run meets no failure. So a callable must be
// repeatable and must keep nothing between runs.
struct Case {
    const char* name;
    std::function<bool()> operation;
};

// Releases what an operation made when it succeeded, so that a successful run
// leaks nothing either.
// (The value is passed by address so that it is read after the call made it.)
template<typename T> bool Made(bool ok, T* value)
{
    // After a failed call the caller's variable may never have been written, so it is read only on
    // success.
    if (ok)
        QVValueRelease(*value);
    return ok;
}

// Constants are made before the operations run, so that no case spends its
// failing allocation on making one.
QVStringRef Constant(const char* text)
{
    return QVSTR(text);
}

// The operations in kCases read these when they are called, not when the table is built, so it is
// enough that SetUp fills them before a case runs. No case releases them.
QVStringRef s_value;
QVStringRef s_template;
QVStringRef s_items;
QVStringRef s_comma;
QVNameRef s_key;

// The size counts UTF-16 units, not characters: the last escape needs a surrogate pair, so 28
// characters make 29 units.
const std::u16string kUnicodeText = u"Gr\u00FC\u00DFe, \u03A9mega \U0001F600 and more text";

bool UnicodeString(QVStringRef* r_string)
{
    return QVStringCreateWithChars(kUnicodeText.data(), uint32_t(kUnicodeText.size()), r_string);
}

const Case kCases[] = {
    { "string from UTF-16",
        [] {
            QVStringRef string;
            return Made(UnicodeString(&string), &string);
        } },
    { "string from UTF-8",
        [] {
            QVStringRef string;
            const char* bytes = "caf\xC3\xA9 \xF0\x9F\x98\x80";
            return Made(QVStringCreateWithBytes(reinterpret_cast<const uint8_t*>(bytes), 9, kQVStringEncodingUTF8,
                                                false, &string), &string);
        } },
    { "format with values",
        [] {
            QVStringRef string;
            return Made(QVStringFormat(&string, "%d %s %@ %@", 42, "text", kQVTrue, s_value), &string);
        } },
    { "mutable append",
        [] {
            QVStringRef string;
            if (!QVStringCreateMutable(0, &string))
                return false;
            // The second append is skipped once the first fails. The string is released on both
            // paths, so a half-built one does not count as a leak.
            bool ok = QVStringAppendNativeChars(string, "abc", 3) && QVStringAppend(string, s_value);
            QVValueRelease(string);
            return ok;
        } },
    { "name creation",
        [] {
            QVStringRef string;
            if (!QVStringCreateWithCString("a name made in this test", &string))
                return false;
            QVNameRef name;
            bool ok = QVNameCreate(string, &name);
            QVValueRelease(string);
            return Made(ok, &name);
        } },
    { "error with template",
        [] {
            QVErrorRef error;
            // The pair "path" and s_value supplies the template's %{path}, and the null pointer
            // ends the list of pairs.
            return Made(QVErrorCreateWithMessageS(&error, kQVGenericErrorTypeInfo, s_template, "path", s_value, nullptr), &error);
        } },
    { "array store",
        [] {
            QVArrayRef array;
            if (!QVArrayCreateMutable(&array))
                return false;
            bool ok = true;
            for (int i = 0; ok && i < 20; ++i) {
                // Starts as null so that the release below does not read an unset pointer when
                // making the number fails.
                QVNumberRef number = nullptr;
                // Indexes start at 1, so i = 0 goes to index 1 and i = 19 to index 20. The array
                // takes its own reference, which is why the loop gives up its own after a store.
                ok = QVNumberCreateWithInteger(i, &number) && QVArrayStoreValueAtIndex(array, uint32_t(i + 1), number);
                QVValueRelease(number);
            }
            QVValueRelease(array);
            return ok;
        } },
    { "split into a list",
        [] {
            QVProperListRef list;
            return Made(QVStringSplitByDelimiter(s_items, s_comma, kQVStringCompareExact, &list), &list);
        } },
    { "UTF-8 conversion",
        [] {
            QVStringRef string;
            if (!UnicodeString(&string))
                return false;
            QVDataRef data;
            bool ok = QVStringEncode(string, kQVStringEncodingUTF8, false, &data);
            QVValueRelease(string);
            return Made(ok, &data);
        } },
    { "base64",
        [] {
            QVDataRef data;
            // The explicit length takes in the zero byte: 6 + 1 + 4 = 11. Measuring it as a C
            // string would stop after 6.
            if (!QVDataCreateWithBytes(reinterpret_cast<const uint8_t*>("binary\0data"), 11, &data))
                return false;
            QVStringRef text;
            bool ok = QVFiltersBase64Encode(data, &text);
            QVValueRelease(data);
            return Made(ok, &text);
        } },
    { "description of an array",
        [] {
            QVArrayRef array;
            if (!QVArrayCreateMutable(&array))
                return false;
            QVStringRef description = nullptr;
            // When the store fails no description is made, and the variable keeps the null it
            // started with.
            bool ok = QVArrayStoreValue(array, false, s_key, s_value)
                && QVValueCopyDescription(array, &description);
            QVValueRelease(description);
            QVValueRelease(array);
            return ok;
        } },
};

class QVAllocationFailure : public testing::TestWithParam<Case> {
protected:
    void SetUp() override
    {
        s_value = Constant("value");
        s_template = Constant("can't open %{path}");
        s_items = Constant("a,b,c,d");
        s_comma = Constant(",");
        s_key = QVNAME("key");
        ASSERT_NE(s_key, nullptr);
    }
};

} // namespace

TEST_P(QVAllocationFailure, FailsCleanlyAtEveryAllocation)
{
    ExpectCleanFailureAtEveryAllocation(GetParam().operation);
}

INSTANTIATE_TEST_SUITE_P(Operations, QVAllocationFailure, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<Case>& info) {
                             std::string name;
                             // Test names may hold only letters, digits and underscores, so "UTF-8
                             // conversion" becomes "UTF_8_conversion". Labels that differ only in
                             // such replaced characters would clash. The cast keeps a negative
                             // char from reaching isalnum, which is undefined for it.
                             for (const char* c = info.param.name; *c != 0; ++c)
                                 name += std::isalnum((unsigned char)*c) ? *c : '_';
                             return name;
                         });
