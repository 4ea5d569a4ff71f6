// Variable references as the parser builds them.

#include "QVVarRef.h"

#include "QVScriptErrorList.h"
#include "QVScriptErrorNumbers.h"
#include "QVScriptPoint.h"

#include "QVError.h"
#include "QVMemory.h"
#include "QVName.h"
#include "QVValue.h"

QVVarRef::QVVarRef(QVScriptHandler* handler, uint16_t index, QVNameRef name)
    : m_handler(handler)
    , m_index(index)
    , m_name(QVValueRetain(name))
{
}

QVVarRef::QVVarRef(uint16_t index, QVNameRef name)
    : m_index(index)
    , m_behaviourLocal(true)
    , m_name(QVValueRetain(name))
{
}

QVVarRef::~QVVarRef()
{
    QVExpressionDelete(m_key);
    for (uint32_t index = 1; index < m_keyCount; index++)
        QVExpressionDelete(m_moreKeys[index - 1]);
    QVMemoryDeleteArray(m_moreKeys);
    QVValueRelease(m_name);
}

QVExpression* QVVarRef::GetKey(uint32_t index) const
{
    if (index >= m_keyCount) return nullptr;
    return index == 0 ? m_key : m_moreKeys[index - 1];
}

bool QVVarRef::AddKey(QVExpression* key)
{
    if (m_keyCount == 0) {
        m_key = key;
    } else {
        size_t slots = m_keyCount - 1u;
        void* keys = m_moreKeys;
        if (!QVMemoryResizeArray(m_keyCount, sizeof(QVExpression*), &keys, &slots)) {
            QVErrorReset();
            return false;
        }
        m_moreKeys = static_cast<QVExpression**>(keys);
        m_moreKeys[m_keyCount - 1] = key;
    }
    m_keyCount += 1;
    return true;
}

// {"[" expression "]"}
QVParseResult QVVarRef::ParseKeys(QVScriptPoint& point)
{
    for (;;) {
        QVTokenType token_type;
        QVParseResult result = point.NextToken(token_type);
        if (result == kQVParseError) return kQVParseError;
        if (result != kQVParseNormal) return kQVParseNormal;
        if (token_type != kQVTokenTypeOpenBracket) {
            point.Backup();
            return kQVParseNormal;
        }
        QVExpression* key = nullptr;
        if (m_keyCount >= kMaximumKeys
            || point.ParseExpression(false, false, key) != kQVParseNormal) {
            QVExpressionDelete(key);
            QVParseErrors().AddAtPoint(kQVParseErrorBadKey, point);
            return kQVParseError;
        }
        if (point.NextToken(token_type) != kQVParseNormal
            || token_type != kQVTokenTypeCloseBracket) {
            QVExpressionDelete(key);
            QVParseErrors().AddAtPoint(kQVParseErrorMissingKeyBracket, point);
            return kQVParseError;
        }
        if (!AddKey(key)) {
            QVExpressionDelete(key);
            QVParseErrors().AddAtPoint(kQVParseErrorBadKey, point);
            return kQVParseError;
        }
    }
}

void QVVarRef::Dump(std::string& r_out) const
{
    r_out += "(var ";
    QVDumpText(QVNameGetString(m_name), r_out);
    for (uint32_t index = 0; index < m_keyCount; index++) {
        r_out += " [";
        GetKey(index)->Dump(r_out);
        r_out += "]";
    }
    r_out += ")";
}
