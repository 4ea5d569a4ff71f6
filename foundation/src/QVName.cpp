// Names: uniqued strings that compare caselessly through a shared key, and the
// name table that finds them. The table is an array of bucket chains whose
// length is a power of two; the members of one caseless class sit next to
// each other in their chain with the key first.

#include "QVName.h"

#include "QVNameInternal.h"
#include "QVStringInternal.h"
#include "QVUnicodeInternal.h"
#include "QVValueInternal.h"

#include "QVArray.h"
#include "QVError.h"
#include "QVMemory.h"
#include "QVString.h"

#include <cstddef>
#include <cstring>

QVNameRef kQVEmptyName = nullptr;
QVNameRef kQVTrueName = nullptr;
QVNameRef kQVFalseName = nullptr;

// A name keeps its text in one of two ways. Most names hold a string. A short
// ASCII name made from bytes (an array's numeric key, say) keeps the bytes in
// the name itself, its length first, and makes its string only when asked
// for it, so that such a name is one block: the string replaces the bytes.
struct QVName {
    QVValue header;
    QVNameRef next;
    QVNameRef key;
    uint32_t hash;
    // With kFlagInlineText: the length, then the bytes. Without it: the
    // string, at kStringOffset.
    alignas(4) unsigned char text[12];
};

namespace {

constexpr uint32_t kFlagInlineText = 1u << 0;
// The text is an integer's canonical decimal form (QVArrayKeyParseNativeChars),
// worked out once as the name is made, so that an array asked for a name key
// learns whether it stands for an integer key without reading the text.
constexpr uint32_t kFlagIntegerText = 1u << 1;
constexpr uint32_t kInlineTextLimit = sizeof(QVName::text) - 1;
constexpr size_t kStringOffset = sizeof(QVName::text) - sizeof(QVStringRef);

static_assert(sizeof(QVName) == 40, "a name with its bytes is as small as one with a string");
static_assert(offsetof(QVName, key) == kQVNameCaselessKeyOffset,
    "the inline key accessor reads the key where the name keeps it");
static_assert((offsetof(QVName, text) + kStringOffset) % alignof(QVStringRef) == 0,
    "the string sits aligned in the text");

bool HasInlineText(QVNameRef name)
{
    return (QVValueTypeFlags(name) & kFlagInlineText) != 0;
}

uint32_t InlineLength(QVNameRef name)
{
    return name->text[0];
}

const QVNativeChar* InlineChars(QVNameRef name)
{
    return reinterpret_cast<const QVNativeChar*>(name->text + 1);
}

// The string of a name that holds one.
QVStringRef HeldString(QVNameRef name)
{
    QVStringRef string;
    std::memcpy(&string, name->text + kStringOffset, sizeof string);
    return string;
}

void SetHeldString(QVNameRef name, QVStringRef string)
{
    std::memcpy(name->text + kStringOffset, &string, sizeof string);
}

// Whether a string's text is an integer's canonical decimal form, and the
// integer.
bool StringIsInteger(QVStringRef string, int64_t* r_value)
{
    uint32_t length = QVStringGetLength(string);
    if (length == 0 || length > kQVArrayKeyIntegerTextLimit) return false;
    QVChar first = QVStringGetCharAtIndex(string, 0);
    if (first != '-' && (first < '0' || first > '9')) return false;
    QVChar chars[kQVArrayKeyIntegerTextLimit];
    QVStringGetChars(string, 0, length, chars);
    return QVArrayKeyParseChars(chars, length, r_value);
}

// Whether the bytes are few enough and all ASCII, so that a name of them can
// hold them itself: caseless comparison of two such texts is a comparison
// of their lowercased bytes.
bool FitsInline(const QVNativeChar* chars, uint32_t count)
{
    if (count > kInlineTextLimit) return false;
    for (uint32_t i = 0; i < count; ++i) {
        if (static_cast<unsigned char>(chars[i]) >= 0x80) return false;
    }
    return true;
}

bool AsciiEqualCaseless(const QVNativeChar* left, const QVNativeChar* right, uint32_t count)
{
    for (uint32_t i = 0; i < count; ++i) {
        unsigned char a = static_cast<unsigned char>(left[i]);
        unsigned char b = static_cast<unsigned char>(right[i]);
        if (a >= 'A' && a <= 'Z') a = static_cast<unsigned char>(a + ('a' - 'A'));
        if (b >= 'A' && b <= 'Z') b = static_cast<unsigned char>(b + ('a' - 'A'));
        if (a != b) return false;
    }
    return true;
}

// Whether the name's text equals the string by the comparison.
bool NameMatchesString(QVNameRef name, QVStringRef string, QVStringCompareOption options)
{
    if (HasInlineText(name))
        return QVStringIsEqualToNativeChars(string, InlineChars(name), InlineLength(name), options);
    return QVStringIsEqualTo(HeldString(name), string, options);
}

constexpr uint32_t kMinimumBucketCount = 1024;

struct NameTable {
    QVNameRef* buckets;
    uint32_t bucket_count; // a power of two; the mask is one less
    size_t allocated_count; // buckets allocated, at least bucket_count
    uint32_t class_count;
};

NameTable s_table;

// Set when finalisation found names still alive and left the table to them:
// the last of those names to go frees the table.
bool s_table_outlives_family = false;

void DeleteTable()
{
    QVMemoryDeleteArray(s_table.buckets);
    s_table = NameTable {};
    s_table_outlives_family = false;
}

QVNameRef* BucketFor(uint32_t hash)
{
    return &s_table.buckets[hash & (s_table.bucket_count - 1)];
}

// The last member of the class that starts at the key.
QVNameRef ClassEnd(QVNameRef key)
{
    QVNameRef last = key;
    while (last->next != nullptr && last->next->key == key)
        last = last->next;
    return last;
}

QVNameRef FindClass(QVStringRef string, uint32_t hash)
{
    QVNameRef name = *BucketFor(hash);
    while (name != nullptr) {
        if (name->hash == hash
            && NameMatchesString(name, string, kQVStringCompareCaselessNormalized))
            return name;
        name = ClassEnd(name)->next;
    }
    return nullptr;
}

// The key of the class of ASCII bytes, as FindClass finds that of a string.
QVNameRef FindClassOfAscii(const QVNativeChar* chars, uint32_t count, uint32_t hash)
{
    QVNameRef name = *BucketFor(hash);
    while (name != nullptr) {
        if (name->hash == hash) {
            bool same = HasInlineText(name)
                ? InlineLength(name) == count && AsciiEqualCaseless(InlineChars(name), chars, count)
                : QVStringIsEqualToNativeChars(
                      HeldString(name), chars, count, kQVStringCompareCaselessNormalized);
            if (same) return name;
        }
        name = ClassEnd(name)->next;
    }
    return nullptr;
}

// Moves every class of the chain for which 'moves' says so to the head of the
// chain at 'target', keeping each class's members together and in order.
template<typename Predicate> void MoveClasses(QVNameRef* chain, QVNameRef* target, Predicate moves)
{
    QVNameRef* link = chain;
    while (*link != nullptr) {
        QVNameRef key = *link;
        QVNameRef last = ClassEnd(key);
        if (moves(key)) {
            *link = last->next;
            last->next = *target;
            *target = key;
        } else {
            link = &last->next;
        }
    }
}

// Resizes the bucket array's allocation. The table's own upkeep runs inside
// other operations (a release, say), so a failure here must not become their
// error: the error pending before is put back.
bool ResizeBuckets(size_t count)
{
    void* block = s_table.buckets;
    size_t allocated = s_table.allocated_count;
    QVErrorRef pending = QVErrorPeek();
    if (pending != nullptr)
        QVValueRetain(pending);
    bool resized = QVMemoryResizeArray(count, sizeof(QVNameRef), &block, &allocated);
    if (resized) {
        s_table.buckets = static_cast<QVNameRef*>(block);
        s_table.allocated_count = allocated;
    } else {
        QVErrorReset();
        if (pending != nullptr)
            QVErrorThrow(pending);
    }
    QVValueRelease(pending);
    return resized;
}

// Doubles the bucket array when every bucket holds a class on average. If the
// array cannot grow the table keeps its size and works on with longer chains.
void GrowIfFull()
{
    if (s_table.class_count < s_table.bucket_count)
        return;
    uint32_t old_count = s_table.bucket_count;
    uint32_t new_count = old_count * 2;
    if (s_table.allocated_count < new_count && !ResizeBuckets(new_count))
        return;
    s_table.bucket_count = new_count;
    for (uint32_t i = 0; i < old_count; ++i) {
        MoveClasses(&s_table.buckets[i], &s_table.buckets[i + old_count],
            [&](QVNameRef key) { return (key->hash & (new_count - 1)) != i; });
    }
}

// Halves the bucket array when it is large and sparse: the upper half is
// merged into the lower half, which keeps the chains short as names go. The
// block keeps its size (the upper buckets are left empty, and growth reuses
// them): giving it back at each halving, while a large array's names are
// destroyed one after another, made the allocator consolidate all the blocks
// they had freed at every halving. The finalisation frees it.
void ShrinkIfSparse()
{
    uint32_t count = s_table.bucket_count;
    if (count <= kMinimumBucketCount || uint64_t(s_table.class_count) * 16 / count >= 5)
        return;
    uint32_t half = count / 2;
    for (uint32_t i = half; i < count; ++i)
        MoveClasses(&s_table.buckets[i], &s_table.buckets[i - half], [](QVNameRef) { return true; });
    s_table.bucket_count = half;
}

void Unlink(QVNameRef name)
{
    QVNameRef* link = BucketFor(name->hash);
    while (*link != nullptr && *link != name)
        link = &(*link)->next;
    if (*link == name)
        *link = name->next;
    name->next = nullptr;
}

void NameDestroy(QVValueRef value)
{
    QVNameRef name = static_cast<QVNameRef>(value);
    Unlink(name);
    if (name->key != name) {
        QVValueRelease(name->key);
    } else {
        s_table.class_count -= 1;
        if (s_table_outlives_family && s_table.class_count == 0)
            DeleteTable();
        else
            ShrinkIfSparse();
    }
    if (!HasInlineText(name))
        QVValueRelease(HeldString(name));
}

uint32_t NameHash(QVValueRef value)
{
    return static_cast<QVNameRef>(value)->hash;
}

bool NameDescribe(QVValueRef value, QVStringRef* r_description)
{
    *r_description = QVValueRetain(QVNameGetString(static_cast<QVNameRef>(value)));
    return true;
}

const QVValueTypeOperations kNameOperations = {
    NameDestroy,
    nullptr,
    nullptr,
    NameHash,
    NameDescribe,
};

// Puts a new name into the table: after the key of its class, or as the key
// of a new class at the head of its chain when the key is null.
void Link(QVNameRef name, QVNameRef key)
{
    if (key != nullptr) {
        name->key = QVValueRetain(key);
        name->next = key->next;
        key->next = name;
        return;
    }
    GrowIfFull();
    s_table.class_count += 1;
    name->key = name;
    QVNameRef* bucket = BucketFor(name->hash);
    name->next = *bucket;
    *bucket = name;
}

// The lookup and insertion steps of QVNameCreate, without its shortcut for
// the empty string; the hash is the string's caseless normalized hash.
bool NameIsSpeltAs(QVNameRef name, const QVNativeChar* chars, uint32_t count);
bool NameCreateInline(const QVNativeChar* chars, uint32_t count, uint32_t hash, QVNameRef key,
    QVNameRef* r_name);

bool NameCreateWithHash(QVStringRef string, uint32_t hash, QVNameRef* r_name)
{
    // A name spelt exactly so is found without comparing caselessly: every
    // member of its class has the class's hash and sits in this chain. A
    // native string (the commonest key) is compared by its bytes.
    const QVString* text = QVStringResolve(reinterpret_cast<const QVString*>(string));
    const bool native = !QVStringHasFlags(text, kQVStringFlagUnicode);
    for (QVNameRef name = *BucketFor(hash); name != nullptr; name = name->next) {
        if (name->hash == hash
            && (native ? NameIsSpeltAs(name, text->native, text->length)
                       : NameMatchesString(name, string, kQVStringCompareExact))) {
            *r_name = QVValueRetain(name);
            return true;
        }
    }
    QVNameRef key = FindClass(string, hash);
    if (key != nullptr) {
        QVNameRef last = ClassEnd(key);
        for (QVNameRef member = key;; member = member->next) {
            if (NameMatchesString(member, string, kQVStringCompareExact)) {
                *r_name = QVValueRetain(member);
                return true;
            }
            if (member == last)
                break;
        }
    }

    // A short ASCII native text goes into the name itself, as a name made
    // from its bytes would: a later lookup compares it without leaving the
    // name's block.
    if (native && FitsInline(text->native, text->length))
        return NameCreateInline(text->native, text->length, hash, key, r_name);
    QVStringRef copy;
    if (!QVStringCopy(string, &copy))
        return false;
    QVValueRef block;
    if (!QVValueAllocate(kQVValueTypeCodeName, sizeof(QVName), &block)) {
        QVValueRelease(copy);
        return false;
    }
    QVNameRef name = static_cast<QVNameRef>(block);
    SetHeldString(name, copy);
    int64_t integer;
    if (StringIsInteger(copy, &integer)) QVValueSetTypeFlags(name, kFlagIntegerText, true);
    name->hash = hash;
    Link(name, key);
    *r_name = name;
    return true;
}

// A new name of ASCII bytes that holds them itself, in the class of the key
// (a new class when the key is null).
bool NameCreateInline(const QVNativeChar* chars, uint32_t count, uint32_t hash, QVNameRef key,
    QVNameRef* r_name)
{
    QVValueRef block;
    if (!QVValueAllocate(kQVValueTypeCodeName, sizeof(QVName), &block))
        return false;
    QVNameRef name = static_cast<QVNameRef>(block);
    QVValueSetTypeFlags(name, kFlagInlineText, true);
    int64_t integer;
    if (QVArrayKeyParseNativeChars(chars, count, &integer))
        QVValueSetTypeFlags(name, kFlagIntegerText, true);
    name->text[0] = static_cast<unsigned char>(count);
    std::memcpy(name->text + 1, chars, count);
    name->hash = hash;
    Link(name, key);
    *r_name = name;
    return true;
}

// Whether the name is spelt exactly as the native bytes: a byte comparison
// when its string is stored natively, else the general comparison.
bool NameIsSpeltAs(QVNameRef name, const QVNativeChar* chars, uint32_t count)
{
    if (HasInlineText(name))
        return InlineLength(name) == count && std::memcmp(InlineChars(name), chars, count) == 0;
    QVStringRef string = HeldString(name);
    const QVString* text = QVStringResolve(reinterpret_cast<const QVString*>(string));
    if (!QVStringHasFlags(text, kQVStringFlagUnicode))
        return text->length == count && std::memcmp(text->native, chars, count) == 0;
    return QVStringIsEqualToNativeChars(string, chars, count, kQVStringCompareExact);
}

bool NameCreate(QVStringRef string, QVNameRef* r_name)
{
    return NameCreateWithHash(string, QVStringHash(string, kQVStringCompareCaselessNormalized), r_name);
}

} // namespace

bool QVNameCreate(QVStringRef string, QVNameRef* r_name)
{
    if (QVStringIsEmpty(string)) {
        *r_name = QVValueRetain(kQVEmptyName);
        return true;
    }
    return NameCreate(string, r_name);
}

bool QVNameCreateWithChars(const QVChar* chars, uint32_t count, QVNameRef* r_name)
{
    QVStringRef string;
    if (!QVStringCreateWithChars(chars, count, &string))
        return false;
    bool created = QVNameCreate(string, r_name);
    QVValueRelease(string);
    return created;
}

bool QVNameCreateWithNativeChars(const QVNativeChar* chars, uint32_t count, QVNameRef* r_name)
{
    if (count == 0) {
        *r_name = QVValueRetain(kQVEmptyName);
        return true;
    }
    // A name spelt exactly so is found from the bytes themselves, so that
    // looking up a name that exists (a key, a property, an object's name read
    // back) makes no string only to throw it away. The hash of the bytes is
    // the hash of the native string they would make.
    uint32_t hash = QVUnicodeHash(chars, count, true, kQVStringCompareCaselessNormalized);
    for (QVNameRef name = *BucketFor(hash); name != nullptr; name = name->next) {
        if (name->hash == hash && NameIsSpeltAs(name, chars, count)) {
            *r_name = QVValueRetain(name);
            return true;
        }
    }
    // The exact spelling is not there, so a new name of few ASCII bytes
    // only needs its class.
    if (FitsInline(chars, count))
        return NameCreateInline(chars, count, hash, FindClassOfAscii(chars, count, hash), r_name);
    QVStringRef string;
    if (!QVStringCreateWithNativeChars(chars, count, &string))
        return false;
    bool created = NameCreateWithHash(string, hash, r_name);
    QVValueRelease(string);
    return created;
}

bool QVNameCreateAndRelease(QVStringRef string, QVNameRef* r_name)
{
    if (!QVNameCreate(string, r_name))
        return false;
    QVValueRelease(string);
    return true;
}

QVNameRef QVNAME(const char* cstring)
{
    QVNameRef name;
    QVStringRef string = QVSTR(cstring);
    if (string == nullptr || !QVNameCreate(string, &name))
        return nullptr;
    // The registry keeps one reference to each constant name until
    // finalisation, however often it is asked for.
    return static_cast<QVNameRef>(QVValueKeepConstant(name));
}

QVNameRef QVNameLookupCaseless(QVStringRef string)
{
    return FindClass(string, QVStringHash(string, kQVStringCompareCaselessNormalized));
}

QVNameRef QVNameGetCaselessSearchKey(QVNameRef name)
{
    return name->key;
}

bool QVNameIsAloneInCaselessClass(QVNameRef name)
{
    // The members of a class follow its key in the chain.
    return name->key == name && (name->next == nullptr || name->next->key != name);
}

QVStringRef QVNameGetString(QVNameRef name)
{
    if (!HasInlineText(name))
        return HeldString(name);
    // The string takes the place of the bytes. Without memory for it the
    // name answers with the empty string, as it has nothing else to lend.
    QVStringRef string;
    if (!QVStringCreateWithNativeChars(InlineChars(name), InlineLength(name), &string)) {
        QVErrorReset();
        return kQVEmptyString;
    }
    QVValueSetTypeFlags(name, kFlagInlineText, false);
    SetHeldString(name, string);
    return string;
}

bool QVNameGetInteger(QVNameRef name, int64_t* r_value)
{
    if ((QVValueTypeFlags(name) & kFlagIntegerText) == 0) return false;
    if (HasInlineText(name))
        return QVArrayKeyParseNativeChars(InlineChars(name), InlineLength(name), r_value);
    return StringIsInteger(HeldString(name), r_value);
}

bool QVNameIsEmpty(QVNameRef name)
{
    return name == kQVEmptyName;
}

bool QVNameIsEqualTo(QVNameRef name, QVNameRef other, QVStringCompareOption options)
{
    if (name == other)
        return true;
    switch (options) {
    case kQVStringCompareExact:
        return false;
    case kQVStringCompareCaselessNormalized:
        return name->key == other->key;
    default:
        return QVStringIsEqualTo(QVNameGetString(name), QVNameGetString(other), options);
    }
}

bool QVNameIsEqualToCaseless(QVNameRef name, QVNameRef other)
{
    return name == other || name->key == other->key;
}

uint32_t QVNameTableBucketCount()
{
    return s_table.bucket_count;
}

uint32_t QVNameTableClassCount()
{
    return s_table.class_count;
}

size_t QVNameTableAllocatedBucketCount()
{
    return s_table.allocated_count;
}

bool QVNameInitialize()
{
    QVValueSetTypeOperations(kQVValueTypeCodeName, &kNameOperations);
    s_table_outlives_family = false;
    // A table kept by an earlier finalisation still holds live names.
    if (s_table.buckets == nullptr) {
        void* block;
        if (!QVMemoryNewArray(kMinimumBucketCount, sizeof(QVNameRef), &block))
            return false;
        s_table = NameTable { static_cast<QVNameRef*>(block), kMinimumBucketCount,
            kMinimumBucketCount, 0 };
    }

    // The empty name is made directly: QVNameCreate answers the empty string
    // with it.
    return NameCreate(kQVEmptyString, &kQVEmptyName) && QVNameCreate(kQVTrueString, &kQVTrueName)
        && QVNameCreate(kQVFalseString, &kQVFalseName);
}

void QVNameFinalize()
{
    QVValueRelease(kQVFalseName);
    QVValueRelease(kQVTrueName);
    QVValueRelease(kQVEmptyName);
    kQVFalseName = nullptr;
    kQVTrueName = nullptr;
    kQVEmptyName = nullptr;
    // Names still alive keep the table, so that they stay reachable and are
    // still found, and destroyed properly, should the foundation start again.
    // The bridges finalise after this family and release the names of their
    // types then; the last name to go frees the table.
    if (s_table.class_count != 0) {
        s_table_outlives_family = true;
        return;
    }
    DeleteTable();
}
