// The built-in functions about the running script and its objects that have
// a syntax of their own: "value", "me", "target", "exists" and "owner". Each node
// calls the library operation the factory gives it; a node without one
// fails with the not-implemented error after its operands.
#pragma once

#include "QVAutoExpression.h"
#include "QVBuiltinFunction.h"

#include <stdint.h>

class QVChunk;
class QVObject;

// "value(text)" and "value(text, object)".
using QVValueOperation = void (*)(QVExecContext& context, QVStringRef text, QVValueRef& r_value);
using QVValueInOperation = void (*)(QVExecContext& context, QVStringRef text, QVObject* object,
    uint32_t part_id, QVValueRef& r_value);
// "me", "target": a text about the running context.
using QVContextTextOperation = void (*)(QVExecContext& context, QVStringRef& r_text);
// "owner": a text about the object.
using QVObjectTextOperation
    = void (*)(QVExecContext& context, QVObject* object, QVStringRef& r_text);
// "exists": whether the object is there.
using QVObjectTestOperation = void (*)(QVExecContext& context, QVObject* object, bool& r_result);

// "the value of" factor | "value" "(" expression [ "," object chunk ] ")".
// Errors 440 for the expression, 441 for the chunk, 124 and 125.
class QVValueFunction final : public QVBuiltinFunction {
public:
    QVValueFunction(QVValueOperation evaluate = nullptr, QVValueInOperation evaluate_in = nullptr);
    ~QVValueFunction() override;

    QVParseResult Parse(QVScriptPoint& point, QVParseForm the_form) override;
    // The text (an optional string, error 617) is evaluated in the running
    // context, or with a chunk in its object's (619 when it names none).
    void Eval(QVExecContext& context, QVExecValue& r_value) override;

protected:
    void DumpArguments(std::string& r_out) const override;

private:
    QVValueOperation m_evaluate;
    QVValueInOperation m_evaluateIn;
    QVAutoExpression m_text;
    QVChunk* m_object { nullptr };
};

// "me", alone: "the me" is error 242.
class QVMeFunction final : public QVBuiltinFunction {
public:
    explicit QVMeFunction(QVContextTextOperation operation = nullptr);

    QVParseResult Parse(QVScriptPoint& point, QVParseForm the_form) override;
    void Eval(QVExecContext& context, QVExecValue& r_value) override;

private:
    QVContextTextOperation m_operation;
};

// "the target" and "target()" give the target's name; the bare word gives a
// field target's text.
class QVTargetFunction final : public QVBuiltinFunction {
public:
    QVTargetFunction(QVContextTextOperation name = nullptr,
        QVContextTextOperation contents = nullptr);

    QVParseResult Parse(QVScriptPoint& point, QVParseForm the_form) override;
    void Eval(QVExecContext& context, QVExecValue& r_value) override;

    bool IsBare() const { return m_bare; }

private:
    QVContextTextOperation m_name;
    QVContextTextOperation m_contents;
    bool m_bare { false };
};

// ["the"] "exists" ("of" | "on") object chunk | "exists" "(" object chunk ")":
// whether the chunk names an object; its resolution's errors are dropped.
class QVExistsFunction final : public QVBuiltinFunction {
public:
    explicit QVExistsFunction(QVObjectTestOperation operation = nullptr);
    ~QVExistsFunction() override;

    QVParseResult Parse(QVScriptPoint& point, QVParseForm the_form) override;
    void Eval(QVExecContext& context, QVExecValue& r_value) override;

protected:
    void DumpArguments(std::string& r_out) const override;

private:
    QVObjectTestOperation m_operation;
    QVChunk* m_object { nullptr };
};

// ["the"] "owner" ("of" | "on") object chunk | "owner" "(" object chunk ")":
// the name of the object's owner; a chunk that names no object fails as its
// resolution does.
class QVOwnerFunction final : public QVBuiltinFunction {
public:
    explicit QVOwnerFunction(QVObjectTextOperation operation = nullptr);
    ~QVOwnerFunction() override;

    QVParseResult Parse(QVScriptPoint& point, QVParseForm the_form) override;
    void Eval(QVExecContext& context, QVExecValue& r_value) override;

protected:
    void DumpArguments(std::string& r_out) const override;

private:
    QVObjectTextOperation m_operation;
    QVChunk* m_object { nullptr };
};
