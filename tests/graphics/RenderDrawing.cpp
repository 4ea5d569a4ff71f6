// render_drawing: renders a compiled drawing, or a scene file that places
// drawings on a canvas, into a PNG, and compares it with a golden PNG.
//
//   render_drawing INPUT OUTPUT.png [--golden GOLDEN.png] [--tolerance N] [--scale S]
//
// An INPUT starting with the drawing magic is a compiled drawing, drawn whole
// on a white canvas of its size times S. Anything else is a scene: one
// command a line, '#' starting a comment, file names relative to the scene:
//
//   canvas W H                  the canvas, white (the first command)
//   background R G B A          fills the canvas
//   save | restore              the context's state
//   translate DX DY | scale SX SY | rotate DEGREES
//   clip X Y W H
//   layer | end-layer           a layer at the state's opacity (opacity A)
//   fill R G B A                the fill of the rect command
//   rect X Y W H                a filled rectangle
//   drawing FILE SX SY SW SH DX DY DW DH [expect STATUS]
//                               the drawing's source rectangle fitted onto
//                               the destination; with expect, the status the
//                               drawing must end with
//
// Exits 0 when the picture matches (or no golden is given), 1 when it differs
// (writing OUTPUT and OUTPUT's .difference.png), 2 on a bad input. With
// QV_UPDATE_GOLDEN set, a missing golden is written instead.

#include "QVGDrawing.h"

#include <QVValue.h>

#include "TestPng.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

// Turns one input file into a bitmap context, writes that as a PNG and, when asked, compares it
// with a stored picture. The first bytes of the input choose between the two renderers, and both
// hand back a context the caller must release, or null after printing the reason. The pixels are
// then copied out as straight RGBA, so writing and comparing no longer need the context. The
// libraries are started before any rendering and shut down after the last context is gone. Bad
// input and an unwritable output share one exit code; a missing golden counts as a difference.
enum ExitCode : int { kExitMatches = 0, kExitDiffers = 1, kExitBadInput = 2 };

// An empty golden path means no comparison. The tolerance is the largest difference allowed in one
// channel of one pixel. The scale applies to a compiled drawing only; a scene sets its own canvas
// size and ignores it.
struct Options {
    std::string input;
    std::string output;
    std::string golden;
    int tolerance = 0;
    float scale = 1;
};

// Fails when the file cannot be opened. An empty file succeeds with no bytes and is later treated
// as a scene without a canvas.
bool ReadFile(const std::string& path, std::vector<uint8_t>& r_bytes)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    r_bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}

std::string DirectoryOf(const std::string& path)
{
    // "scenes/a.txt" gives "scenes" and "a.txt" gives ".". For "/a.txt" the result is empty, which
    // still works because the caller adds the slash before the file name.
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

QVGContext* MakeCanvas(uint32_t width, uint32_t height)
{
    QVGContext* context = nullptr;
    // Sides from 1 to 4096 are accepted, checked before anything is allocated. The caller owns the
    // context returned.
    if (width == 0 || height == 0 || width > 4096 || height > 4096) return nullptr;
    if (!QVGContextCreate(width, height, kQVGHasAlpha, context)) return nullptr;
    auto* pixels = static_cast<uint32_t*>(QVGContextGetPixelPointer(context));
    // Filled as one run of width x height words, which relies on rows following each other without
    // padding. The pixels are set directly, so no graphics state is touched.
    std::fill(pixels, pixels + size_t(width) * height, 0xFFFFFFFFu);
    return context;
}

// The context's premultiplied pixels as straight RGBA bytes.
std::vector<uint8_t> ToRGBA(QVGContext* context)
{
    size_t count = size_t(QVGContextGetWidth(context)) * QVGContextGetHeight(context);
    const auto* pixels = static_cast<const uint32_t*>(QVGContextGetPixelPointer(context));
    std::vector<uint8_t> rgba(count * 4);
    for (size_t index = 0; index < count; index++) {
        uint32_t pixel = pixels[index];
        uint32_t alpha = pixel >> 24;
        for (int channel = 0; channel < 3; channel++) {
            uint32_t value = (pixel >> (16 - 8 * channel)) & 0xFF;
            // Undoes the premultiplication with rounding: value 64 at alpha 128 gives (64 x 255 +
            // 64) / 128 = 128. Alpha 0 is handled apart because it would divide by zero, and the
            // minimum keeps a channel larger than its alpha from overflowing the byte.
            rgba[index * 4 + size_t(channel)] = uint8_t(alpha == 0 ? 0 : std::min(255u, (value * 255 + alpha / 2) / alpha));
        }
        rgba[index * 4 + 3] = uint8_t(alpha);
    }
    return rgba;
}

// ---- scenes ----------------------------------------------------------------

class Scene {
public:
    explicit Scene(std::string directory) : m_directory(std::move(directory)) {}
    // The destructor releases the context, so a copied scene would release it twice.
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;
    ~Scene() { QVGContextRelease(m_context); }
    // Lends the context without adding a reference; it is null until a canvas command has
    // succeeded.
    QVGContext* Context() const { return m_context; }

    // Runs one line; false with a message when it cannot.
    bool Line(const std::string& line, std::string& r_error)
    {
        // Without a '#', find returns npos and substr keeps the whole line. Blank and comment
        // lines then hold no command and succeed, even before the canvas.
        std::istringstream in(line.substr(0, line.find('#')));
        std::string command;
        if (!(in >> command)) return true;
        if (command == "canvas") {
            uint32_t width = 0, height = 0;
            if (m_context != nullptr || !(in >> width >> height)) return Error(r_error, "canvas W H, once, first");
            m_context = MakeCanvas(width, height);
            // Error stores its message and returns false, so this form yields true on success and
            // sets the message only on failure. The other returns below use it too.
            return m_context != nullptr || Error(r_error, "no canvas of that size");
        }
        if (m_context == nullptr) return Error(r_error, "no canvas yet");
        float v[8];
        // A command whose numbers are missing fails its own condition, matches no later name and
        // ends in the final else, which is why that message covers both cases. Words left over
        // after a command's numbers are ignored, except by the drawing command.
        if (command == "save") {
            QVGContextSave(m_context);
        } else if (command == "restore") {
            QVGContextRestore(m_context);
        } else if (command == "background" && Numbers(in, v, 4)) {
            QVGContextSave(m_context);
            // Resetting the transform makes the rectangle cover the canvas in pixels even after a
            // translate or scale. The save and restore around it give the scene its transform and
            // fill colour back.
            QVGContextResetTransform(m_context);
            QVGContextSetFillRGBA(m_context, v[0], v[1], v[2], v[3]);
            QVGContextAddRectangle(m_context, { 0, 0, float(QVGContextGetWidth(m_context)),
                float(QVGContextGetHeight(m_context)) });
            QVGContextFill(m_context);
            QVGContextRestore(m_context);
        } else if (command == "translate" && Numbers(in, v, 2)) {
            QVGContextTranslate(m_context, v[0], v[1]);
        } else if (command == "scale" && Numbers(in, v, 2)) {
            QVGContextScale(m_context, v[0], v[1]);
        } else if (command == "rotate" && Numbers(in, v, 1)) {
            QVGContextRotate(m_context, v[0]);
        } else if (command == "clip" && Numbers(in, v, 4)) {
            QVGContextClipToRect(m_context, { v[0], v[1], v[2], v[3] });
        } else if (command == "layer") {
            QVGContextBeginLayer(m_context, kQVGLayerForced);
        } else if (command == "end-layer") {
            QVGContextEndLayer(m_context);
        } else if (command == "opacity" && Numbers(in, v, 1)) {
            QVGContextSetOpacity(m_context, v[0]);
        } else if (command == "fill" && Numbers(in, v, 4)) {
            QVGContextSetFillRGBA(m_context, v[0], v[1], v[2], v[3]);
        } else if (command == "rect" && Numbers(in, v, 4)) {
            QVGContextAddRectangle(m_context, { v[0], v[1], v[2], v[3] });
            QVGContextFill(m_context);
        } else if (command == "drawing") {
            return Drawing(in, r_error);
        } else {
            return Error(r_error, "unknown command or missing numbers: " + command);
        }
        // Checked after each command so that the message carries the line on which the context
        // failed, not a later one.
        return QVGContextIsValid(m_context) || Error(r_error, "the context failed at: " + command);
    }

private:
    static bool Error(std::string& r_error, const std::string& message)
    {
        r_error = message;
        return false;
    }
    // Stops at the first word that is not a number. Values before it are already stored, so the
    // array is only to be used when this returns true.
    static bool Numbers(std::istringstream& in, float* values, int count)
    {
        for (int index = 0; index < count; index++)
            if (!(in >> values[index])) return false;
        return true;
    }
    bool Drawing(std::istringstream& in, std::string& r_error)
    {
        std::string file;
        float v[8];
        // The file name is read as one word, so it cannot contain spaces.
        if (!(in >> file) || !Numbers(in, v, 8)) return Error(r_error, "drawing FILE SX SY SW SH DX DY DW DH");
        std::vector<uint8_t> data;
        if (!ReadFile(m_directory + "/" + file, data)) return Error(r_error, "cannot read " + file);
        QVGDrawingInterpreter state;
        // The interpreter is given a pointer into data, and the run below takes its bytes from the
        // state alone, so data must stay alive and unchanged until the run ends.
        QVGDrawingInterpreterInit(state, data.data(), data.size());
        QVGDrawingInterpreterRun(state, m_context, { v[0], v[1], v[2], v[3] }, { v[4], v[5], v[6], v[7] });
        std::printf("%s: status %d\n", file.c_str(), int(state.status));
        std::string word;
        // Without expect, the drawing must end with status 0. Naming another status lets a scene
        // include a drawing that stops early and still compare what it had drawn by then.
        int expected = 0;
        if (in >> word) {
            if (word != "expect" || !(in >> expected)) return Error(r_error, "drawing ... expect STATUS");
        }
        // Compared after the run, so whatever was drawn is already on the canvas; a mismatch
        // nevertheless ends the scene, and no picture is written.
        if (int(state.status) != expected)
            return Error(r_error, file + " ended with status " + std::to_string(int(state.status)) + ", not "
                    + std::to_string(expected));
        return QVGContextIsValid(m_context) || Error(r_error, "the context failed at " + file);
    }

    std::string m_directory;
    QVGContext* m_context = nullptr;
};

QVGContext* RenderScene(const Options& options, const std::vector<uint8_t>& text)
{
    Scene scene(DirectoryOf(options.input));
    std::istringstream lines(std::string(text.begin(), text.end()));
    std::string line, error;
    // Lines run in order and the first failure abandons the scene, since later commands build on
    // the state left by earlier ones. Numbers start at 1 to match an editor.
    for (int number = 1; std::getline(lines, line); number++) {
        if (!scene.Line(line, error)) {
            std::fprintf(stderr, "%s:%d: %s\n", options.input.c_str(), number, error.c_str());
            return nullptr;
        }
    }
    if (scene.Context() == nullptr) std::fprintf(stderr, "%s: no canvas\n", options.input.c_str());
    // The extra reference is taken before the scene goes out of scope and releases its own, so the
    // context outlives it and belongs to the caller.
    return QVGContextRetain(scene.Context());
}

QVGContext* RenderDrawing(const Options& options, const std::vector<uint8_t>& data)
{
    QVGDrawingInterpreter state;
    QVGDrawingInterpreterInit(state, data.data(), data.size());
    // Initialization reads the header, so the status must be checked before the width and height
    // are used for the canvas size.
    if (state.status != kQVGDrawingStatusRunning) {
        std::fprintf(stderr, "%s: not a drawing (status %d)\n", options.input.c_str(), int(state.status));
        return nullptr;
    }
    // The canvas is rounded up, but the destination rectangle below keeps the exact size. A width
    // of 100.5 at scale 1.5 gives 150.75, drawn on 151 pixels without being stretched.
    float width = std::ceil(state.width * options.scale), height = std::ceil(state.height * options.scale);
    QVGContext* context = MakeCanvas(uint32_t(width), uint32_t(height));
    if (context == nullptr) {
        std::fprintf(stderr, "%s: no canvas of %g x %g\n", options.input.c_str(), width, height);
        return nullptr;
    }
    QVGDrawingInterpreterRun(state, context, { 0, 0, state.width, state.height },
        { 0, 0, state.width * options.scale, state.height * options.scale });
    std::printf("%s: status %d\n", options.input.c_str(), int(state.status));
    // Unlike a scene, a drawing given directly has no expected status: ending in any status but
    // this one discards the picture.
    if (state.status != kQVGDrawingStatusRunning) {
        QVGContextRelease(context);
        return nullptr;
    }
    return context;
}

// ---- comparing -------------------------------------------------------------

int Compare(const Options& options, uint32_t width, uint32_t height, const std::vector<uint8_t>& actual)
{
    uint32_t golden_width = 0, golden_height = 0;
    std::vector<uint8_t> golden;
    // A golden that cannot be read counts as missing. One that reads but differs is not replaced
    // even with the variable set, so it has to be deleted before a new one can be written.
    if (!QVTestReadPng(options.golden, golden_width, golden_height, golden)) {
        if (std::getenv("QV_UPDATE_GOLDEN") != nullptr && QVTestWritePng(options.golden, width, height, actual)) {
            std::printf("wrote %s\n", options.golden.c_str());
            return kExitMatches;
        }
        std::fprintf(stderr, "no golden picture %s\n", options.golden.c_str());
        return kExitDiffers;
    }
    // Must come before the loop, which indexes the golden with the size of the actual picture.
    if (golden_width != width || golden_height != height) {
        std::fprintf(stderr, "%s is %ux%u, the picture %ux%u\n", options.golden.c_str(), golden_width, golden_height,
            width, height);
        return kExitDiffers;
    }
    std::vector<uint8_t> difference(actual.size());
    int worst = 0;
    size_t over = 0;
    for (size_t pixel = 0; pixel < size_t(width) * height; pixel++) {
        // A pixel is judged by its worst channel, alpha included. A difference equal to the
        // tolerance still passes.
        int largest = 0;
        for (size_t channel = 0; channel < 4; channel++)
            largest = std::max(largest, std::abs(int(actual[pixel * 4 + channel]) - int(golden[pixel * 4 + channel])));
        worst = std::max(worst, largest);
        bool bad = largest > options.tolerance;
        over += bad ? 1 : 0;
        // Red marks pixels over the tolerance. Green shows the size of the difference times 8, so
        // 5 becomes 40 and anything from 32 up is full, which makes small differences visible even
        // where they pass. Alpha is fixed at 255 so that the picture can be seen.
        difference[pixel * 4 + 0] = bad ? 255 : 0;
        difference[pixel * 4 + 1] = uint8_t(std::min(255, largest * 8));
        difference[pixel * 4 + 2] = 0;
        difference[pixel * 4 + 3] = 255;
    }
    if (over == 0) return kExitMatches;
    // "out.png" becomes "out.difference.png". Without the extension rfind returns npos, the whole
    // name is kept and the suffix is appended.
    std::string difference_path = options.output.substr(0, options.output.rfind(".png")) + ".difference.png";
    QVTestWritePng(difference_path, width, height, difference);
    std::fprintf(stderr, "%zu pixels differ from %s by more than %d (worst %d); see %s and %s\n", over,
        options.golden.c_str(), options.tolerance, worst, options.output.c_str(), difference_path.c_str());
    return kExitDiffers;
}

bool ParseOptions(int argc, char** argv, Options& r_options)
{
    std::vector<std::string> positional;
    for (int index = 1; index < argc; index++) {
        std::string argument = argv[index];
        // An option given last, without its value, falls through to the positional arguments. "in
        // out.png --golden" thus counts three of them and is refused below.
        bool has_value = index + 1 < argc;
        if (argument == "--golden" && has_value)
            r_options.golden = argv[++index];
        else if (argument == "--tolerance" && has_value)
            r_options.tolerance = std::atoi(argv[++index]);
        else if (argument == "--scale" && has_value)
            r_options.scale = float(std::atof(argv[++index]));
        else
            positional.push_back(argument);
    }
    // Text that is not a number makes atof return 0, which this test rejects; written as a
    // negation, it rejects NaN as well. A tolerance that is not a number becomes 0, an exact
    // comparison.
    if (positional.size() != 2 || !(r_options.scale > 0)) return false;
    r_options.input = positional[0];
    r_options.output = positional[1];
    return true;
}

int Run(const Options& options)
{
    std::vector<uint8_t> input;
    if (!ReadFile(options.input, input)) {
        std::fprintf(stderr, "cannot read %s\n", options.input.c_str());
        return kExitBadInput;
    }
    // The size is tested first so that memcmp does not read past the end of a file shorter than
    // the magic. Such a file is treated as a scene.
    bool is_drawing = input.size() >= sizeof kQVGDrawingMagic
        && std::memcmp(input.data(), kQVGDrawingMagic, sizeof kQVGDrawingMagic) == 0;
    QVGContext* context = is_drawing ? RenderDrawing(options, input) : RenderScene(options, input);
    if (context == nullptr) return kExitBadInput;
    uint32_t width = QVGContextGetWidth(context), height = QVGContextGetHeight(context);
    // The pixels are copied before the context is released; its pixel pointer must not be used
    // after that.
    std::vector<uint8_t> rgba = ToRGBA(context);
    QVGContextRelease(context);
    // Written before comparing, so the picture is there to look at whatever the comparison says.
    if (!QVTestWritePng(options.output, width, height, rgba)) {
        std::fprintf(stderr, "cannot write %s\n", options.output.c_str());
        return kExitBadInput;
    }
    return options.golden.empty() ? int(kExitMatches) : Compare(options, width, height, rgba);
}

} // namespace

int main(int argc, char** argv)
{
    Options options;
    if (!ParseOptions(argc, argv, options)) {
        std::fprintf(stderr, "usage: render_drawing INPUT OUTPUT.png [--golden GOLDEN.png] [--tolerance N] "
                             "[--scale S]\n");
        return kExitBadInput;
    }
    // Options are parsed earlier, so a usage error needs no shutdown. Run is a function of its own
    // and releases its contexts before it returns, ahead of the shutdown calls, which go in the
    // reverse order of the start.
    if (!QVFoundationInitialize() || !QVGInitialize()) return kExitBadInput;
    int result = Run(options);
    QVGFinalize();
    QVFoundationFinalize();
    return result;
}
