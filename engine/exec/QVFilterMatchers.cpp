// The filter matchers over regular expressions and wildcard patterns.

#include "QVFilterMatchers.h"

#include "QVExecContext.h"

#include "QVArray.h"
#include "QVName.h"
#include "QVString.h"
#include "QVStringEncoding.h"
#include "QVStringSplit.h"
#include "QVValue.h"

namespace {

bool IsNormalForm(uint32_t options)
{
    return options == kQVStringCompareNormalized || options == kQVStringCompareCaselessNormalized;
}

bool IsCaseless(uint32_t options)
{
    return (options & kQVStringCompareCaseless) != 0;
}

} // namespace

QVFilterMatcher::QVFilterMatcher(
    QVStringRef pattern, QVStringRef source, QVArrayRef array, uint32_t options)
    : m_pattern(QVAutoString::Retained(pattern))
    , m_source(QVAutoString::Retained(source))
    , m_array(QVAutoArray::Retained(array))
    , m_options(options)
{
}

QVStringRef QVFilterMatcher::CopyEntryString(QVExecContext& context, QVNameRef key, bool keys) const
{
    if (keys) return static_cast<QVStringRef>(QVValueRetain(QVNameGetString(key)));
    QVValueRef element = nullptr;
    if (m_array == nullptr
        || !QVArrayFetchValue(
            m_array, m_options == kQVStringCompareCaselessNormalized, key, &element)
        || element == nullptr)
        return nullptr;
    QVStringRef string = nullptr;
    if (!context.ConvertToString(element, string)) {
        context.SetStatus(kQVExecStatusNormal);
        return nullptr;
    }
    return string;
}

QVRegexMatcher::QVRegexMatcher(
    QVStringRef pattern, QVStringRef source, QVArrayRef array, uint32_t options)
    : QVFilterMatcher(pattern, source, array, options)
{
    if (!IsNormalForm(options) || m_pattern == nullptr) return;
    QVStringRef normal = nullptr;
    if (!QVStringNormalizedCopyNFC(m_pattern, &normal)) return;
    m_pattern.Reset(normal);
}

bool QVRegexMatcher::Compile(QVStringRef& r_error)
{
    m_compiled = QVRegexCompile(m_pattern, !IsCaseless(m_options));
    if (m_compiled == nullptr) {
        r_error = QVRegexGetError();
        return false;
    }
    if (m_source != nullptr && !IsNormalForm(m_options)) {
        m_units = QVStringGetCharPtr(m_source);
        if (m_units == nullptr && QVStringGetLength(m_source) != 0) {
            QVRegexSetErrorText(kQVRegexNoMemory);
            r_error = QVRegexGetError();
            return false;
        }
    }
    return true;
}

bool QVRegexMatcher::MatchRange(uint32_t start, uint32_t length)
{
    if (!IsNormalForm(m_options)) return QVRegexMatchChars(m_compiled, m_units + start, length);
    QVStringRef range = nullptr;
    if (!QVStringCopySubstring(m_source, QVRangeMake(start, length), &range)) return false;
    QVStringRef normal = nullptr;
    bool normalized = QVStringNormalizedCopyNFC(range, &normal);
    QVValueRelease(range);
    if (!normalized) return false;
    bool matched = QVRegexMatch(m_compiled, normal, 0, QVStringGetLength(normal));
    QVValueRelease(normal);
    return matched;
}

bool QVRegexMatcher::MatchEntry(QVExecContext& context, QVNameRef key, bool keys)
{
    QVStringRef string = CopyEntryString(context, key, keys);
    if (string == nullptr) return false;
    QVStringRef normal = nullptr;
    bool normalized = QVStringNormalizedCopyNFC(string, &normal);
    QVValueRelease(string);
    if (!normalized) return false;
    bool matched = QVRegexMatch(m_compiled, normal, 0, QVStringGetLength(normal));
    QVValueRelease(normal);
    return matched;
}

QVWildcardMatcher::QVWildcardMatcher(
    QVStringRef pattern, QVStringRef source, QVArrayRef array, uint32_t options)
    : QVFilterMatcher(pattern, source, array, options)
    , m_native(source != nullptr && pattern != nullptr && QVStringIsNative(pattern)
          && QVStringIsNative(source))
{
}

bool QVWildcardMatcher::Compile(QVStringRef& r_error)
{
    (void)r_error;
    return true;
}

bool QVWildcardMatcher::MatchRange(uint32_t start, uint32_t length)
{
    const QVNativeChar* pattern = m_native ? QVStringGetNativeCharPtr(m_pattern) : nullptr;
    const QVNativeChar* source = m_native ? QVStringGetNativeCharPtr(m_source) : nullptr;
    if (pattern != nullptr && source != nullptr)
        return QVWildcardMatchNative(
            source + start, length, pattern, QVStringGetLength(m_pattern), !IsCaseless(m_options));
    return QVStringWildcardMatch(m_source, QVRangeMake(start, length), m_pattern, m_options);
}

bool QVWildcardMatcher::MatchEntry(QVExecContext& context, QVNameRef key, bool keys)
{
    QVStringRef string = CopyEntryString(context, key, keys);
    if (string == nullptr) return false;
    bool matched = QVStringWildcardMatch(
        string, QVRangeMake(0, QVStringGetLength(string)), m_pattern, m_options);
    QVValueRelease(string);
    return matched;
}
