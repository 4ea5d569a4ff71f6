// The platform's socket layer: fills the socket services' table and the
// socket record's close hook.
#pragma once

void QVWindowsSocketsInstall();
