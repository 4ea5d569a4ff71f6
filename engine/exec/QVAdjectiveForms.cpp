// The adjective forms: the dates library gives the date, time and name lists
// in a form, the clock its long (unfloored) readings, the file system its
// detailed listings and the screen its displays' rectangles.

#include "QVAdjectiveForms.h"

#include "QVDates.h"
#include "QVFileSystem.h"
#include "QVFunctionIds.h"

#include "QVExecContext.h"
#include "QVScreen.h"

#include "QVString.h"
#include "QVValue.h"

#include <stdio.h>

#include <memory>

namespace {

// "long" and "detailed"; the screens' lines ("the working screenrects").
constexpr uint32_t kFormPlain = 0;
constexpr uint32_t kFormLong = 3;
constexpr uint32_t kFormEnglish = 1000;

void Listing(QVExecContext& context, bool (*list)(QVExecContext&, QVStringRef&),
    QVExecValue& r_value)
{
    QVStringRef listing = nullptr;
    if (!list(context, listing) || listing == nullptr) return;
    r_value = QVExecValueFromValue(listing);
}

// The main display's rectangle, or a line "left,top,right,bottom" for every
// display; the working area from the English code on (the forms that reach
// here are all "working"). A screen that lists no display is one of its own
// size.
void ScreenRects(QVExecContext& context, uint32_t form, bool effective, QVExecValue& r_value)
{
    QVScreen* screen = QVScreenGet();
    QVDisplayInfo* listed = nullptr;
    uint32_t count = 0;
    if (screen == nullptr || !screen->EnumerateDisplays(effective, listed, count)) count = 0;
    std::unique_ptr<QVDisplayInfo[]> owned(listed);
    const QVDisplayInfo* displays = listed;
    QVDisplayInfo whole {};
    if (count == 0 || displays == nullptr) {
        // Before the screen exists it is an empty one.
        if (screen != nullptr)
            whole.viewport = { 0, 0, uint16_t(screen->GetWidth()), uint16_t(screen->GetHeight()) };
        whole.work_area = whole.viewport;
        displays = &whole;
        count = 1;
    }
    bool working = form >= kFormEnglish;
    auto rect_of = [working](const QVDisplayInfo& display) {
        return working ? display.work_area : display.viewport;
    };
    if (form % kFormEnglish != kFormLong) {
        QVRectangle rect = rect_of(displays[0]);
        r_value.rectangleValue = { rect.x, rect.y, rect.width, rect.height };
        r_value.type = kQVExecValueTypeRectangle;
        return;
    }
    QVStringRef lines = nullptr;
    bool made = QVStringCreateMutable(0, &lines);
    for (uint32_t index = 0; made && index < count; index++) {
        QVRectangle rect = rect_of(displays[index]);
        made = QVStringAppendFormat(lines, index == 0 ? "%d,%d,%d,%d" : "\n%d,%d,%d,%d", rect.x,
            rect.y, rect.x + rect.width, rect.y + rect.height);
    }
    if (!made) {
        if (lines != nullptr) QVValueRelease(lines);
        context.ThrowOutOfMemory();
        return;
    }
    r_value = QVExecValueFromValue(lines);
}

} // namespace

void QVAdjectiveFormEval(QVExecContext& context, uint32_t function_id, uint32_t form,
    bool effective, QVExecValue& r_value)
{
    bool is_long = form == kFormLong;
    switch (function_id) {
    case kQVFunctionDate:
        return QVDatesEvalDateOfForm(context, form, r_value);
    case kQVFunctionDateFormat:
        return QVDatesEvalDateFormatOfForm(context, form, r_value);
    case kQVFunctionTime:
        return QVDatesEvalTimeOfForm(context, form, r_value);
    case kQVFunctionMonthNames:
        return QVDatesEvalMonthNamesOfForm(context, form, r_value);
    case kQVFunctionWeekdayNames:
        return QVDatesEvalWeekDayNamesOfForm(context, form, r_value);
    case kQVFunctionMilliseconds:
        return is_long ? QVDatesEvalLongMilliseconds(context, r_value)
                       : QVDatesEvalWholeMilliseconds(context, r_value);
    case kQVFunctionSeconds:
        return is_long ? QVDatesEvalLongSeconds(context, r_value)
                       : QVDatesEvalWholeSeconds(context, r_value);
    case kQVFunctionTicks:
        return is_long ? QVDatesEvalLongTicks(context, r_value)
                       : QVDatesEvalWholeTicks(context, r_value);
    case kQVFunctionFiles:
        return Listing(context, is_long ? QVFilesListCurrentDetailedFiles : QVFilesListCurrentFiles,
            r_value);
    case kQVFunctionFolders:
        return Listing(context,
            is_long ? QVFilesListCurrentDetailedFolders : QVFilesListCurrentFolders, r_value);
    case kQVFunctionScreenRect:
        return ScreenRects(context, form, effective, r_value);
    default:
        fprintf(stderr, "QVProperty: ERROR bad function in eval\n");
        context.SetStatus(kQVExecStatusError);
        return;
    }
}

void QVInterfaceEvalScreenRect(QVExecContext& context, QVExecValue& r_value)
{
    ScreenRects(context, kFormPlain, false, r_value);
}

void QVInterfaceEvalScreenRects(QVExecContext& context, QVExecValue& r_value)
{
    ScreenRects(context, kFormLong, false, r_value);
}
