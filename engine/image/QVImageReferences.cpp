// The reps an image's file reference resolves to: the "file:" and
// "binfile:" prefixes, URLs, paths relative to the stack's folder, and the
// density-tagged variants of a local file ("name@2x.png" and kin), of which
// a rep over all the variants found draws the one that fits the scale.

#include "QVImageReferences.h"

#include "QVImageReps.h"

#include "QVStack.h"

#include "QVSecurity.h"
#include "QVSystemServices.h"

#include "QVString.h"
#include "QVValue.h"

#include <cstring>
#include <new>
#include <vector>

namespace {

// Narrows a reference step by step: QVImageRepCreateForReference drops the prefix and sets URLs
// apart, QVImageRepCreateForStackFile picks the folder, and QVImageRepCreateForFile cuts the name
// at its density tag. CreateForDensity then supplies the variant of a density row, shared through
// the rep cache or newly made over an existing file. An untagged name gathers its variants in one
// rep, which reports its size as at density 1 and passes locks to the variant Choose picks. A rep
// handed out carries a reference that the caller must release.
struct DensityRow {
    float density;
    // A null ends the names early, while an empty string is a name of its own: the file without a
    // tag.
    const char* tags[2];
};

// The primary tag of each row comes first; 1.0 also has the empty tag.
constexpr DensityRow kDensityRows[] = {
    { 0.25f, { "@ultra-low", nullptr } },
    { 0.5f, { "@extra-low", nullptr } },
    { 0.75f, { "@low", nullptr } },
    { 1.0f, { "@medium", "" } },
    { 1.5f, { "@high", nullptr } },
    { 2.0f, { "@extra-high", "@2x" } },
    { 4.0f, { "@ultra-high", nullptr } },
};

bool HasPrefix(QVStringRef text, const char* prefix, uint32_t& r_length)
{
    // Set even when the prefix does not match, so the length means something only after a true
    // result.
    r_length = uint32_t(strlen(prefix));
    return QVStringBeginsWithCString(text, prefix, kQVStringCompareCaseless);
}

// The end is exclusive and must not lie before the start, or the unsigned difference wraps. The
// caller owns the part.
bool Substring(QVStringRef text, uint32_t start, uint32_t end, QVStringRef& r_part)
{
    return QVStringCopySubstring(text, QVRange { start, end - start }, &r_part);
}

// One variant: a rep over the first existing file of the row's names,
// found in the cache under the primary name; none when no file exists.
bool CreateForDensity(const QVImageDensityPath& split, const DensityRow& row, QVImageRep*& r_rep)
{
    r_rep = nullptr;
    QVStringRef primary = nullptr;
    if (!QVStringFormat(&primary, "%@%s%@", split.base, row.tags[0], split.extension)) return false;
    bool done = true;
    if (QVImageRep* cached = QVImageRepCacheFind(primary)) {
        cached->Retain();
        r_rep = cached;
    } else {
        for (const char* tag : row.tags) {
            if (tag == nullptr) break;
            QVStringRef name = nullptr;
            if (!QVStringFormat(&name, "%@%s%@", split.base, tag, split.extension)) {
                done = false;
                break;
            }
            // Without disk access no file is looked at.
            const bool exists
                = QVSecurityCanAccessDisk() && QVServicesFileOrFolderExists(name, false);
            if (exists) done = QVImageRepCreateReferenced(name, primary, r_rep);
            QVValueRelease(name);
            if (exists) break;
        }
    }
    QVValueRelease(primary);
    return done;
}

// The variants of one file at their densities, the one for a scale chosen
// as the smallest density not below it, else the largest.
class QVDensityFileImageRep final : public QVImageRep {
public:
    struct Variant {
        QVImageRep* rep;
        float density;
    };
    // Needs at least one entry before the rep is asked anything, because Choose falls back on the
    // first. Each entry owns one reference to its rep.
    std::vector<Variant> m_variants;

    uint32_t GetType() const override { return kQVImageRepTypeReferenced; }
    // Questions that name no scale go to the variant nearest the nominal size, so these answers
    // describe one file and not the whole set.
    uint32_t GetDataCompression() override { return Choose(1.0f).rep->GetDataCompression(); }
    uint32_t GetFrameCount() override { return Choose(1.0f).rep->GetFrameCount(); }
    uint32_t GetFrameDuration(uint32_t index) override
    {
        return Choose(1.0f).rep->GetFrameDuration(index);
    }
    bool GetMetadata(QVImageMetadata& r_metadata) override
    {
        return Choose(1.0f).rep->GetMetadata(r_metadata);
    }
    bool GetGeometry(uint32_t& r_width, uint32_t& r_height) override
    {
        const Variant& variant = Choose(1.0f);
        uint32_t width, height;
        if (!variant.rep->GetGeometry(width, height)) return false;
        // A 200 by 100 file at density 2 reports 100 by 50, so the size stays the same whichever
        // variant is drawn. Fractions are cut off: 101 at density 2 gives 50.
        r_width = uint32_t(float(width) / variant.density);
        r_height = uint32_t(float(height) / variant.density);
        return true;
    }
    bool LockFrame(uint32_t index, float scale, QVImageFrame& r_frame) override
    {
        uint32_t width, height;
        // A width of 3 at density 4 is cut to 0, and the divisions below need a size that is not
        // zero.
        if (!GetGeometry(width, height) || width == 0 || height == 0) return false;
        if (!Choose(scale).rep->LockFrame(index, scale, r_frame)) return false;
        // The scale is worked out from the image really locked, against the size at density 1: 200
        // pixels for a reported width of 100 give 2. It replaces what the variant put in the
        // frame.
        r_frame.x_scale = float(QVGImageGetWidth(r_frame.image)) / float(width);
        r_frame.y_scale = float(QVGImageGetHeight(r_frame.image)) / float(height);
        return true;
    }
    void UnlockFrame(uint32_t, QVImageFrame& frame) override
    {
        // The lock's hold is the image's own reference, so no record of the variant is needed
        // here, unlike for bitmaps.
        QVGImageRelease(frame.image);
        frame.image = nullptr;
    }
    // The bitmap of the variant for the density; each lock remembers its
    // variant, so that locks at different densities end where they began.
    bool LockBitmapFrame(uint32_t index, float density, QVImageBitmap*& r_bitmap) override
    {
        QVImageRep* variant = Choose(density).rep;
        QVImageBitmap* bitmap = nullptr;
        if (!variant->LockBitmapFrame(index, density, bitmap)) return false;
        m_bitmapLocks.push_back({ variant, index, bitmap });
        // As every rep's bitmap lock, it holds the rep.
        Retain();
        r_bitmap = bitmap;
        return true;
    }
    void UnlockBitmapFrame(uint32_t index, QVImageBitmap* bitmap) override
    {
        // Two locks of one frame can lend the same bitmap and leave two equal entries; each unlock
        // removes one. A bitmap with no matching entry is ignored.
        for (auto lock = m_bitmapLocks.begin(); lock != m_bitmapLocks.end(); ++lock)
            if (lock->index == index && lock->bitmap == bitmap) {
                // Copied out first, because erasing the entry invalidates the iterator.
                QVImageRep* variant = lock->variant;
                m_bitmapLocks.erase(lock);
                variant->UnlockBitmapFrame(index, bitmap);
                // Comes last and is followed by the return, since it may delete this rep and the
                // list being walked.
                Release();
                return;
            }
    }

    const Variant& Choose(float density) const
    {
        // Steps up while the choice is too small, then down to any closer one that still suffices.
        // With 1, 2 and 4, asking for 1.5 moves from 1 to 2 and stays there; with 1 and 2, asking
        // for 3 ends at 2.
        size_t chosen = 0;
        for (size_t next = 1; next < m_variants.size(); next++) {
            const float current = m_variants[chosen].density;
            const float candidate = m_variants[next].density;
            if ((current < density && candidate > current)
                || (current > density && candidate < current && candidate >= density))
                chosen = next;
        }
        return m_variants[chosen];
    }

private:
    struct BitmapLock {
        // Not counted: the reference in m_variants keeps it alive, and the lock's hold on the
        // whole rep keeps m_variants.
        QVImageRep* variant;
        uint32_t index;
        QVImageBitmap* bitmap;
    };
    std::vector<BitmapLock> m_bitmapLocks;

protected:
    ~QVDensityFileImageRep() override
    {
        for (Variant& variant : m_variants)
            variant.rep->Release();
    }
};

// The folder of the stack's file, or of its main stack's; null for a stack
// never saved.
QVStringRef StackFolder(QVStack* stack)
{
    QVStringRef file = stack != nullptr ? stack->GetFileName() : nullptr;
    if ((file == nullptr || QVStringIsEmpty(file)) && stack != nullptr
        && stack->GetParent() != nullptr && stack->GetParent()->GetType() == kQVObjectTypeStack)
        file = static_cast<QVStack*>(stack->GetParent())->GetFileName();
    if (file == nullptr || QVStringIsEmpty(file)) return nullptr;
    uint32_t slash = 0;
    if (!QVStringLastIndexOfChar(file, '/', QVStringGetLength(file), kQVStringCompareExact, &slash))
        return nullptr;
    QVStringRef folder = nullptr;
    // The slash is kept: "/stacks/demo" has its last one at 7 and gives "/stacks/". The caller
    // releases the result.
    return Substring(file, 0, slash + 1, folder) ? folder : nullptr;
}

} // namespace

bool QVImageSplitDensityPath(QVStringRef path, QVImageDensityPath& r_split)
{
    const uint32_t length = path != nullptr ? QVStringGetLength(path) : 0;
    // Leaves r_split unwritten, so after this failure there is nothing a caller may release.
    if (length == 0) return false;
    uint32_t name_start = 0, slash = 0;
    if (QVStringLastIndexOfChar(path, '/', length, kQVStringCompareExact, &slash))
        name_start = slash + 1;
    uint32_t extension = length;
    for (uint32_t at = name_start; at < length; at++)
        if (QVStringGetCharAtIndex(path, at) == '.') {
            extension = at;
            break;
        }
    uint32_t tag = extension;
    for (uint32_t at = extension; at > name_start; at--)
        if (QVStringGetCharAtIndex(path, at - 1) == '@') {
            tag = at - 1;
            break;
        }
    // The nulls let QVImageDensityPathRelease run on a half-built split.
    r_split = { nullptr, nullptr, 1.0f, false };
    uint32_t base_end = extension;
    if (tag < extension) {
        QVStringRef candidate = nullptr;
        if (!Substring(path, tag, extension, candidate)) return false;
        for (const DensityRow& row : kDensityRows)
            for (const char* text : row.tags)
                if (text != nullptr && *text != '\0'
                    && QVStringIsEqualToCString(candidate, text, kQVStringCompareExact)) {
                    r_split.density = row.density;
                    r_split.tagged = true;
                    // Only a known tag shortens the base. The match is exact, so "@2X" remains
                    // part of the name.
                    base_end = tag;
                }
        QVValueRelease(candidate);
    }
    if (!Substring(path, 0, base_end, r_split.base)
        || !Substring(path, extension, length, r_split.extension)) {
        QVImageDensityPathRelease(r_split);
        return false;
    }
    return true;
}

void QVImageDensityPathRelease(QVImageDensityPath& x_split)
{
    if (x_split.base != nullptr) QVValueRelease(x_split.base);
    if (x_split.extension != nullptr) QVValueRelease(x_split.extension);
    // Cleared so that a second release does nothing.
    x_split.base = x_split.extension = nullptr;
}

bool QVImageRepCreateForFile(QVStringRef path, QVImageRep*& r_rep)
{
    r_rep = nullptr;
    QVImageDensityPath split;
    if (!QVImageSplitDensityPath(path, split)) return false;
    bool done = true;
    if (split.tagged) {
        for (const DensityRow& row : kDensityRows)
            if (row.density == split.density) done = CreateForDensity(split, row, r_rep);
    } else if (QVImageRep* cached = QVImageRepCacheFind(path)) {
        cached->Retain();
        r_rep = cached;
    } else {
        auto* rep = new (std::nothrow) QVDensityFileImageRep;
        done = rep != nullptr;
        for (const DensityRow& row : kDensityRows) {
            QVImageRep* variant = nullptr;
            // Testing done first also covers a failed allocation, so a null rep is never used
            // below.
            if (!done || !CreateForDensity(split, row, variant)) {
                done = false;
                break;
            }
            // The variant's reference moves into the list; releasing the rep after a later failure
            // gives it back.
            if (variant != nullptr) rep->m_variants.push_back({ variant, row.density });
        }
        // No file of any density: nothing to refer to.
        if (done && rep->m_variants.empty()) done = false;
        if (done)
            r_rep = rep;
        else if (rep != nullptr)
            rep->Release();
    }
    QVImageDensityPathRelease(split);
    return done;
}

bool QVImageRepCreateForStackFile(QVStringRef path, QVStack* stack, QVImageRep*& r_rep)
{
    r_rep = nullptr;
    if (QVImagePathIsAbsolute(path)) return QVImageRepCreateForFile(path, r_rep);
    QVStringRef folder = StackFolder(stack);
    bool done = false;
    if (folder != nullptr) {
        QVStringRef joined = nullptr;
        if (QVImagePathJoin(folder, path, joined)) {
            done = QVImageRepCreateForFile(joined, r_rep);
            QVValueRelease(joined);
        }
        QVValueRelease(folder);
    }
    // A name the stack's folder lacks is looked for in the current folder.
    if (r_rep == nullptr) {
        QVStringRef resolved = nullptr;
        if (QVServicesResolvePath(path, resolved)) {
            done = QVImageRepCreateForFile(resolved, r_rep);
            QVValueRelease(resolved);
        }
    }
    // A tagged name can succeed without a rep, which counts as not found here.
    return done && r_rep != nullptr;
}

bool QVImageRepCreateForReference(QVStringRef reference, QVStack* stack, QVImageRep*& r_rep)
{
    r_rep = nullptr;
    QVStringRef path = nullptr;
    uint32_t prefix = 0;
    // For "file:a.png" the first test leaves 8 in prefix and the second overwrites it with 5,
    // which leaves "a.png".
    if (HasPrefix(reference, "binfile:", prefix) || HasPrefix(reference, "file:", prefix)) {
        if (!Substring(reference, prefix, QVStringGetLength(reference), path)) return false;
    } else {
        // Retained so that both branches end in the same release.
        path = QVValueRetain(reference);
    }
    // Tested after the prefix is gone, so a prefixed URL still counts as one. Success means a rep
    // exists, not that its bytes were fetched: that waits until it is first asked.
    const bool done = QVImagePathIsUrl(path) ? QVImageRepCreateWithPath(path, r_rep)
                                             : QVImageRepCreateForStackFile(path, stack, r_rep);
    QVValueRelease(path);
    return done;
}
