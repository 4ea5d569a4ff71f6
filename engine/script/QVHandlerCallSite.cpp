// The name, parameters and flags of handler calls.

#include "QVHandlerCallSite.h"

#include "QVExpression.h"
#include "QVParameter.h"

#include "QVHooks.h"

#include "QVName.h"
#include "QVValue.h"

QVHandlerCallSite::QVHandlerCallSite(QVNameRef name)
    : m_name(QVValueRetain(name))
{
}

QVHandlerCallSite::~QVHandlerCallSite()
{
    QVParameterChainDelete(m_parameters);
    QVValueRelease(m_name);
}

void QVHandlerCallSite::NoteHooks()
{
    if (QVHookRecognizesHandler(m_name))
        m_flags = kQVCallFlagSkipPrivateLookup | kQVCallFlagOfferToHooks;
}

void QVHandlerCallSite::DumpCall(const char* kind, std::string& r_out) const
{
    r_out += "(";
    r_out += kind;
    r_out += " ";
    QVDumpText(QVNameGetString(m_name), r_out);
    if (m_parameters != nullptr) {
        r_out += " ";
        QVParameterChainDump(m_parameters, r_out);
    }
    r_out += ")";
}
