// The interface functions about objects and the screen with a syntax of
// their own: the mouse button, the top stack, the selection, a family's
// selected button, "textheightsum", "within" and "measuretext". Each calls
// its operation of QVInterfaceQueries.h.
#pragma once

#include "QVAutoExpression.h"
#include "QVOperandsFunction.h"

#include "QVFunctionIds.h"

class QVChunk;
class QVObject;

// "the mouse" | "mouse" "(" [button] ")" (246; the button 323): "down" or
// "up".
class QVMouseFunction final : public QVOperandsFunction {
public:
    QVMouseFunction();
    void Eval(QVExecContext& context, QVExecValue& r_value) override;
};

// "the topstack" ["of" number] | "topstack" "(" [number] ")" (421; the
// number 598).
class QVTopStackFunction final : public QVOperandsFunction {
public:
    QVTopStackFunction();
    void Eval(QVExecContext& context, QVExecValue& r_value) override;
};

// A function of an optional object chunk ("the selectedline", "selectedline
// of field 1", "selectedline(field 1)"): the operation of the current
// selection without one, of the object's with one (525 when it names none).
using QVSelectionOperation = void (*)(QVExecContext& context, QVStringRef& r_text);
using QVSelectionOfOperation
    = void (*)(QVExecContext& context, QVObject* object, uint32_t part, QVStringRef& r_text);
class QVSelectionFunction : public QVBuiltinFunction {
public:
    QVSelectionFunction(uint32_t function_id, const char* keyword, QVSelectionOperation current,
        QVSelectionOfOperation of_object);
    ~QVSelectionFunction() override;

    QVParseResult Parse(QVScriptPoint& point, QVParseForm the_form) override;
    void Eval(QVExecContext& context, QVExecValue& r_value) override;

protected:
    void DumpArguments(std::string& r_out) const override;

private:
    QVSelectionOperation m_current;
    QVSelectionOfOperation m_ofObject;
    QVChunk* m_object { nullptr };
};

class QVSelectedChunkFunction final : public QVSelectionFunction {
public:
    QVSelectedChunkFunction();
};
class QVSelectedLineFunction final : public QVSelectionFunction {
public:
    QVSelectedLineFunction();
};
class QVSelectedLocFunction final : public QVSelectionFunction {
public:
    QVSelectedLocFunction();
};
class QVSelectedTextFunction final : public QVSelectionFunction {
public:
    QVSelectedTextFunction();
};

// ["the"] "textheightsum" ("of" | "on") object | "textheightsum" "(" object
// ")": the object's formatted height (590 when it names none).
class QVTextHeightSumFunction final : public QVBuiltinFunction {
public:
    QVTextHeightSumFunction();
    ~QVTextHeightSumFunction() override;

    QVParseResult Parse(QVScriptPoint& point, QVParseForm the_form) override;
    void Eval(QVExecContext& context, QVExecValue& r_value) override;

protected:
    void DumpArguments(std::string& r_out) const override;

private:
    QVChunk* m_object { nullptr };
};

// "within" "(" object "," factor ")": 124, 451 for the chunk, 452 for the
// comma or the factor, 125; 627 when the chunk names no object, 628 for the
// point.
class QVWithinFunction final : public QVBuiltinFunction {
public:
    QVWithinFunction();
    ~QVWithinFunction() override;

    QVParseResult Parse(QVScriptPoint& point, QVParseForm the_form) override;
    void Eval(QVExecContext& context, QVExecValue& r_value) override;

protected:
    void DumpArguments(std::string& r_out) const override;

private:
    QVChunk* m_object { nullptr };
    QVAutoExpression m_point;
};

// "intersect" "(" object "," object ["," threshold] ")": 124, 202 for a
// chunk, a missing comma or the threshold, 125; 267 when a chunk names no
// object, 747 for the threshold.
class QVIntersectFunction final : public QVBuiltinFunction {
public:
    QVIntersectFunction();
    ~QVIntersectFunction() override;

    QVParseResult Parse(QVScriptPoint& point, QVParseForm the_form) override;
    void Eval(QVExecContext& context, QVExecValue& r_value) override;

protected:
    void DumpArguments(std::string& r_out) const override;

private:
    QVChunk* m_first { nullptr };
    QVChunk* m_second { nullptr };
    QVAutoExpression m_threshold;
};

// ["the"] "selectedbutton" "of" [card or background word] "family" factor
// ["of" object]: 123 without "of", 367 without "family", 122 for the
// factor, 368 for the chunk; the family 526, the object 527.
class QVSelectedButtonFunction final : public QVBuiltinFunction {
public:
    QVSelectedButtonFunction();
    ~QVSelectedButtonFunction() override;

    QVParseResult Parse(QVScriptPoint& point, QVParseForm the_form) override;
    void Eval(QVExecContext& context, QVExecValue& r_value) override;

    bool IsBackground() const { return m_background; }

protected:
    void DumpArguments(std::string& r_out) const override;

private:
    QVAutoExpression m_family;
    QVChunk* m_object { nullptr };
    bool m_background { false };
};

// "measuretext" "(" factor "," object ["," factor] ")" and
// "measureunicodetext" alike: 124; 532 for the text, 531 for the comma or
// the chunk, 533 for the mode, 125. The chunk 797, the text and mode 73.
class QVMeasureTextFunction final : public QVBuiltinFunction {
public:
    explicit QVMeasureTextFunction(bool unicode);
    ~QVMeasureTextFunction() override;

    QVParseResult Parse(QVScriptPoint& point, QVParseForm the_form) override;
    // A mode other than "width", "size" and "bounds" fails with the error
    // status. The measurement itself needs the fonts of the interface
    // library: until it lands, the not-implemented error.
    void Eval(QVExecContext& context, QVExecValue& r_value) override;

    bool IsUnicode() const { return m_unicode; }

protected:
    void DumpArguments(std::string& r_out) const override;

private:
    QVAutoExpression m_text;
    QVChunk* m_object { nullptr };
    QVAutoExpression m_mode;
    bool m_unicode;
};
