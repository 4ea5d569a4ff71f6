// The matchers of the "filter" command: made once per command over a source
// text (lines and items) or a source array (keys and elements), then asked
// chunk by chunk or entry by entry whether it matches, as a regular
// expression or as a wildcard pattern. The comparison options are the
// context's string options (bit 1 caseless, bit 0 normal form).
#pragma once

#include "QVRegex.h"

#include "QVScriptForward.h"

#include "QVAutoValue.h"
#include "QVBase.h"

class QVFilterMatcher {
public:
    // Takes a reference to each value given (null for the one not used).
    QVFilterMatcher(QVStringRef pattern, QVStringRef source, QVArrayRef array, uint32_t options);
    virtual ~QVFilterMatcher() = default;
    QVFilterMatcher(const QVFilterMatcher&) = delete;
    QVFilterMatcher& operator=(const QVFilterMatcher&) = delete;

    // True, or false with a new reference to an error text.
    virtual bool Compile(QVStringRef& r_error) = 0;
    // Whether the key, or the element stored under it, matches.
    virtual bool MatchEntry(QVExecContext& context, QVNameRef key, bool keys) = 0;
    // Whether this range of the source text matches.
    virtual bool MatchRange(uint32_t start, uint32_t length) = 0;

protected:
    // The key's string, or the element's converted by the context; null
    // when there is no element or it does not convert.
    QVStringRef CopyEntryString(QVExecContext& context, QVNameRef key, bool keys) const;

    QVAutoString m_pattern;
    QVAutoString m_source;
    QVAutoArray m_array;
    uint32_t m_options;
};

class QVRegexMatcher final : public QVFilterMatcher {
public:
    // Options 1 and 3 match in normal form: the pattern is replaced by its
    // NFC form.
    QVRegexMatcher(QVStringRef pattern, QVStringRef source, QVArrayRef array, uint32_t options);

    bool Compile(QVStringRef& r_error) override;
    bool MatchEntry(QVExecContext& context, QVNameRef key, bool keys) override;
    bool MatchRange(uint32_t start, uint32_t length) override;

private:
    QVRegexPattern* m_compiled { nullptr }; // lent by the cache
    const QVChar* m_units { nullptr }; // the source's UTF-16 units
};

class QVWildcardMatcher final : public QVFilterMatcher {
public:
    QVWildcardMatcher(QVStringRef pattern, QVStringRef source, QVArrayRef array, uint32_t options);

    bool Compile(QVStringRef& r_error) override;
    bool MatchEntry(QVExecContext& context, QVNameRef key, bool keys) override;
    bool MatchRange(uint32_t start, uint32_t length) override;

private:
    // Both the pattern and the source text are stored as native bytes.
    bool m_native { false };
};
