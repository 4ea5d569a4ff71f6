// "revert": reading a stack again from its file.
#pragma once

class QVExecContext;
class QVObject;

// The stack (null for the top stack; nothing when there is none), or for a
// substack its main stack, is deleted and read again from its file, and the
// new copy opens at the old one's rectangle in its mode when it was open.
// Error 888 for an object that is no stack, 512 for the home stack; status
// 0 when the stack refuses to go or has no file to come back from (it is
// then left as it was).
void QVInterfaceRevertStack(QVExecContext& context, QVObject* object);
