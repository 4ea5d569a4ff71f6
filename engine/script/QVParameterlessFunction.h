// The built-in functions that take no operand: "the date", "date()".
#pragma once

#include "QVBuiltinFunction.h"

// The library operation behind a parameterless function: it fills the
// result's payload (and, for a function of its own result type, the type
// code), or records its error in the context.
using QVParameterlessGetter = void (*)(QVExecContext& context, QVExecValue& r_result);

struct QVParameterlessFunctionInfo {
    QVFunctionId functionId;
    const char* keyword;
    QVExecValueType resultType; // or kQVFunctionResultOwnType
};

class QVParameterlessFunction : public QVBuiltinFunction {
public:
    explicit QVParameterlessFunction(
        const QVParameterlessFunctionInfo& info, QVParameterlessGetter getter = nullptr)
        : QVBuiltinFunction(info.functionId, info.keyword)
        , m_info(info)
        , m_getter(getter)
    {
    }

    // "the" word | word "(" ")"; error 141 after the reader's own.
    QVParseResult Parse(QVScriptPoint& point, QVParseForm the_form) override;
    // Calls the library getter and gives its result the function's type.
    //
    // FIXME: a function whose library operation is not built yet has no
    // getter; its Eval records the not-implemented execution error.
    void Eval(QVExecContext& context, QVExecValue& r_value) override;

    const QVParameterlessFunctionInfo& GetInfo() const { return m_info; }

private:
    const QVParameterlessFunctionInfo& m_info;
    QVParameterlessGetter m_getter;
};

// A parameterless function with two forms under one class (a list and its
// twin, one display and every display): the flag chooses the second form.
template<const QVParameterlessFunctionInfo& kForm, const QVParameterlessFunctionInfo& kFlaggedForm>
class QVTwoFormFunction final : public QVParameterlessFunction {
public:
    explicit QVTwoFormFunction(bool flagged, QVParameterlessGetter getter = nullptr)
        : QVParameterlessFunction(flagged ? kFlaggedForm : kForm, getter)
    {
    }
    bool IsFlagged() const { return &GetInfo() == &kFlaggedForm; }
};
