// The array functions and the "keys" node.

#include "QVArrayLibrary.h"
#include "QVClipboardCommands.h"

#include "QVAutoValue.h"
#include "QVCommandParsing.h"
#include "QVExecContext.h"
#include "QVKeywordEntry.h"
#include "QVScriptErrorList.h"
#include "QVScriptErrorNumbers.h"
#include "QVScriptPoint.h"

#include "QVByteStream.h"
#include "QVObjectStream.h"
#include "QVStackFileEncoding.h"
#include "QVStackFileVersion.h"
#include "QVValueUtil.h"

#include "QVArray.h"
#include "QVData.h"
#include "QVError.h"
#include "QVMemory.h"
#include "QVName.h"
#include "QVNumber.h"
#include "QVString.h"
#include "QVStringSplit.h"
#include "QVValue.h"

#include <cstdio>
#include <cstring>
#include <iterator>
#include <new>
#include <vector>

namespace {

// The leading byte of an encoded array.
enum : uint8_t {
    // Decoding recognises this lead byte, but encoding here writes only the two below, so an empty
    // array encoded by this code also starts with one of those.
    kEncodedEmpty = 2,
    // Decoding does not insist on this exact value: a lead byte below the tagged one, other than
    // the empty one, is read as the nested form.
    kEncodedLegacy = 5,
    kEncodedTagged = 6,
};

// The newest version whose encoding is the legacy nested form.
constexpr uint32_t kLastLegacyVersion = 6999;

// The data properties whose keys "the keys of the ..." lists.
constexpr const char* kDataProperties[] = { "dragdata", "clipboarddata", "rawclipboarddata",
    "rawdragdata", "fullclipboarddata", "fulldragdata" };

// Both ends are inclusive, so a dimension holds maximum - minimum + 1 positions: 2 to 4 is three
// of them.
struct Extent {
    int32_t minimum;
    int32_t maximum;
};

// The integers of a key's comma-separated parts.
bool ParseKeyParts(QVNameRef key, std::vector<int32_t>& r_parts)
{
    // The caller passes the same vector for key after key, so the parts of the previous key must
    // go first.
    r_parts.clear();
    QVStringRef text = QVNameGetString(key);
    uint32_t length = QVStringGetLength(text);
    uint32_t start = 0;
    // The loop runs one step past the last character so that the end of the text closes the final
    // part as a comma would. For "3,12" the comma at index 1 yields 3 and index 4, the length,
    // yields 12. A key without commas gives one part.
    for (uint32_t index = 0; index <= length; index++) {
        if (index < length && QVStringGetCharAtIndex(text, index) != ',') continue;
        QVStringRef part = nullptr;
        if (!QVStringCopySubstring(text, QVRangeMake(start, index - start), &part)) return false;
        int32_t value = 0;
        bool parsed = QVUtilStringParseInteger(part, value);
        // The substring is released before the result is tested, so the failing return leaks
        // nothing.
        QVValueRelease(part);
        if (!parsed) return false;
        r_parts.push_back(value);
        start = index + 1;
    }
    return true;
}

// The extents of every dimension; false when the array has none (no keys,
// a part that is no integer, or keys of different dimensions).
bool ComputeExtents(QVArrayRef array, std::vector<Extent>& r_extents)
{
    // The first key fixes the number of dimensions and starts each extent at a single point; later
    // keys only widen them. Keys "1,1", "2,3" and "1,2" give 1 to 2 and 1 to 3. Gaps are not
    // noticed here, which is why the matrix code also checks the element count.
    r_extents.clear();
    std::vector<int32_t> parts;
    uintptr_t iterator = 0;
    QVNameRef key = nullptr;
    QVValueRef value = nullptr;
    bool first = true;
    while (QVArrayIterate(array, &iterator, &key, &value)) {
        // One key that is not made of integers disqualifies the whole array. The extents gathered
        // so far stay in r_extents, so callers must not use them after false.
        if (!ParseKeyParts(key, parts)) return false;
        if (first) {
            for (int32_t part : parts)
                r_extents.push_back({ part, part });
            first = false;
            continue;
        }
        if (parts.size() != r_extents.size()) return false;
        for (size_t index = 0; index < parts.size(); index++) {
            if (parts[index] < r_extents[index].minimum) r_extents[index].minimum = parts[index];
            if (parts[index] > r_extents[index].maximum) r_extents[index].maximum = parts[index];
        }
    }
    // The flag is still set only if the loop never ran, which is the case of an array without
    // keys.
    return !first;
}

// The caller owns the name and must release it. Reading, writing and transposing all build their
// keys here, so they agree on one spelling: plain decimals, a comma and no spaces.
bool MakeCellKey(int32_t row, int32_t column, QVNameRef& r_key)
{
    // The longest text is two values of -2147483648 with the comma, 23 characters and the
    // terminator, so 32 bytes are enough.
    char text[32];
    int length = std::snprintf(text, sizeof(text), "%d,%d", row, column);
    return QVNameCreateWithNativeChars(
        reinterpret_cast<const QVNativeChar*>(text), uint32_t(length), &r_key);
}

// The working form of a two-dimensional array.
struct Matrix {
    // Indexes into the cells start at zero whatever the keys start at: cell (r, c) lies at r *
    // columns + c and belongs to the key "firstRow + r,firstColumn + c". With firstRow 1,
    // firstColumn 1 and three columns, key "2,3" is cell (1, 2) at index 5.
    int32_t rows = 0;
    int32_t firstRow = 0;
    int32_t columns = 0;
    int32_t firstColumn = 0;
    std::vector<double> cells; // row-major
};

// The shape of a two-dimensional array whose element count fills it.
bool ReadMatrixShape(QVArrayRef array, Matrix& r_matrix)
{
    std::vector<Extent> extents;
    // One-dimensional lists and arrays of three or more dimensions stop here, as does an empty
    // array, which has no extents.
    if (!ComputeExtents(array, extents) || extents.size() != 2) return false;
    // The subtraction is done in 64 bits because the distance between two 32-bit keys need not fit
    // in 32 bits.
    int64_t rows = int64_t(extents[0].maximum) - extents[0].minimum + 1;
    int64_t columns = int64_t(extents[1].maximum) - extents[1].minimum + 1;
    // This comparison finds holes: extents 1 to 2 and 1 to 3 need six elements, so five keys
    // within them are refused. It also comes before ReadMatrix allocates cells, so a few keys that
    // lie far apart do not ask for a huge buffer.
    if (rows * columns != int64_t(QVArrayGetCount(array))) return false;
    r_matrix.rows = int32_t(rows);
    r_matrix.firstRow = extents[0].minimum;
    r_matrix.columns = int32_t(columns);
    r_matrix.firstColumn = extents[1].minimum;
    return true;
}

// Every element of the matrix as a number, fetched under its "row,column" key.
bool ReadMatrix(QVExecContext& context, QVArrayRef array, Matrix& r_matrix)
{
    // The shape has to be known first, since it sizes the cells and supplies the first row and
    // column from which the keys are built.
    if (!ReadMatrixShape(array, r_matrix)) return false;
    r_matrix.cells.assign(size_t(r_matrix.rows) * size_t(r_matrix.columns), 0.0);
    for (int32_t row = 0; row < r_matrix.rows; row++) {
        for (int32_t column = 0; column < r_matrix.columns; column++) {
            QVNameRef key = nullptr;
            if (!MakeCellKey(r_matrix.firstRow + row, r_matrix.firstColumn + column, key))
                return false;
            QVValueRef element = nullptr;
            // The element is fetched by the key's rebuilt spelling, so a key that parses to the
            // right integers but is written differently is not found and the read fails. The
            // element stays the array's own and is not released here.
            bool found = QVArrayFetchValue(array, true, key, &element) && element != nullptr;
            QVValueRelease(key);
            double number = 0;
            // A missing element and one that does not convert to a number end the same way; the
            // caller cannot tell them apart.
            if (!found || !context.ConvertToReal(element, number)) return false;
            r_matrix.cells[size_t(row) * size_t(r_matrix.columns) + size_t(column)] = number;
        }
    }
    return true;
}

// The matrix as an array of numbers under "row,column" keys.
bool WriteMatrix(const Matrix& matrix, QVArrayRef& r_array)
{
    // The array under construction is held by the auto object until the end, so a failure halfway
    // drops it and leaves r_array untouched.
    QVAutoArray array;
    if (!QVArrayCreateMutable(array.Out())) return false;
    for (int32_t row = 0; row < matrix.rows; row++) {
        for (int32_t column = 0; column < matrix.columns; column++) {
            QVAutoName key;
            QVAutoValue<QVNumberRef> number;
            if (!MakeCellKey(matrix.firstRow + row, matrix.firstColumn + column, key.Out())
                || !QVNumberCreateWithReal(
                    matrix.cells[size_t(row) * size_t(matrix.columns) + size_t(column)],
                    number.Out())
                || !QVArrayStoreValue(array, true, key, number))
                return false;
        }
    }
    // Take hands the finished array to the caller, who then owns it.
    r_array = array.Take();
    return true;
}

// The sum over k of left(i, k) × right(k, j), four terms a step.
void MultiplyInto(const Matrix& left, const Matrix& right, Matrix& r_product)
{
    // The caller must ensure that left.columns equals right.rows and that the product's cells are
    // already sized to left.rows by right.columns. The product must be a separate matrix, because
    // the inputs are still read after its first cells are written.
    const int32_t inner = left.columns;
    const size_t width = size_t(right.columns);
    for (int32_t i = 0; i < left.rows; i++) {
        const double* left_row = &left.cells[size_t(i) * size_t(inner)];
        for (size_t j = 0; j < width; j++) {
            double sum = 0;
            int32_t k = 0;
            // With an inner size of 6, one step covers k = 0 to 3 and the loop below adds 4 and 5.
            // Four terms are summed before they join the total, and since floating-point addition
            // depends on grouping, a different step can change the last digits of a result.
            for (; k + 4 <= inner; k += 4) {
                sum += left_row[k] * right.cells[size_t(k) * width + j]
                    + left_row[k + 1] * right.cells[size_t(k + 1) * width + j]
                    + left_row[k + 2] * right.cells[size_t(k + 2) * width + j]
                    + left_row[k + 3] * right.cells[size_t(k + 3) * width + j];
            }
            for (; k < inner; k++)
                sum += left_row[k] * right.cells[size_t(k) * width + j];
            r_product.cells[size_t(i) * width + j] = sum;
        }
    }
}

// Whether every key, at every depth, fits the legacy form, which ends a key
// at a zero byte.
bool HasLegacyKeys(QVArrayRef array)
{
    // The walk stops at the first key that does not fit. An empty array passes, and nested arrays
    // are checked by recursion because the legacy writer goes into them too.
    uintptr_t iterator = 0;
    QVNameRef key = nullptr;
    QVValueRef value = nullptr;
    while (QVArrayIterate(array, &iterator, &key, &value)) {
        QVStringRef text = QVNameGetString(key);
        uint32_t length = QVStringGetLength(text);
        for (uint32_t index = 0; index < length; index++) {
            if (QVStringGetCharAtIndex(text, index) == 0) return false;
        }
        if (QVValueGetTypeCode(value) == kQVValueTypeCodeArray
            && !HasLegacyKeys(static_cast<QVArrayRef>(value)))
            return false;
    }
    return true;
}

// Turns the finished memory stream into data. Taking the buffer also closes the stream, so callers
// must not close it again after this call.
bool TakeStreamData(QVExecContext& context, QVByteStream* stream, QVDataRef& r_data)
{
    void* buffer = nullptr;
    size_t length = 0;
    if (QVByteStreamTakeBufferAndClose(stream, buffer, length) != kQVStreamStatusNormal
        || !QVDataCreateWithBytesAndRelease(
            static_cast<uint8_t*>(buffer), uint32_t(length), &r_data)) {
        // The buffer is still ours here if the data object could not be made from it; if the take
        // itself failed, the pointer is normally still null. On success the data object has taken
        // over the bytes and nothing may free them.
        QVMemoryDeallocate(buffer);
        context.ThrowOutOfMemory();
        return false;
    }
    return true;
}

// Evaluating an operand can move the context's position, as QVKeysFunction::Eval does when it sets
// its own. The position is put back on success and failure alike, so that a later error is
// reported at the calling function and not inside its operand.
bool EvalArrayOperand(QVExecContext& context, QVExpression* operand, uint32_t error,
    QVArrayRef& r_array)
{
    uint16_t line = context.GetLine();
    uint16_t column = context.GetColumn();
    bool evaluated = context.EvalExprAsArray(operand, error, r_array);
    context.SetPosition(line, column);
    return evaluated;
}

// The reference passes into the result: callers do not release the value afterwards. The old
// content of r_result is overwritten without a release, so it must not own anything on entry.
void FillValue(QVExecValue& r_result, QVValueRef value)
{
    r_result = QVExecValueFromValue(value);
}

} // namespace

// Builds one line per key in the array's iteration order, without sorting. An empty array gives an
// empty string, and the caller owns the result.
bool QVArrayLibKeys(QVExecContext& context, QVArrayRef array, QVStringRef& r_keys)
{
    QVStringRef keys = nullptr;
    if (!QVStringCreateMutable(0, &keys)) {
        context.ThrowOutOfMemory();
        return false;
    }
    uintptr_t iterator = 0;
    QVArrayKey key {};
    QVValueRef value = nullptr;
    bool first = true;
    while (QVArrayIterateKeys(array, &iterator, &key, &value)) {
        // An integer key's text is written straight in, with no name made.
        QVNativeChar text[kQVArrayKeyIntegerTextLimit];
        // The separator goes before each key but the first, so the text has no trailing line
        // break. Each later append runs only if the one before it worked, which leaves a single
        // failure check below.
        bool appended = first || QVStringAppendChar(keys, '\n');
        if (appended && QVArrayKeyIsInteger(key))
            appended = QVStringAppendNativeChars(
                keys, text, QVArrayKeyFormatInteger(QVArrayKeyGetInteger(key), text));
        else if (appended)
            appended = QVStringAppend(keys, QVNameGetString(QVArrayKeyGetName(key)));
        if (!appended) {
            QVValueRelease(keys);
            context.ThrowOutOfMemory();
            return false;
        }
        first = false;
    }
    r_keys = keys;
    return true;
}

// An array without usable extents is not an error and gives the empty string. Keys "1,1" to "2,3"
// give the lines "1,2" and "1,3", the minimum and maximum of each dimension.
bool QVArrayLibExtents(QVExecContext& context, QVArrayRef array, QVStringRef& r_extents)
{
    std::vector<Extent> extents;
    if (!ComputeExtents(array, extents)) {
        // The shared constant is retained so that the caller can release the result the same way
        // as a newly made string.
        r_extents = static_cast<QVStringRef>(QVValueRetain(kQVEmptyString));
        return true;
    }
    QVStringRef text = nullptr;
    if (!QVStringCreateMutable(0, &text)) {
        context.ThrowOutOfMemory();
        return false;
    }
    for (size_t index = 0; index < extents.size(); index++) {
        if (!QVStringAppendFormat(text, index == 0 ? "%d,%d" : "\n%d,%d", extents[index].minimum,
                extents[index].maximum)) {
            QVValueRelease(text);
            context.ThrowOutOfMemory();
            return false;
        }
    }
    r_extents = text;
    return true;
}

// Two empty arrays multiply to an empty array, while one empty operand alone is an error.
// Otherwise a 2 by 3 matrix times a 3 by 2 one gives a 2 by 2 product.
bool QVArrayLibMatrixMultiply(
    QVExecContext& context, QVArrayRef left, QVArrayRef right, QVArrayRef& r_product)
{
    bool left_empty = QVArrayIsEmpty(left);
    bool right_empty = QVArrayIsEmpty(right);
    if (left_empty && right_empty) {
        r_product = static_cast<QVArrayRef>(QVValueRetain(kQVEmptyArray));
        return true;
    }
    Matrix a;
    Matrix b;
    // The emptiness tests come first so that no matrix is read in vain. The inner sizes must
    // agree, and both operands must also start at the same row and the same column; a matrix keyed
    // from 0 does not multiply with one keyed from 1.
    if (left_empty || right_empty || !ReadMatrix(context, left, a) || !ReadMatrix(context, right, b)
        || a.columns != b.rows || a.firstRow != b.firstRow || a.firstColumn != b.firstColumn) {
        context.Throw(kQVExecErrorMatrixMultiply);
        return false;
    }
    Matrix product;
    product.rows = a.rows;
    product.firstRow = a.firstRow;
    product.columns = b.columns;
    // Either operand would serve for the first column, since the check above has made them equal.
    product.firstColumn = a.firstColumn;
    // MultiplyInto writes into existing cells and does not grow the vector, so it is sized here.
    product.cells.assign(size_t(product.rows) * size_t(product.columns), 0.0);
    MultiplyInto(a, b, product);
    if (!WriteMatrix(product, r_product)) {
        context.ThrowOutOfMemory();
        return false;
    }
    return true;
}

// Only the shape is read, not the numbers: elements are copied as they are, so text transposes
// too. Unlike multiplication, an empty array is an error here because it has no shape.
bool QVArrayLibTranspose(QVExecContext& context, QVArrayRef array, QVArrayRef& r_transposed)
{
    Matrix shape;
    if (!ReadMatrixShape(array, shape)) {
        context.Throw(kQVExecErrorArrayTranspose);
        return false;
    }
    QVAutoArray transposed;
    if (!QVArrayCreateMutable(transposed.Out())) {
        context.ThrowOutOfMemory();
        return false;
    }
    for (int32_t row = 0; row < shape.rows; row++) {
        for (int32_t column = 0; column < shape.columns; column++) {
            QVAutoName from;
            QVAutoName to;
            // The two coordinates swap together with their starting values, so the element at
            // "1,3" is stored at "3,1" and an array with rows from 0 and columns from 1 comes out
            // the other way round.
            bool made = MakeCellKey(shape.firstRow + row, shape.firstColumn + column, from.Out())
                && MakeCellKey(shape.firstColumn + column, shape.firstRow + row, to.Out());
            QVValueRef element = nullptr;
            bool found = made && QVArrayFetchValue(array, true, from, &element) && element != nullptr;
            bool stored = found && QVArrayStoreValue(transposed, true, to, element);
            // The three steps are chained, so this one test covers them all; the flag for the keys
            // then separates a key that could not be made from a missing element or a failed
            // store.
            if (!stored) {
                context.Throw(
                    made ? uint32_t(kQVExecErrorArrayTranspose) : uint32_t(kQVExecErrorFailed));
                return false;
            }
        }
    }
    r_transposed = transposed.Take();
    return true;
}

// The left array drives the sum: each of its keys must exist in the right one, while extra keys on
// the right are ignored. Left a=2, b=3 and right a=4, b=5, c=9 give 2 * 4 + 3 * 5 = 23. An empty
// left array gives 0.
bool QVArrayLibDotProduct(
    QVExecContext& context, QVArrayRef left, QVArrayRef right, double& r_product)
{
    bool case_sensitive = context.IsCaseSensitive();
    double sum = 0;
    uintptr_t iterator = 0;
    QVNameRef key = nullptr;
    QVValueRef value = nullptr;
    while (QVArrayIterate(left, &iterator, &key, &value)) {
        QVValueRef other = nullptr;
        double a = 0;
        double b = 0;
        // Keys are matched by the script's current case setting. A missing partner and a
        // non-numeric value on either side throw the same error, and r_product is not written.
        if (!QVArrayFetchValue(right, case_sensitive, key, &other) || other == nullptr
            || !context.ConvertToReal(value, a) || !context.ConvertToReal(other, b)) {
            context.Throw(kQVExecErrorDotProduct);
            return false;
        }
        sum += a * b;
    }
    r_product = sum;
    return true;
}

bool QVArrayLibEncode(
    QVExecContext& context, QVArrayRef array, QVStringRef version, QVDataRef& r_data)
{
    // This default holds when the caller passes no version, and it selects the tagged form.
    uint32_t number = kQVStackFileVersion8100;
    if (version != nullptr && !QVStackFileVersionParse(version, number)) {
        context.Throw(kQVExecErrorBadVersion);
        return false;
    }
    // The version only picks between two layouts: 6999 and below gives the nested form, 7000 and
    // above the tagged one.
    bool legacy = number <= kLastLegacyVersion;
    // The check runs before a stream exists, so this return has nothing to clean up. A zero
    // character inside a key would cut it short in the legacy form, so the whole encoding is
    // refused.
    if (legacy && !HasLegacyKeys(array)) {
        context.SetStatus(kQVExecStatusError);
        return false;
    }
    QVByteStream* stream = QVByteStreamCreateMemory();
    if (stream == nullptr) {
        context.ThrowOutOfMemory();
        return false;
    }
    QVStreamStatus status = kQVStreamStatusNormal;
    if (!legacy) {
        uint8_t lead = kEncodedTagged;
        status = QVByteStreamWriteBytes(&lead, 1, stream);
        if (status == kQVStreamStatusNormal) status = QVByteStreamWriteValue(array, stream);
    } else {
        QVObjectOutputStream output(stream);
        status = output.WriteUInt8(kEncodedLegacy);
        if (status == kQVStreamStatusNormal) status = QVUtilArrayWriteNested(array, false, output);
        // The object stream sits on top of the byte stream, so what it still holds must be pushed
        // down before the buffer is taken.
        if (status == kQVStreamStatusNormal) status = output.Flush();
    }
    if (status != kQVStreamStatusNormal) {
        // On this path TakeStreamData is not reached, so the stream has to be closed here.
        QVByteStreamClose(&stream);
        context.SetStatus(kQVExecStatusError);
        return false;
    }
    return TakeStreamData(context, stream, r_data);
}

bool QVArrayLibDecode(QVExecContext& context, QVDataRef data, QVArrayRef& r_array)
{
    uint32_t length = QVDataGetLength(data);
    const uint8_t* bytes = QVDataGetBytePtr(data);
    // Empty data has no lead byte, so this test must come before the first access to the bytes.
    if (length == 0) {
        context.SetStatus(kQVExecStatusError);
        return false;
    }
    // Only the first byte counts here; anything after it is ignored.
    if (bytes[0] == kEncodedEmpty) {
        r_array = static_cast<QVArrayRef>(QVValueRetain(kQVEmptyArray));
        return true;
    }
    // The lead byte was only peeked at, so the stream still begins with it and both branches read
    // it again to step past it.
    QVMemoryByteStream stream(bytes, length);
    QVStreamStatus status = kQVStreamStatusNormal;
    QVArrayRef array = nullptr;
    if (bytes[0] < kEncodedTagged) {
        // The nested reader fills an existing array, so one is made first; the tagged reader below
        // creates its own value.
        if (!QVArrayCreateMutable(&array)) {
            context.ThrowOutOfMemory();
            return false;
        }
        QVObjectInputStream input(&stream, length, kQVStackFileVersion5500);
        uint8_t lead = 0;
        status = input.ReadUInt8(lead);
        if (status == kQVStreamStatusNormal) status = QVUtilArrayReadNested(array, input);
    } else {
        uint8_t lead = 0;
        status = QVByteStreamReadBytes(&lead, 1, &stream);
        QVValueRef value = nullptr;
        if (status == kQVStreamStatusNormal) status = QVByteStreamReadValue(value, &stream);
        // The tagged form can carry values of other types. One that is not an array turns into an
        // error, and the branch below releases it.
        if (status == kQVStreamStatusNormal && QVValueGetTypeCode(value) != kQVValueTypeCodeArray)
            status = kQVStreamStatusError;
        if (status == kQVStreamStatusNormal)
            array = static_cast<QVArrayRef>(value);
        else if (value != nullptr)
            QVValueRelease(value);
    }
    if (status != kQVStreamStatusNormal) {
        // In the legacy branch the array exists before reading starts, so a failed read leaves a
        // partly filled one to release.
        if (array != nullptr) QVValueRelease(array);
        context.SetStatus(kQVExecStatusError);
        return false;
    }
    r_array = array;
    return true;
}

namespace {

// The state is the address of the caller's string reference, as set by QVArrayLibWildcardMatcher.
// Case and similar options are taken from the context at the moment of matching, not when the
// matcher was made.
bool WildcardMatches(const void* state, QVExecContext& context, QVStringRef text)
{
    auto pattern = *static_cast<const QVStringRef*>(state);
    return QVStringWildcardMatch(text, QVRangeMake(0, QVStringGetLength(text)), pattern,
        static_cast<QVStringCompareOption>(context.GetStringOptions()));
}

} // namespace

// The matcher keeps the address of the reference it is given, without copying or retaining it, so
// that variable must outlive the matcher. A temporary must not be passed.
QVArrayLibMatcher QVArrayLibWildcardMatcher(const QVStringRef& pattern)
{
    return { WildcardMatches, &pattern };
}

// Works by removal from a copy. When matching elements are kept, the pattern "a*" leaves the key
// "apple" and removes "bob"; with the other setting it is the reverse.
bool QVArrayLibFilter(QVExecContext& context, QVArrayRef array, const QVArrayLibMatcher& matcher,
    QVArrayLibFilterPart part, QVArrayLibFilterKeep keep, QVArrayRef& r_filtered)
{
    QVAutoValue<QVArrayRef> filtered;
    if (!QVArrayMutableCopy(array, filtered.Out())) {
        context.ThrowOutOfMemory();
        return false;
    }
    bool case_sensitive = context.IsCaseSensitive();
    bool keep_matching = keep == QVArrayLibFilterKeep::Matching;
    uintptr_t iterator = 0;
    QVNameRef key = nullptr;
    QVValueRef value = nullptr;
    // The loop walks the original while the removals go to the copy, so removing a key cannot
    // disturb the iteration.
    while (QVArrayIterate(array, &iterator, &key, &value)) {
        bool matched = false;
        if (part == QVArrayLibFilterPart::Keys) {
            matched = matcher.matches(matcher.state, context, QVNameGetString(key));
        } else {
            QVAutoValue<QVStringRef> text;
            // An element that cannot be turned into a string counts as not matching: it is removed
            // when matches are kept, and stays when they are dropped.
            if (context.ConvertToString(value, text.Out()))
                matched = matcher.matches(matcher.state, context, text.Get());
            // A failed conversion may leave an error pending. It is cleared here because such an
            // element is a normal case for the filter and must not surface later as a failure.
            QVErrorReset();
        }
        if (matched != keep_matching && !QVArrayRemoveValue(filtered, case_sensitive, key)) {
            context.ThrowOutOfMemory();
            return false;
        }
    }
    r_filtered = filtered.Take();
    return true;
}

// The operand is cast without a check, so the caller must already have evaluated it to an array.
// On failure the result stays as it was and the error is in the context.
void QVArrayLibEvalExtents(QVExecContext& context, const QVExecValue& operand, QVExecValue& r_result)
{
    QVStringRef extents = nullptr;
    if (QVArrayLibExtents(context, static_cast<QVArrayRef>(operand.valueRef), extents))
        FillValue(r_result, extents);
}

void QVArrayLibEvalTranspose(
    QVExecContext& context, const QVExecValue& operand, QVExecValue& r_result)
{
    QVArrayRef transposed = nullptr;
    if (QVArrayLibTranspose(context, static_cast<QVArrayRef>(operand.valueRef), transposed))
        FillValue(r_result, transposed);
}

// Here the operand must already be data, not an array as for the two functions above.
void QVArrayLibEvalDecode(QVExecContext& context, const QVExecValue& operand, QVExecValue& r_result)
{
    QVArrayRef array = nullptr;
    if (QVArrayLibDecode(context, static_cast<QVDataRef>(operand.valueRef), array))
        FillValue(r_result, array);
}

// The count is not looked at, so at least two operands must be supplied. The left one is evaluated
// first and its failure keeps the right one from being evaluated.
void QVArrayLibEvalMatrixMultiply(
    QVExecContext& context, QVExpression* const* operands, uint32_t count, QVExecValue& r_result)
{
    (void)count;
    QVAutoValue<QVArrayRef> left;
    QVAutoValue<QVArrayRef> right;
    QV_TRY_EXEC(EvalArrayOperand(context, operands[0], kQVExecErrorMatrixOperand, left.Out()));
    QV_TRY_EXEC(EvalArrayOperand(context, operands[1], kQVExecErrorMatrixOperand, right.Out()));
    QVArrayRef product = nullptr;
    if (QVArrayLibMatrixMultiply(context, left.Get(), right.Get(), product)) FillValue(r_result, product);
}

// Each operand has its own error code, so a script error tells which side was not an array.
void QVArrayLibEvalDotProduct(
    QVExecContext& context, QVExpression* const* operands, uint32_t count, QVExecValue& r_result)
{
    (void)count;
    QVAutoValue<QVArrayRef> left;
    QVAutoValue<QVArrayRef> right;
    QV_TRY_EXEC(EvalArrayOperand(context, operands[0], kQVExecErrorDotLeft, left.Out()));
    QV_TRY_EXEC(EvalArrayOperand(context, operands[1], kQVExecErrorDotRight, right.Out()));
    double product = 0;
    QV_TRY_EXEC(QVArrayLibDotProduct(context, left.Get(), right.Get(), product));
    r_result.doubleValue = product;
    r_result.type = kQVExecValueTypeDouble;
}

// The second operand is optional. Without it the version stays null and QVArrayLibEncode uses its
// default.
void QVArrayLibEvalEncode(
    QVExecContext& context, QVExpression* const* operands, uint32_t count, QVExecValue& r_result)
{
    QVAutoValue<QVArrayRef> array;
    QV_TRY_EXEC(EvalArrayOperand(context, operands[0], kQVExecErrorEncodeOperand, array.Out()));
    QVAutoValue<QVStringRef> version;
    if (count > 1) {
        uint16_t line = context.GetLine();
        uint16_t column = context.GetColumn();
        bool evaluated
            = context.EvalExprAsString(operands[1], kQVExecErrorEncodeOperand, version.Out());
        // The position is restored before the early return, for the same reason as in
        // EvalArrayOperand.
        context.SetPosition(line, column);
        if (!evaluated) return;
    }
    QVDataRef data = nullptr;
    if (QVArrayLibEncode(context, array.Get(), version.Get(), data)) FillValue(r_result, data);
}

QVKeysFunction::~QVKeysFunction() { }

// Accepts a parenthesised operand or one after "of"; the parenthesis is tried only outside the
// "the" form. The operand is either "the" with a name from the data property table or an
// expression, and a successful parse sets exactly one of m_property and m_operand.
QVParseResult QVKeysFunction::Parse(QVScriptPoint& point, QVParseForm the_form)
{
    InitPoint(point);
    bool parenthesis = !the_form
        && point.SkipKeyword(kQVKeywordTableFactor, kQVFactorTypeOpenParenthesis, 0)
            == kQVParseNormal;
    if (!parenthesis
        && point.SkipKeyword(kQVKeywordTableFactor, kQVFactorTypeOf, 0) != kQVParseNormal)
        return QVCommandParseFail(point, kQVParseErrorMissingOf);
    // Once "the" has been consumed, only the listed data properties are accepted; another name
    // fails and is not retried as an expression.
    if (point.SkipKeyword(kQVKeywordTableFactor, kQVFactorTypeThe, 0) == kQVParseNormal) {
        QVTokenType type;
        if (point.NextToken(type) == kQVParseNormal) {
            for (const char* property : kDataProperties) {
                // The member points at the table's own string, which lives as long as the program,
                // so nothing has to be freed.
                if (point.TokenIs(property)) m_property = property;
            }
        }
        if (m_property == nullptr) return QVCommandParseFail(point, kQVParseErrorKeysOperand);
    } else if (point.ParseExpression(kQVExpressionSingleFactor, m_operand.Out())
        != kQVParseNormal) {
        return QVCommandParseFail(point, kQVParseErrorKeysOperand);
    }
    if (parenthesis) point.SkipKeyword(kQVKeywordTableFactor, kQVFactorTypeCloseParenthesis, 0);
    return kQVParseNormal;
}

void QVKeysFunction::Eval(QVExecContext& context, QVExecValue& r_value)
{
    context.SetPosition(GetLine(), GetColumn());
    if (m_property != nullptr) {
        QVStringRef keys = nullptr;
        // The position in the table is also the key source passed to the clipboard code, so the
        // table and QVPasteboardKeySource must keep the same order.
        for (uint32_t index = 0; index < std::size(kDataProperties); index++) {
            if (strcmp(kDataProperties[index], m_property) != 0) continue;
            QV_TRY_EXEC(QVClipboardListKeys(context, QVPasteboardKeySource(index), keys));
        }
        // The old value is released only once the new keys exist, so a failure above leaves
        // r_value intact.
        QVExecValueRelease(r_value);
        r_value = QVExecValueFromValue(keys);
        return;
    }
    QVAutoValue<QVArrayRef> array;
    if (!context.EvalExprAsArrayOrEmpty(m_operand, array.Out())) {
        // An operand that is no array has no keys, and that is not an error: the failed status is
        // cleared and an empty array takes its place, so the result is an empty list. Without the
        // reset the script would stop here.
        context.SetStatus(kQVExecStatusNormal);
        array.Reset(static_cast<QVArrayRef>(QVValueRetain(kQVEmptyArray)));
    }
    // Evaluating the operand may have moved the position, so it is set again for errors raised
    // while the keys are listed.
    context.SetPosition(GetLine(), GetColumn());
    QVStringRef keys = nullptr;
    QV_TRY_EXEC(QVArrayLibKeys(context, array.Get(), keys));
    QVExecValueRelease(r_value);
    r_value = QVExecValueFromValue(keys);
}

// Follows the same choice as Eval: the property name if one was parsed, otherwise the operand's
// own dump.
void QVKeysFunction::DumpArguments(std::string& r_out) const
{
    r_out += " ";
    if (m_property != nullptr)
        r_out += m_property;
    else
        QVExpressionDump(m_operand, r_out);
}
