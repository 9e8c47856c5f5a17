// The least a clipboard file URL's answer needs: read the file into one buffer, encode it into a
// second, write the answer line.
//   minimal_receipt_out PATH NAME
#include <fcntl.h>
#include <sys/stat.h>

#include "app/benchmark/MinimalIo.h"

int main(int argc, char* argv[]) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s PATH NAME\n", argv[0]);
        return EXIT_FAILURE;
    }
    const int fd = ::open(argv[1], O_RDONLY | O_CLOEXEC);
    struct stat status {};
    if (fd < 0 || ::fstat(fd, &status) != 0) {
        minimalFail(argv[1]);
    }
    const auto length = static_cast<std::size_t>(status.st_size);
    auto bytes = std::make_unique_for_overwrite<std::uint8_t[]>(length);
    for (std::size_t filled = 0; filled < length;) {
        const ssize_t n = ::read(fd, bytes.get() + filled, length - filled);
        if (n <= 0) {
            minimalFail("read");
        }
        filled += static_cast<std::size_t>(n);
    }
    std::size_t textLength = 0;
    const auto text = encodeBase64(bytes.get(), length, textLength);
    writeAnswer({text.get(), textLength}, argv[2]);
    return EXIT_SUCCESS;
}
