// Native layers on Windows through a child container window per view.

#include "QVWin32NativeLayer.h"

#include "QVContext.h"
#include "QVObject.h"
#include "QVObjectVisitor.h"
#include "QVCard.h"
#include "QVStack.h"

#include "QVGraphicsLayer.h"

#include <wingdi.h>

#include <cstdlib>

namespace {

// Hosts a control's own window inside a clipping container window and paints pictures of it into a
// drawing context. Attaching creates or reuses the container, parents it to the stack's window and
// the view to the container, then applies viewport, rectangle and visibility. Changes of viewport
// or rectangle meet in UpdateWindowFrames, which places both windows and drops the cached
// snapshot. Detaching takes the windows apart but keeps the container for the next attach; the
// destructor destroys it. The view itself is never destroyed here.
constexpr char kContainerClass[] = "TWCONTAINER";

// Registered at each use, as the window system may have forgotten it (its
// classes go with a reset of the desktop).
bool RegisterContainerClass()
{
    WNDCLASSEXA info = {};
    info.cbSize = sizeof info;
    info.lpfnWndProc = DefWindowProcA;
    info.hInstance = nullptr;
    info.lpszClassName = kContainerClass;
    // A class left from an earlier call counts as success, which is what lets every container
    // creation call this.
    return RegisterClassExA(&info) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
}

// Null for a null object or one outside a stack, so callers must cope with having no parent
// window.
HWND StackWindowOf(const QVObject* object)
{
    QVObject* stack = object != nullptr ? object->GetStackObject() : nullptr;
    if (stack == nullptr) return nullptr;
    return reinterpret_cast<HWND>(static_cast<QVStack*>(stack)->GetNativeWindowHandle());
}

// The rectangle in the owner's stack's device pixels, rounded outward.
QVRectangle ToDevice(const QVObject* owner, const QVRectangle& rect)
{
    QVObject* stack = owner != nullptr ? owner->GetStackObject() : nullptr;
    if (stack == nullptr) return rect;
    QVGAffineTransform transform = static_cast<QVStack*>(stack)->GetDeviceTransform();
    // Rounding outward keeps partly covered pixels: at a scale of 1.5, x 1 and width 3 span 1.5 to
    // 6, which becomes x 1 and width 5.
    return QVUtilFloatRectToRectangleOuter(
        QVGRectangleApplyAffineTransform(QVUtilRectangleToFloatRect(rect), transform));
}

// Finds the neighbour of a target among the children it visits in layer
// order: looking down, the last object with a native layer before the
// target; looking up, the first one after it.
class QVNativeLayerNeighbourVisitor : public QVObjectVisitor {
public:
    QVNativeLayerNeighbourVisitor(QVObject* target, bool up)
        : m_target(target)
        , m_up(up)
    {
    }
    bool OnObject(QVObject& object) override
    {
        // This test comes before the comparison with the target, so a target without a native
        // layer is never recognised; the target must have one. With children A (layer), B (none),
        // target, D (layer), looking down gives A and looking up gives D.
        if (object.GetNativeLayer() == nullptr) return true;
        if (!m_up) {
            if (&object == m_target) return false;
            m_result = &object;
            return true;
        }
        if (&object == m_target) {
            m_seen = true;
            return true;
        }
        if (!m_seen) return true;
        m_result = &object;
        return false;
    }
    QVObject* GetResult() const { return m_result; }

private:
    QVObject* m_target;
    QVObject* m_result { nullptr };
    bool m_up;
    bool m_seen { false };
};

} // namespace

bool QVWin32CreateContainerWindow(QVObject* object, HWND& r_window)
{
    r_window = nullptr;
    if (!RegisterContainerClass()) return false;
    // Made without WS_VISIBLE and at 1 by 1, it stays unseen until it is placed and shown. A
    // WS_CHILD window needs a parent, so an object without a stack window ends in false.
    r_window = CreateWindowExA(0, kContainerClass, "Container", WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN,
        0, 0, 1, 1, StackWindowOf(object), nullptr, nullptr, nullptr);
    return r_window != nullptr;
}

void QVWin32DestroyContainerWindow(HWND window)
{
    if (window != nullptr) DestroyWindow(window);
}

QVObject* QVNativeLayerFindBelow(QVObject* object)
{
    QVObject* parent = object != nullptr ? object->GetParent() : nullptr;
    if (parent == nullptr) return nullptr;
    QVNativeLayerNeighbourVisitor visitor(object, false);
    parent->VisitChildren(0, 0, visitor);
    return visitor.GetResult();
}

QVNativeLayer* QVWin32NativeLayerCreate(QVObject* owner, void* view)
{
    // Null when memory runs out, since the nothrow form does not throw.
    return new (std::nothrow) QVWin32NativeLayer(owner, static_cast<HWND>(view));
}

QVWin32NativeLayer::QVWin32NativeLayer(QVObject* owner, HWND view)
    : QVNativeLayerRules(owner)
    , m_view(view)
{
}

QVWin32NativeLayer::~QVWin32NativeLayer()
{
    if (m_container != nullptr) {
        // The view is the control's: it leaves the container, which goes.
        ShowWindow(m_view, SW_HIDE);
        ShowWindow(m_container, SW_HIDE);
        SetParent(m_view, nullptr);
        SetParent(m_container, nullptr);
        // DestroyWindow also destroys child windows, so the view has to be out of the container by
        // now.
        DestroyWindow(m_container);
    }
    DropSnapshot();
}

bool QVWin32NativeLayer::GetNativeView(void*& r_view)
{
    r_view = m_view;
    return true;
}

void QVWin32NativeLayer::DropSnapshot()
{
    if (m_snapshot != nullptr) DeleteObject(m_snapshot);
    m_snapshot = nullptr;
}

void QVWin32NativeLayer::PlatformAttach()
{
    HWND stack_window = StackWindowOf(GetOwner());
    // A container kept from an earlier attach is used again. If none can be made, the view keeps
    // the parent it has.
    if (m_container == nullptr) QVWin32CreateContainerWindow(GetOwner(), m_container);
    if (m_container != nullptr) {
        SetParent(m_container, stack_window);
        SetParent(m_view, m_container);
    }
    PlatformSetViewport(GetViewport());
    PlatformSetGeometry(GetRect());
    // Visibility comes last, so that a shown view appears at its final place.
    PlatformSetVisible(IsShown());
}

void QVWin32NativeLayer::PlatformDetach()
{
    // Hidden first: with a null parent a window becomes a child of the desktop and, if still
    // visible, would show there.
    PlatformSetVisible(false);
    if (m_container == nullptr) return;
    SetParent(m_view, nullptr);
    SetParent(m_container, nullptr);
}

void QVWin32NativeLayer::PlatformSetVisible(bool show)
{
    // Showing must not activate the window, or the view would take activation from the one in use.
    const int command = show ? SW_SHOWNOACTIVATE : SW_HIDE;
    ShowWindow(m_view, command);
    if (m_container != nullptr) ShowWindow(m_container, command);
}

void QVWin32NativeLayer::PlatformSetGeometry(const QVRectangle& rect)
{
    m_placedRect = rect;
    UpdateWindowFrames();
}

void QVWin32NativeLayer::PlatformSetViewport(const QVRectangle& rect)
{
    m_placedViewport = rect;
    UpdateWindowFrames();
}

void QVWin32NativeLayer::UpdateWindowFrames()
{
    // Works from the placed rectangles, not GetRect. Under an identity transform, a layer at (10,
    // 10) sized 100 by 50 in a viewport at (30, 0) sized 200 by 200 gives a container at (30, 10)
    // sized 80 by 50, and the view sits at (-20, 0) inside it, still 100 by 50.
    m_clip = QVUtilRectangleIntersect(m_placedViewport, m_placedRect);
    const BOOL repaint = IsShown() ? TRUE : FALSE;
    const QVRectangle container = ToDevice(GetOwner(), m_clip);
    if (m_container != nullptr)
        MoveWindow(m_container, container.x, container.y, container.width, container.height, repaint);
    // The view keeps its size and place: the container only clips it.
    const QVRectangle view = ToDevice(GetOwner(), m_placedRect);
    MoveWindow(m_view, view.x - container.x, view.y - container.y, view.width, view.height, repaint);
    // The cached bitmap was made for the former size, so the next paint must create another.
    DropSnapshot();
}

void QVWin32NativeLayer::PlatformRestack()
{
    QVObject* owner = GetOwner();
    QVObject* stack = owner != nullptr ? owner->GetStackObject() : nullptr;
    if (!IsAttached() || stack == nullptr) return;
    // Only layers on the stack's current card are reordered.
    if (static_cast<QVObject*>(static_cast<QVStack*>(stack)->GetCurrentCard()) != owner->GetCard(0)) return;
    QVObject* below = QVNativeLayerFindBelow(owner);
    void* below_view = nullptr;
    HWND after = HWND_BOTTOM;
    if (below != nullptr && below->GetNativeView(below_view)) after = static_cast<HWND>(below_view);
    SetWindowPos(m_view, after, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOACTIVATE);
}

// Answers true only once the picture has been drawn; a failure at any step falls through to the
// releases at the end.
bool QVWin32NativeLayer::PlatformPaint(QVContext& context)
{
    HDC view_context = GetDC(m_view);
    if (view_context == nullptr) return false;
    HDC memory = CreateCompatibleDC(view_context);
    bool done = false;
    uint32_t* buffer = nullptr;
    if (memory != nullptr) {
        // Made compatible with the view's context, because a new memory context holds a monochrome
        // bitmap and would yield a monochrome snapshot. The bitmap is reused, but the view is
        // printed into it afresh at each paint.
        if (m_snapshot == nullptr)
            m_snapshot = CreateCompatibleBitmap(view_context, GetRect().width, GetRect().height);
        HGDIOBJ old = m_snapshot != nullptr ? SelectObject(memory, m_snapshot) : nullptr;
        BITMAP size = {};
        if (old != nullptr) {
            SendMessageA(m_view, WM_PRINT, WPARAM(memory), PRF_CLIENT | PRF_CHILDREN);
            // GetDIBits requires that the bitmap is not selected into a context, so it is taken
            // out before the pixels are read.
            SelectObject(memory, old);
        }
        if (old != nullptr && GetObjectW(m_snapshot, sizeof size, &size) == int(sizeof size)
            && size.bmWidth > 0 && size.bmHeight > 0)
            buffer = static_cast<uint32_t*>(std::malloc(size_t(size.bmWidth) * size_t(size.bmHeight) * 4));
        if (buffer != nullptr) {
            BITMAPINFO info = {};
            info.bmiHeader.biSize = sizeof info.bmiHeader;
            info.bmiHeader.biWidth = size.bmWidth;
            // A negative height asks for rows from the top down, the order the raster is read in.
            info.bmiHeader.biHeight = -size.bmHeight;
            info.bmiHeader.biPlanes = 1;
            info.bmiHeader.biBitCount = 32;
            info.bmiHeader.biCompression = BI_RGB;
            const size_t count = size_t(size.bmWidth) * size_t(size.bmHeight);
            // Fewer rows than the full height would leave part of the buffer unset, so nothing is
            // drawn then.
            if (GetDIBits(memory, m_snapshot, 0, UINT(size.bmHeight), buffer, &info, DIB_RGB_COLORS)
                == size.bmHeight) {
                // GDI drawing generally leaves the alpha byte at 0, which would make the picture
                // transparent. Forcing it to 255 turns 0x00336699 into 0xFF336699, and at full
                // alpha the premultiplied colours equal the plain ones.
                for (size_t index = 0; index < count; index++)
                    buffer[index] |= 0xFF000000u;
                QVGRaster raster { kQVGRasterFormatPremultiplied, uint32_t(size.bmWidth),
                    uint32_t(size.bmHeight), uint32_t(size.bmWidth) * 4, buffer };
                QVGImage* image = nullptr;
                QVGContext* target = nullptr;
                if (QVGImageCreateWithRasterNoCopy(raster, image) && context.LockGContext(target)) {
                    QVGContextDrawImage(target,
                        image, { 0, 0, float(GetRect().width), float(GetRect().height) },
                        kQVGImageFilterNone);
                    context.UnlockGContext(target);
                    done = true;
                }
                // The image uses the buffer without copying it, so it is released before the
                // buffer is freed.
                if (image != nullptr) QVGImageRelease(image);
            }
        }
        std::free(buffer);
        DeleteDC(memory);
    }
    ReleaseDC(m_view, view_context);
    return done;
}
