// The four radio button pictures of the Macintosh look (off, off while
// pressed, on, on while pressed): hidden images made from GIF bytes the
// engine carries, made when a radio button first needs them and freed at
// shutdown.

#include "QVButton.h"

#include "QVImage.h"

#include <cstdint>
#include <iterator>

namespace {

struct RadioImageData {
    const uint8_t* bytes;
    uint32_t size;
};

#include "QVButtonRadioImagesData.inc"

constexpr uint16_t kRadioImageSide = 16;
constexpr uint32_t kRadioImageCount = std::size(kRadioImageData);
static_assert(kRadioImageCount == kQVButtonRadioImageCount);

QVImage* s_radioImages[kRadioImageCount] {};
bool s_radioImagesMade = false;

} // namespace

void QVButtonCreateBuiltinImages()
{
    if (s_radioImagesMade) return;
    s_radioImagesMade = true;
    for (uint32_t index = 0; index < kRadioImageCount; index++)
        s_radioImages[index] = QVImageCreateHiddenFromBytes(
            kRadioImageData[index].bytes, kRadioImageData[index].size, kRadioImageSide);
}

void QVButtonDestroyBuiltinImages()
{
    for (QVImage*& image : s_radioImages) {
        delete image;
        image = nullptr;
    }
    s_radioImagesMade = false;
}

QVImage* QVButtonGetRadioImage(QVButtonRadioImage which)
{
    QVButtonCreateBuiltinImages();
    const auto index = uint32_t(which);
    return index < kRadioImageCount ? s_radioImages[index] : nullptr;
}
