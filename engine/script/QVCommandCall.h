// The statement made for a word that is no statement keyword: a call of the
// handler of that name, with its parameters.
#pragma once

#include "QVStatement.h"

#include "QVBase.h"

// Call flags, set at parse time when an engine hook recognises the name.
enum : uint8_t {
    kQVCallFlagSkipPrivateLookup = 1, // do not look for a private handler of the script
    kQVCallFlagOfferToHooks = 2, // offer an unhandled call to the message hooks
};

class QVCommandCall : public QVStatement {
public:
    // Holds a new reference to the handler's name.
    explicit QVCommandCall(QVNameRef name);
    ~QVCommandCall() override;

    // [parameter {"," parameter}] up to the end of the line or "else"; error
    // 395 after the parameters' own error.
    QVParseResult Parse(QVScriptPoint& point) override;
    // FIXME: calling the handler comes with the handler calls of the built-in
    // library; Exec is the base's, which records the not-implemented error.
    void Dump(std::string& r_out) const override;

    // The parameters of a command: separated by commas, ending unread at the
    // end of the line or at "else". Errors 394, 396 and 399.
    static QVParseResult ParseParameters(QVScriptPoint& point, QVParameter*& r_head);

    QVNameRef GetName() const { return m_name; }
    QVParameter* GetParameters() const { return m_parameters; }
    uint8_t GetFlags() const { return m_flags; }

private:
    QVNameRef m_name;
    QVParameter* m_parameters { nullptr };
    uint8_t m_flags { 0 };
};

// The flags for a call of that name: both when a hook recognises it.
uint8_t QVCallFlagsForName(QVNameRef name);
