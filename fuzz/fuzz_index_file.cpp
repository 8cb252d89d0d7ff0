// Fuzz target: zezOpen over an index file of arbitrary bytes. Every damaged file must end in a
// result code, never a crash or a read past a buffer.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "dwhost/ui.h"
#include "dwlayout.h"

namespace {

// Answers every prompt with its default, silently.
class QuietUi : public dwhost::UiHost {
public:
    int MessageBox(const std::string&, const std::string&, unsigned style) override
    {
        return dwhost::DefaultButtonAnswer(style);
    }
    int ShowEngineDialog(dwhost::EngineDialog& dialog) override
    {
        return dwhost::DefaultDialogAnswer(dialog.kind);
    }
};

std::string TempPath()
{
    static std::string path = [] {
        char name[] = "/tmp/fuzz_index_file-XXXXXX";
        int fd = mkstemp(name);
        if (fd >= 0) close(fd);
        return std::string(name);
    }();
    return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static QuietUi ui;
    dwhost::InstallUiHost(&ui);
    const std::string path = TempPath();
    if (std::FILE* f = std::fopen(path.c_str(), "wb")) {
        std::fwrite(data, 1, size, f);
        std::fclose(f);
    }
    zezOpen(path.c_str(), nullptr);
    return 0;
}
