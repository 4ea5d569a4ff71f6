// The filter functions with a syntax of their own: the binary format
// language ("binaryencode", "binarydecode"), the Unicode coding with an
// optional language ("uniencode", "unidecode") and "messagedigest".
#pragma once

#include "QVOperandsFunction.h"

#include "QVFunctionIds.h"

// "binaryencode" "(" format {"," value} ")" (29): the format 51, a value 50;
// the packed data.
class QVBinaryEncodeFunction final : public QVParameterListFunction {
public:
    QVBinaryEncodeFunction();
    void Eval(QVExecContext& context, QVExecValue& r_value) override;
};

// "binarydecode" "(" format ["," data {"," variable}] ")" (28): the format
// 48, the data 47, a variable 45. The variables receive the decoded values
// in order; the answer is how many received one.
class QVBinaryDecodeFunction final : public QVParameterListFunction {
public:
    QVBinaryDecodeFunction();
    void Eval(QVExecContext& context, QVExecValue& r_value) override;
};

// "the uniencode of" value | "uniencode" "(" value ["," language] ")" and
// "unidecode" alike (432). The language is evaluated first, as a name (610,
// 608); the value as a string or data (611) or as data (609).
class QVUniEncodeFunction final : public QVOperandsFunction {
public:
    QVUniEncodeFunction();
    void Eval(QVExecContext& context, QVExecValue& r_value) override;
};
class QVUniDecodeFunction final : public QVOperandsFunction {
public:
    QVUniDecodeFunction();
    void Eval(QVExecContext& context, QVExecValue& r_value) override;
};

// "messagedigest" "(" data "," name ")" (578): the name first (901), then
// the data (902); a name the table lacks fails with the error status.
class QVMessageDigestFunction final : public QVOperandsFunction {
public:
    QVMessageDigestFunction();
    void Eval(QVExecContext& context, QVExecValue& r_value) override;
};
