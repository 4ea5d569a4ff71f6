// The object base's key defaults: how a key press becomes the scripting
// language's key messages ("rawKeyDown", "keyDown", "returnKey",
// "arrowKey", "commandKeyDown" and the others) and how a key release
// becomes "rawKeyUp" and "keyUp". Controls, cards and stacks extend them.

#include "QVObject.h"

#include "QVGlobals.h"
#include "QVScreen.h"
#include "QVCard.h"
#include "QVStack.h"
#include "QVStackList.h"

#include "QVExecContext.h"

#include "QVName.h"
#include "QVString.h"
#include "QVValue.h"

#include <stdio.h>

namespace {

enum : uint32_t {
    kKeyBackspace = 0xff08,
    kKeyTab = 0xff09,
    kKeyReturn = 0xff0d,
    kKeyEscape = 0xff1b,
    kKeyLeft = 0xff51,
    kKeyDown = 0xff54,
    kKeyInsert = 0xff63,
    kKeyEnter = 0xff8d,
    kKeyF1 = 0xffbe,
    kKeyF35 = 0xffe0,
    kKeyDelete = 0xffff,
    kKeyCopy = 0x1004ff02,
    kKeyCut = 0x1004ff03,
    kKeyPaste = 0x1004ff04,
    kKeyUndo = 0x1004ff65,
    kKeyHelp = 0x1004ff6a,
};

enum : uint16_t {
    kModifierShift = 1 << 0,
    kModifierControl = 1 << 1,
    kModifierOption = 1 << 2,
};

// What a step of the key translation came to.
enum class Outcome {
    Handled, // a handler took the message: the key is done
    NotHandled, // go on
    SkipAcceleratorTest, // go on, offering the key to the accelerators whatever it is
};

bool IsHandled(QVExecStatus status)
{
    return status == kQVExecStatusNormal;
}

QVExecStatus SendText(QVObject& object, const char* message, QVStringRef text)
{
    return object.MessageWithValue(QVNAME(message), text);
}

QVExecStatus SendPlain(QVObject& object, const char* message)
{
    return object.Message(QVNAME(message), nullptr, QVMessageDefaults::Change,
        QVMessageOrigin::Event, QVMessageDelivery::Normal);
}

QVExecStatus SendFormatted(QVObject& object, const char* message, const char* format, long value)
{
    char text[32];
    snprintf(text, sizeof text, format, value);
    QVStringRef string = nullptr;
    if (!QVStringCreateWithCString(text, &string)) return kQVExecStatusError;
    QVExecStatus status = SendText(object, message, string);
    QVValueRelease(string);
    return status;
}

bool IsCharacterKey(uint32_t key)
{
    return key < 0x100 || key > 0xffffff || (key >= 0xff80 && key <= 0xffbd);
}

// The keys with a message of their own, then every other key.
Outcome SendKeyMessage(QVObject& object, QVStringRef text, uint32_t key, uint16_t modifiers)
{
    bool shift = (modifiers & kModifierShift) != 0;
    bool control = (modifiers & kModifierControl) != 0;
    bool option = (modifiers & kModifierOption) != 0;
    auto result = [](QVExecStatus status) {
        return IsHandled(status) ? Outcome::Handled : Outcome::NotHandled;
    };
    switch (key) {
    case kKeyCopy:
        return IsHandled(SendPlain(object, "copyKey")) ? Outcome::Handled
                                                       : Outcome::SkipAcceleratorTest;
    case kKeyCut:
        return result(SendPlain(object, "cutKey"));
    case kKeyPaste:
        return result(SendPlain(object, "pasteKey"));
    case kKeyUndo:
        return result(SendPlain(object, "undoKey"));
    case kKeyHelp:
        return result(SendPlain(object, "help"));
    case kKeyBackspace:
        return result(SendPlain(object, option ? "undoKey" : "backspaceKey"));
    case kKeyTab: {
        if (IsHandled(SendPlain(object, "tabKey"))) return Outcome::Handled;
        QVStack* stack = QVStackOf(object);
        QVObject* card = stack != nullptr ? stack->GetCurrentCard() : nullptr;
        if (card != nullptr) {
            if (shift)
                card->FocusPrevious();
            else
                card->FocusNext();
        }
        return Outcome::NotHandled;
    }
    case kKeyReturn:
        return result(SendPlain(object, "returnKey"));
    case kKeyEscape:
        return result(SendPlain(object, "escapeKey"));
    case kKeyInsert:
        if (control) return result(SendPlain(object, "copyKey"));
        if (shift) return result(SendPlain(object, "pasteKey"));
        return Outcome::NotHandled;
    case kKeyEnter:
        return result(SendPlain(object, "enterKey"));
    case kKeyDelete:
        return result(SendPlain(object, shift ? "cutKey" : "deleteKey"));
    default:
        break;
    }
    if (key >= kKeyLeft && key <= kKeyDown) {
        const char* directions[] = { "left", "up", "right", "down" };
        return result(SendText(object, "arrowKey", QVSTR(directions[key - kKeyLeft])));
    }

    // Any other key: the text for a character, its low byte with control
    // down, the code in decimal for the rest.
    if (!control) {
        if (option) {
            if (IsCharacterKey(key)) return result(SendText(object, "optionKeyDown", text));
            return result(SendFormatted(object, "optionKeyDown", "%ld", long(key)));
        }
        if (QVStringGetLength(text) == 0) return Outcome::NotHandled;
        return result(SendText(object, "keyDown", text));
    }
    if (IsCharacterKey(key)) return result(SendFormatted(object, "commandKeyDown", "%c", long(key & 0xFF)));
    return result(SendFormatted(object, "commandKeyDown", "%ld", long(key)));
}

} // namespace

bool QVObject::PathKeyDown(QVStringRef text, uint32_t key)
{
    QVObjectHandle self(this);
    uint16_t modifiers = g_modifierState;
    bool control = (modifiers & kModifierControl) != 0;
    bool option = (modifiers & kModifierOption) != 0;

    // 1. The raw key.
    if (IsHandled(SendFormatted(*this, "rawKeyDown", "%d", long(int32_t(key))))) return true;
    if (!self.IsValid()) return false;

    // 2. Function keys, F1 also as "help".
    if (key >= kKeyF1 && key <= kKeyF35) {
        if (IsHandled(SendFormatted(*this, "functionKey", "%d", long(key - kKeyF1 + 1))))
            return true;
        if (key == kKeyF1 && IsHandled(SendText(*this, "help", text))) return true;
        if (!self.IsValid()) return false;
    }

    // 3. The key's own message.
    Outcome outcome = SendKeyMessage(*this, text, key, modifiers);
    if (outcome == Outcome::Handled) return true;
    if (!self.IsValid()) return false;

    // 4. The menu accelerators.
    if (outcome == Outcome::SkipAcceleratorTest || key > 0xff || control || option) {
        if (QVOpenStacks().HandleAccelerator(key)) return true;
        if (!self.IsValid()) return false;
    }

    // 5. The editing shortcuts of control with a letter.
    if (!g_properties.emacs_key_bindings && control) {
        const char* message = nullptr;
        switch (key) {
        case 'C':
        case 'c':
            message = "copyKey";
            break;
        case 'V':
        case 'v':
            message = "pasteKey";
            break;
        case 'X':
        case 'x':
            message = "cutKey";
            break;
        case 'Z':
        case 'z':
            message = "undoKey";
            break;
        default:
            break;
        }
        if (message != nullptr && IsHandled(SendPlain(*this, message))) return true;
        if (!self.IsValid()) return false;
    }

    // 6. An open menu of this object takes the key.
    return OpenMenuTakesKey(text, key);
}

bool QVObject::PathKeyUp(QVStringRef text, uint32_t key)
{
    QVObjectHandle self(this);
    if (IsHandled(SendFormatted(*this, "rawKeyUp", "%d", long(int32_t(key))))) return true;
    if (!self.IsValid() || QVStringGetLength(text) == 0) return false;
    QVChar first = QVStringGetCharAtIndex(text, 0);
    if (first < 0x20 || first == 0x7F || (key >= kKeyLeft && key <= kKeyDown)) return false;
    return IsHandled(SendText(*this, "keyUp", text));
}
