/* Security descriptors of kernel objects: the owner and the access list of a
 * process. */
#pragma once

#include "windows.h"

#ifdef __cplusplus
extern "C" {
#endif

/* There are no access lists on this host. A process's owner is a SID made
 * of its user id; the calling process's list starts empty (its user only),
 * and an entry set on it is kept and read back, but what another process
 * may do to this one is the message port's rule (winuser.h): a peer of the
 * same user that this process holds a handle of. Only the calling process's
 * own list can be set. The descriptor, list and SIDs answered are freed with
 * LocalFree (a SID answered with a descriptor belongs to the descriptor). */
typedef void* PSID;
typedef struct _ACL ACL, *PACL;
typedef void* PSECURITY_DESCRIPTOR;
typedef DWORD SECURITY_INFORMATION;
typedef DWORD ACCESS_MASK;
typedef enum _SE_OBJECT_TYPE { SE_UNKNOWN_OBJECT_TYPE = 0, SE_KERNEL_OBJECT = 6 } SE_OBJECT_TYPE;
#define OWNER_SECURITY_INFORMATION 0x00000001
#define DACL_SECURITY_INFORMATION 0x00000004
typedef enum _ACCESS_MODE { NOT_USED_ACCESS = 0, GRANT_ACCESS, SET_ACCESS, DENY_ACCESS, REVOKE_ACCESS } ACCESS_MODE;
#define NO_INHERITANCE 0x0
typedef enum _TRUSTEE_FORM { TRUSTEE_IS_SID = 0, TRUSTEE_IS_NAME } TRUSTEE_FORM;
typedef enum _TRUSTEE_TYPE { TRUSTEE_IS_UNKNOWN = 0, TRUSTEE_IS_USER } TRUSTEE_TYPE;
typedef struct _TRUSTEE_A {
    void* pMultipleTrustee;
    DWORD MultipleTrusteeOperation;
    TRUSTEE_FORM TrusteeForm;
    TRUSTEE_TYPE TrusteeType;
    LPSTR ptstrName; /* the SID when the form is TRUSTEE_IS_SID */
} TRUSTEE_A;
typedef struct _EXPLICIT_ACCESS_A {
    DWORD grfAccessPermissions;
    ACCESS_MODE grfAccessMode;
    DWORD grfInheritance;
    TRUSTEE_A Trustee;
} EXPLICIT_ACCESS_A, *PEXPLICIT_ACCESS_A;

DWORD WINAPI GetSecurityInfo(HANDLE handle, SE_OBJECT_TYPE type, SECURITY_INFORMATION which,
                             PSID* r_owner, PSID* r_group, PACL* r_dacl, PACL* r_sacl,
                             PSECURITY_DESCRIPTOR* r_descriptor);
DWORD WINAPI SetSecurityInfo(HANDLE handle, SE_OBJECT_TYPE type, SECURITY_INFORMATION which,
                             PSID owner, PSID group, PACL dacl, PACL sacl);
/* A new list: the old one's entries and the given ones. */
DWORD WINAPI SetEntriesInAclA(ULONG count, PEXPLICIT_ACCESS_A entries, PACL old_acl, PACL* r_new_acl);

#ifdef __cplusplus
}
#endif
