// The synthetic faces tests lay text out in: fixed metrics and advances,
// no font file.

#include "DWriteInternal.h"
#include "QVDWriteTesting.h"

#include <unicode/uchar.h>

#include <algorithm>
#include <atomic>
#include <mutex>

namespace qvdwrite {

namespace {

// Keeps a registry of made-up font faces, keyed by family name, that tests add to and remove from.
// Adding builds a FaceData with metrics on a 1000-unit em, finding hands out shared ownership of
// it, and SyntheticAdvance measures a face without touching the registry. One mutex guards the
// list; the atomic count is rewritten under it after each change, so HasSyntheticFaces can answer
// without locking.
constexpr uint32_t kSyntheticUnitsPerEm = 1000;

std::mutex s_synthetic_mutex;
std::vector<std::shared_ptr<FaceData>> s_synthetic_faces;
// How many there are, read without the lock by every format made.
std::atomic<size_t> s_synthetic_count { 0 };

// The family a synthetic face answers to is kept in its path.
auto FindLocked(const std::string& family)
{
    // The caller must hold s_synthetic_mutex for as long as it uses the iterator, which a later
    // add or erase can invalidate.
    return std::find_if(s_synthetic_faces.begin(), s_synthetic_faces.end(),
        [&](const auto& face) { return FamilyNamesMatch(face->path, family); });
}

} // namespace

bool HasSyntheticFaces()
{
    return s_synthetic_count.load() > 0;
}

std::shared_ptr<FaceData> FindSyntheticFace(const std::string& family)
{
    std::lock_guard<std::mutex> lock(s_synthetic_mutex);
    auto found = FindLocked(family);
    // The pointer is copied under the lock, so the face outlives a later removal.
    return found != s_synthetic_faces.end() ? *found : nullptr;
}

uint32_t SyntheticAdvance(const FaceData& face, uint32_t codepoint)
{
    // Listed advances win over the mark rule below: a combining mark listed with 300 advances 300,
    // an unlisted one 0.
    for (const auto& [code, advance] : face.synthetic_advances)
        if (code == codepoint) return advance;
    int8_t type = u_charType(UChar32(codepoint));
    if (type == U_NON_SPACING_MARK || type == U_ENCLOSING_MARK) return 0;
    return face.synthetic_advance;
}

} // namespace qvdwrite

QVDWriteSyntheticFace QVDWriteTestingStandardSyntheticFace()
{
    return { "Synthetic Test Face", 800, 200, 0, 500, nullptr, 0 };
}

void QVDWriteTestingAddSyntheticFace(const QVDWriteSyntheticFace& face)
{
    auto data = std::make_shared<qvdwrite::FaceData>();
    data->path = face.family != nullptr ? face.family : "";
    data->synthetic = true;
    data->units_per_em = qvdwrite::kSyntheticUnitsPerEm;
    data->ascender = int32_t(face.ascent);
    data->descender = int32_t(face.descent);
    data->line_gap = int32_t(face.line_gap);
    data->synthetic_advance = face.advance;
    // Flat pairs of code point and advance: {65, 700, 66, 650} with a count of 2 gives 65 an
    // advance of 700.
    for (UINT32 index = 0; face.advances != nullptr && index < face.advance_count; index++)
        data->synthetic_advances.emplace_back(
            face.advances[2 * index], face.advances[2 * index + 1]);
    std::lock_guard<std::mutex> lock(qvdwrite::s_synthetic_mutex);
    auto found = qvdwrite::FindLocked(data->path);
    // A known family gets a new object in its slot, so holders of the old pointer keep the old
    // metrics.
    if (found != qvdwrite::s_synthetic_faces.end())
        *found = data;
    else
        qvdwrite::s_synthetic_faces.push_back(data);
    qvdwrite::s_synthetic_count = qvdwrite::s_synthetic_faces.size();
}

void QVDWriteTestingRemoveSyntheticFace(const char* family)
{
    std::lock_guard<std::mutex> lock(qvdwrite::s_synthetic_mutex);
    auto found = qvdwrite::FindLocked(family != nullptr ? family : "");
    if (found != qvdwrite::s_synthetic_faces.end()) qvdwrite::s_synthetic_faces.erase(found);
    qvdwrite::s_synthetic_count = qvdwrite::s_synthetic_faces.size();
}
