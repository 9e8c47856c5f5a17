// pdfHolen on a 64 MiB document, beside reading and encoding the same bytes with the same encoder
// and nothing else. Peak memory is measured per case from outside, e.g.
//   /usr/bin/time -v receipt_clipboard_benchmark --benchmark_filter=PasteboardData
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <openssl/evp.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

#include "platform/foundation/URL.h"
#include "platform/uikit/UIPasteboard.h"
#include "platform/uniform_type_identifiers/UTType.h"
#include "plugins/receipt_clipboard/BelegZwischenablagePlugin.h"

namespace {

// 64 << 20 = 67,108,864 bytes, which is 64 MiB.
constexpr std::size_t documentSize = std::size_t{64} << 20;

// Fills the bytes with shift-and-xor steps from a fixed start. Every call gives the same bytes in
// a new 64 MiB vector.
std::vector<std::uint8_t> document() {
    std::vector<std::uint8_t> bytes(documentSize);
    std::uint64_t state = 0x9E3779B97F4A7C15u;
    for (auto& byte : bytes) {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        byte = static_cast<std::uint8_t>(state);
    }
    return bytes;
}

// Writes the file once, on first use. The process id in its name keeps concurrent runs apart. The
// `atexit` hook is registered inside the initialiser, so it exists only once the file does.
const std::filesystem::path& documentFile() {
    static const std::filesystem::path path = [] {
        const auto file = std::filesystem::temp_directory_path() /
                          ("beleg_benchmark_" + std::to_string(::getpid()) + ".pdf");
        const auto bytes = document();
        std::ofstream(file, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size()));
        std::atexit([] { std::filesystem::remove(documentFile()); });
        return file;
    }();
    return path;
}

// `EVP_EncodeBlock` writes 4 characters per 3 input bytes, plus a terminating NUL. For 64 MiB:
// (67108864 + 2) / 3 = 22369622, times 4 is 89478488, plus 1.
std::unique_ptr<unsigned char[]> encode(const unsigned char* bytes, std::size_t length) {
    std::unique_ptr<unsigned char[]> text(new unsigned char[4 * ((length + 2) / 3) + 1]);
    EVP_EncodeBlock(text.get(), bytes, static_cast<int>(length));
    return text;
}

void fetchRepeatedly(benchmark::State& state) {
    // Default-constructed, with no bridge. Both pasteboard sources answer before `pdfHolen`
    // returns.
    BelegZwischenablagePlugin plugin;
    for (auto _ : state) {
        const auto call = std::make_shared<BridgeCall>();
        plugin.pdfHolen(call);
        // A zero timeout only checks that the answer is already there.
        if (!call->waitForAnswers(1, std::chrono::milliseconds(0))) {  // answers() would copy
            state.SkipWithError("not answered");
        }
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * documentSize));
}

void PdfHolenPasteboardData(benchmark::State& state) {
    UIPasteboard::generalPasteboard()->setContents(
        {{{UTType::pdf().identifier(), Data(document())}}, std::nullopt, {}});
    fetchRepeatedly(state);
    // Emptied, so the next benchmark starts from a clear pasteboard.
    UIPasteboard::generalPasteboard()->setContents({});
}

void PdfHolenFileURL(benchmark::State& state) {
    UIPasteboard::generalPasteboard()->setContents(
        {{}, std::vector{URL::fileURLWithPath(documentFile().string())}, {}});
    fetchRepeatedly(state);
    UIPasteboard::generalPasteboard()->setContents({});
}

void EncodeOnly(benchmark::State& state) {
    const auto bytes = document();
    for (auto _ : state) {
        benchmark::DoNotOptimize(encode(bytes.data(), bytes.size()));
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * documentSize));
}

void ReadAndEncode(benchmark::State& state) {
    const std::string path = documentFile().string();
    for (auto _ : state) {
        const int fd = ::open(path.c_str(), O_RDONLY);
        // Reads until the buffer is full, end of file or an error, so short reads are handled.
        // `filled` counts only the bytes actually read.
        std::unique_ptr<unsigned char[]> bytes(new unsigned char[documentSize]);
        std::size_t filled = 0;
        for (ssize_t got; filled < documentSize &&
                          (got = ::read(fd, bytes.get() + filled, documentSize - filled)) > 0;) {
            filled += static_cast<std::size_t>(got);
        }
        ::close(fd);
        benchmark::DoNotOptimize(encode(bytes.get(), filled));
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * documentSize));
}

}  // namespace

// Each pdfHolen case is registered right after the baseline that does the same reading and
// encoding by hand.
BENCHMARK(EncodeOnly)->Unit(benchmark::kMillisecond);
BENCHMARK(PdfHolenPasteboardData)->Unit(benchmark::kMillisecond);
BENCHMARK(ReadAndEncode)->Unit(benchmark::kMillisecond);
BENCHMARK(PdfHolenFileURL)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
