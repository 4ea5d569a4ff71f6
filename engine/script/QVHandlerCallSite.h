// What a command call and a handler function call share: the name of the
// handler they call, their parameters and the call flags set at parse time.
#pragma once

#include "QVScriptForward.h"
#include "QVScriptHandler.h"
#include "QVScriptHandlerList.h"

#include "QVExecContext.h"

#include "QVBase.h"

#include <stdint.h>

#include <string>

// Call flags, set at parse time when an engine hook recognises the name.
enum : uint8_t {
    kQVCallFlagSkipPrivateLookup = 1, // do not look for a private handler of the script
    kQVCallFlagOfferToHooks = 2, // offer an unhandled call to the message hooks
};

class QVHandlerCallSite {
public:
    // Holds a new reference to the handler's name.
    explicit QVHandlerCallSite(QVNameRef name);
    // Releases the name and deletes the parameters.
    ~QVHandlerCallSite();
    QVHandlerCallSite(const QVHandlerCallSite&) = delete;
    QVHandlerCallSite& operator=(const QVHandlerCallSite&) = delete;

    QVNameRef GetName() const { return m_name; }
    QVParameter* GetParameters() const { return m_parameters; }
    uint8_t GetFlags() const { return m_flags; }

protected:
    // Calls the handler as QVEngineCallHandler does, finding the running
    // script's own handler through the call site's memory of its last
    // lookup while no handler list has changed since. The handler found
    // last time, for the same script and generation, is called here.
    void CallHandler(QVExecContext& context, bool is_function, uint16_t line, uint16_t column)
    {
        if (m_foundHandler != nullptr && context.GetHandlerList() == m_foundList
            && (context.GetObject() != nullptr) == m_foundWithObject
            && QVScriptHandlerList::GetGeneration() == m_foundGeneration
            && m_foundHandler->CallDirect(context, m_parameters, is_function, line, column))
            return;
        LookUpAndCall(context, is_function, line, column);
    }
    // Sets both flags when an engine hook recognises the name.
    void NoteHooks();
    // Appends "(kind name parameters)".
    void DumpCall(const char* kind, std::string& r_out) const;

    QVNameRef m_name;
    QVParameter* m_parameters { nullptr };
    uint8_t m_flags { 0 };

private:
    void LookUpAndCall(QVExecContext& context, bool is_function, uint16_t line, uint16_t column);

    // The handler to call directly (null: the message path), found in the
    // list for a context with or without an object at the generation.
    const QVScriptHandlerList* m_foundList { nullptr };
    QVScriptHandler* m_foundHandler { nullptr };
    uint64_t m_foundGeneration { 0 };
    bool m_foundWithObject { false };
};
