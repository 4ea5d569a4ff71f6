// RTF in and out. One document of about 1 MB of styled text (2,500
// paragraphs of about 400 characters with bold, italic and coloured runs
// and a few accented letters), written once by the engine's writer: read
// into paragraphs beside /usr/bin/unrtf turning the same file into text,
// and those paragraphs written back as RTF beside /usr/bin/unrtf turning
// the file into HTML. The peers run as processes on the file; their rows
// are skipped where unrtf is not installed.

#include "QVParagraph.h"
#include "QVParagraphOwner.h"
#include "QVRtfReader.h"
#include "QVRtfWriter.h"

#include "QVListNode.h"

#include "QVString.h"
#include "QVValue.h"

#include <benchmark/benchmark.h>

#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>

namespace {

constexpr int kParagraphs = 2500;
constexpr size_t kCharacters = 400;

// The document and the file holding it, made once.
struct Document {
    std::string rtf;
    std::string path;

    Document()
    {
        QVParagraphOwner owner;
        QVListNode* ring = nullptr;
        static const char* const kWords[] = { "alpha", "beta", "caf\xE9", "delta", "echo", "na\xEFve", "golf" };
        for (int index = 0; index < kParagraphs; index++) {
            auto* paragraph = new QVParagraph;
            paragraph->SetOwner(&owner);
            paragraph->AppendTo(ring);
            size_t length = 0;
            for (int word = 0; length < kCharacters; word++) {
                std::string text = std::string(kWords[(index + word) % 7]) + " ";
                QVStringRef string = nullptr;
                QVStringCreateWithNativeChars(text.data(), uint32_t(text.size()), &string);
                QVBlock* block = paragraph->AppendRun(string);
                QVValueRelease(string);
                if (word % 5 == 1) block->SetTextStyle(0x57, true);
                if (word % 7 == 3) block->SetTextStyle(0x155, true);
                if (word % 11 == 4) {
                    const QVBlockColor red { 0xFFFF, 0, 0 };
                    block->SetTextColor(&red);
                }
                length += text.size();
            }
            paragraph->MergeBlocks();
        }
        QVRtfWriteParagraphs(ring, 0, INT32_MAX, rtf);
        QVParagraphRingDestroy(ring);
        char name[] = "/tmp/qv-rtf-bench-XXXXXX";
        const int file = mkstemp(name);
        if (file >= 0) {
            if (write(file, rtf.data(), rtf.size()) != ssize_t(rtf.size())) path.clear();
            close(file);
            path = name;
        }
    }
    ~Document()
    {
        if (!path.empty()) unlink(path.c_str());
    }
};

const Document& TheDocument()
{
    static Document s_document;
    return s_document;
}

// Runs the peer on the file, reading all it prints; the bytes printed.
size_t RunPeer(const std::string& arguments)
{
    size_t total = 0;
    if (FILE* pipe = popen(("/usr/bin/unrtf " + arguments + " " + TheDocument().path + " 2>/dev/null").c_str(), "r")) {
        char buffer[65536];
        size_t count = 0;
        while ((count = fread(buffer, 1, sizeof buffer, pipe)) > 0) total += count;
        pclose(pipe);
    }
    return total;
}

void BM_RtfReadIntoParagraphs(benchmark::State& state)
{
    const std::string& rtf = TheDocument().rtf;
    QVParagraphOwner owner;
    for (auto _ : state) {
        QVListNode* ring = QVRtfReadParagraphs(&owner, reinterpret_cast<const uint8_t*>(rtf.data()), uint32_t(rtf.size()));
        benchmark::DoNotOptimize(ring);
        QVParagraphRingDestroy(ring);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(rtf.size()));
}
BENCHMARK(BM_RtfReadIntoParagraphs)->Unit(benchmark::kMillisecond);

void BM_RtfReadPeerUnrtfText(benchmark::State& state)
{
    if (access("/usr/bin/unrtf", X_OK) != 0 || TheDocument().path.empty()) {
        state.SkipWithError("unrtf is not installed");
        return;
    }
    for (auto _ : state) benchmark::DoNotOptimize(RunPeer("--text"));
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(TheDocument().rtf.size()));
}
BENCHMARK(BM_RtfReadPeerUnrtfText)->Unit(benchmark::kMillisecond);

void BM_RtfWriteBack(benchmark::State& state)
{
    const std::string& rtf = TheDocument().rtf;
    QVParagraphOwner owner;
    QVListNode* ring = QVRtfReadParagraphs(&owner, reinterpret_cast<const uint8_t*>(rtf.data()), uint32_t(rtf.size()));
    for (auto _ : state) {
        std::string written;
        QVRtfWriteParagraphs(ring, 0, INT32_MAX, written);
        benchmark::DoNotOptimize(written.data());
    }
    QVParagraphRingDestroy(ring);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(rtf.size()));
}
BENCHMARK(BM_RtfWriteBack)->Unit(benchmark::kMillisecond);

void BM_RtfWritePeerUnrtfHtml(benchmark::State& state)
{
    if (access("/usr/bin/unrtf", X_OK) != 0 || TheDocument().path.empty()) {
        state.SkipWithError("unrtf is not installed");
        return;
    }
    for (auto _ : state) benchmark::DoNotOptimize(RunPeer("--html"));
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(TheDocument().rtf.size()));
}
BENCHMARK(BM_RtfWritePeerUnrtfHtml)->Unit(benchmark::kMillisecond);

} // namespace
