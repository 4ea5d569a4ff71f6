// Font files: "start using font file" and "stop using font file" resolve
// the path and go to the fonts' list of loaded files; the result says
// whether they could.

#include "QVFontFiles.h"

#include "QVExecContext.h"

#include "QVFont.h"
#include "QVSystemServices.h"

#include "QVValue.h"

void QVEngineStartUsingFont(QVExecContext& context, QVStringRef path, bool globally)
{
    QVStringRef resolved = nullptr;
    bool done = QVServicesResolvePath(path, resolved) && QVFontLoadFontFile(resolved, globally);
    QVValueRelease(resolved);
    if (done)
        context.ClearResult();
    else
        context.SetResultToCString("can't load font file");
}

void QVEngineStopUsingFont(QVExecContext& context, QVStringRef path)
{
    QVStringRef resolved = nullptr;
    bool done = QVServicesResolvePath(path, resolved) && QVFontUnloadFontFile(resolved);
    QVValueRelease(resolved);
    if (done)
        context.ClearResult();
    else
        context.SetResultToCString("can't unload font file");
}

bool QVEngineListFontFilesInUse(uint32_t& r_count, QVStringRef*& r_paths)
{
    return QVFontListLoadedFontFiles(r_count, r_paths);
}
