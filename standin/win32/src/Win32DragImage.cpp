// The drag-source helper: it takes the bitmap a drag shows under the pointer
// and keeps a copy of its pixels, size, offset and key colour as the drag
// image of the data object it was given: a drag of that object shows it
// under the pointer, and the test control takes it back. The drop-target
// helper of the same class records what each target tells it.

#include "Win32Desktop.h"
#include "Win32DragImage.h"

#include <QVWin32Testing.h>
#include <shobjidl.h>
#include <wingdi.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

namespace {

// One slot's worth of drag image: the default-constructed state, with made false, stands for no
// image. The record carries what the test control reads, and pixels holds width times height
// values, rows top first with no padding between them.
struct DragImage {
    bool made = false;
    // Compared only, never called: the drag that shows the image names it.
    const IDataObject* data_object = nullptr;
    // The key colour stays here as the caller gave it, in COLORREF order; DragImageOf turns it
    // round when it compares pixels.
    QVWin32DragImageRecord record {};
    std::vector<uint32_t> pixels;
};

// Guards s_image, the single slot for the whole process: a newly taken image replaces the one
// before it, whichever data object that belonged to.
std::mutex s_imageLock;
DragImage s_image;

// The reference count and QueryInterface of a helper that offers one
// interface besides IUnknown; it starts with one reference.
template <typename Interface, const IID& kInterfaceId>
class HelperObject : public Interface {
public:
    // Answers for IUnknown and the one interface given as template argument. A success hands out a
    // reference that the caller must release; any other interface sets the result to null and
    // leaves the count alone.
    HRESULT QueryInterface(REFIID interface_id, void** r_object) override
    {
        if (r_object == nullptr) return E_POINTER;
        if (IsEqualIID(interface_id, &IID_IUnknown) || IsEqualIID(interface_id, &kInterfaceId)) {
            *r_object = static_cast<Interface*>(this);
            AddRef();
            return S_OK;
        }
        *r_object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return ++m_references; }
    ULONG Release() override
    {
        // The new count is kept in a local, since the member is gone once the object deletes
        // itself.
        ULONG left = --m_references;
        if (left == 0) delete this;
        return left;
    }

protected:
    // Virtual, so that the delete in Release runs the derived class's destructor; protected, so
    // that outside code gives up a helper through Release and not with delete.
    virtual ~HelperObject() = default;

private:
    std::atomic<ULONG> m_references { 1 };
};

class DragSourceHelper final : public HelperObject<IDragSourceHelper, IID_IDragSourceHelper> {
public:
    // Checks the bitmap, copies its pixels into a local image, then swaps that into the slot and
    // deletes the bitmap. On E_INVALIDARG the bitmap still belongs to the caller and the earlier
    // image stays in place.
    HRESULT InitializeFromBitmap(LPSHDRAGIMAGE image, IDataObject* data_object) override
    {
        if (image == nullptr || image->hbmpDragImage == nullptr || data_object == nullptr)
            return E_INVALIDARG;
        uint32_t* pixels = nullptr;
        int width = 0, height = 0, stride = 0;
        bool top_down = true;
        {
            std::lock_guard<std::recursive_mutex> hold(win32::DesktopLock());
            // The size the caller states must match the bitmap's own, because the record and the
            // pixel buffer are both sized from it.
            if (!win32::BitmapPixels(image->hbmpDragImage, pixels, width, height, stride, top_down)
                || width != image->sizeDragImage.cx || height != image->sizeDragImage.cy)
                return E_INVALIDARG;
        }
        DragImage kept;
        kept.made = true;
        // No reference is taken: the address serves as a key for DragImageOf and does not keep the
        // object alive.
        kept.data_object = data_object;
        kept.record = { TRUE, width, height, image->ptOffset.x, image->ptOffset.y, image->crColorKey };
        kept.pixels.resize(size_t(width) * size_t(height));
        for (int row = 0; row < height; row++) {
            // A bottom-up bitmap is turned over here, so that the copy is top first: with height
            // 3, row 0 is read from row 2 and row 2 from row 0.
            const int from = top_down ? row : height - 1 - row;
            // The stride counts bytes, hence the byte pointer; only width * 4 bytes of each source
            // row are taken, which drops any padding at its end.
            std::memcpy(&kept.pixels[size_t(row) * size_t(width)],
                reinterpret_cast<const uint8_t*>(pixels) + size_t(from) * size_t(stride),
                size_t(width) * 4);
        }
        {
            std::lock_guard<std::mutex> guard(s_imageLock);
            s_image = std::move(kept);
        }
        // The helper owns the bitmap once it took it.
        DeleteObject(image->hbmpDragImage);
        return S_OK;
    }

    HRESULT InitializeFromWindow(HWND, POINT*, IDataObject*) override { return E_NOTIMPL; }

private:
    ~DragSourceHelper() override = default;
};

// What the drop-target helpers were told, for the test control.
struct TargetHelperLog {
    // One entry for each call told, in order, each closed by a semicolon.
    std::string calls;
    HWND window = nullptr;
    // Helpers that exist now. Unlike made, which counts those created since the last take, it is
    // not reset by a take, so a helper still held goes on counting.
    int live = 0;
    int made = 0;
    bool fail = false;
};
std::mutex s_targetLock;
TargetHelperLog s_targets;

// Appends one entry, such as "enter 10,20 1;" for a point and effect 1, "over - 0;" for a null
// point, or "leave;" where there is neither. It takes s_targetLock itself, so a caller must not
// hold that lock.
void NoteTargetCall(const char* name, const POINT* point, DWORD effect, bool with_point)
{
    std::lock_guard<std::mutex> guard(s_targetLock);
    s_targets.calls += name;
    if (with_point) {
        s_targets.calls += ' ';
        s_targets.calls += point != nullptr ? std::to_string(point->x) + "," + std::to_string(point->y) : "-";
        s_targets.calls += ' ' + std::to_string(effect);
    }
    s_targets.calls += ';';
}

class DropTargetHelper final : public HelperObject<IDropTargetHelper, IID_IDropTargetHelper> {
public:
    DropTargetHelper()
    {
        std::lock_guard<std::mutex> guard(s_targetLock);
        s_targets.live++;
        s_targets.made++;
    }
    HRESULT DragEnter(HWND target, IDataObject* data_object, POINT* point, DWORD effect) override
    {
        if (target == nullptr || data_object == nullptr) return E_INVALIDARG;
        {
            // The inner scope lets go of the lock before NoteTargetCall takes it again: the mutex
            // is not recursive.
            std::lock_guard<std::mutex> guard(s_targetLock);
            s_targets.window = target;
        }
        NoteTargetCall("enter", point, effect, true);
        return S_OK;
    }
    HRESULT DragLeave() override
    {
        NoteTargetCall("leave", nullptr, 0, false);
        return S_OK;
    }
    HRESULT DragOver(POINT* point, DWORD effect) override
    {
        NoteTargetCall("over", point, effect, true);
        return S_OK;
    }
    HRESULT Drop(IDataObject* data_object, POINT* point, DWORD effect) override
    {
        if (data_object == nullptr) return E_INVALIDARG;
        NoteTargetCall("drop", point, effect, true);
        return S_OK;
    }
    HRESULT Show(BOOL) override { return S_OK; }

private:
    ~DropTargetHelper() override
    {
        std::lock_guard<std::mutex> guard(s_targetLock);
        s_targets.live--;
    }
};

} // namespace

// Returns false, with both outputs untouched, for a class that is not the helper's. Otherwise the
// interface asked for picks the object: the target helper for its own interface, the source helper
// for all others, whose QueryInterface then refuses what it does not offer.
bool win32::CreateDragDropHelper(REFCLSID class_id, REFIID interface_id, void** r_object, HRESULT& r_result)
{
    if (!IsEqualIID(class_id, &CLSID_DragDropHelper)) return false;
    if (IsEqualIID(interface_id, &IID_IDropTargetHelper)) {
        {
            // The lock must end with this block, as the constructor of DropTargetHelper takes it
            // too.
            std::lock_guard<std::mutex> guard(s_targetLock);
            if (s_targets.fail) {
                *r_object = nullptr;
                r_result = E_OUTOFMEMORY;
                return true;
            }
        }
        auto* target = new DropTargetHelper;
        r_result = target->QueryInterface(interface_id, r_object);
        // Drops the reference the object started with. After a successful QueryInterface the
        // caller's is the one left; after a refused one this deletes the helper.
        target->Release();
        return true;
    }
    auto* helper = new DragSourceHelper;
    r_result = helper->QueryInterface(interface_id, r_object);
    helper->Release();
    return true;
}

// Copies the image and leaves it in the slot, so it can be asked for again. When it returns false,
// r_image is not changed.
bool win32::DragImageOf(IDataObject* data_object, DragImagePixels& r_image)
{
    std::lock_guard<std::mutex> guard(s_imageLock);
    if (!s_image.made || s_image.data_object != data_object) return false;
    const QVWin32DragImageRecord& record = s_image.record;
    r_image.width = record.width;
    r_image.height = record.height;
    r_image.offset_x = record.offset_x;
    r_image.offset_y = record.offset_y;
    r_image.pixels = s_image.pixels;
    // A bitmap without alpha anywhere is a system's that keys its clear
    // pixels out by colour: those go clear, the rest opaque.
    bool alpha = false;
    for (uint32_t pixel : r_image.pixels) alpha = alpha || (pixel >> 24) != 0;
    if (!alpha) {
        // COLORREF keeps red in the low byte, the pixels keep it in the third: key 0x00332211
        // becomes 0x112233. Then pixel 0x00112233 goes to 0, and 0x00445566 becomes 0xFF445566.
        const uint32_t key = ((record.key & 0xFF) << 16) | (record.key & 0xFF00) | ((record.key >> 16) & 0xFF);
        for (uint32_t& pixel : r_image.pixels) pixel = (pixel & 0xFFFFFF) == key ? 0 : (pixel | 0xFF000000);
    }
    return true;
}

// Empties the slot whatever the arguments are, so a second call returns FALSE until another image
// is taken. The record is filled in either case.
BOOL QVWin32TakeDragImage(QVWin32DragImageRecord* r_record, uint32_t* r_pixels, size_t capacity)
{
    DragImage taken;
    {
        std::lock_guard<std::mutex> guard(s_imageLock);
        taken = std::move(s_image);
        // Moving copies the plain fields and leaves made as it was, so the slot is reset by hand.
        s_image = DragImage();
    }
    if (r_record != nullptr) *r_record = taken.record;
    if (!taken.made) return FALSE;
    // The capacity counts pixels, not bytes. If it is too small, nothing is copied and the result
    // is still TRUE; the record tells the size.
    if (r_pixels != nullptr && capacity >= taken.pixels.size())
        std::memcpy(r_pixels, taken.pixels.data(), taken.pixels.size() * 4);
    return TRUE;
}

// Hands out the log and starts a new one. A null record just clears it.
void QVWin32TakeDropTargetHelperCalls(QVWin32DropTargetHelperRecord* r_record)
{
    std::lock_guard<std::mutex> guard(s_targetLock);
    if (r_record != nullptr) {
        // Text longer than the record's array is cut, with one place kept for the closing zero.
        const size_t count = std::min(s_targets.calls.size(), sizeof r_record->calls - 1);
        std::memcpy(r_record->calls, s_targets.calls.data(), count);
        r_record->calls[count] = '\0';
        r_record->window = s_targets.window;
        r_record->live = s_targets.live;
        r_record->made = s_targets.made;
    }
    s_targets.calls.clear();
    s_targets.window = nullptr;
    s_targets.made = 0;
}

// Makes later creations of the target helper fail with E_OUTOFMEMORY until it is called with
// FALSE; source helpers and those already made are not affected.
void QVWin32FailDropTargetHelpers(BOOL fail)
{
    std::lock_guard<std::mutex> guard(s_targetLock);
    s_targets.fail = fail != FALSE;
}
