// The security categories: ten categories that can each be restricted, the
// process-wide restriction word, and the checks that guarded operations make
// before they run. Restrictions only grow during a run.
#pragma once

#include "QVBase.h"

#include <stdint.h>

enum QVSecurityCategory : uint32_t {
    kQVSecurityDisk = 0,
    kQVSecurityNetwork = 1,
    kQVSecurityProcess = 2,
    kQVSecurityRegistryRead = 3,
    kQVSecurityRegistryWrite = 4,
    kQVSecurityPrinting = 5,
    kQVSecurityPrivacy = 6,
    kQVSecurityAppleScript = 7,
    kQVSecurityDoAlternate = 8,
    kQVSecurityExternal = 9,
    kQVSecurityCategoryCount = 10,
};

constexpr uint32_t kQVSecurityAll = (1u << kQVSecurityCategoryCount) - 1;

// Bit n set: category n is restricted.
extern uint32_t QVSecurityRestrictions;

// The name of a category ("disk" ... "external"), or null.
const char* QVSecurityCategoryName(uint32_t category);

// Restricts every category and sets the secure-mode flag ("-f", "-files",
// "QVNOFILES", setting "securemode").
void QVSecurityRestrictAll();
// Adds restrictions; nothing is ever lifted.
void QVSecurityRestrict(uint32_t categories);
// Engine start-up: nothing restricted.
void QVSecurityReset();

// "securemode": true exactly when every category is restricted.
bool QVSecurityIsSecureMode();
// "securitypermissions": the bits of the categories that are not restricted.
uint32_t QVSecurityGetPermissions();
// Setting "securitypermissions": restricts every category missing from the
// given bits; lifts nothing.
void QVSecuritySetPermissions(uint32_t permitted);
// The names of the categories whose bits are set, joined by commas.
bool QVSecurityFormatCategories(uint32_t categories, QVStringRef* r_text);
// Parses comma-separated category names (caseless, spaces around names
// ignored) into bits; false for an unknown name.
bool QVSecurityParseCategories(QVStringRef text, uint32_t* r_categories);

// Plain tests.
bool QVSecurityCanAccessDisk();
bool QVSecurityCanAccessNetwork();
bool QVSecurityCanPrint();
bool QVSecurityCanRunAppleScript();
bool QVSecurityCanDoAlternate();
bool QVSecurityCanLoadExternals();

// Checks that add their error number at the position when refused.
bool QVSecurityEnsureCanAccessDisk(uint16_t line, uint16_t column);
bool QVSecurityEnsureCanAccessNetwork(uint16_t line, uint16_t column);
bool QVSecurityEnsureCanStartProcess(uint16_t line, uint16_t column);
bool QVSecurityEnsureCanPrint(uint16_t line, uint16_t column);
bool QVSecurityEnsureCanUsePrivacy(uint16_t line, uint16_t column);
bool QVSecurityEnsureCanRunAppleScript(uint16_t line, uint16_t column);
bool QVSecurityEnsureCanDoAlternate(uint16_t line, uint16_t column);
