// The "encrypt" and "decrypt" statements: their parse, and their run over
// the cryptographic commands.

#include "QVSecurityCommands.h"

#include "QVCommandParsing.h"
#include "QVExecContext.h"
#include "QVExpression.h"
#include "QVKeywordTables.h"
#include "QVScriptErrorList.h"
#include "QVScriptPoint.h"
#include "QVStatementClasses.h"

#include "QVEngineGlobals.h"

#include "QVName.h"
#include "QVString.h"
#include "QVValue.h"

namespace {

// The option words of the encryption table.
enum : uint32_t {
    // These numbers are compared with the ids that NextOption reads from the encryption keyword
    // table, so the two must be kept in step.
    kWordBit = 0,
    kWordIv = 1,
    kWordKey = 2,
    kWordPassword = 3,
    kWordSalt = 4,
    kWordUsing = 5,
    kWordRsa = 9,
    kWordPublic = 10,
    kWordPrivate = 11,
    kWordPassphrase = 12,
    // Differs from the ids above, so a test for a wanted word also fails when there was no option
    // word.
    kWordNone = UINT32_MAX,
};

// The RSA key kinds of the node.
enum : uint32_t {
    kRsaKeyPublic = 0,
    kRsaKeyPrivate = 2,
};

// The largest bit count that is passed on; a larger one does nothing.
constexpr uint32_t kMaximumBits = 65535;

// Reads the next token and answers its option word, or kWordNone (the token
// is put back; a line end is left where it is).
uint32_t NextOption(QVScriptPoint& point)
{
    QVTokenType type;
    // Nothing was read at a line end, so there is no token to put back, unlike the failed lookup
    // below.
    if (point.NextToken(type) != kQVParseNormal) return kWordNone;
    const QVKeywordEntry* entry = nullptr;
    if (point.LookupKeyword(kQVKeywordTableEncryption, entry) == kQVParseNormal) return entry->id;
    point.Backup();
    return kWordNone;
}

// Takes the next token when it is the option word.
bool SkipOption(QVScriptPoint& point, uint32_t word)
{
    // NextOption puts back only tokens that are no option words, so a different option word has to
    // be given back by the mark. With "password" next, a try for "key" reads it, fails and
    // restores it for the following try.
    QVScriptPoint::Mark mark = point.SaveMark();
    if (NextOption(point) == word) return true;
    point.RestoreMark(mark);
    return false;
}

bool ParseWhole(QVScriptPoint& point, QVExpression*& r_expression, uint32_t error)
{
    if (point.ParseExpression(kQVExpressionWhole, r_expression) == kQVParseNormal) return true;
    // A failed parse may leave part of an expression behind. It is deleted and the pointer
    // cleared, so that the owning member does not delete it again.
    QVExpressionDelete(r_expression);
    r_expression = nullptr;
    QVParseErrors().AddAtPoint(error, point);
    return false;
}

// An option's value. "and" is also an operator, so a whole expression would
// swallow a following "and salt ..." or "and iv ...": a value the statement
// cannot go on from is read again as its first factor alone.
bool ParseValue(QVScriptPoint& point, QVExpression*& r_expression, uint32_t error)
{
    QVScriptPoint::Mark mark = point.SaveMark();
    QVExpression* whole = nullptr;
    bool parsed;
    {
        // The inner scope limits this to the first try. The second reading runs outside it, and
        // its failure is added to the error list.
        QVSpeculativeParse quiet;
        parsed = point.ParseExpression(kQVExpressionWhole, whole) == kQVParseNormal;
    }
    if (parsed) {
        QVScriptPoint::Mark after = point.SaveMark();
        // The whole expression is kept only if the statement ends or goes on with "and" or "at"
        // after it. SkipWord moves past the word it finds, so the mark is restored to leave that
        // word to the caller.
        bool fits = point.AtStatementEnd() || point.SkipWord("and") || point.SkipWord("at");
        point.RestoreMark(after);
        if (fits) {
            r_expression = whole;
            return true;
        }
    }
    // In "k and iv v" the whole reading takes "k and iv" and stops before "v", which fits nothing.
    // It is thrown away, and reading "k" alone leaves "and iv v" for the option loop.
    QVExpressionDelete(whole);
    point.RestoreMark(mark);
    if (point.ParseExpression(kQVExpressionSingleFactor, r_expression) == kQVParseNormal)
        return true;
    QVExpressionDelete(r_expression);
    r_expression = nullptr;
    QVParseErrors().AddAtPoint(error, point);
    return false;
}

void DumpExpression(std::string& r_out, const char* word, const QVExpression* expression)
{
    // An operand that was not given prints nothing, not even its word.
    if (expression == nullptr) return;
    r_out += word;
    QVExpressionDump(expression, r_out);
}

// Evaluates an optional operand as a string: null when it is not given.
bool EvalOptional(QVExecContext& context, QVExpression* expression, QVStringRef& r_value)
{
    // An absent operand counts as success, so a chain of evaluations goes on, and the null tells
    // the service that there is none.
    r_value = nullptr;
    if (expression == nullptr) return true;
    return context.EvalExprAsString(expression, kQVExecErrorOpenName, r_value);
}

void Release(QVValueRef value)
{
    // Accepts null so that Exec can release all its operands however far their evaluation got.
    if (value != nullptr) QVValueRelease(value);
}

} // namespace

// ("encrypt" | "decrypt") source "using" (rsa-form | cipher-form)
QVParseResult QVEncryptStatement::Parse(QVScriptPoint& point)
{
    InitPoint(point);
    QV_TRY_PARSE(ParseWhole(point, m_source.Out(), kQVParseErrorSecuritySource));
    if (!SkipOption(point, kWordUsing))
        return QVCommandParseFail(point, kQVParseErrorSecurityUsing);
    // A token other than "rsa" is given back, so it can open the cipher expression.
    if (SkipOption(point, kWordRsa)) return ParseRsa(point);
    return ParseCipher(point);
}

// "rsa" "with" ("public" | "private") "key" key ["and" "passphrase" passphrase]
QVParseResult QVEncryptStatement::ParseRsa(QVScriptPoint& point)
{
    m_rsa = 1;
    if (!point.SkipWord("with")) return QVCommandParseFail(point, kQVParseErrorSecurityWith);
    // A line end or an unknown word gives kWordNone, which fails the test below like any other
    // wrong option.
    uint32_t kind = NextOption(point);
    if (kind != kWordPublic && kind != kWordPrivate)
        return QVCommandParseFail(point, kQVParseErrorSecurityOption);
    m_rsaKeyKind = kind == kWordPrivate ? kRsaKeyPrivate : kRsaKeyPublic;
    if (!SkipOption(point, kWordKey)) return QVCommandParseFail(point, kQVParseErrorSecurityOption);
    QV_TRY_PARSE(ParseValue(point, m_rsaKey.Out(), kQVParseErrorSecurityKey));
    // The pass phrase is optional, but once "and" is read nothing else may follow it.
    if (!point.SkipWord("and")) return kQVParseNormal;
    if (!SkipOption(point, kWordPassphrase))
        return QVCommandParseFail(point, kQVParseErrorSecurityOption);
    return ParseValue(point, m_passphrase.Out(), kQVParseErrorSecurityKey) ? kQVParseNormal
                                                                           : kQVParseError;
}

// cipher "with" ["key" | "password"] value ["and" "salt" salt] ["and" "iv" iv]
// ["at" bits "bit"]
QVParseResult QVEncryptStatement::ParseCipher(QVScriptPoint& point)
{
    QV_TRY_PARSE(ParseWhole(point, m_cipher.Out(), kQVParseErrorSecurityCipher));
    if (!point.SkipWord("with")) return QVCommandParseFail(point, kQVParseErrorSecurityWith);
    // Either word may be left out, and a bare value then counts as a password: with "abc" alone
    // after "with", m_password becomes 1.
    bool key = SkipOption(point, kWordKey);
    if (!key) SkipOption(point, kWordPassword);
    m_password = key ? 0 : 1;
    QV_TRY_PARSE(ParseValue(point, m_key.Out(), kQVParseErrorSecurityKey));
    while (point.SkipWord("and")) {
        uint32_t word = NextOption(point);
        // The two null tests allow one salt, and only before the IV. "and iv x and salt y"
        // therefore ends in the option error, as does a second IV.
        if (word == kWordSalt && m_salt == nullptr && m_iv == nullptr) {
            // A salt goes only with a password; after "key" it is a parse error, so the key
            // commands need no salt operand.
            if (key) return QVCommandParseFail(point, kQVParseErrorSecurityOption);
            QV_TRY_PARSE(ParseValue(point, m_salt.Out(), kQVParseErrorSecuritySalt));
        } else if (word == kWordIv && m_iv == nullptr) {
            QV_TRY_PARSE(ParseValue(point, m_iv.Out(), kQVParseErrorSecurityIv));
        } else {
            return QVCommandParseFail(point, kQVParseErrorSecurityOption);
        }
    }
    if (!point.SkipWord("at")) return kQVParseNormal;
    // A single factor is read, so the count stops before the word "bit", which is required after
    // it.
    if (point.ParseExpression(kQVExpressionSingleFactor, m_bits.Out()) != kQVParseNormal) {
        m_bits.Reset();
        return QVCommandParseFail(point, kQVParseErrorSecurityBits);
    }
    if (!SkipOption(point, kWordBit)) return QVCommandParseFail(point, kQVParseErrorSecurityBit);
    return kQVParseNormal;
}

void QVEncryptStatement::Exec(QVExecContext& context)
{
    // Emptied here as well as in the commands, because the statement can end before it reaches one
    // of them, as with a bit count that is too large.
    context.ClearResult();
    if (m_rsa) {
        QVStringRef key = nullptr;
        QVStringRef phrase = nullptr;
        QVStringRef data = nullptr;
        // The chain stops at the first operand that fails, and those after it stay null. A missing
        // pass phrase becomes the empty string, which the RSA command turns into none.
        if (context.EvalExprAsString(m_rsaKey, kQVExecErrorOpenName, key)
            && context.EvalOptionalExprAsString(
                m_passphrase, kQVEmptyString, kQVExecErrorOpenName, phrase)
            && context.EvalExprAsString(m_source, kQVExecErrorOpenName, data)) {
            bool public_key = m_rsaKeyKind != kRsaKeyPrivate;
            if (m_decrypt)
                QVSecurityExecRsaDecrypt(context, data, public_key, key, phrase);
            else
                QVSecurityExecRsaEncrypt(context, data, public_key, key, phrase);
        }
        Release(key);
        Release(phrase);
        Release(data);
        return;
    }
    QVNameRef cipher = nullptr;
    QVStringRef key = nullptr;
    QVStringRef salt = nullptr;
    QVStringRef iv = nullptr;
    QVStringRef data = nullptr;
    uint32_t bits = 0;
    // These three come first so that the bit count is known before the other operands are
    // evaluated. Without an "at" clause it is 0.
    bool evaluated = context.EvalExprAsName(m_cipher, kQVExecErrorOpenName, cipher)
        && context.EvalExprAsString(m_key, kQVExecErrorOpenName, key)
        && context.EvalOptionalExprAsUnsignedInteger(m_bits, 0, kQVExecErrorOpenName, bits);
    // A bit count beyond 16 bits makes the statement do nothing.
    if (evaluated && bits <= kMaximumBits) {
        // With a count of 70000 this line is not reached, so the salt, the IV and the source are
        // not evaluated at all.
        evaluated = EvalOptional(context, m_salt, salt) && EvalOptional(context, m_iv, iv)
            && context.EvalExprAsString(m_source, kQVExecErrorReadPosition, data);
        // The test above keeps the count within 65535, so the cast loses nothing.
        uint16_t key_bits = static_cast<uint16_t>(bits);
        // Reached with a failed evaluation too, so each branch tests for success first. The
        // password branches come before the key ones, and the order inside each pair lets the last
        // test be for success alone.
        if (evaluated && m_password && m_decrypt)
            QVSecurityExecDecryptWithPassword(context, data, cipher, key, salt, iv, key_bits);
        else if (evaluated && m_password)
            QVSecurityExecEncryptWithPassword(context, data, cipher, key, salt, iv, key_bits);
        else if (evaluated && m_decrypt)
            QVSecurityExecDecryptWithKey(context, data, cipher, key, iv, key_bits);
        else if (evaluated)
            QVSecurityExecEncryptWithKey(context, data, cipher, key, iv, key_bits);
    }
    // Runs on every path of the cipher form, including a failed operand or a refused bit count;
    // operands not reached are null.
    Release(cipher);
    Release(key);
    Release(salt);
    Release(iv);
    Release(data);
}

void QVEncryptStatement::Dump(std::string& r_out) const
{
    r_out += m_decrypt ? "(decrypt " : "(encrypt ";
    QVExpressionDump(m_source, r_out);
    // The two forms fill different members, so only those of the form that was parsed are printed.
    if (m_rsa) {
        r_out += m_rsaKeyKind == kRsaKeyPrivate ? " using rsa private key " : " using rsa public key ";
        QVExpressionDump(m_rsaKey, r_out);
        DumpExpression(r_out, " passphrase ", m_passphrase);
    } else {
        r_out += " using ";
        QVExpressionDump(m_cipher, r_out);
        r_out += m_password ? " password " : " key ";
        QVExpressionDump(m_key, r_out);
        DumpExpression(r_out, " salt ", m_salt);
        DumpExpression(r_out, " iv ", m_iv);
        DumpExpression(r_out, " bits ", m_bits);
    }
    r_out += ")";
}
